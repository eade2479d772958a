/*
 * Decides whether a group should draw a roll, finds how far the roll reaches, and draws it. The
 * caller asks gets_roll first and calls print_roll on a nonzero answer; print_roll follows the
 * chord's gs_p chain for the extent and hands it to draw_roll. Horizontal placement and arrowhead
 * size both come from half_roll_room, so they follow the current Staffscale.
 */
#include "postscript/prroll.h"

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/range.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "postscript/lines.h"

namespace {

// Half the room the layout leaves left of a rolled chord, 1/7.2 inch.
double half_roll_room()
{
    return Staffscale * 0.1388889 / 2.0;
}

bool has_notes(const GRPSYL *gs_p)
{
    return gs_p != nullptr && gs_p->grpsyl == GROUP && gs_p->grpcont == NOTES &&
           gs_p->nnotes > 0 && gs_p->notelist != nullptr;
}

} // namespace

int gets_roll(GRPSYL *gs_p, STAFF *staff_p, int other_is_v1)
{
    if (gs_p->roll != STARTITEM && gs_p->roll != LONEITEM) {
        return 0;
    }
    int staffno = staff_p->staffno;
    if (svpath(staffno, VSCHEME)->vscheme == V_1 || is_tab_staff(staffno)) {
        return 1;
    }
    GRPSYL *other_p = nullptr;
    if (other_is_v1) {
        // The gs_p links run from voice 1 onward, so the partner is found by searching for the
        // group that points here.
        for (GRPSYL *g_p = staff_p->groups_p[0]; g_p != nullptr; g_p = g_p->next) {
            if (g_p->gs_p == gs_p) {
                other_p = g_p;
                break;
            }
        }
    } else {
        other_p = gs_p->gs_p;
    }
    // The partner is the other voice of this staff; the next member of the
    // chord may be a syllable or a group of another staff.
    if (!has_notes(other_p) || other_p->staffno != gs_p->staffno) {
        return 1;
    }
    double w = widest_head(gs_p);
    double w2 = widest_head(other_p);
    if (w2 > w) {
        w = w2;
    }
    w *= Staffscale;
    // At scale 1 with a widest head of 0.2, an RX above about 0.095 counts as moved right and
    // gives 0.
    return gs_p->c[RX] > (w - 0.0097222) / 2.0 ? 0 : 1;
}

void print_roll(GRPSYL *gs_p)
{
    if (!has_notes(gs_p)) {
        return;
    }
    double top = gs_p->notelist[0].c[AN];
    double bottom;
    double x = gs_p->c[AW];
    if (gs_p->roll == LONEITEM) {
        bottom = gs_p->notelist[gs_p->nnotes - 1].c[AS];
    } else if (gs_p->roll == STARTITEM) {
        GRPSYL *next_p = gs_p->gs_p;
        // The second voice may reach higher than voice 1, so the higher of the two tops is used.
        if (gs_p->vno == 1 && has_notes(next_p) && next_p->staffno == gs_p->staffno &&
            next_p->notelist[0].c[AN] > top) {
            top = next_p->notelist[0].c[AN];
        }
        // Starts at gs_p so that a roll of just two groups still compares the end with its
        // neighbour.
        GRPSYL *prev_p = gs_p;
        GRPSYL *end_p = nullptr;
        for (GRPSYL *g_p = gs_p->gs_p; g_p != nullptr; g_p = g_p->gs_p) {
            if (g_p->grpsyl != GROUP) {
                continue;
            }
            // Tested before the end check, so the last group's west edge counts too.
            if (g_p->c[AW] < x) {
                x = g_p->c[AW];
            }
            if (g_p->roll == ENDITEM) {
                end_p = g_p;
                break;
            }
            prev_p = g_p;
        }
        if (!has_notes(end_p)) {
            pfatal("failed to find end of multi-voice roll");
        }
        bottom = end_p->notelist[end_p->nnotes - 1].c[AS];
        // Likewise at the bottom: the group before a voice 2 end may reach lower on that staff.
        if (end_p->vno == 2 && has_notes(prev_p) && prev_p->staffno == end_p->staffno) {
            double b2 = prev_p->notelist[prev_p->nnotes - 1].c[AS];
            if (b2 < bottom) {
                bottom = b2;
            }
        }
    } else {
        return;
    }
    draw_roll(x + half_roll_room(), top, bottom, gs_p->rolldir);
}

void draw_roll(double x, double y1, double y2, int dir)
{
    draw_wavy(x, y1, x, y2);
    if (dir != UP && dir != DOWN) {
        return;
    }
    double a = half_roll_room() - Stdpad;
    do_linetype(LINE_NORMAL);
    if (dir == DOWN) {
        // The tip lies one Stepsize past the wavy line's end, and both strokes run back beside it.
        draw_line(x, y2 - Stepsize, x - 0.8 * a, y2 + a);
        draw_line(x, y2 - Stepsize, x + 0.8 * a, y2 + a);
    } else {
        draw_line(x, y1 + Stepsize, x - 0.8 * a, y1 - a);
        draw_line(x, y1 + Stepsize, x + 0.8 * a, y1 - a);
    }
}
