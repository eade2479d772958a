// Rest heights between voices (alignrests): a rest of a two-voice staff
// goes to the height of the notes around it in its own voice, rounded to a
// staff line, then away from the other voice's notes two steps at a time.
#include "hlayout/restvert.h"

#include <unordered_map>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/rational.h"
#include "core/spacetest.h"
#include "core/ssv.h"
#include "core/staffscale.h"

namespace {

// Where the last walk of a voice for a neighbouring note ended, so that the
// rests of a long run share one walk instead of each repeating it.
struct WALKMEMO {
    // Backward: the rest the last walk started from and what it reached.
    GRPSYL *from_p = nullptr;
    GRPSYL *before_p = nullptr;     // the note reached, or none
    int before_score = -1;
    // Forward: valid while the pass has not yet come to where it stopped.
    bool valid = false;
    GRPSYL *stop_p = nullptr;       // the group the walk stopped at; none: ran out
    MAINLL *stop_mll_p = nullptr;   // the STAFF where it stopped or ran out
    GRPSYL *after_p = nullptr;      // the note found, or none
    int after_score = -1;
};

WALKMEMO Memo[MAXSTAFFS + 1][MAXVOICES];
// The score (counted by FEEDs) of each STAFF record.
std::unordered_map<const MAINLL *, int> Score_of;

int score_of(const MAINLL *mll_p)
{
    auto it = Score_of.find(mll_p);
    return it != Score_of.end() ? it->second : -1;
}

// Applies the bar's changes that take effect by time `now`.
void apply_timed(TIMEDSSV **pending_p_p, RATIONAL now)
{
    while (*pending_p_p != nullptr && LE((*pending_p_p)->time_off, now)) {
        asgnssv(&(*pending_p_p)->ssv);
        *pending_p_p = (*pending_p_p)->next;
    }
}

MAINLL *find_bar(MAINLL *mll_p)
{
    while (mll_p != nullptr && mll_p->str != S_BAR) {
        mll_p = mll_p->next;
    }
    return mll_p;
}

// Copies the voice's alignrests value in force at each group onto it.
void setalignrests()
{
    initstructs();
    MAINLL *bar_mll_p = nullptr;
    bool saved = false;
    bool voice_done = false;
    int score = 0;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_SSV:
            if (saved) {
                // Keep the saved state the one in front of the next staff.
                asgnssv_to_saved(mll_p->u.ssv_p);
                voice_done = false;
            } else {
                asgnssv(mll_p->u.ssv_p);
            }
            break;
        case S_FEED:
            score++;
            break;
        case S_CHHEAD:
            bar_mll_p = find_bar(mll_p->next);
            voice_done = false;
            saved = false;
            if (bar_mll_p != nullptr && bar_mll_p->u.bar_p->timedssv != nullptr) {
                // Every voice of every staff starts from the values in
                // force at the measure's start.
                savessvstate();
                saved = true;
            }
            break;
        case S_STAFF: {
            Score_of[mll_p] = score;
            if (bar_mll_p == nullptr) {
                bar_mll_p = find_bar(mll_p->next);
                if (bar_mll_p == nullptr) {
                    pfatal("no bar line at end of measure");
                }
            }
            STAFF *staff_p = mll_p->u.staff_p;
            for (int v = 0; v < MAXVOICES && staff_p->groups_p[v] != nullptr; v++) {
                if (voice_done && saved) {
                    restoressvstate();
                }
                TIMEDSSV *pending_p = bar_mll_p->u.bar_p->timedssv;
                RATIONAL now = Zero;
                for (GRPSYL *g_p = staff_p->groups_p[v]; g_p != nullptr; g_p = g_p->next) {
                    apply_timed(&pending_p, now);
                    g_p->alignrests = vvpath(staff_p->staffno, v + 1, ALIGNRESTS)->alignrests;
                    now = radd(now, g_p->fulltime);
                }
                voice_done = true;
            }
            break;
        }
        case S_BAR:
            // After the bar the store holds the measure's end: the start
            // values with all of its changes.
            if (saved) {
                restoressvstate();
            }
            for (TIMEDSSV *t_p = mll_p->u.bar_p->timedssv; t_p != nullptr; t_p = t_p->next) {
                asgnssv(&t_p->ssv);
            }
            bar_mll_p = nullptr;
            voice_done = false;
            saved = false;
            break;
        default:
            break;
        }
    }
}

