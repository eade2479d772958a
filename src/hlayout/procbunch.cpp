// Heads, dots and "with" items inside a group.
#include "hlayout/procbunch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/range.h"
#include "core/rational.h"
#include "core/spacetest.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "hlayout/accstack.h"
#include "postscript/layoutqry.h"
#include "text/fonts.h"
#include "text/measure.h"
#include "text/walker.h"

namespace {

int headsize(const NOTE *note_p)
{
    return note_p->notesize == SMALL ? 7 : 12;
}

bool is_odd(int step)
{
    // Odd steps are spaces and even steps are lines. Comparing with 0 rather than 1 keeps this
    // right below the middle line, where -3 % 2 is -1.
    return step % 2 != 0;
}

int top_step(const GRPSYL *g_p)
{
    // The note list runs from the highest note down, so index 0 is the top; a group without notes
    // must not get here.
    return g_p->notelist[0].stepsup;
}

int bottom_step(const GRPSYL *g_p)
{
    return g_p->notelist[g_p->nnotes - 1].stepsup;
}

// Puts a head of width w on the normal or the wrong side of a stem whose
// group's widest head is W.  `centred` heads stand on the group's line.
void place_head(NOTE *note_p, double w, double W, int stemdir, bool wrong, bool centred)
{
    // Positions are relative to the group's own x, with the stem at W/2 for an up stem and -W/2
    // for a down stem. On the normal side a narrow head is pushed against the stem: with W 0.20, w
    // 0.16 and an up stem, west is -0.06, x is 0.02 and east is 0.10.
    float *c = note_p->c;
    if (!wrong) {
        if (centred) {
            c[RX] = 0;
            c[RW] = (float)(-w / 2.0);
            c[RE] = (float)(w / 2.0);
        } else if (stemdir == UP) {
            c[RE] = (float)(W / 2.0);
            c[RX] = (float)(W / 2.0 - w / 2.0);
            c[RW] = (float)(W / 2.0 - w);
        } else {
            c[RW] = (float)(-W / 2.0);
            c[RX] = (float)(-W / 2.0 + w / 2.0);
            c[RE] = (float)(-W / 2.0 + w);
        }
    } else if (stemdir == UP) {
        // A displaced head starts ADJ short of the stem line and so overlaps the normal heads by
        // that much; with W and w both 0.20 it runs from about 0.090 to 0.290.
        c[RW] = (float)(W / 2.0 - ADJ);
        c[RX] = (float)(c[RW] + w / 2.0);
        c[RE] = (float)(c[RW] + w);
    } else {
        c[RE] = (float)(ADJ - W / 2.0);
        c[RX] = (float)(c[RE] - w / 2.0);
        c[RW] = (float)(c[RE] - w);
    }
}

// Going from a row to its neighbour: the neighbour is on the wrong side
// exactly when it is a second from a row on the normal side.
bool next_wrong(const NOTE *from_p, bool from_wrong, const NOTE *to_p)
{
    // Sides alternate along a run of seconds: with 4 on the normal side, 3 is wrong and 2 is
    // normal again, because 3 already stands away. Any other interval goes back to the normal
    // side.
    return !from_wrong && std::abs(from_p->stepsup - to_p->stepsup) == 1;
}

// West of one group at one x: notes, slashes, "with" items, padding, the
// voice's pad and the cross-staff stem room, then the group's own x.
void group_west(MAINLL *mll_p, GRPSYL *g_p, double widest, bool ask_stem)
{
    double west = 0;
    for (int n = 0; n < g_p->nnotes; n++) {
        west = std::min(west, notehorz(g_p, &g_p->notelist[n], RW));
    }
    // The first group takes slash room here only for a down stem, since group_east() handles its
    // up stem; a second group takes it for either direction.
    if (g_p->slash_alt > 0 && g_p->basictime > 1 && (!ask_stem || g_p->stemdir == DOWN)) {
        west = std::min(west, -widest / 2.0 - 0.06);
    }
    // The heads' west must be stored before westwith(), which can only lower it. csbstempad()
    // compares it with head positions relative to the group, so c[RX] may be added only after that
    // call.
    g_p->c[RW] = (float)west;
    westwith(g_p);
    g_p->c[RW] -= g_p->padding;
    g_p->c[RW] -= vvpath(g_p->staffno, g_p->vno, PAD)->pad;
    csbstempad(mll_p, g_p);
    g_p->c[RW] += g_p->c[RX];
}

// East of one group; the first group also covers its flag and slashes.
void group_east(GRPSYL *g_p, double widest, bool first)
{
    double east = 0;
    for (int n = 0; n < g_p->nnotes; n++) {
        east = std::max(east, notehorz(g_p, &g_p->notelist[n], RE));
    }
    if (g_p->slash_alt < 0 && g_p->beamloc == STARTITEM) {
        east += 0.12;
    }
    if (first) {
        // The flag hangs to the right of the top head, so its width is added to that head's east
        // edge. Groups under a beam carry no flag and need none of this.
        if (g_p->stemdir == UP && g_p->basictime >= 8 && g_p->beamloc == NOITEM &&
            g_p->nnotes > 0) {
            int size = g_p->grpsize == SMALL ? 7 : 12;
            east = std::max(east, (double)g_p->notelist[0].c[RE] +
                                      width(FONT_MUSIC0, size, UPFLAG_CODE));
        }
        if (g_p->slash_alt > 0 && g_p->stemdir == UP && g_p->basictime > 1) {
            east = std::max(east, widest / 2.0 + 0.06);
        }
    }
    g_p->c[RE] = (float)east;
    eastwith(g_p);
    g_p->c[RE] += g_p->c[RX];
}

// Width of a fret or bend string; an empty one (font byte 0) has none.
double tabstr_width(const char *string)
{
    return string != nullptr && string[0] != 0 ? strwidth(string) : 0.0;
}

}  // namespace

