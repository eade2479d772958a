// Clefs, key signatures and time signatures at bars and score starts.
#include "hlayout/clefsig.h"

#include <cstdlib>
#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/rational.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/ssvahead.h"
#include "core/staffscale.h"
#include "music/transpose.h"
#include "postscript/prclefsig.h"

namespace {

// What one staff prints at a bar, before or after it.
struct STAFFVALS {
    // Values of one staff as copied at the moment of recording, so that later parameter changes do
    // not alter them.
    int visible = 0;
    int clef = 0;
    int key = 0;
    int showkey = 0;
    int showclef = 0;
};

// What every staff prints, before or after a bar.
struct VALUES {
    int staffs = 0;
    STAFFVALS st[MAXSTAFFS + 1];
    // Index 0 of st is unused, and entries past staffs keep their zero defaults, so they show
    // neither clef nor key.
    int allclefs = YES;   // every staff has the clef of the staff above it
    int allkeys = YES;
};

int staffs_in_force()
{
    return Score.staffs < 0 ? 0 : (Score.staffs > MAXSTAFFS ? MAXSTAFFS : Score.staffs);
}

// Snapshots the parameters in force at the call. barclefsigs takes one before and one after
// applying a bar's changes and compares them.
VALUES record_values()
{
    VALUES v;
    v.staffs = staffs_in_force();
    for (int s = 1; s <= v.staffs; s++) {
        STAFFVALS &sv = v.st[s];
        sv.visible = svpath(s, VISIBLE)->visible;
        sv.clef = svpath(s, CLEF)->clef;
        sv.key = eff_key(s);
        const SSV *lines_p = svpath(s, STAFFLINES);
        int tab = lines_p->strinfo != nullptr;
        // A key needs showclef to be exactly 1, while a clef needs only a nonzero value: 2 shows
        // the clef without the key. Tablature staffs show neither.
        sv.showkey = lines_p->showclef == 1 && !tab;
        sv.showclef = lines_p->showclef != 0 && !tab;
        // Comparing neighbours is enough, since equal neighbours all the way down mean all are
        // equal.
        if (s > 1) {
            if (sv.clef != v.st[s - 1].clef) {
                v.allclefs = NO;
            }
            if (sv.key != v.st[s - 1].key) {
                v.allkeys = NO;
            }
        }
    }
    return v;
}

// Returns a copy, because the old time must survive later assignments to Score and be compared by
// content. A null string and an empty one count as the same time.
std::string timerep_bytes()
{
    return Score.timerep != nullptr ? std::string(Score.timerep) : std::string();
}

// With clef changes inside the measure the bar ends, the clef a staff
// ends the measure with is that of its latest change; at equal times the
// lower voice wins.
void latest_clefs(MAINLL *bar_mll_p, const short *startclef, VALUES &old)
{
    for (MAINLL *m_p = bar_mll_p->prev; m_p != nullptr && m_p->str != S_CHHEAD
                                         && m_p->str != S_BAR;
         m_p = m_p->prev) {
        if (m_p->str != S_STAFF) {
            continue;
        }
        STAFF *staff_p = m_p->u.staff_p;
        int s = staff_p->staffno;
        if (s < 1 || s > old.staffs || staff_p->visible == NO) {
            continue;
        }
        // A staff with no clef change on any group falls back to the clef it had before the timed
        // changes. A timed change that no group carries thus still differs from the new value and
        // is shown at the bar.
        int clef = startclef[s];
        // Starting below zero lets a change at time 0 win.
        RATIONAL latest{-1, 1};
        for (int v = 0; v < MAXVOICES; v++) {
            RATIONAL t = Zero;
            for (GRPSYL *g_p = staff_p->groups_p[v]; g_p != nullptr; g_p = g_p->next) {
                // The strict comparison keeps the first voice on a tie. With changes at 1/4 in
                // voice 0 and 1/2 in voice 1 the second wins; with both at 1/2 voice 0 does.
                if (g_p->clef != NOCLEF && GT(t, latest)) {
                    clef = g_p->clef;
                    latest = t;
                }
                t = radd(t, g_p->fulltime);
            }
        }
        old.st[s].clef = clef;
    }
}

// Adds the record just ahead of current_p. It must be linked in before getmultinum runs, because
// that walks forward from it to the next STAFF.
MAINLL *new_clefsig_before(MAINLL *current_p, int clefsize)
{
    MAINLL *new_p = newMAINLLstruct(S_CLEFSIG, 0);
    insertMAINLL(new_p, current_p->prev);
    new_p->u.clefsig_p->clefsize = (short)clefsize;
    new_p->u.clefsig_p->multinum = (short)getmultinum(new_p);
    return new_p;
}

// The record after a restart bar: full-size clefs and keys wherever they
// are shown, without naturals.
void restart_record(MAINLL *current_p, const VALUES &old, const VALUES &nw, int timechange)
{
    CLEFSIG *c_p = new_clefsig_before(current_p, 12)->u.clefsig_p;
    for (int s = 1; s <= old.staffs; s++) {
        const STAFFVALS &o = old.st[s];
        const STAFFVALS &n = nw.st[s];
        if (o.showkey && n.showkey) {
            c_p->sharps[s] = (short)n.key;
        }
        if (o.showclef && n.showclef) {
            c_p->prclef[s] = YES;
        }
    }
    c_p->prtimesig = (short)timechange;
}

// A bar where the number of staffs changes: only a change common to all
// staffs is shown, on the staffs of the old score.
void staffs_changed_record(MAINLL *current_p, CHHEAD *chhead_p, const VALUES &old,
                           const VALUES &nw, int timechange)
{
    int clefcond = old.allclefs && nw.allclefs && old.st[1].clef != nw.st[1].clef;
    int keycond = old.allkeys && nw.allkeys && old.st[1].key != nw.st[1].key;
    if (!timechange && !clefcond && !keycond) {
        return;
    }
    MAINLL *new_p = new_clefsig_before(current_p, 7);
    CLEFSIG *c_p = new_p->u.clefsig_p;
    int cancelkey = svpath(1, CANCELKEY)->cancelkey;
    // Staffs that the new score lacks have zero values in nw, so going from 4 staffs to 2 leaves
    // staffs 3 and 4 without clef or key.
    for (int s = 1; s <= old.staffs; s++) {
        const STAFFVALS &o = old.st[s];
        const STAFFVALS &n = nw.st[s];
        if (o.showclef && n.showclef) {
            c_p->prclef[s] = (short)clefcond;
        }
        if (o.showkey && n.showkey && keycond) {
            c_p->sharps[s] = (short)nw.st[1].key;
            c_p->naturals[s] = (short)cancel_naturals(old.st[1].key, nw.st[1].key, cancelkey);
        }
    }
    c_p->prtimesig = (short)timechange;
    setclefsigwid(new_p, chhead_p);
}

// A bar with the same staffs: each staff visible on both sides shows its
// own change.
void same_staffs_record(MAINLL *current_p, CHHEAD *chhead_p, const VALUES &old,
                        const VALUES &nw, int timechange)
{
    int change = timechange;
    // One visible staff with a change is enough for a record; the second loop then decides what
    // each staff prints.
    for (int s = 1; s <= old.staffs && !change; s++) {
        const STAFFVALS &o = old.st[s];
        const STAFFVALS &n = nw.st[s];
        if (o.visible && n.visible && (o.clef != n.clef || o.key != n.key)) {
            change = YES;
        }
    }
    if (!change) {
        return;
    }
    MAINLL *new_p = new_clefsig_before(current_p, 7);
    CLEFSIG *c_p = new_p->u.clefsig_p;
    for (int s = 1; s <= old.staffs; s++) {
        const STAFFVALS &o = old.st[s];
        const STAFFVALS &n = nw.st[s];
        if (!o.visible) {
            continue;
        }
        if (o.showclef && n.showclef && o.clef != n.clef) {
            c_p->prclef[s] = YES;
        }
        if (o.showkey && n.showkey && o.key != n.key) {
            c_p->sharps[s] = (short)n.key;
            c_p->naturals[s] =
                (short)cancel_naturals(o.key, n.key, svpath(s, CANCELKEY)->cancelkey);
        }
    }
    c_p->prtimesig = (short)timechange;
    setclefsigwid(new_p, chhead_p);
}

// The chord of the measure holding the group, or NULL.
CHORD *chord_of(CHHEAD *chhead_p, GRPSYL *gs_p, int staffno)
{
    for (CHORD *ch_p = chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
        // The early stop relies on the chord's groups being linked in ascending staff order.
        for (GRPSYL *g_p = ch_p->gs_p; g_p != nullptr && g_p->staffno <= staffno;
             g_p = g_p->gs_p) {
            if (g_p == gs_p) {
                return ch_p;
            }
        }
    }
    return nullptr;
}

}  // namespace

