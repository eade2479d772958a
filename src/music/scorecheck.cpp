// Whole-score checks and feeds.
#include "music/scorecheck.h"

#include "core/defines.h"
#include "core/options.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "music/bar.h"

namespace {

// What decides where scores must break: per staff its visibility, lines
// and scale, and the number of staffs.
struct STAFF_LAYOUT {
    short visible[MAXSTAFFS + 1] = {};
    short stafflines[MAXSTAFFS + 1] = {};
    float staffscale[MAXSTAFFS + 1] = {};
    short staffs = 0;
};

void take_layout(STAFF_LAYOUT *layout_p)
{
    for (int s = 1; s <= MAXSTAFFS; s++) {
        layout_p->visible[s] = svpath(s, VISIBLE)->visible;
        layout_p->stafflines[s] = svpath(s, STAFFLINES)->stafflines;
        layout_p->staffscale[s] = svpath(s, STAFFSCALE)->staffscale;
    }
    layout_p->staffs = Score.staffs;
}

bool layout_differs(const STAFF_LAYOUT &before, const STAFF_LAYOUT &after)
{
    for (int s = 1; s <= MAXSTAFFS; s++) {
        if (before.visible[s] != after.visible[s] || before.stafflines[s] != after.stafflines[s] ||
            before.staffscale[s] != after.staffscale[s]) {
            return true;
        }
    }
    return before.staffs != after.staffs;
}

// Whether the music context that ends at the parameter record mll_p held
// nothing but prints, lines and curves.  Those records (and feeds among
// them) are passed over; the context had music when a bar or a block comes
// before them, and it was empty when the walk reaches another parameter
// record or the start of the list having passed one.
bool only_prints_before(const MAINLL *mll_p)
{
    bool passed_print = false;
    const MAINLL *p = mll_p->prev;
    for (; p != nullptr; p = p->prev) {
        if (p->str == S_PRHEAD || p->str == S_LINE || p->str == S_CURVE) {
            passed_print = true;
        } else if (p->str != S_FEED) {
            break;
        }
    }
    if (p == nullptr) {
        return passed_print;
    }
    switch (p->str) {
    case S_BAR:
    case S_BLOCKHEAD:
        return false;
    case S_SSV:
        return passed_print;
    default:
        return true;
    }
}

// The first repeat sign from mll_p on decides how the MIDI leading measure
// ends: a repeat end with no start before it goes back to that bar.
int leading_bartype(const MAINLL *mll_p)
{
    for (; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str != S_BAR) {
            continue;
        }
        int type = mll_p->u.bar_p->bartype;
        if (type == REPEATSTART) {
            return INVISBAR;
        }
        if (type == REPEATEND || type == REPEATBOTH) {
            return REPEATSTART;
        }
    }
    return INVISBAR;
}

}  // namespace

void set_leftright(int generic_bit, int left_bit, int right_bit, const BLOCKHEAD *generic_p,
                   BLOCKHEAD *left_p, BLOCKHEAD *right_p)
{
    if ((Gotheadfoot & generic_bit) == 0) {
        return;
    }
    // A copy of the whole record: both share the generic block's print list.
    if ((Gotheadfoot & left_bit) == 0) {
        *left_p = *generic_p;
    }
    if ((Gotheadfoot & right_bit) == 0) {
        *right_p = *generic_p;
    }
}

int set_firstpageside(int side)
{
    int p = 0;
    int panels = 1;
    for (const MAINLL *mll_p = Mainllhc_p; mll_p != nullptr && mll_p->str != S_STAFF;
         mll_p = mll_p->next) {
        if (mll_p->str != S_SSV) {
            continue;
        }
        const SSV *ssv_p = mll_p->u.ssv_p;
        if (ssv_p->used[FIRSTPAGE] == 1 && ssv_p->firstside != 0) {
            p = ssv_p->firstside;
        }
        if (ssv_p->used[PANELSPERPAGE] == 1) {
            panels = ssv_p->panelsperpage;
        }
    }
    if (side == 0) {
        side = p;
    }
    if (side == 2 && panels == 2) {
        warning("when panelsperpage is 2, firstpage side must be leftpage; ignoring setting to rightpage");
        side = 1;
    }
    set_leftright(0x1, 0x2, 0x4, &Header, &Leftheader, &Rightheader);
    set_leftright(0x40, 0x80, 0x100, &Footer, &Leftfooter, &Rightfooter);
    set_leftright(0x8, 0x10, 0x20, &Header2, &Leftheader2, &Rightheader2);
    set_leftright(0x200, 0x400, 0x800, &Footer2, &Leftfooter2, &Rightfooter2);
    return side == 0 ? 2 : side;
}

MAINLL *add_pre_meas(MAINLL *after, int from, int to, int addbar)
{
    for (int s = from; s <= to; s++) {
        MAINLL *mll_p = newMAINLLstruct(S_STAFF, -1);
        STAFF *staff_p = mll_p->u.staff_p;
        staff_p->staffno = static_cast<short>(s);
        staff_p->visible = svpath(s, VISIBLE)->visible;
        int nvoices = vscheme_voices(svpath(s, VSCHEME)->vscheme);
        for (int v = 1; v <= nvoices && v <= MAXVOICES; v++) {
            add_meas_space(&staff_p->groups_p[v - 1], s, v);
        }
        insertMAINLL(mll_p, after);
        after = mll_p;
    }
    if (addbar != 1) {
        return after;
    }
    MAINLL *bar_mll_p = newMAINLLstruct(S_BAR, -1);
    bar_mll_p->u.bar_p->bartype = INVISBAR;
    if (Doing_MIDI == 1) {
        bar_mll_p->u.bar_p->bartype =
            static_cast<short>(leading_bartype(after != nullptr ? after : Mainllhc_p));
    }
    insertMAINLL(bar_mll_p, after);
    return bar_mll_p;
}

void chk_vis_feed()
{
    debug(4, "chk_vis_feed");
    bool midi_pending = Doing_MIDI == 1;
    initstructs();
    // A layout change found and no score begun since: the next measure
    // starts a new score.
    bool need_feed = false;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_SSV: {
            if (only_prints_before(mll_p)) {
                l_yyerror(mll_p->inputfile, mll_p->inputlineno,
                          "music context containing only lines/curves/print statements is not allowed");
            }
            STAFF_LAYOUT before;
            take_layout(&before);
            asgnssv(mll_p->u.ssv_p);
            STAFF_LAYOUT after;
            take_layout(&after);
            if (layout_differs(before, after)) {
                need_feed = true;
            }
            break;
        }
        case S_FEED:
            need_feed = false;
            break;
        case S_STAFF:
            if (need_feed) {
                MAINLL *feed_p = newMAINLLstruct(S_FEED, -1);
                feed_p->u.feed_p->pagefeed = 0;
                insertMAINLL(feed_p, mll_p->prev);
                need_feed = false;
            }
            if (midi_pending) {
                add_pre_meas(mll_p->prev, 1, Score.staffs, 1);
                midi_pending = false;
            }
            break;
        default:
            break;
        }
    }
}