double head_width(const NOTE *note_p)
{
    if (note_p->headfont < FONT_MUSIC0 || note_p->headfont > FONT_MUSIC2) {
        return 0.0;
    }
    return width(note_p->headfont, headsize(note_p), note_p->headchar);
}

double head_height(const NOTE *note_p)
{
    if (note_p->headfont < FONT_MUSIC0 || note_p->headfont > FONT_MUSIC2) {
        return 0.0;
    }
    return height(note_p->headfont, headsize(note_p), note_p->headchar);
}

// The order of the steps matters. Sides are chosen first, then heads are placed about each group's
// own x, then accidentals, dots and parentheses go round them, and only at the end do the groups
// get their x, west and east. gs1_p is the upper group and gs2_p the lower one.
void procbunch(NOTETABLE &rows, MAINLL *mll_p, STAFF *staff_p, GRPSYL *gs1_p, GRPSYL *gs2_p)
{
    // Tablature prints frets instead of heads, so proctab() does the whole job and the table is
    // not read.
    if (is_tab_staff(gs1_p->staffno)) {
        proctab(mll_p, staff_p, gs1_p);
        return;
    }
    int nrows = rows_used(rows);
    if (nrows == 0) {
        return;
    }
    std::vector<bool> wrong(static_cast<size_t>(nrows), false);
    int k = 0;
    // k stops at the first row that is not a head of the first group alone: a shared head, a head
    // of the second group, or the end of the table.
    while (k < nrows && rows[k].first != nullptr && rows[k].second == nullptr) {
        k++;
    }
    int touch = 0;
    if (k < nrows && rows[k].first != nullptr) {
        // Shared heads from row k down: row k is normal.
        for (int r = k - 1; r >= 0; r--) {
            wrong[r] = next_wrong(rows[r + 1].first, wrong[r + 1], rows[r].first);
        }
        for (int r = k + 1; r < nrows && rows[r].second != nullptr; r++) {
            wrong[r] = next_wrong(rows[r - 1].second, wrong[r - 1], rows[r].second);
        }
    } else {
        // An up stem keeps its lowest head on the normal side, so row k - 1 is fixed and the walk
        // goes up; a down stem keeps its highest head there and the walk goes down. The second
        // group follows the same rule over its own rows.
        if (gs1_p->stemdir == UP) {
            for (int r = k - 2; r >= 0; r--) {
                wrong[r] = next_wrong(rows[r + 1].first, wrong[r + 1], rows[r].first);
            }
        } else {
            for (int r = 1; r < k; r++) {
                wrong[r] = next_wrong(rows[r - 1].first, wrong[r - 1], rows[r].first);
            }
        }
        if (gs2_p != nullptr && k < nrows) {
            if (gs2_p->stemdir == UP) {
                for (int r = nrows - 2; r >= k; r--) {
                    wrong[r] = next_wrong(rows[r + 1].second, wrong[r + 1], rows[r].second);
                }
            } else {
                for (int r = k + 1; r < nrows; r++) {
                    wrong[r] = next_wrong(rows[r - 1].second, wrong[r - 1], rows[r].second);
                }
            }
            // Bottom 1 over top 0 differs by 1 and touches; bottom 2 over top 0 differs by 2 and
            // both groups can stand at one x. Groups that cross give a negative difference and
            // count as touching too. With shared heads touch stays 0.
            touch = bottom_step(gs1_p) - top_step(gs2_p) <= 1 ? 1 : 0;
        }
    }

    // The first group's heads.
    double W1 = 0, H1 = 0;
    for (int r = 0; r < nrows; r++) {
        NOTE *note_p = rows[r].first;
        if (note_p == nullptr) {
            continue;
        }
        rows[r].width = (float)head_width(note_p);
        // The stored float goes into the double unchanged, so the later test w == W1 picks out the
        // widest heads exactly.
        W1 = std::max<double>(W1, rows[r].width);
        H1 = std::max(H1, head_height(note_p));
    }
    bool stem1 = gs1_p->basictime > 1;
    // A basictime of 1 or less has no stem, and the stem's x is then the group's centre.
    gs1_p->stemx = (float)(!stem1 ? 0.0 : gs1_p->stemdir == UP ? W1 / 2.0 : -W1 / 2.0);
    for (int r = 0; r < nrows; r++) {
        if (rows[r].first == nullptr) {
            continue;
        }
        bool shared = rows[r].second != nullptr;
        double w = rows[r].width;
        place_head(rows[r].first, w, W1, gs1_p->stemdir, wrong[r], w == W1 || !stem1 || shared);
    }

    // The second group's heads; a shared row keeps the width it has.
    double W2 = 0, H2 = 0;
    if (gs2_p != nullptr) {
        for (int r = 0; r < nrows; r++) {
            NOTE *note_p = rows[r].second;
            if (note_p == nullptr) {
                continue;
            }
            if (rows[r].first == nullptr) {
                rows[r].width = (float)head_width(note_p);
            }
            W2 = std::max<double>(W2, rows[r].width);
            H2 = std::max(H2, head_height(note_p));
        }
        bool stem2 = gs2_p->basictime > 1;
        gs2_p->stemx = (float)(!stem2 ? 0.0 : gs2_p->stemdir == UP ? W2 / 2.0 : -W2 / 2.0);
        for (int r = 0; r < nrows; r++) {
            if (rows[r].second == nullptr) {
                continue;
            }
            bool shared = rows[r].first != nullptr;
            double w = rows[r].width;
            place_head(rows[r].second, w, W2, gs2_p->stemdir, wrong[r] && !shared,
                       w == W2 || !stem2 || shared);
        }
    }

    // Both groups measure from the widest head of either, so that the dots of a group with narrow
    // heads can line up with those of the other.
    double W = std::max(W1, W2);
    double H = std::max(H1, H2);
    doaccparen(rows, W / 2.0, H / 2.0, touch, gs1_p->accs_placed);
    dodot(staff_p, gs1_p, gs2_p, W / 2.0, touch);
    noterparen(rows, gs1_p, gs2_p, W / 2.0, H / 2.0, touch);

    if (touch) {
        // The two x's end up W - ADJ apart, so the heads overlap by ADJ and the pair stays
        // centred: W 0.18 gives about -0.085 and 0.085. group_west() and group_east() add c[RX],
        // so it has to be set before they run.
        gs1_p->c[RX] = (float)((ADJ - W) / 2.0);
        gs2_p->c[RX] = (float)((W - ADJ) / 2.0);
    } else {
        gs1_p->c[RX] = 0;
        if (gs2_p != nullptr) {
            gs2_p->c[RX] = 0;
        }
    }
    group_west(mll_p, gs1_p, W1, true);
    group_east(gs1_p, W1, true);
    if (gs2_p != nullptr) {
        group_west(mll_p, gs2_p, W2, false);
        group_east(gs2_p, W2, false);
    }
}

