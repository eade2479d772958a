// Drawing beams level by level, with their partial beams, and the numbers
// and brackets of tuplets.  Stem ends, directions and the tuplet geometry
// are final when this runs; nothing here changes a group.
#include "postscript/prbeams.h"

#include <cmath>
#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "postscript/beamnav.h"
#include "postscript/lines.h"
#include "postscript/prstring.h"
#include "postscript/tupgeom.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/measure.h"

namespace {

// Cue-size beams are this much thinner, and so are their stems.
constexpr double SMALL_BEAM = 0.65;

double half_beam_thickness(int grpsize)
{
    double half = 3.0 / 72.0 / 2.0 * Staffscale;
    return grpsize == SMALL ? half * SMALL_BEAM : half;
}

double half_stem_width(int grpsize)
{
    double half = 0.7 / 72.0 / 2.0 * Staffscale;
    return grpsize == SMALL ? half * SMALL_BEAM : half;
}

// The partial beam of a run of one group g at one level: a short piece
// towards the neighbour that pbeamside names, along the line to that
// neighbour's stem end.
void partial_beam(GRPSYL *g, GRPSYL *first_p, GRPSYL *endval_p, double boff, int grpsize)
{
    int side = pbeamside(g, first_p);
    GRPSYL *other_p = side < 0 ? prevbmgrp(g, first_p) : nextbmgrp(g, first_p, endval_p);
    double x1 = find_x_stem(g);
    double y1 = find_y_stem(g);
    double slope = 0.0;
    double dist = 0.0;
    if (other_p != nullptr && other_p != endval_p) {
        double x2 = find_x_stem(other_p);
        double y2 = find_y_stem(other_p);
        // Two stems of one beam at the same x would make the slope infinite.
        if (std::fabs(x2 - x1) < 1.0e-6) {
            pfatal("found zero length beam when doing partial beams");
        }
        if (g->stemdir == other_p->stemdir) {
            slope = (y2 - y1) / (x2 - x1);
        } else {
            double off = beam_offset(numbeams(other_p->basictime), other_p->grpsize == SMALL,
                                     other_p->stemdir);
            slope = (y2 - (y1 - off)) / (x2 - x1);
        }
        dist = std::fabs(x2 - x1);
    } else {
        // A beam has at least two groups; should the neighbour be missing,
        // the piece is drawn level and a head wide rather than not at all.
        dist = 5.0 * Stepsize;
    }
    x1 += side * half_stem_width(grpsize);
    double length = dist < 5.0 * Stepsize ? 0.4 * dist : widest_head(g) * Staffscale;
    draw_parallelogram(x1, y1 + boff, x1 + side * length, y1 + boff + side * length * slope,
                       half_beam_thickness(grpsize));
}

// One run of groups that all carry the level.
void draw_run(GRPSYL *first_p, GRPSYL *endval_p, GRPSYL *rfirst_p, GRPSYL *rlast_p, int basictime,
              int grpsize)
{
    double boff = beam_offset(numbeams(basictime), rfirst_p->grpsize == SMALL, rfirst_p->stemdir);
    if (rfirst_p == rlast_p) {
        if (rfirst_p->grpcont == NOTES) {
            partial_beam(rfirst_p, first_p, endval_p, boff, grpsize);
        }
        return;
    }
    if (rfirst_p->stemlen <= 0.0f && rlast_p->stemlen <= 0.0f) {
        return;
    }
    double endoff = rfirst_p->beamto != CS_SAME ? end_bm_offset(first_p, rlast_p, basictime) : boff;
    double halfstem = half_stem_width(grpsize);
    draw_parallelogram(find_x_stem(rfirst_p) - halfstem, find_y_stem(rfirst_p) + boff,
                       find_x_stem(rlast_p) + halfstem, find_y_stem(rlast_p) + endoff,
                       half_beam_thickness(grpsize));
}

// Half the width a tuplet bracket reaches past a group's x.
double tup_halfwidth(const GRPSYL *gs_p)
{
    switch (gs_p->grpcont) {
    case NOTES:
        return widest_head(gs_p) * Staffscale / 2.0;
    case REST: {
        if (gs_p->basictime < -1) {
            return 0.0;
        }
        int size = static_cast<int>((gs_p->grpsize == SMALL ? 7 : 12) * Staffscale);
        return width(FONT_MUSIC0, size, restchar(gs_p->basictime)) / 2.0;
    }
    default:
        return 0.0;
    }
}

// The number and, when it has one, the bracket of the tuplet from first_p
// to last_p.
void pr_one_tuplet(GRPSYL *first_p, GRPSYL *last_p, STAFF *staff_p)
{
    if (last_p->printtup == PRINTTUP_NO || last_p->beamto != CS_SAME) {
        return;
    }
    int allspace = YES;
    for (GRPSYL *g = first_p; g != last_p->next; g = g->next) {
        if (g->grpcont != SPACE) {
            allspace = NO;
            break;
        }
    }
    if (allspace) {
        return;
    }
    int brack = tupgetsbrack(first_p);
    float west = 0.0f;
    float east = 0.0f;
    float height = 0.0f;
    // The number lives in a buffer that the next number overwrites.
    std::string num = tupnumsize(first_p, &west, &east, &height, staff_p);
    int side = tupdir(first_p, staff_p);

    double y1;
    double y2;
    double tick;
    if (side == PL_BELOW) {
        y1 = first_p->c[AS];
        y2 = last_p->c[AS];
        tick = 3.0 * Stdpad;
    } else {
        double asc = strascent(num.c_str());
        y1 = first_p->c[AN] - asc;
        y2 = last_p->c[AN] - asc;
        tick = -3.0 * Stdpad;
    }
    y1 += first_p->tupextend;
    y2 += last_p->tupextend;
    double ymid = (y1 + y2) / 2.0;
    pr_string(west + Stdpad, ymid, num.c_str(), J_LEFT, last_p->inputfile, last_p->inputlineno);
    if (brack == NO) {
        return;
    }

    do_linetype(LINE_NORMAL);
    double x1 = first_p->c[AX] - tup_halfwidth(first_p);
    double x2 = last_p->c[AX] + tup_halfwidth(last_p);
    y1 += 4.0 * Stdpad;
    y2 += 4.0 * Stdpad;
    ymid += 4.0 * Stdpad;
    // d tilts the two halves so that they stay on one line through the
    // gap; a number that starts at the bracket's end (or past it) leaves
    // nothing to tilt by.
    double d = 0.0;
    if (west != x1 && east != x1) {
        d = (east - west + 2.0 * Stdpad) * (ymid - y1) / (east - x1) / 2.0;
    }
    draw_line(x1, y1, west - Stdpad, ymid - d);
    draw_line(east + Stdpad, ymid + d, x2, y2);
    draw_line(x1, y1, x1, y1 + tick);
    draw_line(x2, y2, x2, y2 + tick);
}

} // namespace