// Returns a signed count of naturals with the sign of the old key. A change to no sharps or flats
// cancels the whole old key whatever cancelkey says; otherwise cancelkey must be 1.
int cancel_naturals(int old_key, int new_key, int cancelkey)
{
    if (new_key == 0) {
        return old_key;
    }
    if (cancelkey != 1) {
        return 0;
    }
    // Changing sides cancels everything: from 3 to -2 gives 3.
    if ((old_key > 0 && new_key < 0) || (old_key < 0 && new_key > 0)) {
        return old_key;
    }
    // On the same side only the dropped ones are cancelled: 4 to 1 gives 3, and -3 to -1 gives -2.
    // A growing key gives 0.
    if (std::abs(new_key) < std::abs(old_key)) {
        return old_key - new_key;
    }
    return 0;
}

// Looks past any FEED or BLOCKHEAD, so parameters given after a newscore count as belonging to the
// bar. The first other record settles the answer.
int barwithssv(MAINLL *mll_p)
{
    for (MAINLL *m_p = mll_p == nullptr ? nullptr : mll_p->next; m_p != nullptr;
         m_p = m_p->next) {
        if (m_p->str == S_FEED || m_p->str == S_BLOCKHEAD) {
            continue;
        }
        return m_p->str == S_SSV ? 1 : 0;
    }
    return 0;
}