void dodot(STAFF *staff_p, GRPSYL *gs1_p, GRPSYL *gs2_p, double halfwide, int touch)
{
    if (gs1_p->dots > 0 && gs1_p->nnotes > 0) {
        // Dots stand in spaces, so both limits are odd steps: a chord from 4 down to -2 may use 5
        // down to -3.
        int top = top_step(gs1_p), bot = bottom_step(gs1_p);
        int highest = is_odd(top) ? top : top + 1;
        int lowest = is_odd(bot) ? bot : bot - 1;
        // A lower group that has no dots, or that stands to the right, could have its top head
        // where the lowest dot would go. With a bottom note at 2 and the lower group's top at 1,
        // the limit rises from 1 to 3.
        if (gs2_p != nullptr && gs2_p->nnotes > 0 && (gs2_p->dots == 0 || touch) &&
            top_step(gs2_p) >= lowest) {
            lowest += 2;
        }
        int avoid = 1000;
        // When the groups touch, the upper one stands on the left and its dots point at the lower
        // group's heads. The highest of those on their group's line is the one to stay clear of.
        if (touch) {
            for (int n = 0; n < gs2_p->nnotes; n++) {
                if (gs2_p->notelist[n].c[RX] == 0) {
                    avoid = gs2_p->notelist[n].stepsup;
                    break;
                }
            }
        }
        dogrpdot(staff_p, gs1_p, nullptr, halfwide, highest, lowest, avoid);
    }
    if (gs2_p != nullptr && gs2_p->dots > 0 && gs2_p->nnotes > 0) {
        int top = top_step(gs2_p), bot = bottom_step(gs2_p);
        int highest = is_odd(top) ? top : top + 1;
        // The mirror of the rule for the upper group: with its bottom at 1 and the lower group's
        // top at 0, the limit drops from 1 to -1.
        if ((gs1_p->dots == 0 || touch) && gs1_p->nnotes > 0 && highest >= bottom_step(gs1_p)) {
            highest -= 2;
        }
        int lowest = is_odd(bot) ? bot : bot - 1;
        int avoid = 1000;
        // At a common x, a head of the upper group that is displaced to the right can stand where
        // the lower group's dots go. The search runs from the bottom up because the lowest such
        // head is the nearest.
        if (!touch) {
            for (int n = gs1_p->nnotes - 1; n >= 0; n--) {
                if (gs1_p->notelist[n].c[RX] > 0) {
                    avoid = gs1_p->notelist[n].stepsup;
                    break;
                }
            }
        }
        // This call must follow the one for the upper group, because dogrpdot() compares the new
        // xdotr with the one of other_p.
        dogrpdot(staff_p, gs2_p, gs1_p, halfwide, highest, lowest, avoid);
    }
}

