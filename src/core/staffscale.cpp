// Staff scale and staff geometry.
#include "core/staffscale.h"

#include <cmath>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/range.h"
#include "core/ssv.h"
#include "text/fonts.h"
#include "text/measure.h"

// Keeps the scaled units of one staff at a time and measures staffs and groups. set_staffscale
// recomputes all the units from one scale, and nearestline and withheight read them, so it must
// run first for the staff at hand. staffvertspace and halfstaffhi look the scale up by staff
// number instead and don't depend on that call. The initial values are those of scale 1.
float Staffscale = 1.0f;
float Stepsize = 1.0f / 24.0f;
float Stdpad = 1.0f / 72.0f;
float Flagsep = 1.0f / 15.0f;
float Smflagsep = 13.0f / 300.0f;
float Tupheight = 5.0f / 36.0f;

namespace {
// Tablature staffs space their lines wider than normal staffs.
constexpr double TABRATIO = 1.735;
}

SSV *set_staffscale(int staffno)
{
    SSV *ssv_p = nullptr;
    if (staffno == 0) {
        // Staff 0 reads Score directly and leaves the result NULL, so a caller passing 0 gets no
        // record back.
        Staffscale = Score.staffscale;
    } else {
        ssv_p = svpath(staffno, STAFFSCALE);
        Staffscale = ssv_p->staffscale;
    }
    Stepsize = Staffscale / 24.0f;
    Stdpad = Staffscale / 72.0f;
    Flagsep = Staffscale / 15.0f;
    Smflagsep = Staffscale * 13.0f / 300.0f;
    Tupheight = Staffscale * 5.0f / 36.0f;
    return ssv_p;
}

namespace {

// Distance from the top to the bottom line without a minimum, inches.
double lines_span(int staffno, double scale)
{
    // Lines lie two steps apart: five lines at scale 1 give 4 * 2 / 24 = 1/3 inch.
    double space = (svpath(staffno, STAFFLINES)->stafflines - 1) * 2.0 / 24.0;
    if (is_tab_staff(staffno)) {
        space *= TABRATIO;
    }
    return space * scale;
}

}  // namespace

double staffvertspace(int staffno)
{
    double scale = svpath(staffno, STAFFSCALE)->staffscale;
    double space = lines_span(staffno, scale);
    // The minimum equals the span of a normal five-line staff, so a one-line staff, whose own span
    // is 0, still counts as 1/3 inch at scale 1.
    double least = scale / 3.0;
    return space < least ? least : space;
}

double halfstaffhi(int staffno)
{
    double scale = svpath(staffno, STAFFSCALE)->staffscale;
    // Halving is exact, so this is the half of the span to the last bit.
    double half = lines_span(staffno, scale) / 2.0;
    // The minimum here is a single step, so for few lines this is less than half of
    // staffvertspace: three lines at scale 1 give 1/12 inch, against 1/3 for the full height.
    double least = scale / 24.0;
    return half < least ? least : half;
}

double mr_y_offset(int staffno)
{
    // An odd number of lines has a line in the middle; an even number has a gap there, so the
    // symbol moves by half a line gap to meet a line, which is more than one step on a tablature
    // staff.
    if (svpath(staffno, STAFFLINES)->stafflines % 2 == 1) {
        return 0.0;
    }
    return is_tab_staff(staffno) ? TABRATIO : 1.0;
}

double nearestline(double y)
{
    // At scale 1 the gap is 1/12 inch, so 0.06 goes to 0.0833 and 0.04 to 0. Rounding the absolute
    // value and restoring the sign treats both sides of the middle alike.
    double unit = 2.0 * Stepsize;
    double a = std::fabs(y);
    // The units are floats: a value a hair under a half step still counts
    // as the half, which rounds away from 0.
    double r = std::floor(a / unit + 0.5 + 1e-6) * unit;
    return y < 0.0 ? -r : r;
}

int vscheme_voices(int vscheme)
{
    switch (vscheme) {
    case V_1:
        return 1;
    case V_2OPSTEM:
    case V_2FREESTEM:
        return 2;
    case V_3OPSTEM:
    case V_3FREESTEM:
        return 3;
    default:
        pfatal("invalid vscheme in vscheme_voices()");
    }
}

int staff_voices(int staffno)
{
    return vscheme_voices(svpath(staffno, VSCHEME)->vscheme);
}

double widest_head(const GRPSYL *gs_p)
{
    double widest = 0.0;
    for (int n = 0; n < gs_p->nnotes; n++) {
        const NOTE *note_p = &gs_p->notelist[n];
        // No staff scale is applied here; getstemshift multiplies it in afterwards.
        int size = note_p->notesize == SMALL ? 7 : 12;
        double w = width(note_p->headfont, size, note_p->headchar);
        if (w > widest) {
            widest = w;
        }
    }
    return widest;
}

double withheight(const GRPSYL *gs_p)
{
    double total = 0.0;
    // The minimum holds for each item separately, so a NULL or very low item still takes 11/120
    // inch at scale 1.
    double least = 11.0 / 120.0 * Staffscale;
    for (int i = 0; i < gs_p->nwith; i++) {
        double h = gs_p->withlist[i] != nullptr ? strheight(gs_p->withlist[i]) : 0.0;
        total += h < least ? least : h;
    }
    return total;
}

int allsmall(const GRPSYL *first_p, const GRPSYL *last_p)
{
    for (const GRPSYL *gs_p = first_p; gs_p != nullptr; gs_p = gs_p->next) {
        // Rests, spaces and groups that aren't of normal size pass unchecked, so a range without
        // normal-size notes gives YES.
        if (gs_p->grpcont == NOTES && gs_p->grpsize == NORMAL) {
            for (int n = 0; n < gs_p->nnotes; n++) {
                if (gs_p->notelist[n].notesize != SMALL) {
                    return NO;
                }
            }
        }
        // The test comes after the notes are checked, so last_p itself is included; with a NULL
        // last_p the walk runs to the end of the list.
        if (gs_p == last_p) {
            break;
        }
    }
    return YES;
}

void shiftgs(GRPSYL *gs_p, double dist)
{
    gs_p->c[RX] += (float)dist;
    gs_p->c[RE] += (float)dist;
    gs_p->c[RW] += (float)dist;
    // Grace groups take no time and belong to the group after them, so they move along until one
    // with a time value is met. Only the relative coordinates change.
    for (GRPSYL *g_p = gs_p->prev; g_p != nullptr && g_p->grpvalue == ZERO; g_p = g_p->prev) {
        g_p->c[RX] += (float)dist;
        g_p->c[RE] += (float)dist;
        g_p->c[RW] += (float)dist;
    }
}

void vfyoffset(GRPSYL *gs1_p, GRPSYL *gs2_p)
{
    if (gs1_p == nullptr || gs2_p == nullptr) {
        return;
    }
    // Both offsets are cleared, not just the second, so neither voice keeps a one-sided shift;
    // opposite sides stay as they are.
    if ((gs1_p->ho_usage == HO_LEFT && gs2_p->ho_usage == HO_LEFT) ||
        (gs1_p->ho_usage == HO_RIGHT && gs2_p->ho_usage == HO_RIGHT)) {
        l_warning(gs2_p->inputfile, gs2_p->inputlineno,
                  "voices 1 and 2 cannot both have horizontal offset '%c'; ignoring them",
                  gs1_p->ho_usage == HO_LEFT ? '-' : '+');
        gs1_p->ho_usage = HO_NONE;
        gs2_p->ho_usage = HO_NONE;
    }
}
