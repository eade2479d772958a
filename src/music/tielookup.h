// Lookups of the note and group that a tie, slur or bend ends on.  `what`
// ("tie", "slur", "bend") names the mark in messages; NULL is silent.
// `mll_p` is the S_STAFF main-list node whose lists hold the group.
#pragma once

#include "core/togroup.h"

struct GRPSYL;
struct NOTE;
struct MAINLL;

// The note of `gs_p` that a tie, slur or bend ends on; fret -1 any.
// mll_p NULL: the accidental warning of a tie always applies.
NOTE *find_matching_note(GRPSYL *gs_p, MAINLL *mll_p, int letter, int fret,
                         int octave, const char *what);