void dogrpdot(STAFF *staff_p, GRPSYL *g_p, GRPSYL *other_p, double halfwide, int highest,
              int lowest, int avoid)
{
    // Two steps above the limit is a space no note may use, so the first note does not find its
    // space taken.
    int prevdot = highest + 2;
    bool clear = true;
    for (int n = 0; n < g_p->nnotes; n++) {
        NOTE *note_p = &g_p->notelist[n];
        int s = note_p->stepsup;
        int d = s;
        if (!is_odd(s)) {
            d = s + 1;
            // A note on a line takes the space above unless that is out of range, or is taken
            // while the space below is allowed. For notes 3 and 2 with limits 3 and 1, note 3
            // takes 3 and note 2 moves down to 1. With a lower limit of 3 both dots would share
            // space 3.
            if (s + 1 > highest || (s + 1 == prevdot && s - 1 >= lowest)) {
                d = s - 1;
            }
        }
        note_p->ydotr = (float)(d / 24.0);
        // All dots of the group share one x, so the first dot found in the way decides for the
        // whole group and later notes need no test.
        if (clear) {
            if (std::abs(d - avoid) <= 1) {
                clear = false;
            } else if (g_p->stemdir == UP) {
                // Displaced heads of an up stem reach past halfwide on the right, where the dots
                // go; those of a down stem lie on the left, out of the way.
                for (int m = 0; m < g_p->nnotes; m++) {
                    if (g_p->notelist[m].c[RE] > halfwide &&
                        std::abs(g_p->notelist[m].stepsup - d) <= 1) {
                        clear = false;
                    }
                }
            }
        }
        prevdot = d;
    }
    int size = allsmall(g_p, g_p) ? 7 : 12;
    g_p->xdotr = (float)(halfwide + ONE_POINT + width(FONT_MUSIC0, size, DOT_CODE) / 2.0);
    if (!clear) {
        // Past the heads that stand right of the stem.
        g_p->xdotr += (float)(2.0 * halfwide - ADJ);
    }

    // The lower voice's dots of notes on lines go below the line.
    if (g_p->pvno != 2 || staff_p == nullptr) {
        return;
    }
    // Under the two opposed-stem schemes the second voice always gets this treatment. Under the
    // others it does so only when hasspace() does not find voice 1 empty for the time this group
    // lasts.
    int vscheme = svpath(g_p->staffno, VSCHEME)->vscheme;
    bool lower = vscheme == V_2OPSTEM || vscheme == V_3OPSTEM;
    if (!lower) {
        GRPSYL *list_p = staff_p->groups_p[g_p->vno - 1];
        RATIONAL start = start_offset(list_p, g_p);
        RATIONAL end = radd(start, g_p->fulltime);
        lower = !hasspace(staff_p->groups_p[0], start, end);
    }
    if (!lower) {
        return;
    }
    int belowdot = -1000;
    // Going from the bottom note up lets belowdot hold the step of the dot just below the one
    // being looked at.
    for (int n = g_p->nnotes - 1; n >= 0; n--) {
        NOTE *note_p = &g_p->notelist[n];
        int s = note_p->stepsup;
        // A note level with or above the other group's lowest note keeps its dot where it is, and
        // so do all the notes above it.
        if (other_p != nullptr && other_p->nnotes > 0 && s >= bottom_step(other_p)) {
            break;
        }
        double y = note_p->ydotr * 24.0;
        // ydotr is a float, so times 24 it may come out as 2.9999998; the nudge away from zero
        // makes the cast give 3, and likewise -3 on the negative side.
        int k = (int)(y >= 0 ? y + 0.001 : y - 0.001);
        if (!is_odd(s) && k == s + 1) {
            // A note on step 0 with its dot on 1 may move it to -1 if the next dot down is lower
            // than -1. The top note may move its dot even into a taken space when the other
            // group's lowest note is two steps up and the two dot columns differ.
            bool room = belowdot < s - 1;
            bool under_other = n == 0 && other_p != nullptr && other_p->nnotes > 0 &&
                               bottom_step(other_p) == s + 2 && g_p->xdotr != other_p->xdotr;
            if (room || under_other) {
                // One twelfth of an inch is two steps, which is the distance from the space above
                // a line to the one below it.
                note_p->ydotr -= (float)(1.0 / 12.0);
                k -= 2;
            }
        }
        belowdot = k;
    }
}