double mid(const GRPSYL *gs_p, int n_idx, int s_idx)
{
    return (gs_p->c[n_idx] + gs_p->c[s_idx]) / 2.0;
}

// The note group before the rest in its voice, walking back over rests and
// spaces that align too; none when the walk ends elsewhere or leaves the
// rest's score.
GRPSYL *note_before(GRPSYL *rest_p, MAINLL *mll_p, WALKMEMO *memo_p)
{
    int score = score_of(mll_p);
    GRPSYL *found_p = nullptr;
    MAINLL *m_p = mll_p;
    for (GRPSYL *g_p = prevgrpsyl(rest_p, &m_p); g_p != nullptr; g_p = prevgrpsyl(g_p, &m_p)) {
        if (g_p == memo_p->from_p) {
            found_p = memo_p->before_score == score ? memo_p->before_p : nullptr;
            break;
        }
        if (score_of(m_p) != score) {
            break;
        }
        if (g_p->grpcont == NOTES) {
            found_p = g_p->alignrests ? g_p : nullptr;
            break;
        }
        if (!g_p->alignrests) {
            break;
        }
    }
    memo_p->from_p = rest_p;
    memo_p->before_p = found_p;
    memo_p->before_score = score;
    return found_p;
}

// The note group after the rest, walking on over grace groups and over
// rests and spaces that align too.
GRPSYL *note_after(GRPSYL *rest_p, MAINLL *mll_p, WALKMEMO *memo_p)
{
    int score = score_of(mll_p);
    if (memo_p->valid) {
        return memo_p->after_score == score ? memo_p->after_p : nullptr;
    }
    GRPSYL *found_p = nullptr;
    GRPSYL *stop_p = nullptr;
    MAINLL *m_p = mll_p;
    MAINLL *last_mll_p = mll_p;
    for (GRPSYL *g_p = nextgrpsyl(rest_p, &m_p); g_p != nullptr; g_p = nextgrpsyl(g_p, &m_p)) {
        last_mll_p = m_p;
        if (score_of(m_p) != score) {
            stop_p = g_p;
            break;
        }
        if (g_p->grpvalue == ZERO) {
            continue;
        }
        if (g_p->grpcont == NOTES) {
            found_p = g_p->alignrests ? g_p : nullptr;
            stop_p = g_p;
            break;
        }
        if (!g_p->alignrests) {
            stop_p = g_p;
            break;
        }
    }
    memo_p->valid = true;
    memo_p->stop_p = stop_p;
    memo_p->stop_mll_p = last_mll_p;
    memo_p->after_p = found_p;
    memo_p->after_score = score;
    return found_p;
}

