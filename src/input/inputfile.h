// The input stack of include files and macro expansions (29 levels).  The
// files themselves are found by core/findfile.h.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

struct MACRO;

// One open level: what to restore when it ends.
struct FILEREC {
    FILE *file = nullptr;           // the scanner's stream before the push
    const char *fname = nullptr;    // Curr_filename before the push
    long fileoffset = -1;           // position of that stream, -1 if none
    int lineno = 0;                 // yylineno before the push
    int lineinc = 0;                // Lineno_increment before the push
    std::shared_ptr<MACRO> mac_p;   // macro expanded at this level, or none
    std::shared_ptr<const std::string> body_p;  // text the level's stream reads
};

inline constexpr int MAXFILESTACK = 29;
extern int Fstkptr;  // index of the top level, -1 when none is open

// Pushes a level reading fp.  For a macro, body_p is the text fp reads.
void pushfile(FILE *fp, const char *fname, int lineno, std::shared_ptr<MACRO> mac_p,
              std::shared_ptr<const std::string> body_p = nullptr);
// Pops the top level; 1, or 0 when no level is open.
int popfile();
// The level at index i (0 is the outermost), for macro name resolution.
const FILEREC &filestack_level(int i);
// Closes the streams of every open level and empties the stack.
void reset_filestack();
// Finds and pushes an include file.
void includefile(const char *name);
