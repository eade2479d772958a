// Multirests, hairpins and extenders.
#include "postscript/prmisc.h"

#include <cstring>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "music/parstuff.h"
#include "postscript/layoutqry.h"
#include "postscript/lines.h"
#include "postscript/muschar.h"
#include "postscript/pagestate.h"
#include "postscript/prnotes.h"
#include "postscript/prstring.h"
#include "text/fonts.h"
#include "text/lastchar.h"
#include "text/measure.h"
#include "text/walker.h"
#include "vlayout/extender.h"

namespace {

// Codes of the music font's rests and the trill sign.
constexpr int C_QWHREST = 41;
constexpr int C_DWHREST = 42;
constexpr int C_1REST = 43;
constexpr int C_TR = 88;

// The staff scale of the string's end size for as long as one line is
// drawn, so that wavy lines and line widths go with the text.
class ScaleForLine {
public:
    // The scale replaces the staff's own instead of multiplying it, and the destructor restores
    // the old value on early returns as well.
    explicit ScaleForLine(double scale) : saved_(Staffscale) { Staffscale = (float)scale; }
    ~ScaleForLine() { Staffscale = saved_; }
    ScaleForLine(const ScaleForLine &) = delete;
    ScaleForLine &operator=(const ScaleForLine &) = delete;

private:
    float saved_;
};

// The count is made up of rests worth 4, 2 and 1, largest first from the west: 7 is 4 at west, 2
// in the middle and 1 at east. A single symbol is centred.
void rest_chars(double west, double east, double y, int measures, int size)
{
    double mid = (west + east) / 2.0;
    auto put = [&](double x, int code) { pr_muschar(x, y, code, size, FONT_MUSIC); };
    switch (measures) {
    case 2:
        put(mid, C_DWHREST);
        break;
    case 3:
        put(west, C_DWHREST);
        put(east, C_1REST);
        break;
    case 4:
        put(mid, C_QWHREST);
        break;
    case 5:
        put(west, C_QWHREST);
        put(east, C_1REST);
        break;
    case 6:
        put(west, C_QWHREST);
        put(east, C_DWHREST);
        break;
    case 7:
        put(west, C_QWHREST);
        put(mid, C_DWHREST);
        put(east, C_1REST);
        break;
    case 8:
        put(west, C_QWHREST);
        put(east, C_QWHREST);
        break;
    default:
        pfatal("restsymmult with illegal number of measures (%d)", measures);
    }
}

} // namespace

void pr_multirest(GRPSYL *gs_p, STAFF *staff_p)
{
    // pr_feed sets this pointer just before the staff heights that mr_y_loc depends on.
    if (Score_location_p == nullptr) {
        pfatal("can't do multirest: no feed");
    }
    double y = mr_y_loc(gs_p->staffno);
    double west = gs_p->c[AW];
    double east = gs_p->c[AE];
    // A multirest stores its length as a negative basictime, so -5 means 5 measures. pr_rest sends
    // only values below -1 here, which keeps the count at 2 or more, as rest_chars needs.
    int measures = -gs_p->basictime;

    if (svpath(gs_p->staffno, RESTSYMMULT)->restsymmult && measures <= 8) {
        rest_chars(west, east, gs_p->c[AY], measures, gs_p->grpsize == SMALL ? 7 : 12);
    } else {
        do_linetype(LINE_MEDIUM);
        draw_line(west, y - 2.0 * Stepsize, west, y + 2.0 * Stepsize);
        draw_line(east, y - 2.0 * Stepsize, east, y + 2.0 * Stepsize);
        do_linetype(LINE_WIDE);
        draw_line(west, y, east, y);
    }

    if (svpath(gs_p->staffno, PRINTMULTNUM)->printmultnum) {
        float x = 0.0f;
        float ny = 0.0f;
        double height = 0.0;
        double width = 0.0;
        // mrnum fills in the position as well as the text. Its y is relative to the multirest's
        // height, hence the sum in the call below.
        char *str = mrnum(staff_p, &x, &ny, &height, &width);
        pr_string(x, y + ny, str, J_LEFT, gs_p->inputfile, gs_p->inputlineno);
    }
}