void westwith(GRPSYL *gs_p)
{
    for (int i = 0; i < gs_p->nwith; i++) {
        const char *item = gs_p->withlist != nullptr ? gs_p->withlist[i] : nullptr;
        if (item == nullptr || item[0] == 0) {
            continue;
        }
        // Byte 0 of an item is its font and byte 1 its size; the text follows. Its first character
        // is centred on the group's line, so only half of that character reaches west, however
        // long the item is.
        int font = (unsigned char)item[0], size = (unsigned char)item[1];
        const char *p = item + 2;
        int code = next_str_char(&p, &font, &size);
        double half = width(font, size, code) / 2.0;
        gs_p->c[RW] = std::min<float>(gs_p->c[RW], (float)-half);
    }
}

void eastwith(GRPSYL *gs_p)
{
    for (int i = 0; i < gs_p->nwith; i++) {
        const char *item = gs_p->withlist != nullptr ? gs_p->withlist[i] : nullptr;
        if (item == nullptr || item[0] == 0) {
            continue;
        }
        int font = (unsigned char)item[0], size = (unsigned char)item[1];
        const char *p = item + 2;
        int code = next_str_char(&p, &font, &size);
        double half = width(font, size, code) / 2.0;
        // Everything after the centre of the first character runs east: an item 0.30 wide whose
        // first character is 0.10 wide reaches 0.25.
        gs_p->c[RE] = std::max<float>(gs_p->c[RE], (float)(strwidth(item) - half));
    }
}