// Aligns the rests of one voice (index vidx) of a measure; other_p is the
// other voice's list, mll_p the STAFF.
void rr_voicemeas(GRPSYL *gs_p, GRPSYL *other_p, MAINLL *mll_p, int vidx)
{
    STAFF *staff_p = mll_p->u.staff_p;
    int relative = CSSpass == 0;
    int n_idx = relative ? RN : AN;
    int s_idx = relative ? RS : AS;
    int x_idx = AX;
    int y_idx = relative ? RY : AY;
    double base = relative ? 0.0 : staff_p->c[AY];

    // The other voice is walked once alongside: o is its first group that
    // starts at or after the rest, p the one before.
    GRPSYL *o_p = other_p;
    GRPSYL *p_p = nullptr;
    RATIONAL o_time = Zero;

    RATIONAL now = Zero;
    for (GRPSYL *r_p = gs_p; r_p != nullptr; now = radd(now, r_p->fulltime), r_p = r_p->next) {
        WALKMEMO *memo_p = &Memo[staff_p->staffno][vidx];
        if (memo_p->valid && memo_p->stop_mll_p == mll_p && r_p == memo_p->stop_p) {
            memo_p->valid = false;   // the pass reached where the last walk stopped
        }
        if (r_p->grpcont != REST || !r_p->alignrests || r_p->restdist != NOTSET ||
            r_p->beamloc == INITEM || r_p->restc == nullptr) {
            continue;
        }
        GRPSYL *before_p = note_before(r_p, mll_p, memo_p);
        GRPSYL *after_p = note_after(r_p, mll_p, memo_p);
        if (before_p == nullptr && after_p == nullptr) {
            continue;
        }
        double target;
        if (after_p == nullptr) {
            target = mid(before_p, n_idx, s_idx);
        } else if (before_p == nullptr) {
            target = mid(after_p, n_idx, s_idx);
        } else {
            double bx = before_p->c[x_idx], ax = after_p->c[x_idx];
            double by = mid(before_p, n_idx, s_idx), ay = mid(after_p, n_idx, s_idx);
            target = ax != bx ? by + (ay - by) * (r_p->c[x_idx] - bx) / (ax - bx)
                              : (by + ay) / 2.0;
        }
        double newy = base + nearestline(target - base);
        moverestvert(r_p, newy - r_p->restc[y_idx], relative);

        while (o_p != nullptr && (LT(o_time, now) || o_p->grpvalue == ZERO)) {
            if (o_p->grpvalue != ZERO) {
                p_p = o_p;
            }
            o_time = radd(o_time, o_p->fulltime);
            o_p = o_p->next;
        }
        double north = -1000.0, south = 1000.0;
        if (p_p != nullptr && (o_p == nullptr || NE(o_time, now))) {
            if (p_p->grpcont == NOTES) {
                north = p_p->c[n_idx];
                south = p_p->c[s_idx];
            } else if (p_p->grpcont == REST) {
                north = south = base;
            }
        }
        if (o_p != nullptr) {
            if (o_p->grpcont == NOTES) {
                north = std::max(north, static_cast<double>(o_p->c[n_idx]));
                south = std::min(south, static_cast<double>(o_p->c[s_idx]));
            } else if (o_p->grpcont == REST) {
                north = std::max(north, base);
                south = std::min(south, base);
            }
        }
        // Whole staff spaces until the other voice is clear; a bound keeps
        // a broken extent from looping.
        for (int i = 0; i < 1000 && Stepsize > 0; i++) {
            if (r_p->vno == 1 ? r_p->c[s_idx] < north : r_p->c[n_idx] > south) {
                moverestvert(r_p, r_p->vno == 1 ? 2.0 * Stepsize : -2.0 * Stepsize, relative);
            } else {
                break;
            }
        }
    }
    // A walk that ran out in this measure ends here too.
    WALKMEMO *memo_p = &Memo[staff_p->staffno][vidx];
    if (memo_p->valid && memo_p->stop_mll_p == mll_p) {
        memo_p->valid = false;
    }
}

}  // namespace

void moverestvert(GRPSYL *gs_p, double dist, int relative)
{
    int n_idx = relative ? RN : AN;
    int s_idx = relative ? RS : AS;
    int y_idx = relative ? RY : AY;
    gs_p->c[n_idx] += static_cast<float>(dist);
    gs_p->c[s_idx] += static_cast<float>(dist);
    if (gs_p->restc != nullptr) {
        gs_p->restc[y_idx] += static_cast<float>(dist);
        gs_p->restc[n_idx] += static_cast<float>(dist);
        gs_p->restc[s_idx] += static_cast<float>(dist);
    }
}

void revise_restvert()
{
    Score_of.clear();
    for (auto &staff : Memo) {
        for (WALKMEMO &m : staff) {
            m = WALKMEMO{};
        }
    }
    setalignrests();

    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str == S_BAR) {
            for (TIMEDSSV *t_p = mll_p->u.bar_p->timedssv; t_p != nullptr; t_p = t_p->next) {
                asgnssv(&t_p->ssv);
            }
            continue;
        }
        if (mll_p->str != S_STAFF) {
            continue;
        }
        STAFF *staff_p = mll_p->u.staff_p;
        int s = staff_p->staffno;
        if (s < 1 || s > MAXSTAFFS) {
            continue;
        }
        bool handled = staff_p->visible && svpath(s, VSCHEME)->vscheme != V_1 &&
                       hasspace(staff_p->groups_p[2], Zero, Score.time);
        if (handled) {
            set_staffscale(s);
            rr_voicemeas(staff_p->groups_p[0], staff_p->groups_p[1], mll_p, 0);
            rr_voicemeas(staff_p->groups_p[1], staff_p->groups_p[0], mll_p, 1);
        } else {
            // A measure left alone still ends the walks that stopped in it.
            for (WALKMEMO &m : Memo[s]) {
                if (m.valid && m.stop_mll_p == mll_p) {
                    m.valid = false;
                }
            }
        }
    }
}
