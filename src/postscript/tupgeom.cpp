// Tuplet sides, brackets and numbers.
#include "postscript/tupgeom.h"

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/rational.h"
#include "core/spacetest.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "postscript/layoutqry.h"
#include "text/fonts.h"
#include "text/measure.h"

namespace {

// The side of the voice when two voices share the staff.
int voice_side(const GRPSYL *gs_p)
{
    return gs_p->vno == 1 ? PL_ABOVE : PL_BELOW;
}

bool ends_tuplet(const GRPSYL *gs_p)
{
    return gs_p->tuploc == ENDITEM || gs_p->tuploc == LONEITEM;
}

}  // namespace

// Where no rival voice counts, the side is left to tupdir1voice; otherwise voice 1 goes above and
// the other below. The call can change the groups: where the voices decide, a side given in the
// input is warned about and cleared.
int tupdir(GRPSYL *gs_p, STAFF *staff_p)
{
    if (gs_p->tuploc == NOITEM) {
        pfatal("arg of tupdir is not in a tuplet");
    }
    GRPSYL *first_p = gs_p;
    if (first_p->tuploc != STARTITEM && first_p->tuploc != LONEITEM) {
        while (first_p != nullptr && first_p->tuploc != STARTITEM) {
            first_p = first_p->prev;
        }
        if (first_p == nullptr) {
            pfatal("can't find beginning of tuplet");
        }
    }

    if (staff_p->groups_p[1] == nullptr || gs_p->vno == 3) {
        return tupdir1voice(first_p);
    }
    int vscheme = svpath(staff_p->staffno, VSCHEME)->vscheme;
    if (vscheme == V_1) {
        return tupdir1voice(first_p);
    }
    if (vscheme == V_2OPSTEM) {
        if (first_p->tupside != PL_UNKNOWN) {
            l_warning(first_p->inputfile, first_p->inputlineno,
                      "tuplet side (above or below) is not valid when vscheme=2o");
            // Cleared on every group, so the warning comes once.
            for (GRPSYL *g_p = first_p; g_p != nullptr; g_p = g_p->next) {
                g_p->tupside = PL_UNKNOWN;
                if (g_p->grpvalue != ZERO && ends_tuplet(g_p)) {
                    break;
                }
            }
        }
        return voice_side(first_p);
    }

    // The tuplet's time span; a hair past the start of its last group.
    RATIONAL start = Zero;
    // Times count from the head of the voice's list, so both voices can be compared on one scale.
    for (GRPSYL *g_p = first_p->prev; g_p != nullptr; g_p = g_p->prev) {
        start = radd(start, g_p->fulltime);
    }
    RATIONAL end = start;
    GRPSYL *last_p = first_p;
    // The last group's own time is left out, so end is where that group begins. Three groups with
    // fulltime 1/12 after a start of 1/4 give 1/4 + 2/12 = 5/12, and the 1/512 added below carries
    // the span just into the last one.
    while (last_p->grpvalue == ZERO || !ends_tuplet(last_p)) {
        end = radd(end, last_p->fulltime);
        last_p = last_p->next;
        if (last_p == nullptr) {
            pfatal("missing end tuplet");
        }
    }
    end = radd(end, RATIONAL{1, 512});
    GRPSYL *other_p = last_p->vno == 1 ? staff_p->groups_p[1] : staff_p->groups_p[0];
    // When the other voice has space over this span, nothing competes for the side, so the input's
    // choice or the stems settle it.
    if (hasspace(other_p, start, end)) {
        return tupdir1voice(first_p);
    }
    if (last_p->tupside != PL_UNKNOWN) {
        l_warning(last_p->inputfile, last_p->inputlineno,
                  "tuplet side (above or below) is not valid when there are two voices");
        for (GRPSYL *g_p = first_p; g_p != nullptr; g_p = g_p->next) {
            g_p->tupside = PL_UNKNOWN;
            if (g_p == last_p) {
                break;
            }
        }
    }
    return voice_side(last_p);
}

