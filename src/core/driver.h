// The driver: the option table, the command line (setting the run options
// of core/options.h), opening the input files one after another, output
// file names and the whole pass order.
#pragma once

// One row of the option table.
struct OPTION_INFO {
    char letter;
    const char *argname;      // "" for a flag
    const char *description;
};

constexpr int NUM_OPTIONS = 16;
extern const OPTION_INFO Option_list[NUM_OPTIONS];

extern const char Version[];     // "6.2"
extern char **Arglist;           // argument vector, kept for yywrap
extern int Num_args;             // argument count, kept for yywrap
extern const char Read_mode[];   // mode of every input file: "rb"

// The whole run: every pass in order; ends the process with the run's
// status: the number of errors reported (at most 127), 0 for none.
[[noreturn]] void qev_main(int argc, char **argv);
// End of the current input: 0 when more input follows (a popped level or
// the next command-line file), 1 when all input is used up.
extern "C" int yywrap();
// Curr_filename with ".ps" or ".mid" for its ".qev" (upper case for ".QEV").
char *derive_file_name(const char *suffix);
// The banner and notice, unless QEVQUIET is set and -e was not given.
void notice();
// The usage text on standard error; ends the run with status 1.
[[noreturn]] void usage(char **argv);
// True when QEVDELOP names the option letter.
bool ignore_option(int letter);