// Only the first STAFF found from here on is examined, and only its first voice. A basictime of -8
// gives 8, while -1 or anything above gives 0.
int getmultinum(MAINLL *mll_p)
{
    for (MAINLL *m_p = mll_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str != S_STAFF) {
            continue;
        }
        GRPSYL *g_p = m_p->u.staff_p->groups_p[0];
        if (g_p != nullptr && g_p->basictime < -1) {
            return -g_p->basictime;
        }
        return 0;
    }
    return 0;
}

// Replays the parameter changes in list order from a fresh start, so svpath and Score hold the
// right values at each bar. Bars with nothing that could change are passed over; for the others
// the state before and after is compared and a CLEFSIG record is added if needed.
void barclefsigs()
{
    initstructs();
    MAINLL *m_p = Mainllhc_p;
    for (; m_p != nullptr && m_p->str == S_SSV; m_p = m_p->next) {
        asgnssv(m_p->u.ssv_p);
    }
    CHHEAD *chhead_p = nullptr;
    while (m_p != nullptr) {
        // To the next bar at which something may change.
        for (; m_p != nullptr; m_p = m_p->next) {
            if (m_p->str == S_SSV) {
                asgnssv(m_p->u.ssv_p);
            } else if (m_p->str == S_CHHEAD) {
                // When the loop stops, this is the head of the measure that the bar ends, which
                // the width calculation needs.
                chhead_p = m_p->u.chhead_p;
            } else if (m_p->str == S_BAR
                       && (barwithssv(m_p) || m_p->u.bar_p->timedssv != nullptr
                           || m_p->u.bar_p->bartype == RESTART)) {
                break;
            }
        }
        if (m_p == nullptr) {
            return;
        }
        MAINLL *bar_mll_p = m_p;
        BAR *bar_p = bar_mll_p->u.bar_p;

        short startclef[MAXSTAFFS + 1] = {};
        if (bar_p->timedssv != nullptr) {
            // Saved before the timed changes are applied, since afterwards the clefs at the start
            // of the measure are gone.
            for (int s = 1; s <= staffs_in_force(); s++) {
                startclef[s] = svpath(s, CLEF)->clef;
            }
            for (TIMEDSSV *t_p = bar_p->timedssv; t_p != nullptr; t_p = t_p->next) {
                asgnssv(&t_p->ssv);
            }
        }
        VALUES old = record_values();
        std::string oldtime = timerep_bytes();
        if (bar_p->timedssv != nullptr) {
            latest_clefs(bar_mll_p, startclef, old);
        }

        // The bar's own parameters, then those given after a newscore or a
        // block that follows: they count as changes at this bar too.
        for (m_p = bar_mll_p->next; m_p != nullptr && m_p->str == S_SSV; m_p = m_p->next) {
            asgnssv(m_p->u.ssv_p);
        }
        if (m_p == nullptr) {
            return;
        }
        // The new record goes in here, after the bar and its own parameters but ahead of any FEED,
        // so it stands at the end of the old score.
        MAINLL *current_p = m_p;
        // The walk goes on past current_p so that these parameters are applied once here; the
        // outer loop resumes after them and does not repeat them.
        for (; m_p != nullptr
               && (m_p->str == S_SSV || m_p->str == S_FEED || m_p->str == S_BLOCKHEAD);
             m_p = m_p->next) {
            if (m_p->str == S_SSV) {
                asgnssv(m_p->u.ssv_p);
            }
        }

        VALUES nw = record_values();
        // Visibility is read after the changes, so a new time that is set to be invisible prints
        // nothing.
        int timechange = timerep_bytes() != oldtime && Score.timevis != 0 ? YES : NO;
        if (bar_p->bartype == RESTART) {
            restart_record(current_p, old, nw, timechange);
        } else if (old.staffs != nw.staffs) {
            staffs_changed_record(current_p, chhead_p, old, nw, timechange);
        } else {
            same_staffs_record(current_p, chhead_p, old, nw, timechange);
        }
        // m_p is the first record after those already applied.
    }
}

