// Line types and drawing primitives.
#include "postscript/lines.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/parmstate.h"
#include "core/sizes.h"
#include "core/staffscale.h"
#include "postscript/emit.h"
#include "postscript/prcurve.h"
#include "postscript/prstring.h"
#include "postscript/psout.h"
#include "text/measure.h"

int Last_linetype = -1;
float Last_staffscale = 0.0f;
short Doing_dotted = NO;

namespace {

// Frets the grid procedure prints beside a grid: one or two digits.
constexpr int MAXGRIDFRET = 99;

// A wavy line shorter than this has no direction to wave along.
constexpr double MINWAVY = 0.0001;

void coords(double x, double y)
{
    outcoord(x);
    outcoord(y);
}

} // namespace

void do_linetype(int ltype)
{
    // The scale is compared along with the type because the written width depends on both; the
    // same type on a staff of another scale has to be written again.
    if (ltype == Last_linetype && Staffscale == Last_staffscale) {
        return;
    }
    double width;
    switch (ltype) {
    case LINE_NORMAL:
        width = 0.7;
        break;
    case LINE_MEDIUM:
        width = 1.5;
        break;
    case LINE_WIDE:
        width = 3.0;
        break;
    case LINE_DOTTED:
    case LINE_DASHED:
        width = 1.0;
        break;
    default:
        pfatal("unknown line type");
    }
    // The width is in points: a normal line at staff scale 0.5 is written as 0.35.
    ps_number("%4.2f", width * Staffscale);
    outop(PSOP_SETLINEWIDTH);
    if (ltype == LINE_DOTTED) {
        outop(PSOP_DOTTED);
        Doing_dotted = YES;
    } else if (ltype == LINE_DASHED) {
        outop(PSOP_DASHED);
        Doing_dotted = YES;
    }
    Last_linetype = ltype;
    Last_staffscale = Staffscale;
    // The pattern is ended when a solid type follows a dotted or dashed one. Going from dotted to
    // dashed writes the new pattern without the end operator, and Doing_dotted stays YES.
    if (Doing_dotted == YES && ltype != LINE_DOTTED && ltype != LINE_DASHED) {
        Doing_dotted = NO;
        outop(PSOP_ENDDOTTED);
    }
}

// Uses the line width and pattern already in force, so do_linetype has to come first when a
// particular type is wanted.
void draw_line(double x1, double y1, double x2, double y2)
{
    coords(x1, y1);
    outop(PSOP_MOVETO);
    coords(x2, y2);
    outop(PSOP_LINE);
    set_cur(x2, y2);
}

void draw_wavy(double x1, double y1, double x2, double y2)
{
    // The current point moves to the end even when the line is too short to be written, so callers
    // can rely on it either way.
    if (std::hypot(x2 - x1, y2 - y1) >= MINWAVY) {
        coords(x1, y1);
        outop(PSOP_MOVETO);
        coords(x2, y2);
        outop(PSOP_WAVY);
    }
    set_cur(x2, y2);
}

void draw_prop_line(double x1, double y1, double x2, double y2, int size)
{
    // The width is set inside gsave, so it does not outlast this line. The grestore also forgets
    // the recorded line type, which makes the next do_linetype write its width again. Size 12 at
    // staff scale 1 gives 12 x 0.065 = 0.78 points.
    outop(PSOP_GSAVE);
    ps_number("%.2f", size * 0.065 * Staffscale);
    outop(PSOP_SETLINEWIDTH);
    draw_line(x1, y1, x2, y2);
    outop(PSOP_GRESTORE);
}

void draw_parallelogram(double x1, double y1, double x2, double y2, double halfwidth)
{
    // The corners run along the upper edge and back along the lower one. The thickness is measured
    // vertically, so a steep band looks thinner across its own direction.
    outop(PSOP_NEWPATH);
    do_moveto(x1, y1 + halfwidth);
    do_line(x2, y2 + halfwidth);
    do_line(x2, y2 - halfwidth);
    do_line(x1, y1 - halfwidth);
    outop(PSOP_CLOSEPATH);
    outop(PSOP_FILL);
}

void do_moveto(double x, double y)
{
    coords(x, y);
    outop(PSOP_MOVETO);
}

// Adds a segment to the path being built, unlike draw_line, which starts with its own moveto and
// also updates the current point kept by set_cur.
void do_line(double x, double y)
{
    coords(x, y);
    outop(PSOP_LINETO);
}

void do_curveto(double x1, double y1, double x2, double y2, double x3, double y3)
{
    coords(x1, y1);
    coords(x2, y2);
    coords(x3, y3);
    outop(PSOP_CURVETO);
}

void do_stroke()
{
    outop(PSOP_STROKE);
}

void do_fill()
{
    outop(PSOP_FILL);
}

void do_newpath()
{
    outop(PSOP_NEWPATH);
}

void do_closepath()
{
    outop(PSOP_CLOSEPATH);
}

void do_rotate(int degrees)
{
    outint(degrees);
    outop(PSOP_ROTATE);
}

void do_whitebox(double x1, double y1, double x2, double y2)
{
    coords(x1, y1);
    coords(x2, y2);
    ps_puts("whitebox\n");
}

