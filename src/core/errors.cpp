// Messages: counted user errors, warnings, fatal user errors, internal
// errors, the out-of-memory report and debug output, and the one way out of
// the run.
#include "core/errors.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/options.h"
#include "core/ssv.h"

#ifndef QEV_SUPPORT_ADDRESS
#define QEV_SUPPORT_ADDRESS "the qev maintainers"
#endif

int Errorcount = 0;
int Debuglevel = 0;

namespace {

// The place of the last header printed: file compared as a pointer.
const char *Hdr_file = nullptr;
int Hdr_line = -1;

// The offending-line reader keeps its file open between calls.
FILE *Ol_fp = nullptr;
const char *Ol_name = nullptr;
int Ol_lines_read = 0;  // whole lines consumed from Ol_fp

// Longest part of an input line shown in a message.
constexpr size_t MAX_SHOWN = 251;

bool Cleaned_up = false;

void (*Message_note)(const char *kind_word) = nullptr;
void (*Input_cleanup)() = nullptr;
// Removes a half-written output file; installed only while one is open.
void (*Output_cleanup)() = nullptr;

int exit_status()
{
    return Errorcount > 127 ? 127 : Errorcount;
}

// Skips the rest of the current line; false at end of file.
bool skip_line(FILE *fp)
{
    int c;
    while ((c = getc(fp)) != EOF) {
        if (c == '\n') {
            return true;
        }
    }
    return false;
}

// The file and line header, the offending line (unless show_line is false,
// as for places in the program's own sources), then the kind.
void error_header(const char *file, int line, const char *kind, bool show_line = true)
{
    if (file == nullptr || line <= 0) {
        fputs("\n", stderr);
        return;
    }
    if (file != Hdr_file || line != Hdr_line) {
        fprintf(stderr, "\n%s: line %d:\n", file, line);
        if (show_line) {
            print_offending_line(file, line);
        }
    }
    if (kind[0] != '\0') {
        fprintf(stderr, "%s: ", kind);
    }
    Hdr_file = file;
    Hdr_line = line;
}

// The macro note and the empty-measure note that follow errors and warnings.
void after_message(const char *kind_word)
{
    if (Message_note != nullptr) {
        Message_note(kind_word);
    }
}

// The text of a message and the newline that ends it.
__attribute__((format(printf, 1, 0))) void message_text(const char *fmt, va_list ap)
{
    vfprintf(stderr, fmt, ap);
    fputs("\n", stderr);
}

[[noreturn]] __attribute__((format(printf, 1, 0))) void internal_tail(const char *fmt, va_list ap)
{
    exit_cleanup();
    fputs("\n! Fatal internal error: ", stderr);
    message_text(fmt, ap);
    fputs("Please report this error to " QEV_SUPPORT_ADDRESS ",\n", stderr);
    fputs("stating the text of the error, what Operating System you are using,\n"
          "and the Qev input that triggered the error, if possible.\n\n", stderr);
    // After -e the error stream is a buffered file: flush before abort.
    fflush(stderr);
    abort();
}

}  // namespace

void exit_cleanup()
{
    if (Cleaned_up) {
        return;
    }
    Cleaned_up = true;
    if (Output_cleanup != nullptr) {
        Output_cleanup();
    }
    if (Input_cleanup != nullptr) {
        Input_cleanup();
    }
}

void set_message_note(void (*note)(const char *kind_word))
{
    Message_note = note;
}

void set_input_cleanup(void (*cleanup)())
{
    Input_cleanup = cleanup;
}

void set_output_cleanup(void (*cleanup)())
{
    Output_cleanup = cleanup;
}

void qev_exit(int status)
{
    exit_cleanup();
    // Standard output is the PostScript or preprocessor output; a failed
    // write is only seen when the stream is flushed and closed.  A standard
    // output that was never open (EBADF on close) had nothing written to it.
    bool failed = false;
    int err = 0;
    errno = 0;
    if (fflush(stdout) != 0 || ferror(stdout) != 0) {
        failed = true;
        err = errno != 0 ? errno : EIO;
    }
    errno = 0;
    if (fclose(stdout) != 0 && errno != EBADF && !failed) {
        failed = true;
        err = errno != 0 ? errno : EIO;
    }
    if (failed) {
        Errorcount++;
        fprintf(stderr, "\n! Fatal user error: can't write output to '%s': %s\n",
                Outfilename[0] != '\0' ? Outfilename : "standard output",
                strerror(err));
        if (status < exit_status()) {
            status = exit_status();
        }
    }
    fflush(stderr);
    exit(status);
}