void pr_cresc(STUFF *stuff_p)
{
    if (stuff_p->stuff_type != ST_CRESC && stuff_p->stuff_type != ST_DECRESC) {
        pfatal("pr_cres called for something other than cresc/decresc");
    }
    do_linetype(LINE_NORMAL);
    double x1 = stuff_p->c[AW];
    double x2 = stuff_p->c[AE];
    double mid = (stuff_p->c[AN] + stuff_p->c[AS]) / 2.0;
    // The open end stays Stdpad inside the box at top and bottom, while the point sits midway
    // between them.
    double top = stuff_p->c[AN] - Stdpad;
    double bottom = stuff_p->c[AS] + Stdpad;
    if (stuff_p->stuff_type == ST_CRESC) {
        draw_line(x1, mid, x2, top);
        draw_line(x1, mid, x2, bottom);
    } else {
        draw_line(x1, top, x2, mid);
        draw_line(x1, bottom, x2, mid);
    }
}

void extend(STUFF *stuff_p)
{
    double e = extwidth(stuff_p);
    if (e <= 0.0) {
        return;
    }
    int font = FONT_TR;
    int size = 12;
    end_fontsize(stuff_p->string, &font, &size);
    // Size 12 counts as scale 1, so text of size 18 draws its line at 1.5.
    ScaleForLine scale(size / 12.0);

    // e is the room left after the text, so x is where the text ends.
    double x = stuff_p->c[AE] - e;
    double east = stuff_p->c[AE];
    double y = stuff_p->c[AY];
    int last = last_char(stuff_p->string);

    if (string_is_sym(stuff_p->string, C_TR, FONT_MUSIC) == 1) {
        // A trill with less room than this gets no line at all; it does not fall through to the
        // other kinds.
        if (e >= Stepsize) {
            double wy = y + strascent(stuff_p->string) / 2.0;
            draw_wavy(x, wy, east, wy);
        }
    } else if (last == '~') {
        double wy = y + strascent(stuff_p->string) / 2.0;
        draw_wavy(x, wy, east, wy);
    } else if (last == '_' || stuff_p->modifier == MOD_FIGBASS) {
        // Figured bass gets a solid line even without a trailing underscore.
        do_linetype(LINE_NORMAL);
        draw_line(x, y, east, y);
    } else if (stuff_p->stuff_type == ST_OCTAVE) {
        if (e < 4.0 * Stepsize) {
            return;
        }
        double ly = y + 1.5 * Stepsize;
        do_linetype(LINE_DASHED);
        draw_line(x + 2.0 * Stepsize, ly, east, ly);
        // Back to a solid line, so that the hook is not dashed.
        do_linetype(LINE_NORMAL);
        // A line that carries over to the next score gets no hook here. Otherwise the hook points
        // down for a mark placed above and up for any other place.
        if (stuff_p->carryout == NO) {
            double hook = stuff_p->place == PL_ABOVE ? -3.0 * Stepsize : 3.0 * Stepsize;
            draw_line(east, ly, east, ly + hook);
        }
    } else {
        char *dash_p = dashstr(stuff_p->string);
        // One dash plus a gap of two dash widths. With a dash 0.1 wide the pitch is 0.3, and
        // dashes start 0.2, 0.5 and 0.8 past the text.
        double pitch = 3.0 * strwidth(dash_p);
        // A dash with no width cannot be stepped along the line.
        if (pitch > 0.0) {
            for (double dx = x + 2.0 * pitch / 3.0; dx < east; dx += pitch) {
                pr_string(dx, y, dash_p, J_LEFT, stuff_p->inputfile, stuff_p->inputlineno);
            }
        }
        // The array from dashstr belongs to this function, so it is released once the last dash is
        // printed.
        delete[] dash_p;
    }
}

void pr_extender(int kind, double west, double east, double y, int font, int size)
{
    if (kind == '-') {
        // A string starts with its font and size bytes, so the dash is built with the extender's
        // own font and size.
        char dash[4] = {(char)font, (char)size, '-', '\0'};
        double w = width(font, size, '-');
        for (double x : extender_dashes(west, east, w)) {
            pr_string(x, y, dash, J_LEFT, nullptr, -1);
        }
    } else if (kind == '_') {
        // This test comes before the scale is changed, and a line it rejects for its length leaves
        // nothing drawn.
        if (underscore_drawn(east - west) == NO) {
            return;
        }
        ScaleForLine scale(size / 12.0);
        do_linetype(LINE_NORMAL);
        draw_line(west, y, east, y);
    }
}