// Needs prclef filled in and the record linked behind its measure, as it walks back over that
// measure's STAFF records. effwidth comes out smaller than the full width because the clef may
// move left into free space before the bar.
void setclefsigwid(MAINLL *mll_p, CHHEAD *chhead_p)
{
    CLEFSIG *c_p = mll_p->u.clefsig_p;
    double east = 0.0;
    if (chhead_p != nullptr) {
        for (CHORD *ch_p = chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
            // Ends as the east edge of the measure's last chord.
            east = ch_p->c[AE];
        }
    }
    double widest = 0.0;
    double overlap = 0.0;
    for (MAINLL *m_p = mll_p->prev; m_p != nullptr && m_p->str != S_CHHEAD; m_p = m_p->prev) {
        if (m_p->str != S_STAFF) {
            continue;
        }
        STAFF *staff_p = m_p->u.staff_p;
        int s = staff_p->staffno;
        if (staff_p->visible == NO || s < 1 || s > MAXSTAFFS || c_p->prclef[s] == NO) {
            continue;
        }
        // The changes at the bar are already applied, so this is the new clef.
        int clef = svpath(s, CLEF)->clef;
        // Staffscale is shared, so it has to be set for this staff before the width is scaled.
        set_staffscale(s);
        double w = (clefwidth(clef, YES) + 1.0 / 36.0) * Staffscale;
        widest = w > widest ? w : widest;
        if (chhead_p == nullptr) {
            continue;
        }
        for (int v = 0; v < MAXVOICES; v++) {
            GRPSYL *last_p = staff_p->groups_p[v];
            while (last_p != nullptr && last_p->next != nullptr) {
                last_p = last_p->next;
            }
            if (last_p == nullptr) {
                continue;
            }
            CHORD *ch_p = chord_of(chhead_p, last_p, s);
            // A last group that the clef clears vertically does not hold it back, so it adds no
            // overlap.
            if (ch_p == nullptr || clef_vert_overlap(clef, last_p) == NO) {
                continue;
            }
            // The part of the clef that does not fit between the group's right edge and the
            // chord's. With w 0.25, east 5.0 and the group ending at 4.85, 0.15 is free and 0.1 is
            // left over.
            double o = w - (east - (ch_p->c[AX] + last_p->c[RE]));
            overlap = o > overlap ? o : overlap;
        }
    }
    c_p->widestclef = (float)widest;
    // Takes off the part of the clef that fits before the bar, here 0.25 - 0.1 = 0.15. With no
    // overlap the whole clef width is taken off.
    c_p->effwidth = (float)(width_clefsig(mll_p, c_p) - (widest - overlap));
}

