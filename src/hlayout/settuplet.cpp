// Tuplet brackets: fitting a straight line to the outer edges of a
// tuplet's groups, flattening and limiting it, and pushing it clear of the
// groups, the staff and accidentals under it.
#include "hlayout/settuplet.h"

#include <cmath>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "postscript/tupgeom.h"

namespace {

// The groups of one tuplet that the fits walk.
struct TUPGROUPS {
    int notes = 0;                      // note groups (grace groups included)
    int nonspace = 0;                   // note and rest groups
    GRPSYL *first_note_p = nullptr;
    GRPSYL *last_note_p = nullptr;
    GRPSYL *first_nonspace_p = nullptr;
    GRPSYL *last_nonspace_p = nullptr;
    GRPSYL *last_p = nullptr;           // the tuplet's last group
    GRPSYL *after_p = nullptr;          // the group after it, or none
};

bool is_above(int edge)
{
    return edge == RN || edge == AN;
}

// Counts and ends of the tuplet starting at first_p, which ends at a
// non-grace group marked ENDITEM or LONEITEM; returns the number of groups.
int tupgroups(GRPSYL *first_p, TUPGROUPS *tg_p)
{
    int count = 0;
    GRPSYL *g_p = first_p;
    for (; g_p != nullptr; g_p = g_p->next) {
        count++;
        if (g_p->grpcont == NOTES) {
            tg_p->notes++;
            if (tg_p->first_note_p == nullptr) {
                tg_p->first_note_p = g_p;
            }
            tg_p->last_note_p = g_p;
        }
        if (g_p->grpcont != SPACE) {
            tg_p->nonspace++;
            if (tg_p->first_nonspace_p == nullptr) {
                tg_p->first_nonspace_p = g_p;
            }
            tg_p->last_nonspace_p = g_p;
        }
        if (g_p->grpvalue != ZERO && (g_p->tuploc == ENDITEM || g_p->tuploc == LONEITEM)) {
            break;
        }
    }
    if (g_p == nullptr) {
        pfatal("missing end tuplet");
    }
    tg_p->last_p = g_p;
    tg_p->after_p = g_p->next;
    return count;
}

// The fitted slope before limits: least squares of the edges over x, flat
// for equal ends and for an even run alternating between two edges.
double fitslope(int edge, int count, GRPSYL *ffirst_p, GRPSYL *flast_p,
                GRPSYL *(*next)(GRPSYL *))
{
    double sx = 0, sy = 0;
    int n = 0;
    for (GRPSYL *g_p = ffirst_p; g_p != nullptr && n < count; g_p = next(g_p)) {
        sx += g_p->c[AX];
        sy += g_p->c[edge];
        n++;
        if (g_p == flast_p) {
            break;
        }
    }
    if (n < 2 || ffirst_p->c[edge] == flast_p->c[edge]) {
        return 0.0;
    }
    double mx = sx / n, my = sy / n;
    double num = 0, den = 0;
    bool alternates = n > 3 && n % 2 == 0;
    float e0 = ffirst_p->c[edge];
    GRPSYL *second_p = next(ffirst_p);
    float e1 = second_p != nullptr ? second_p->c[edge] : e0;
    int i = 0;
    for (GRPSYL *g_p = ffirst_p; g_p != nullptr && i < n; g_p = next(g_p), i++) {
        double dx = g_p->c[AX] - mx;
        num += dx * (g_p->c[edge] - my);
        den += dx * dx;
        if (g_p->c[edge] != (i % 2 == 0 ? e0 : e1)) {
            alternates = false;
        }
    }
    // Groups all at one x leave no slope to fit.
    if (alternates || den <= 0.0) {
        return 0.0;
    }
    return num / den;
}

// One candidate line for the tuplet from first_p to last_p, fitted to the
// groups ffirst_p .. flast_p met with `next`; the intercept and slope of
// the bracket line go to *b_p and *slope_p.
void trytuplet(int flat, double *b_p, double *slope_p, int edge, int count, STAFF *staff_p,
               GRPSYL *ffirst_p, GRPSYL *flast_p, GRPSYL *first_p, GRPSYL *last_p,
               GRPSYL *after_p, GRPSYL *(*next)(GRPSYL *))
{
    bool above = is_above(edge);
    double slope = 0.0;
    if (!flat && count >= 2) {
        if (!tupconcave(&slope, edge, count, ffirst_p, flast_p, next)) {
            slope = fitslope(edge, count, ffirst_p, flast_p, next);
        }
    }
    double x1 = first_p->c[AX] - getstemshift(first_p);
    double x2 = last_p->c[AX] + getstemshift(last_p);
    if (slope > 0.7) {
        slope = 0.7;
    } else if (slope < -0.7) {
        slope = -0.7;
    }

    // Every group with an extent lies inside the line, with the bracket's
    // height to spare.
    double b = 0.0;
    bool have = false;
    for (GRPSYL *g_p = first_p; g_p != after_p && g_p != nullptr; g_p = g_p->next) {
        if (g_p->grpcont == SPACE) {
            continue;
        }
        double v = g_p->c[edge] - slope * g_p->c[AX];
        if (!have || (above ? v > b : v < b)) {
            b = v;
            have = true;
        }
    }
    b += above ? Tupheight : -Tupheight;

    double y1 = slope * x1 + b;
    double y2 = slope * x2 + b;
    if (CSSpass == 0 && tupgetsbrack(first_p) == YES) {
        double steps = svpath(staff_p->staffno, STAFFLINES)->stafflines == 5 ? 4.0 : 1.0;
        double lim = steps * Stepsize + Tupheight;
        if (above) {
            y1 = std::max(y1, lim);
            y2 = std::max(y2, lim);
        } else {
            y1 = std::min(y1, -lim);
            y2 = std::min(y2, -lim);
        }
    }
    if (std::fabs(y1 - y2) < 1.0 / 36.0) {
        y1 = y2 = (y1 + y2) / 2.0;
    }
    slope = x2 != x1 ? (y2 - y1) / (x2 - x1) : 0.0;
    b = y1 - slope * x1;

    float west, east, height;
    tupnumsize(first_p, &west, &east, &height, staff_p);
    double numy = (y1 + y2) / 2.0 + (above ? -height / 2.0 : height / 2.0);

    // Accidentals under the line push it, and the number, away from them.
    int yindex = CSSpass ? AY : RY;
    for (GRPSYL *g_p = first_p->next; g_p != nullptr && g_p != after_p; g_p = g_p->next) {
        if (g_p->grpcont != NOTES) {
            continue;
        }
        for (int n = 0; n < g_p->nnotes; n++) {
            const NOTE *note_p = &g_p->notelist[n];
            if (!has_accs(note_p->acclist) || note_p->c == nullptr) {
                continue;
            }
            float asc = 0, desc = 0, wid = 0;
            accdimen(note_p, &asc, &desc, &wid);
            double accw = g_p->c[AX] + note_p->accwest;
            double acce = accw + wid * Staffscale;
            double outer = above ? note_p->c[yindex] + asc * Staffscale + Stepsize
                                 : note_p->c[yindex] - desc * Staffscale - Stepsize;
            // The end of the accidental where the line comes nearest to it.
            double x = (above == (slope > 0)) ? accw : acce;
            double liney = slope * x + b + (above ? -Stepsize : Stepsize);
            double diff = above ? outer - liney : liney - outer;
            if (diff > 0) {
                b += above ? diff : -diff;
                numy += above ? diff : -diff;
            }
            if (acce > west && accw < east) {
                double ndiff = above ? outer - numy : numy - outer;
                if (ndiff > 0) {
                    b += above ? ndiff : -ndiff;
                    numy += above ? ndiff : -ndiff;
                }
            }
        }
    }
    *b_p = b;
    *slope_p = slope;
}

}  // namespace

