// The drawing vocabulary shared by every drawer: the line type, straight,
// wavy and proportional lines, filled bands, path operators, rotation,
// white boxes and chord grids; and the user's line and curve statements on
// top of them.  Coordinates are inches from the lower-left page corner.
#pragma once

struct CURVE;
struct GRID;
struct LINE;

// The line type and staff scale last written (-1: none); restore and
// grestore, and every page start, forget them.
extern int Last_linetype;
extern float Last_staffscale;
// YES while a dotted or dashed pattern is in force in the output.
extern short Doing_dotted;

// Makes LINE_NORMAL, LINE_MEDIUM, LINE_WIDE, LINE_DOTTED or LINE_DASHED
// current at the staff scale; writes nothing when nothing changes.
void do_linetype(int ltype);
// A straight line in the current line type; the current point ends at (x2, y2).
void draw_line(double x1, double y1, double x2, double y2);
// A wavy line scaled by the staff scale; a line of no length draws nothing.
void draw_wavy(double x1, double y1, double x2, double y2);
// A line whose width goes with a text size (slashed figures).
void draw_prop_line(double x1, double y1, double x2, double y2, int size);
// A filled band of vertical thickness 2 x halfwidth (beams, slashes).
void draw_parallelogram(double x1, double y1, double x2, double y2, double halfwidth);
void do_moveto(double x, double y);
void do_line(double x, double y);
void do_curveto(double x1, double y1, double x2, double y2, double x3, double y3);
void do_stroke();
void do_fill();
void do_newpath();
void do_closepath();
void do_rotate(int degrees);
// Fills the rectangle with corners (x1, y1), (x2, y2) in white.
void do_whitebox(double x1, double y1, double x2, double y2);
// A chord grid at (x, y) with lines space apart, compressed by hscale.
void do_grid(double x, double y, double space, const GRID *grid_p, int staffno, double hscale);
// The user's line and curve statements, resolved to page coordinates.
void pr_line(const LINE *line_p, const char *file, int lineno);
void pr_curve(const CURVE *curve_p, const char *file, int lineno);
