// Tablature printing: fret numbers on the string lines, bend strings above
// the group with their arrows, chained from group to group and from one
// score to the next, and the vertical "TAB" at the start of the staff.
#pragma once

struct GRPSYL;
struct MAINLL;

// Draws a tablature voice's groups of one measure; mll_p is the measure's
// STAFF entry.
void pr_tab_groups(GRPSYL *gs_p, MAINLL *mll_p);
// The "TAB" clef: printed (print flag YES) at the first score only, once
// per staff; returns its width in inches either way.
double pr_tabclef(int staffno, double x, int really_print, int size);
// 1 when note i bends higher than the same string's note in the previous
// group, 2 lower, 0 the same.
int bend_dir(GRPSYL *gs_p, int i, GRPSYL *prevgs_p, int carried);
// YES when more than one bar that starts an ending lies between the
// previous group's measure and this one.
int is_carried_in_bend(MAINLL *mll_p, MAINLL *prev_mll_p);
// Forgets the pending arrows and the staffs whose "TAB" was printed (tests,
// several runs in one process).
void reset_tab_printing();
