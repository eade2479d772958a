// The built-in "_cur" and "_win" areas, the margins in effect at a place of
// the main list, the side of a page, and off-page checks of input
// coordinates.  Lengths are inches of the unscaled page (parameter / scale).
#pragma once

struct MAINLL;
struct INPCOORD;

// "_cur": x, west and east = x; y, north and south = y.
void set_cur(double x, double y);
// The array "_win" resolves to (the bound block window, else _Win) gets the
// four edges and their centre.
void set_win(double north, double south, double east, double west);
// Left margin in effect at mll_p (the nearest FEED at or before it).
double eff_leftmargin(MAINLL *mll_p);
// Right margin in effect at mll_p (the nearest FEED at or after it); -2.0
// marks an automatic margin not yet known.
double eff_rightmargin(MAINLL *mll_p);
// The coordinate's x (y); when file and a line above 0 are given, a value
// off the page draws a warning.
double inpc_x(const INPCOORD *inpcoord_p, const char *file, int line);
double inpc_y(const INPCOORD *inpcoord_p, const char *file, int line);
// Side of page n: 1 left, 2 right; odd pages are on the first page's side.
int page2side(int pagenum);
