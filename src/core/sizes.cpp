// Sizes of bar lines, clefs, key signatures and chord grids.
#include "core/sizes.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/numutil.h"
#include "core/parmstate.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "text/fonts.h"
#include "text/measure.h"

namespace {

// Music characters of font 117 used here.
constexpr int C_GCLEF = 32;
constexpr int C_FCLEF = 33;
constexpr int C_CCLEF = 34;
constexpr int C_NAT = 55;
constexpr int C_SHARP = 56;
constexpr int C_FLAT = 57;

// How far a clef reaches below its staff when it is the upper one of two,
// and above its staff when it is the lower one, in steps.
struct CLEFREACH {
    int clef;
    double below;
    double above;
};
// Clefs with no entry, such as ALTO and BASS, count as reaching 0 steps in clefspace.
constexpr CLEFREACH Clefreach[] = {
    {EIGHTTREBLE, 3.2, 6.0}, {FRENCHVIOLIN, 5.2, 2.0}, {TREBLE, 3.2, 4.0},
    {SOPRANO, 4.2, 0.0},     {MEZZOSOPRANO, 2.2, 0.0}, {TREBLE8, 5.2, 4.0},
    {TENOR, 0.0, 2.2},       {BARITONE, 0.0, 4.2},
};

const CLEFREACH *clefreach(int clef)
{
    for (const CLEFREACH &r : Clefreach) {
        if (r.clef == clef) {
            return &r;
        }
    }
    return nullptr;
}

// Height of the small "8" of an octave clef.
double eight_height()
{
    return height(FONT_TR, 9, '8');
}

// The staff's value of a grid parameter, the score's for -1.
const SSV *grid_ssv(int staff, int index)
{
    // The index selects which parameter svpath looks up, so the result should be read only for
    // that parameter.
    return staff == -1 ? &Score : svpath(staff, index);
}

}  // namespace

// Widths are written in points over 72 to give inches, so a single bar takes 7 points.
double width_barline(const BAR *bar_p)
{
    if (bar_p == nullptr) {
        return 0.0;
    }
    switch (bar_p->bartype) {
    case INVISBAR: return 0.0;
    case SINGLEBAR: return 7.0 / 72.0;
    case DOUBLEBAR: return 9.0 / 72.0;
    case REPEATSTART:
    case REPEATEND: return 16.0 / 72.0;
    case REPEATBOTH: return 19.0 / 72.0;
    case ENDBAR: return 12.0 / 72.0;
    case RESTART: return 24.0 / 72.0;
    default: pfatal("bad bar type");
    }
}

// Takes half the width less a part that depends on the type. Single and double bars both come to
// 3.15 points (3.5 - 0.35 and 4.5 - 1.35), repeat ends and end bars to 2.5 points. Other types
// give 0.
double eos_bar_adjust(const BAR *bar_p)
{
    if (bar_p == nullptr) {
        return 0.0;
    }
    double half = width_barline(bar_p) / 2.0;
    switch (bar_p->bartype) {
    case SINGLEBAR: return half - 7.0 / 1440.0;
    case DOUBLEBAR: return half - (1.0 / 72.0 + 7.0 / 1440.0);
    case REPEATEND: return half - (4.0 / 72.0 + 1.5 / 72.0);
    case ENDBAR: return half - (2.0 / 72.0 + 1.5 / 72.0);
    default: return 0.0;
    }
}

int clefchar(int clef)
{
    switch (clef) {
    case EIGHTTREBLE:
    case FRENCHVIOLIN:
    case TREBLE:
    case TREBLE8: return C_GCLEF;
    case BASS: return C_FCLEF;
    default: return C_CCLEF;
    }
}

double clefwidth(int clef, int small)
{
    return width(FONT_MUSIC, small == YES ? 9 : 12, clefchar(clef));
}

// A step is 1/24 inch, counted upward from the middle line, so TREBLE sits 2/24 inch below it. The
// extents do not include Staffscale; a caller working on a scaled staff multiplies them itself, as
// clef_vert_overlap does.
int clefvert(int clef, int small, float *top_p, float *bottom_p)
{
    int step;
    switch (clef) {
    case TREBLE:
    case MEZZOSOPRANO:
    case TREBLE8:
    case EIGHTTREBLE: step = -2; break;
    case SOPRANO:
    case FRENCHVIOLIN: step = -4; break;
    case TENOR:
    case BASS: step = 2; break;
    case BARITONE: step = 4; break;
    case ALTO: step = 0; break;
    default: pfatal("clefvert called with invalid clef %d", clef);
    }
    int size = small == YES ? 9 : 12;
    int ch = clefchar(clef);
    if (top_p != nullptr) {
        double top = step / 24.0 + ascent(FONT_MUSIC, size, ch);
        // The 8 stands above this clef and so raises only the top; for TREBLE8 it lowers only the
        // bottom.
        if (clef == EIGHTTREBLE) {
            top += eight_height();
        }
        *top_p = static_cast<float>(top);
    }
    if (bottom_p != nullptr) {
        double bottom = step / 24.0 - descent(FONT_MUSIC, size, ch);
        if (clef == TREBLE8) {
            bottom -= eight_height();
        }
        *bottom_p = static_cast<float>(bottom);
    }
    return step;
}