// Each group of notes with a nonzero value votes +1 for stem up or -1 for stem down, so stem
// directions must be set before the call. Two up and one down total 1, giving above; one up and
// two down total -1, giving below. A tie, or a tuplet without notes, goes above.
int tupdir1voice(GRPSYL *gs_p)
{
    if (gs_p->tupside != PL_UNKNOWN) {
        return gs_p->tupside;
    }
    int total = 0;
    for (GRPSYL *g_p = gs_p; g_p != nullptr; g_p = g_p->next) {
        if (g_p->grpvalue != ZERO && g_p->grpcont == NOTES) {
            total += g_p->stemdir == UP ? 1 : -1;
        }
        if (g_p->grpvalue != ZERO && ends_tuplet(g_p)) {
            break;
        }
    }
    return total < 0 ? PL_BELOW : PL_ABOVE;
}

int tupgetsbrack(GRPSYL *gs_p)
{
    if (gs_p->printtup == PRINTTUP_NO || gs_p->printtup == PRINTTUP_NUM) {
        return NO;
    }
    if (gs_p->tuploc == LONEITEM) {
        return NO;
    }
    if (gs_p->printtup == PRINTTUP_YES) {
        return YES;
    }
    // By default a tuplet that is exactly one beam has its number only.
    for (GRPSYL *g_p = gs_p; g_p != nullptr; g_p = g_p->next) {
        if (g_p->grpvalue == ZERO) {
            continue;
        }
        // One group whose place in the tuplet differs from its place in the beam, such as an
        // unbeamed group, is enough to need a bracket. Reaching the end with no difference means
        // beam and tuplet coincide.
        if (g_p->tuploc != g_p->beamloc) {
            return YES;
        }
        if (g_p->tuploc == ENDITEM) {
            return NO;
        }
    }
    pfatal("missing end tuplet");
}

char *tupnumsize(GRPSYL *gs_p, float *west_p, float *east_p, float *height_p, STAFF *staff_p)
{
    double centre;
    bool small;
    if (gs_p->tuploc == LONEITEM) {
        centre = gs_p->c[AX];
        small = gs_p->grpsize == SMALL;
    } else {
        GRPSYL *last_p = gs_p;
        small = true;
        for (; last_p != nullptr; last_p = last_p->next) {
            if (last_p->grpsize != SMALL) {
                small = false;
            }
            if (last_p->grpvalue != ZERO && last_p->tuploc == ENDITEM) {
                break;
            }
        }
        if (last_p == nullptr) {
            pfatal("missing end tuplet in tupnumsize");
        }
        int side = tupdir(gs_p, staff_p);
        // The beam lies on the stem side, so only a number placed there can be centred on it.
        bool stemside = (side == PL_ABOVE && gs_p->stemdir == UP) ||
                        (side == PL_BELOW && gs_p->stemdir == DOWN);
        if (gs_p->beamloc == STARTITEM && last_p->beamloc == ENDITEM && stemside &&
            tupgetsbrack(gs_p) == NO) {
            // The number belongs to the beam: centred between the stems.
            centre = (find_x_stem(gs_p) + find_x_stem(last_p)) / 2.0;
        } else {
            centre = (gs_p->c[AX] + last_p->c[AX]) / 2.0;
        }
    }

    char *str = num2str(gs_p->tupcont);
    // The first two bytes of the string hold font and size; they must be filled in before strwidth
    // and strheight measure it.
    str[0] = static_cast<char>(FONT_NX);
    str[1] = static_cast<char>(adj_size(small ? 9 : 11, Staffscale, nullptr, -1));
    // A centre of 3.0 and a width of 0.2 give west 2.9 less Stdpad and east 3.1 plus Stdpad; the
    // height gets no padding.
    double width = strwidth(str);
    *west_p = static_cast<float>(centre - width / 2.0 - Stdpad);
    *east_p = static_cast<float>(centre + width / 2.0 + Stdpad);
    *height_p = static_cast<float>(strheight(str));
    return str;
}
