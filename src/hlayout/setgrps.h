// Group placement: how the groups that the voices of a staff start at one
// time share the horizontal space (shared heads, one x, a small shift, or
// side by side), the grace groups set in front of each group, and the side
// of each group's "with" list.  All coordinates are relative: a group's to
// its chord's line, a note's to its group's x; inches at staff scale 1.
#pragma once

#include <vector>

struct GRPSYL;
struct MAINLL;
struct NOTE;
struct STAFF;

// One row of the note table of one placement: a note of the first group,
// a note of the second group (sharing the first's head, or in a row after
// the first group's notes), and the width of the row's head.  The table
// ends at the first row where both notes are empty.
struct NOTEROW {
    NOTE *first = nullptr;
    NOTE *second = nullptr;
    float width = 0;
};
// The note table; it always has room for the notes of the groups being
// placed together and one empty row after them.
using NOTETABLE = std::vector<NOTEROW>;

// Empties the table and makes room for `nnotes` notes and the end row.
void clear_rows(NOTETABLE &rows, int nnotes);
// Number of rows in use (up to the first row with neither note).
int rows_used(const NOTETABLE &rows);

// The pass: every group of every chord placed, then the "with" sides.
void setgrps();
// One staff at one chord time; mll_p is the staff's S_STAFF entry, gs_p its
// first chord member.  Returns the first chord member after the staff's
// groups.
GRPSYL *procallvoices(MAINLL *mll_p, GRPSYL *gs_p);
// 1 when two note groups of the staff from gs_p on give one pitch
// different accidentals.
int contra_accs(GRPSYL *gs_p);
// One group alone (gs2_p NULL), or an upper and a lower group together.
void proc1or2voices(MAINLL *mll_p, STAFF *staff_p, GRPSYL *gs1_p, GRPSYL *gs2_p, int contra);
// 1, with the table filled, when the two groups can share note heads.
int compat(NOTETABLE &rows, GRPSYL *gs1_p, GRPSYL *gs2_p);
// The shift that lets two side-by-side groups overlap, or 0.
double can_overlap(GRPSYL *gs1_p, GRPSYL *gs2_p);
// Room east of the group for its ties and slurs.
void apply_tsp(MAINLL *mll_p, STAFF *staff_p, GRPSYL *gs_p);
// Places the groups of the table (procbunch), then their grace groups.
void procsome(NOTETABLE &rows, MAINLL *mll_p, STAFF *staff_p, GRPSYL *gs1_p, GRPSYL *gs2_p);
// The grace groups in front of gs_p, set to its left; gs_p's west then
// covers them.
void procgrace(NOTETABLE &rows, MAINLL *mll_p, STAFF *staff_p, GRPSYL *gs_p);