double clefspace(int upper_clef, double upper_scale, int lower_clef, double lower_scale,
                 int mnum)
{
    const CLEFREACH *up_p = clefreach(upper_clef);
    const CLEFREACH *low_p = clefreach(lower_clef);
    double below = up_p != nullptr ? up_p->below : 0.0;
    double above = low_p != nullptr ? low_p->above : 0.0;
    // Each reach is scaled by its own staff, and one point at the lower scale is added. Two TREBLE
    // clefs at scale 1 need 3.2/24 + 4/24 + 1/72, about 0.314 inch.
    double room = below / 24.0 * upper_scale + above / 24.0 * lower_scale + lower_scale / 72.0;
    if (mnum > 0) {
        room += strheight(mnum_string(mnum).c_str()) + 1.0 / 72.0;
    }
    return room;
}

// Compares two vertical extents, both relative to the middle line of the staff. A missing group or
// a space takes up no room and never overlaps.
int clef_vert_overlap(int clef, GRPSYL *gs_p)
{
    if (gs_p == nullptr || gs_p->grpcont == SPACE) {
        return NO;
    }
    float top, bottom;
    (void)clefvert(clef, YES, &top, &bottom);
    double clef_top = top * Staffscale;
    double clef_bottom = bottom * Staffscale;

    // The group's own rectangle is the starting extent; the stem below can only widen it.
    double north = gs_p->c[RN];
    double south = gs_p->c[RS];
    if (gs_p->grpcont == NOTES && gs_p->nnotes > 0 && gs_p->notelist != nullptr) {
        // A beamed stem may reach any height: treat its room as unbounded.
        double room = gs_p->beamloc != NOITEM ? 1000.0 : stemroom(gs_p) * Stepsize;
        // An up stem is measured from the first note of notelist and a down stem from the last, so
        // the order of that list matters here.
        if (gs_p->stemdir == UP) {
            double tip = gs_p->notelist[0].stepsup * Stepsize + room;
            north = std::max(north, tip);
        } else if (gs_p->stemdir == DOWN) {
            double tip = gs_p->notelist[gs_p->nnotes - 1].stepsup * Stepsize - room;
            south = std::min(south, tip);
        }
    }
    double wh = withheight(gs_p);
    // The with list goes on the stem side when normwith says the other side.
    bool stem_down = gs_p->stemdir == DOWN;
    if (stem_down != (gs_p->normwith == NO)) {
        south -= wh;
    } else {
        north += wh;
    }
    // Extents that merely touch do not count as overlapping.
    if (south >= clef_top || north <= clef_bottom) {
        return NO;
    }
    return YES;
}

double keysig_pad(int muschar)
{
    return muschar == C_NAT ? Stdpad : 2.0 * Stdpad;
}

// The advance is less than the character's width, which makes neighbours overlap by the pad. It
// uses the current Staffscale and Stdpad, so those must already belong to the staff being
// measured.
double keysig_step(int muschar)
{
    return width(FONT_MUSIC, 12, muschar) * Staffscale - keysig_pad(muschar);
}

double width_keysig(int sharps, int naturals)
{
    // The same steps as the printer's walk: a pad before each row, each
    // accidental overlapping the one before by the pad, and a gap after
    // the naturals.
    auto row = [](int muschar, int count) {
        // An empty row adds no pad. Two sharps take one pad plus two steps.
        return count > 0 ? keysig_pad(muschar) + count * keysig_step(muschar) : 0.0;
    };
    double total = 0.0;
    // Only the number of naturals matters, so their sign is dropped; for sharps the sign chooses
    // between sharps and flats.
    if (naturals != 0) {
        total += row(C_NAT, std::abs(naturals)) + 3.0 * Stdpad;
    }
    if (sharps > 0) {
        total += row(C_SHARP, sharps);
    } else if (sharps < 0) {
        total += row(C_FLAT, -sharps);
    }
    return total;
}

// With all scales at 1 the strings are 1/12 inch apart for staff -1 and 1/15 inch on a staff.
double gridspace(int staff)
{
    if (staff == -1) {
        return Score.gridscale / 12.0;
    }
    return svpath(staff, STAFFSCALE)->staffscale * svpath(staff, GRIDSCALE)->gridscale / 15.0;
}

