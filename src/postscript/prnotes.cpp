// Not built yet: the owner replaces this file.
#include "postscript/prnotes.h"

void pr_rest(GRPSYL *, STAFF *) {}                               // not built yet
void pr_mrpt(GRPSYL *, STAFF *) {}                               // not built yet
double mr_y_loc(int) { return 0.0; }                             // not built yet
void pr_note_dots(NOTE *, int, double, double, double, int) {}  // not built yet
void pr_parens(NOTE *, GRPSYL *) {}                              // not built yet
void pr_accidental(NOTE *, GRPSYL *) {}                          // not built yet
void pr_leger(NOTE *, GRPSYL *, int) {}                          // not built yet
int numlegers(NOTE *) { return 0; }                              // not built yet
double leger_length(NOTE *, GRPSYL *, int, int, int) { return 0.0; }  // not built yet
