// Heads, dots and "with" items inside a group: which heads stand on the
// wrong side of the stem, where every head, dot and accidental goes, and the
// west and east of one group or of two groups printed at one x.  Inches at
// staff scale 1; relative coordinates as in setgrps.h.
#pragma once

#include "hlayout/setgrps.h"

struct GRPSYL;
struct MAINLL;
struct NOTE;
struct STAFF;

// Overlap of two note heads that touch across a stem.
constexpr double ADJ = 7.0 / 720.0;
// One point, the small clearance around heads, dots and parentheses.
constexpr double ONE_POINT = 1.0 / 72.0;
// Codes of music font 117 that the placement measures.
constexpr int DOT_CODE = 54;
constexpr int UPFLAG_CODE = 39;

// Width and height of a note's head at its size (7 points for a cue-size
// note, else 12); a note whose head is not chosen yet has none.
double head_width(const NOTE *note_p);
double head_height(const NOTE *note_p);

// Heads, dots, accidentals, parentheses, west and east of the groups in
// the table (gs2_p NULL for one group).
void procbunch(NOTETABLE &rows, MAINLL *mll_p, STAFF *staff_p, GRPSYL *gs1_p, GRPSYL *gs2_p);
// Dots of one group or of two groups at one x.
void dodot(STAFF *staff_p, GRPSYL *gs1_p, GRPSYL *gs2_p, double halfwide, int touch);
// Dots of one group between the steps highest and lowest, clear of the
// step avoid (1000: nothing to avoid); other_p is the upper group when g_p
// is the lower one.
void dogrpdot(STAFF *staff_p, GRPSYL *g_p, GRPSYL *other_p, double halfwide, int highest,
              int lowest, int avoid);
// Widen the group's west and east for its "with" list.
void westwith(GRPSYL *gs_p);
void eastwith(GRPSYL *gs_p);
// Room west of a group for the stem of a beam that crosses to the staff
// below, when the group before it there has an up stem.
void csbstempad(MAINLL *mll_p, GRPSYL *gs_p);
// A tablature group: fret and bend widths.
void proctab(MAINLL *mll_p, STAFF *staff_p, GRPSYL *gs_p);
// Side of the group's "with" list (normwith): other_p is the other voice's
// list, v3_p voice 3's list (either may be NULL).
void setwithside(GRPSYL *gs_p, GRPSYL *other_p, GRPSYL *v3_p);