void csbstempad(MAINLL *mll_p, GRPSYL *gs_p)
{
    // Only a later group of the beam qualifies, with notes, no up stem and a space just before it
    // in its own voice. In that gap the beam can have a group on the other staff.
    if (mll_p == nullptr || gs_p->beamto != CS_BELOW || gs_p->stemdir == UP ||
        gs_p->beamloc == STARTITEM || gs_p->prev == nullptr || gs_p->prev->grpcont != SPACE ||
        gs_p->nnotes == 0) {
        return;
    }
    float firstwest = gs_p->notelist[0].c[RW];
    for (int n = 1; n < gs_p->nnotes; n++) {
        if (std::fabs(gs_p->notelist[n].c[RW] - firstwest) > 0.01) {
            return;
        }
    }
    // With more than a point, plus a tolerance of 0.01, already free to the left of the heads, no
    // extra room is needed.
    if (gs_p->c[RW] < firstwest - ONE_POINT - 0.01) {
        return;
    }
    MAINLL *ch_mll_p = mll_p;
    while (ch_mll_p != nullptr && ch_mll_p->str != S_CHHEAD) {
        ch_mll_p = ch_mll_p->prev;
    }
    if (ch_mll_p == nullptr) {
        return;
    }
    CHORD *prevch_p = nullptr;
    CHORD *ch_p = ch_mll_p->u.chhead_p->ch_p;
    // The loop ends with ch_p at the chord that contains the group and prevch_p at the chord
    // before it. The first chord of a measure has no such neighbour, so its groups get no room
    // here.
    for (; ch_p != nullptr; prevch_p = ch_p, ch_p = ch_p->ch_p) {
        GRPSYL *m_p = ch_p->gs_p;
        while (m_p != nullptr && m_p != gs_p) {
            m_p = m_p->gs_p;
        }
        if (m_p != nullptr) {
            break;
        }
    }
    if (ch_p == nullptr || prevch_p == nullptr) {
        return;
    }
    MAINLL *below_p = mll_p->next;
    // Staffs that are not visible are passed over, so the staff below means the next printed one.
    while (below_p != nullptr && below_p->str == S_STAFF && !below_p->u.staff_p->visible) {
        below_p = below_p->next;
    }
    if (below_p == nullptr || below_p->str != S_STAFF) {
        return;
    }
    int belowstaff = below_p->u.staff_p->staffno;
    GRPSYL *other_p = prevch_p->gs_p;
    while (other_p != nullptr && !(other_p->grpsyl == GROUP && other_p->staffno == belowstaff &&
                                   other_p->beamto == CS_ABOVE)) {
        other_p = other_p->gs_p;
    }
    if (other_p == nullptr || other_p->grpcont != NOTES || other_p->stemdir == DOWN ||
        other_p->nnotes == 0) {
        return;
    }
    float firsteast = other_p->notelist[0].c[RE];
    for (int n = 1; n < other_p->nnotes; n++) {
        if (std::fabs(other_p->notelist[n].c[RE] - firsteast) > 0.01) {
            return;
        }
    }
    // Room is added only when the lower group also has next to nothing beyond its heads. The
    // amount is three points, and csb_stempad makes effwest() in relxchord.cpp keep the group's
    // full west, so the room is not given away there.
    if (other_p->c[RE] <= firsteast + ONE_POINT + 0.01) {
        gs_p->c[RW] -= (float)(1.0 / 24.0);
        gs_p->csb_stempad = 1;
    }
}