void pr_beams(GRPSYL *gs_p, int grpvalue, int grpsize)
{
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        if (gs_p->beamloc != STARTITEM || gs_p->grpvalue != grpvalue ||
            gs_p->grpsize != grpsize) {
            continue;
        }
        // The groups of the other kind inside the beam have beams of their own.
        GRPSYL *last_p = gs_p->next;
        while (last_p != nullptr &&
               (last_p->grpvalue != grpvalue || last_p->grpsize != grpsize ||
                last_p->beamloc != ENDITEM)) {
            last_p = last_p->next;
        }
        if (last_p == nullptr) {
            pfatal("pr_beams couldn't find end of beam group");
        }
        // The lower half of a cross-staff beam is drawn from the upper staff.
        if (gs_p->beamto != CS_ABOVE) {
            for (int level = 8; level <= 256; level *= 2) {
                if (draw_beams(gs_p, last_p, level, grpsize, grpvalue) == 0) {
                    break;
                }
            }
        }
        gs_p = last_p;
    }
}

int draw_beams(GRPSYL *first_p, GRPSYL *last_p, int basictime, int grpsize, int grpvalue)
{
    GRPSYL *endval_p = last_p->next;
    int count = 0;
    GRPSYL *rfirst_p = nullptr;
    GRPSYL *rlast_p = nullptr;
    for (GRPSYL *g = neighboring_note_beam_group(first_p, first_p, NO, NO);
         g != nullptr && g != endval_p; g = nextbmgrp(g, first_p, endval_p)) {
        if (g->grpsize != grpsize || g->grpvalue != grpvalue) {
            continue;
        }
        if (g->beamloc == NOITEM) {
            pfatal("non-beam inside beam group\n");
        }
        if (g->basictime < basictime) {
            if (rfirst_p != nullptr) {
                draw_run(first_p, endval_p, rfirst_p, rlast_p, basictime, grpsize);
                rfirst_p = nullptr;
            }
            continue;
        }
        count++;
        if (rfirst_p == nullptr) {
            rfirst_p = g;
        }
        rlast_p = g;
        if (basictime > 8 && g->breakbeam) {
            draw_run(first_p, endval_p, rfirst_p, rlast_p, basictime, grpsize);
            rfirst_p = nullptr;
        }
    }
    if (rfirst_p != nullptr) {
        draw_run(first_p, endval_p, rfirst_p, rlast_p, basictime, grpsize);
    }
    return count;
}

void pr_tupnums(GRPSYL *gs_p, STAFF *staff_p)
{
    GRPSYL *first_p = nullptr;
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        switch (gs_p->tuploc) {
        case NOITEM:
            continue;
        case STARTITEM:
            first_p = gs_p;
            continue;
        case INITEM:
            continue;
        case ENDITEM:
            break;
        case LONEITEM:
            first_p = gs_p;
            break;
        default:
            pfatal("bad tuplet type");
        }
        if (first_p == nullptr) {
            pfatal("no notes in tuplet");
        }
        pr_one_tuplet(first_p, gs_p, staff_p);
        first_p = nullptr;
    }
}
