// Curves that are not searched: the arc of a tablature bend, the straight
// line of a slide or slur on a tablature staff (and on the ordinary staff
// made from it), and the short line of a slide in from or out to no note.
// Each leaves its CRVLIST (core/stuff.h) on the item's crvlist_p.
#pragma once

struct MAINLL;
struct STUFF;

// Length of a slide to or from no note, inches at staff scale 1.
constexpr double NOWHERE_SLIDE_LEN = 0.125;

// Three-point arc of a bend; mll_p is the item's S_STAFF node.
void bend_points(MAINLL *mll_p, STUFF *stuff_p);
// Two-point line of a tablature slide or slur (or a slide from nowhere).
void tabslur_points(MAINLL *mll_p, STUFF *stuff_p);
// 1 when the item is a slide to or from no note and its line was made.
int nowhere_slide(STUFF *stuff_p);
// Stores the two-point line (x1, y1) - (x2, y2); the item goes above.
void do_nowhere(STUFF *stuff_p, double x1, double y1, double x2, double y2);
