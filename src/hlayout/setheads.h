// Note heads: head shapes, characters and vertical extents of notes and
// note groups, tablature frets and bends, and notes off the line of
// one-line staffs.
#pragma once

struct GRPSYL;
struct MAINLL;

// Sub-pass: heads, vertical places and extents of every visible staff.
void setheads();
// The bend check and stacking of tablature group gs_p (mll_p its S_STAFF
// entry), when it ends a run of bends.
void intertab(GRPSYL *gs_p, MAINLL *mll_p);
// Sub-pass: the notes of voices 1 and 2 of one-line staffs step off the
// line (unless ontheline is set).
void fixoneline();
