// Messages: counted user errors, warnings, fatal user errors, internal
// errors, the out-of-memory report and debug output.  Everything goes to
// standard error.  Input text is always an argument, never the format.
#pragma once

#define QEV_PRINTF(fmt_idx, arg_idx) __attribute__((format(printf, fmt_idx, arg_idx)))

extern int Errorcount;  // user errors so far; the exit status (at most 127)
extern int Debuglevel;  // bit set of debug classes, from -d

// A counted error about line `line` of `file`; line <= 0 prints it bare.
void l_yyerror(const char *file, int line, const char *fmt, ...) QEV_PRINTF(3, 4);
// A warning, printed only while the warn parameter is on.
void l_warning(const char *file, int line, const char *fmt, ...) QEV_PRINTF(3, 4);
void warning(const char *fmt, ...) QEV_PRINTF(1, 2);
// Fatal user errors: counted, then the run ends with error_exit.
[[noreturn]] void ufatal(const char *fmt, ...) QEV_PRINTF(1, 2);
[[noreturn]] void l_ufatal(const char *file, int line, const char *fmt, ...) QEV_PRINTF(3, 4);
// Internal errors: print the report request and abort.
[[noreturn]] void pfatal(const char *fmt, ...) QEV_PRINTF(1, 2);
[[noreturn]] void l_pfatal(const char *file, int line, const char *fmt, ...) QEV_PRINTF(3, 4);
[[noreturn]] void l_no_mem(const char *file, int line);
// "can't open '%s'" as a fatal user error.
[[noreturn]] void cant_open(const char *name);
// Ends the run with the error count (at most 127) after the common clean-up.
[[noreturn]] void error_exit();
void debug(int level, const char *fmt, ...) QEV_PRINTF(2, 3);
int debug_on(int level);
// Rational-error hook installed by the driver: any rational error is internal.
void doraterr(int code);
// Prints line `line` of `file`, indented four blanks (cut after 251 characters).
void print_offending_line(const char *file, int line);

// The one clean-up every way out of the run goes through: runs the input's
// clean-up (removing the temporary macro file), once only.
void exit_cleanup();
// The input layers know what this one cannot: which macro or emptymeas
// value was being expanded, and what to remove at exit.  The driver installs
// both before any input is read; until then there is no note and nothing
// to clean.  `note` runs after every error and warning with "error" or
// "warning".
void set_message_note(void (*note)(const char *kind_word));
void set_input_cleanup(void (*cleanup)());
// An output writer that has a temporary file open installs its removal
// here, so that no way out of the run leaves a partial file; it installs
// NULL once the file is complete.  Runs before the input's clean-up.
void set_output_cleanup(void (*cleanup)());
// Ends the run with `status` after the clean-up; a failed write of standard
// output (the PostScript or preprocessor output) turns it into a fatal user
// error, so a truncated output never ends with status 0.
[[noreturn]] void qev_exit(int status);