void fillclefsig(CLEFSIG *clefsig_p, MAINLL *start_mll_p)
{
    // Clefs, keys and times given right after the start of the score (after
    // its newscore or a block) are those the score starts with.
    SSV_AHEAD ahead;
    apply_ssvs_ahead(start_mll_p, &ahead);

    int staffs = staffs_in_force();
    for (int s = 1; s <= staffs; s++) {
        if (svpath(s, VISIBLE)->visible != 0) {
            clefsig_p->prclef[s] = YES;
            clefsig_p->sharps[s] = (short)eff_key(s);
        }
    }
    clefsig_p->clefsize = 12;
    // Undone only after the loop, because the staff count, visibility and keys above must be read
    // with the parameters ahead applied.
    undo_ssvs_ahead(&ahead);

    MAINLL *m_p = start_mll_p;
    // The nearest bar or CLEFSIG at or before the start decides on the time signature. Reaching
    // the head of the list, as on the first score, means it is printed.
    while (m_p != nullptr && m_p->str != S_BAR && m_p->str != S_CLEFSIG) {
        m_p = m_p->prev;
    }
    if (m_p == nullptr || (m_p->str == S_CLEFSIG && m_p->u.clefsig_p->prtimesig == YES)
        || (m_p->str == S_BAR && m_p->u.bar_p->c[AY] > 0.0)) {
        clefsig_p->prtimesig = YES;
    }

    m_p = start_mll_p;
    // A separate walk, because this one must pass over any CLEFSIG to reach the bar itself.
    while (m_p != nullptr && m_p->str != S_BAR) {
        m_p = m_p->prev;
    }
    BAR *prev_bar_p = m_p != nullptr ? m_p->u.bar_p : nullptr;
    int repeat_start = prev_bar_p != nullptr
                       && (prev_bar_p->bartype == REPEATSTART || prev_bar_p->bartype == REPEATBOTH);

    if (clefsig_p->bar_p != nullptr) {
        clefsig_p->bar_p->bartype = (short)(repeat_start ? REPEATSTART : INVISBAR);
        return;
    }
    clefsig_p->bar_p = new_zeroed_record<BAR>();
    if (repeat_start) {
        // The repeat sign moves to the new score; the bar ending the old
        // one keeps its east edge.
        prev_bar_p->bartype = prev_bar_p->bartype == REPEATSTART ? prev_bar_p->precbartype
                                                                 : (short)REPEATEND;
        // The new type can have another width, so west and centre are derived again from the fixed
        // east edge: with AE 3.0 and w 0.1, AW is 2.9 and AX 2.95.
        double w = width_barline(prev_bar_p);
        prev_bar_p->c[AW] = (float)(prev_bar_p->c[AE] - w);
        prev_bar_p->c[AX] = (float)(prev_bar_p->c[AE] - w / 2.0);
        clefsig_p->bar_p->bartype = REPEATSTART;
    } else {
        clefsig_p->bar_p->bartype = INVISBAR;
    }
}