void do_grid(double x, double y, double space, const GRID *grid_p, int staffno, double hscale)
{
    // The compression scales x coordinates too, so x is divided first to keep the grid in its
    // place: 3 inches at 0.5 is written as 6 and lands at 3.
    if (hscale != 1.0) {
        x /= hscale;
        scrunch(hscale);
    }
    coords(x, y);
    outcoord(space);
    int frets = 0;
    int fretno = 0;
    int numvert = 0;
    int offset = 0;
    gridinfo(grid_p, staffno, &frets, &fretno, &numvert, &offset);
    if (fretno < 0 || fretno > MAXGRIDFRET) {
        // The grid procedure prints the number in a two-digit field.
        l_yyerror(nullptr, -1, "fret number %d beside a grid is out of range; not printed",
                  fretno);
        // The grid is still drawn, with 0 passed in place of the number.
        fretno = 0;
    }
    outint(frets);
    outint(fretno);
    outint(numvert);
    outint(grid_p->curvel);
    outint(grid_p->curver);
    ps_puts("[ ");
    for (int s = 0; s < grid_p->numstr; s++) {
        int pos = grid_p->positions[s];
        // Positions above zero become relative to the grid's first row: fret 7 with offset 4 is
        // written as 3. Zero and negative values are marks, not frets to shift, and pass
        // unchanged.
        outint(pos > 0 ? pos - offset : pos);
    }
    ps_puts("] grid\n");
    unscrunch(hscale);
}

void pr_line(const LINE *line_p, const char *file, int lineno)
{
    double x1 = inpc_x(&line_p->start, file, lineno);
    double y1 = inpc_y(&line_p->start, file, lineno);
    double x2 = inpc_x(&line_p->end, file, lineno);
    double y2 = inpc_y(&line_p->end, file, lineno);

    if (line_p->string != nullptr) {
        double length = std::hypot(x2 - x1, y2 - y1);
        bool vertical = std::fabs(x2 - x1) < 0.001;
        // The text is placed in a system that starts at the line's first point. For a line drawn
        // leftwards, or downwards when vertical, the line lies on the negative side of that axis,
        // so its length is negated. From (5, 0) to (1, 0) the middle is at -2, which is x = 3 on
        // the page.
        if ((!vertical && x1 > x2) || (vertical && y2 < y1)) {
            length = -length;
        }
        double lx = length / 2.0 - strwidth(line_p->string) / 2.0;
        // Lifts the baseline by the descent plus 1/24 inch, so the lowest part of the text clears
        // the line.
        double ly = strdescent(line_p->string) + 1.0 / 24.0;
        outop(PSOP_GSAVE);
        coords(x1, y1);
        outop(PSOP_TRANSLATE);
        // A vertical line is handled apart because the slope below would divide by zero or nearly
        // so. The arctangent stays between -90 and 90 degrees, which keeps text from turning
        // upside down.
        if (vertical) {
            outint(90);
        } else {
            ps_number("%.1f", std::atan((y2 - y1) / (x2 - x1)) * 180.0 / std::numbers::pi);
        }
        outop(PSOP_ROTATE);
        pr_string(lx, ly, line_p->string, J_LEFT, nullptr, -1);
        outop(PSOP_GRESTORE);
        // The grestore brought back the earlier font in the output, so the next text must select
        // its own.
        ps::Curr_font = 0;
    }

    if (line_p->linetype == LINE_WAVY) {
        draw_wavy(x1, y1, x2, y2);
    } else {
        do_linetype(line_p->linetype);
        draw_line(x1, y1, x2, y2);
        // Goes back to solid at once, so that whatever is drawn next does not inherit the pattern.
        if (line_p->linetype == LINE_DOTTED || line_p->linetype == LINE_DASHED) {
            do_linetype(LINE_NORMAL);
        }
    }
}

void pr_curve(const CURVE *curve_p, const char *file, int lineno)
{
    int n = curve_p->ncoord;
    // At least one element, so that data() points to real storage even for an empty coordinate
    // list.
    std::vector<float> xs(n > 0 ? n : 1);
    std::vector<float> ys(n > 0 ? n : 1);
    for (int i = 0; i < n; i++) {
        xs[i] = static_cast<float>(inpc_x(&curve_p->coordlist[i], file, lineno));
        ys[i] = static_cast<float>(inpc_y(&curve_p->coordlist[i], file, lineno));
    }
    double thick;
    int filled = YES;
    switch (curve_p->curvetype) {
    case LINE_NORMAL:
        // The same widths as in do_linetype, but in inches, since the curve routine takes its
        // thickness in the unit of the coordinates.
        thick = 0.7 / 72.0;
        break;
    case LINE_MEDIUM:
        thick = 1.5 / 72.0;
        break;
    case LINE_WIDE:
        thick = 3.0 / 72.0;
        break;
    case LINE_DOTTED:
    case LINE_DASHED:
        thick = 1.0 / 72.0;
        // Dotted and dashed curves are not filled shapes, so the pattern has to be put in force
        // before the curve is written.
        filled = NO;
        do_linetype(curve_p->curvetype);
        break;
    default:
        pfatal("unknown curve type");
    }
    pr_allcurve(xs.data(), ys.data(), n, thick * Staffscale, filled);
    if (curve_p->curvetype == LINE_DOTTED || curve_p->curvetype == LINE_DASHED) {
        do_linetype(LINE_NORMAL);
    }
}