void l_yyerror(const char *file, int line, const char *fmt, ...)
{
    if (line > 0) {
        error_header(file, line, "! Error");
    }
    va_list ap;
    va_start(ap, fmt);
    message_text(fmt, ap);
    va_end(ap);
    after_message("error");
    Errorcount++;
}

void l_warning(const char *file, int line, const char *fmt, ...)
{
    if (Score.warn == 0) {
        return;
    }
    error_header(file, line, "- Warning");
    va_list ap;
    va_start(ap, fmt);
    message_text(fmt, ap);
    va_end(ap);
    after_message("warning");
}

void warning(const char *fmt, ...)
{
    if (Score.warn == 0) {
        return;
    }
    fputs("- Warning: ", stderr);
    va_list ap;
    va_start(ap, fmt);
    message_text(fmt, ap);
    va_end(ap);
    after_message("warning");
}

void ufatal(const char *fmt, ...)
{
    Errorcount++;
    exit_cleanup();
    fputs("\n! Fatal user error: ", stderr);
    va_list ap;
    va_start(ap, fmt);
    message_text(fmt, ap);
    va_end(ap);
    error_exit();
}

void l_ufatal(const char *file, int line, const char *fmt, ...)
{
    Errorcount++;
    exit_cleanup();
    error_header(file, line, "! Fatal user error");
    va_list ap;
    va_start(ap, fmt);
    message_text(fmt, ap);
    va_end(ap);
    error_exit();
}

void pfatal(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    internal_tail(fmt, ap);
}

void l_pfatal(const char *file, int line, const char *fmt, ...)
{
    error_header(file, line, "");
    va_list ap;
    va_start(ap, fmt);
    internal_tail(fmt, ap);
}

void l_no_mem(const char *file, int line)
{
    // The place is in the program's own sources: no input line to show.
    error_header(file, line, "", false);
    pfatal("memory allocation failed");
}

void cant_open(const char *name)
{
    ufatal("can't open '%s'", name);
}

void error_exit()
{
    qev_exit(exit_status());
}

void debug(int level, const char *fmt, ...)
{
    if (!debug_on(level)) {
        return;
    }
    va_list ap;
    va_start(ap, fmt);
    message_text(fmt, ap);
    va_end(ap);
}

int debug_on(int level)
{
    return level & Debuglevel;
}

void doraterr(int code)
{
    switch (code) {
    case 1:
        pfatal("rational overflow");
    case 2:
        pfatal("rational division by zero");
    case 3:
        pfatal("invalid rational number parameter");
    default:
        pfatal("error in rational arithmetic routines");
    }
}

void print_offending_line(const char *file, int line)
{
    if (file == nullptr || line <= 0) {
        return;
    }
    // Standard input cannot be read again, and is never opened by name.
    if (strcmp(file, "stdin") == 0) {
        return;
    }
    if (Ol_fp == nullptr || file != Ol_name) {
        if (Ol_fp != nullptr) {
            fclose(Ol_fp);
        }
        Ol_name = file;
        Ol_lines_read = 0;
        Ol_fp = fopen(file, "rb");
        if (Ol_fp == nullptr) {
            Ol_name = nullptr;
            return;
        }
    } else if (line <= Ol_lines_read) {
        rewind(Ol_fp);
        Ol_lines_read = 0;
    }
    while (Ol_lines_read < line - 1) {
        if (!skip_line(Ol_fp)) {
            // Fewer lines than asked for: start again next time.
            rewind(Ol_fp);
            Ol_lines_read = 0;
            return;
        }
        Ol_lines_read++;
    }
    std::string text;
    bool more = false;
    bool any = false;
    int c;
    while ((c = getc(Ol_fp)) != EOF) {
        any = true;
        if (c == '\n') {
            break;
        }
        if (text.size() < MAX_SHOWN) {
            text.push_back(static_cast<char>(c));
        } else {
            more = true;
        }
    }
    if (!any) {
        rewind(Ol_fp);
        Ol_lines_read = 0;
        return;
    }
    Ol_lines_read++;
    if (c == EOF) {
        // The last line had no newline; nothing follows it.
        rewind(Ol_fp);
        Ol_lines_read = 0;
    }
    fputs("    ", stderr);
    fwrite(text.data(), 1, text.size(), stderr);
    fputs(more ? " ...more...\n" : "\n", stderr);
}
