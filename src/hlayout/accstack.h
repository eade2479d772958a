// Accidental and parenthesis stacking: accidentals and left parentheses
// left of the heads, right parentheses right of them, each as far in as it
// fits on the rectangle table without touching a head, stem, dot, rest or
// another accidental.  Inches at staff scale 1.
#pragma once

#include <vector>

#include "hlayout/setgrps.h"

struct GRPSYL;
struct NOTE;

// Accidentals (when accs_here is 1) and left parentheses of the notes in
// the table; halfwide and halfhigh are half the widest and tallest head.
void doaccparen(NOTETABLE &rows, double halfwide, double halfhigh, int touch, int accs_here);
// The row to place next when `count` rows have been placed (mode bit 1
// accidentals, bit 2 parentheses): the topmost row with an item, then the
// bottommost, then the others top down; -1 when done.
int nextaccparen(const NOTETABLE &rows, int mode, int count);
// Places one item (flags bit 1 the accidentals, bit 2 a parenthesis) of the
// note whose east may be at most xlimit; returns its west and gives the
// parenthesis width.
double stackleft(NOTE *note_p, double xlimit, double *parenwidth_p, int flags);
// Right parentheses of the notes in the table.
void noterparen(NOTETABLE &rows, GRPSYL *gs1_p, GRPSYL *gs2_p, double halfwide, double halfhigh,
                int touch);
// Accidentals of all note groups of one staff at one chord time, when their
// accs_placed bit is clear; returns 0 when there was nothing to do.
int applyaccs(GRPSYL *groups[], int count);
// The step (index into hasacc) to place next when `count` steps have been
// placed: the highest with accidentals, then the lowest, then the others
// from the top down; -1 when done.
int nextacc(const std::vector<int> &hasacc, int count);
// Moves the last added rectangle to the other staff when the note carries
// the cross-staff mark in its steps.
void css_alter_vert(const NOTE *note_p);