void proctab(MAINLL *mll_p, STAFF *, GRPSYL *gs_p)
{
    // prevgrpsyl() gets the address of a copy, so mll_p itself stays put. Without a main list
    // position only the group's own list is searched.
    MAINLL *prev_mll_p = mll_p;
    GRPSYL *prev_p = mll_p != nullptr ? prevgrpsyl(gs_p, &prev_mll_p) : gs_p->prev;
    RATIONAL prevbend = Zero;
    if (prev_p != nullptr && prev_p->grpcont == NOTES) {
        // The first bend above zero in the previous group stands for the whole group. Without one
        // prevbend stays Zero, and no bend below can count as smaller than it.
        for (int n = 0; n < prev_p->nnotes; n++) {
            if (GT(ratbend(&prev_p->notelist[n]), Zero)) {
                prevbend = ratbend(&prev_p->notelist[n]);
                break;
            }
        }
    }
    double fretroom = 0, bentroom = 0, afterbend = 0;
    for (int n = 0; n < gs_p->nnotes; n++) {
        NOTE *note_p = &gs_p->notelist[n];
        // A note whose acclist starts with 100 has no fret width of its own but still claims 1/48
        // inch on each side.
        if ((unsigned char)note_p->acclist[0] != 100) {
            double h = tabstr_width(fret_string(note_p, gs_p)) / 2.0;
            note_p->c[RX] = 0;
            note_p->c[RE] = (float)h;
            note_p->c[RW] = (float)-h;
            fretroom = std::max(fretroom, h + 1.0 / 48.0);
        } else {
            note_p->c[RX] = note_p->c[RE] = note_p->c[RW] = 0;
            fretroom = std::max(fretroom, 1.0 / 48.0);
        }
        RATIONAL bend = ratbend(note_p);
        if (GT(bend, Zero)) {
            double bw = tabstr_width(bend_string(note_p));
            // A bend smaller than the previous one is placed wholly to the east, others are
            // centred. A string 0.20 wide after a bend of 1 takes 0.20 east if this bend is 1/2,
            // but 0.10 on each side if it is 2.
            if (GT(prevbend, bend)) {
                afterbend = std::max(afterbend, bw);
            } else {
                bentroom = std::max(bentroom, bw / 2.0);
            }
        }
    }
    gs_p->c[RX] = 0;
    // The west is set before westwith(), which can only move it further out. Padding comes last so
    // that it lies outside the "with" items too.
    gs_p->c[RW] = (float)-std::max(fretroom, bentroom);
    westwith(gs_p);
    gs_p->c[RW] -= gs_p->padding;
    gs_p->c[RW] -= vvpath(gs_p->staffno, gs_p->vno, PAD)->pad;
    gs_p->c[RE] = (float)std::max({fretroom, bentroom, afterbend});
    eastwith(gs_p);
}

void setwithside(GRPSYL *gs_p, GRPSYL *other_p, GRPSYL *v3_p)
{
    // Cross-staff stems are decided before the voice scheme is looked at. A stem to the staff
    // above follows the rule of voice 2 and gives 1 when up; a stem to the staff below follows the
    // rule of voice 1 and gives 0 when up.
    if (gs_p->stemto == CS_ABOVE) {
        gs_p->normwith = gs_p->stemdir == UP ? 1 : 0;
        return;
    }
    if (gs_p->stemto == CS_BELOW) {
        gs_p->normwith = gs_p->stemdir != UP ? 1 : 0;
        return;
    }
    // The value for a group that has the staff to itself.
    int one = is_tab_staff(gs_p->staffno) ? 0 : 1;
    int opposed;
    // Voices 1 and 2 mirror each other: a down stem gives 1 in voice 1 and 0 in voice 2. Voice 3
    // has no opposite and takes the lone value.
    if (gs_p->pvno == 1) {
        opposed = gs_p->stemdir != UP ? 1 : 0;
    } else if (gs_p->pvno == 2) {
        opposed = gs_p->stemdir != DOWN ? 1 : 0;
    } else {
        opposed = one;
    }
    int vscheme = svpath(gs_p->staffno, VSCHEME)->vscheme;
    auto alone = [&]() {
        if (other_p == nullptr) {
            return true;
        }
        // The group's start in its own list, compared over the other list.
        const GRPSYL *head_p = gs_p;
        // gs_p is not a member of other_p's list, so its start time has to be measured from the
        // head of its own list, found by walking back.
        while (head_p->prev != nullptr) {
            head_p = head_p->prev;
        }
        RATIONAL start = start_offset(head_p, gs_p);
        RATIONAL end = radd(start, gs_p->fulltime);
        if (vscheme == V_3FREESTEM) {
            return has_space_pvno(other_p, v3_p, start, end) != 0;
        }
        return hasspace(other_p, start, end) != 0;
    };
    switch (vscheme) {
    case V_1:
        gs_p->normwith = (short)one;
        break;
    case V_2OPSTEM:
        gs_p->normwith = (short)opposed;
        break;
    case V_3OPSTEM:
        gs_p->normwith = (short)(gs_p->pvno == 3 ? one : opposed);
        break;
    case V_2FREESTEM:
        gs_p->normwith = (short)(alone() ? one : opposed);
        break;
    default:
        // V_3FREESTEM ends up here. Voice 3 is settled first, so alone() runs only for the other
        // two voices.
        gs_p->normwith = (short)(gs_p->pvno == 3 ? one : alone() ? one : opposed);
        break;
    }
}
