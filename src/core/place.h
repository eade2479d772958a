// Where the input is being read: the file and line that messages name and
// the context of the statement.  The scanner, the input stack and the
// grammar keep them up to date; every service that reports about the
// input reads them from here.
#pragma once

extern const char *Curr_filename;  // file that messages name
extern int yylineno;               // line of the current input file (counted by the scanner)
extern int Context;                // context bit of the input being parsed (C_MUSIC at the start)

// Name of one context bit; "unknown" for none or several.
const char *contextname(int context);