// Finds the lowest and highest fret, then decides whether the grid starts at the top or at a
// labelled fret. With frets 5 7 7 6 5 5, gridfret 4 and mingridheight 4, the label is 5 in row 1,
// the offset is 4, and the 4 rows needed are raised to 5.
void gridinfo(const GRID *grid_p, int staff, int *rows_p, int *label_p, int *labelrow_p,
              int *offset_p)
{
    if (grid_p == nullptr) {
        pfatal("gridinfo() was passed a null pointer");
    }
    bool has_fret = false, has_open = false;
    int lowest = 0, highest = 0, last_fretted = 0, last_fret = 0, curve_lowest = 0;
    // gridsize limits the string count in the same way; the two must agree, since it uses the rows
    // and offset found here.
    int nstr = grid_p->numstr < 0 ? 0 : (grid_p->numstr > 9 ? 9 : grid_p->numstr);
    for (int i = 0; i < nstr; i++) {
        int pos = grid_p->positions[i];
        // An open string (0) rules out a label later on; negative positions are passed over
        // entirely.
        if (pos <= 0) {
            has_open = has_open || pos == 0;
            continue;
        }
        if (!has_fret || pos < lowest) lowest = pos;
        if (!has_fret || pos > highest) highest = pos;
        has_fret = true;
        last_fretted = i + 1;
        last_fret = pos;
        // Strings are numbered from 1 to match curvel and curver. A curve_lowest of 0 means none
        // found yet, which is unambiguous because pos is above 0 here.
        int string = i + 1;
        if (grid_p->curvel > 0 && string >= grid_p->curvel && string <= grid_p->curver &&
            (curve_lowest == 0 || pos < curve_lowest)) {
            curve_lowest = pos;
        }
    }

    int mingrid = grid_ssv(staff, MINGRIDHEIGHT)->mingridheight;
    int gridfret = grid_ssv(staff, GRIDFRET)->gridfret;
    int rows = mingrid, label = 0, labelrow = 0;
    if (has_fret) {
        rows = highest + 1;
        // A gridfret of -1 turns labelling off. An open string also prevents it, as does a lowest
        // fret below gridfret.
        if (gridfret != -1 && !has_open && lowest >= gridfret) {
            int d = last_fret;
            // A curve across the last fretted string is labelled at its own
            // lowest fret.
            if (grid_p->curvel > 0 && last_fretted >= grid_p->curvel &&
                last_fretted <= grid_p->curver && curve_lowest < d) {
                d = curve_lowest;
            }
            label = d;
            // Counted from the lowest fret as row 1, so a label of 7 over a lowest fret of 5
            // stands in row 3.
            labelrow = d - lowest + 1;
            rows = highest - lowest + 2;
        }
        if (rows < mingrid + 1) {
            rows = mingrid + 1;
        }
    }
    if (rows_p != nullptr) *rows_p = rows;
    if (label_p != nullptr) *label_p = label;
    if (labelrow_p != nullptr) *labelrow_p = labelrow;
    // Subtracting this from a fret gives its row; it equals lowest - 1 when there is a label.
    if (offset_p != nullptr) *offset_p = label != 0 ? label - labelrow : 0;
}

void gridsize(const GRID *grid_p, int staff, float *north_p, float *south_p, float *east_p,
              float *west_p)
{
    if (grid_p == nullptr) {
        pfatal("gridsize() was passed a null pointer");
    }
    double space = gridspace(staff);
    int rows, label, labelrow, offset;
    gridinfo(grid_p, staff, &rows, &label, &labelrow, &offset);
    int nstr = grid_p->numstr < 0 ? 0 : (grid_p->numstr > 9 ? 9 : grid_p->numstr);

    if (west_p != nullptr) {
        *west_p = static_cast<float>(-(nstr * space / 2.0));
    }
    if (east_p != nullptr) {
        double east = nstr * space / 2.0;
        if (label != 0) {
            std::string text = std::to_string(label) + " fr";
            double w = 0.0;
            for (char ch : text) {
                w += width(FONT_PR, 12, static_cast<unsigned char>(ch));
            }
            // The widths were taken at 12 points and are rescaled to the printed size, which
            // follows the string distance: a space of 1/15 inch gives 4.8 * 1.9 = 9.12 points.
            east += w * (space * 72.0 * 1.9) / 12.0;
        }
        *east_p = static_cast<float>(east);
    }
    if (north_p != nullptr) {
        double north = 0.85 * space;
        // Both curve ends must lie within the strings before they are used as indexes into
        // positions.
        if (grid_p->curvel > 0 && grid_p->curvel <= nstr && grid_p->curver <= nstr &&
            grid_p->curver >= grid_p->curvel) {
            // The fret drawn in the top row: 1 without a label, otherwise the lowest fret.
            int first_row = offset + 1;
            bool end_on_first = grid_p->positions[grid_p->curvel - 1] == first_row ||
                                grid_p->positions[grid_p->curver - 1] == first_row;
            bool gap = false;
            for (int s = grid_p->curvel; s <= grid_p->curver; s++) {
                int pos = grid_p->positions[s - 1];
                gap = gap || pos == 0 || pos == -1;
            }
            // The curve must clear the marks above the grid.
            if (end_on_first && gap) {
                north += 0.7 * space;
            }
        }
        *north_p = static_cast<float>(north);
    }
    if (south_p != nullptr) {
        *south_p = static_cast<float>(-(rows - 0.5) * space);
    }
}
