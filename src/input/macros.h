// The macro preprocessor: definitions with and without parameters,
// undefinition, calls with their arguments, -D, saved macro tables and the
// preprocessor-only output of -E.  Bodies are kept in memory; a call pushes
// a stream reading the body as a new input level (input/inputfile.h).
#pragma once
#include <memory>
#include <string>
#include <vector>

struct MACPARM {
    std::string name;
    int quoting = 1;  // bit 1: plain copy stored (always); bit 2: quoted copy too
};

struct MACRO {
    std::string macname;               // "M", or "M(P)" for an argument value
    const char *filename = nullptr;    // where it was defined
    int lineno = 0;
    int lines_read = 0;                // line feeds read from the body in this expansion
    // Bodies never change once written; an expansion holds its own
    // reference, so redefinition or undef cannot free text still being read.
    std::shared_ptr<const std::string> body;
    std::shared_ptr<const std::string> quoted_body;  // argument values only
    int recursion = 0;                 // 1 while being expanded
    int num_parms = -1;                // -1: defined without parentheses
    std::vector<MACPARM> parms;
};

// The first character of a macro name (A-Z), and any later one (A-Z, 0-9, _).
bool is_name_start(int c);
bool is_name_char(int c);
// Defines a macro from the text after "define" (blanks, name, optional "(").
void define_macro(const char *text);
// Removes the named macro (leading blanks and tabs skipped); unknown names are ignored.
void undef_macro(const char *text);
// Expands the named macro; a leading backquote asks for a quoted parameter.
void call_macro(const char *name);
// 1 if name resolves: flag 1 as in a call (active parameters too), flag 0 exact name only.
int is_defined(const char *name, int flag);
// One -D argument, NAME or NAME=VALUE.
void cmdline_macro(const char *def);
// "savemacros" and "restoremacros".
void mac_saveto(const char *name);
void mac_restorefrom(const char *name);
// Counts a line feed read: into the current macro's lines_read (returns 0)
// or, outside macro bodies, returns count.
int not_in_mac(int count);
// The note naming the macro being expanded, after each error and warning.
void mac_error();
// Forgets the macro store; nothing is ever written to disk.
void mac_cleanup();
// Forgets every macro and saved table.
void reset_macros();
// -E: writes every token of the expanded input to standard output.
void preproc();