int tupconcave(double *slope_p, int edge, int count, GRPSYL *first_p, GRPSYL *last_p,
               GRPSYL *(*next)(GRPSYL *))
{
    double x1 = first_p->c[AX];
    double x2 = last_p->c[AX];
    if (x2 == x1) {
        return 0;
    }
    double y1 = first_p->c[edge];
    double slope = (last_p->c[edge] - y1) / (x2 - x1);
    bool above = is_above(edge);
    int n = 0;
    for (GRPSYL *g_p = next(first_p); g_p != nullptr && g_p != last_p && ++n < count;
         g_p = next(g_p)) {
        double line = y1 + slope * (g_p->c[AX] - x1);
        if (above ? g_p->c[edge] > line : g_p->c[edge] < line) {
            return 0;
        }
    }
    *slope_p = slope;
    return 1;
}

void settuplet(GRPSYL *gs_p, STAFF *staff_p)
{
    debug(32, "settuplet file=%s line=%d", gs_p->inputfile != nullptr ? gs_p->inputfile : "",
          gs_p->inputlineno);
    while (gs_p != nullptr && gs_p->grpvalue == ZERO) {
        gs_p = gs_p->next;
    }
    if (gs_p == nullptr) {
        return;
    }
    bool above = tupdir(gs_p, staff_p) == PL_ABOVE;
    int edge = CSSpass ? (above ? AN : AS) : (above ? RN : RS);

    TUPGROUPS tg;
    tupgroups(gs_p, &tg);
    if (CSSpass) {
        // Only a cross-staff stem towards the bracket moves it again.
        bool towards = false;
        for (GRPSYL *g_p = gs_p; g_p != tg.after_p; g_p = g_p->next) {
            if (g_p->stemto == (above ? CS_ABOVE : CS_BELOW)) {
                towards = true;
            }
        }
        if (!towards) {
            return;
        }
    }
    if (tg.first_nonspace_p == nullptr) {
        return;   // nothing to draw a bracket over
    }

    double b = 0, slope = 0;
    trytuplet(0, &b, &slope, edge, tg.nonspace, staff_p, tg.first_nonspace_p,
              tg.last_nonspace_p, gs_p, tg.last_p, tg.after_p, nextnonspace);
    if (tg.notes > 0 && tg.nonspace > tg.notes) {
        double bb = 0, bslope = 0;
        trytuplet(0, &bb, &bslope, edge, tg.notes, staff_p, tg.first_note_p, tg.last_note_p,
                  gs_p, tg.last_p, tg.after_p, nextsamecont);
        if (slope == 0 || bslope == 0 || (slope > 0) != (bslope > 0)) {
            trytuplet(1, &b, &slope, edge, tg.notes, staff_p, tg.first_note_p, tg.last_note_p,
                      gs_p, tg.last_p, tg.after_p, nextsamecont);
        } else if (std::fabs(bslope) < std::fabs(slope)) {
            b = bb;
            slope = bslope;
        }
    }
    for (GRPSYL *g_p = gs_p; g_p != tg.after_p; g_p = g_p->next) {
        g_p->tupextend = static_cast<float>(slope * g_p->c[AX] + b - g_p->c[edge]);
    }
}
