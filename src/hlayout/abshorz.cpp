/*
 * Divides the music into scores and fixes horizontal positions. abshorz cuts the main list at its
 * FEEDs and hands each stretch with bars to abschunk, which searches for a scale, the width per
 * unit of pseudodur, by repeated runs of tryabs; tryabs asks trymeasure for one measure after
 * another. The resulting counts of measures go to setabs, which gives each score a FEED and a
 * CLEFSIG and calls setabsscore. They share the parameter store: walking the list applies changes
 * to it, so snapshots are put back before a stretch is walked again.
 */
#include "hlayout/abshorz.h"

#include <cmath>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "hlayout/brac.h"
#include "hlayout/clefsig.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "hlayout/afterpass.h"
#include "hlayout/hidestaffs.h"
#include "hlayout/setabs.h"
#include "hlayout/ssvsnap.h"
#include "music/bar.h"
#include "postscript/prclefsig.h"
#include "text/fonts.h"

namespace {

constexpr int MEASRPT_CODE = 94;       // "measrpt" of music font 117
constexpr double PSEUDOBAR_GAP = 0.125;
constexpr double RESTART_INDENT = 1.0 / 3.0;
constexpr int BISECT_ROUNDS = 12;

// What the trials of one chunk share, fixed before the first trial.
struct CHUNK {
    MAINLL *feed_p = nullptr;    // the chunk's FEED
    MAINLL *end_p = nullptr;     // the entry after the chunk
    bool auto_rm = false;        // its end FEED asks for an automatic right margin
    double extra_rm = 0.0;       // right margin of its last score beyond the default
};

// One trial's record of a finished or saved score.
struct TRIALSTATE {
    double remwidth = 0.0;
    MAINLL *mll_p = nullptr;
    int nmeas = 0;
    int ncountable = 0;
    std::shared_ptr<SSVSNAP> snap_p;
};

// The right margin with no FEED override: the parameter / scale.
double default_rightmargin()
{
    return Score.rightmargin / Score.scale;
}

double default_leftmargin()
{
    return Score.leftmargin / Score.scale;
}

// The FEED that ends the chunk, or NULL at the end of the list.
MAINLL *chunk_end_feed(MAINLL *end_p)
{
    for (MAINLL *m_p = end_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_FEED) {
            return m_p;
        }
    }
    return nullptr;
}

// 1 when stepping from mll_p up to (not into) the next CHHEAD, across the
// measure's bar and the entries after it, applies any parameter change.
bool measure_changes(MAINLL *mll_p)
{
    MAINLL *m_p = mll_p;
    for (; m_p != nullptr && m_p->str != S_CHHEAD; m_p = m_p->next) {
        if (m_p->str == S_SSV) {
            return true;
        }
    }
    // From the CHHEAD on, a change can be timed within the measure and kept on its bar, or be an
    // SSV right after that bar; trymeasure applies both.
    for (; m_p != nullptr && m_p->str != S_BAR; m_p = m_p->next) {
    }
    if (m_p == nullptr) {
        return false;
    }
    return m_p->u.bar_p->timedssv != nullptr || (m_p->next != nullptr && m_p->next->str == S_SSV);
}

// The first CHHEAD at or after mll_p, or NULL.
MAINLL *next_chhead(MAINLL *mll_p)
{
    while (mll_p != nullptr && mll_p->str != S_CHHEAD) {
        mll_p = mll_p->next;
    }
    return mll_p;
}

// Usable width of a score beginning at start_p (a FEED or a measure),
// less its score-start record; prev_p starts the score before it.
double score_width(MAINLL *start_p, MAINLL *prev_p, double rightmargin)
{
    double lm;
    double wl;
    // A measure that opens a score has no FEED until setabs makes one, so it gets the default left
    // margin, and the width on its left is found with the help of the score before.
    if (start_p->str == S_FEED) {
        lm = eff_leftmargin(start_p);
        wl = width_left_of_score(start_p);
    } else {
        lm = default_leftmargin();
        wl = pwidth_left_of_score(start_p, prev_p);
    }

    // A score that begins with a restart shows nothing at its start and
    // may be indented, as chkrestart will make it.
    CLEFSIG scratch;
    // Record and bar are throwaways for measuring; setabs makes the real CLEFSIG.
    BAR scratchbar;
    scratch.bar_p = &scratchbar;
    double startwidth = 0.0;
    if (this_is_restart(start_p)) {
        if (Score.indentrestart == YES) {
            lm += RESTART_INDENT / Score.scale;
        }
    } else {
        // Both look past the start at the changes given right there.
        fillclefsig(&scratch, start_p);
        startwidth = width_clefsig(start_p, &scratch);
    }
    // Page lengths are divided by the scale to match the widths of the music. With page 8.5, scale
    // 1, margins of 0.5, 0.3 on the left and a start record of 0.4, this leaves 8.5 - 0.5 - 0.5 -
    // 0.3 - 0.525 = 6.675.
    return Score.pagewidth / Score.scale - rightmargin - lm - wl - (startwidth + PSEUDOBAR_GAP);
}

// One trial of the chunk from start_p at `scale`: the store must hold the
// values in force at start_p.  Fills measinscore from entry 0 (at most
// its size) and the number of scores; returns the start of the last score.
MAINLL *tryabs(const CHUNK &chunk, MAINLL *start_p, MAINLL *prev_p, double scale, int *numscores_p,
               std::vector<short> &measinscore)
{
    debug(32, "tryabs file=%s line=%d scale=%f", mll_file(start_p), start_p->inputlineno, scale);
    int maxmeasures = Score.maxmeasures;
    double default_rm = default_rightmargin();

    double fullwidth = score_width(start_p, prev_p, default_rm);
    double remwidth = fullwidth;
    int nmeas = 0;
    int ncountable = 0;
    int scores = 0;
    bool backedup = false;
    bool lastalone = false;
    TRIALSTATE saved;
    double used_sum = 0.0;
    double left_sum = 0.0;
    MAINLL *scorestart_p = start_p;
    MAINLL *prevstart_p = prev_p;
    auto put_count = [&](int k, int n) {
        if (k >= 0 && k < static_cast<int>(measinscore.size())) {
            measinscore[k] = static_cast<short>(n);
        }
    };

    MAINLL *m_p = start_p;
    for (;;) {
        // The store before the measure, kept only when the measure changes it.
        std::shared_ptr<SSVSNAP> before_p;
        // trymeasure changes the store even when the measure turns out to belong to the next
        // score, so the state before it is needed for going back.
        if (measure_changes(m_p)) {
            before_p = take_ssvsnap();
        }
        double width;
        double eos;
        int ssvflag;
        MAINLL *after_p = trymeasure(m_p, scale, &width, &eos, &ssvflag);
        bool last = endchunk(after_p) == YES;
        // The chunk's last score takes the margin of the FEED that ends it, so its room differs by
        // extra_rm, which may be negative.
        double room = last ? remwidth - chunk.extra_rm : remwidth;

        // nmeas > 0 gives each score at least one measure, without which the loop might not end.
        // eos is what the measure gives back when it ends the score: with width 1.7, eos 0.3 and
        // room 1.5, the 1.4 fits and the measure stays.
        bool newscore = nmeas > 0
                        && (backedup || (maxmeasures > 0 && ncountable >= maxmeasures)
                            || width - eos > room);
        if (!newscore) {
            // Remembers the state before the measure that ends in the restart, in case the measure
            // after it does not fit.
            if (this_is_restart(m_p) == YES) {
                saved.remwidth = remwidth;
                saved.mll_p = m_p;
                saved.nmeas = nmeas;
                saved.ncountable = ncountable;
                saved.snap_p = before_p ? before_p : take_ssvsnap();
            }
            remwidth -= width;
            nmeas++;
            ncountable += countable_measure(m_p);
            if (last) {
                break;
            }
            m_p = after_p;
            continue;
        }

        // nmeas > 1 means the old score keeps a measure after giving up the restart. backedup then
        // forces the break on the next round and keeps this branch from being taken again.
        if (Score.indentrestart == YES && nmeas > 1 && prev_is_restart(m_p) == YES && !backedup
            && saved.mll_p != nullptr) {
            // The measure ending in the restart moves to the next score.
            remwidth = saved.remwidth;
            m_p = saved.mll_p;
            nmeas = saved.nmeas;
            ncountable = saved.ncountable;
            put_ssvsnap(saved.snap_p);
            saved.mll_p = nullptr;
            backedup = true;
            continue;
        }
        backedup = false;
        put_count(scores, nmeas);
        scores++;
        // The new score is measured with the values before m_p, and trying m_p again then applies
        // its changes once.
        if (before_p) {
            put_ssvsnap(before_p);
        }
        used_sum += fullwidth - remwidth;
        left_sum += remwidth;
        prevstart_p = scorestart_p;
        scorestart_p = m_p;
        fullwidth = score_width(m_p, prevstart_p, default_rm);
        remwidth = fullwidth;
        nmeas = 0;
        ncountable = 0;
        double limit = last ? fullwidth - chunk.extra_rm : fullwidth;
        if (width > limit) {
            // Too wide for any score: alone on this one.
            after_p = trymeasure(m_p, scale, &width, &eos, &ssvflag);
            // Zero room makes the next measure open a new score in turn.
            remwidth = 0.0;
            nmeas = 1;
            ncountable = countable_measure(m_p);
            if (last) {
                lastalone = true;
                break;
            }
            m_p = after_p;
        }
        // Otherwise the same measure is tried again on the new score.
    }
    put_count(scores, nmeas);
    scores++;

    if (chunk.auto_rm) {
        if (lastalone) {
            set_right_margin(chunk.feed_p, 0.0);
        } else if (scores == 1 || used_sum <= 0.0) {
            // A single score has no earlier ones to compare with, so its whole spare width becomes
            // margin.
            set_right_margin(chunk.feed_p, remwidth);
        } else {
            // The last score is stretched as much as the earlier ones were on average. If they
            // used 18 of 20 and the last uses 3.6 of 10, it gets 3.6 * 20 / 18 = 4, and r is 6.
            double r = fullwidth - (fullwidth - remwidth) * (used_sum + left_sum) / used_sum;
            set_right_margin(chunk.feed_p, r < 0.0 ? 0.0 : r);
        }
    }
    *numscores_p = scores;
    return scorestart_p;
}

}  // namespace

// Entries that belong to no measure are skipped, so a measure counts as the chunk's last even when
// changes, lines or curves stand between it and the FEED. The end of the list ends a chunk too.
int endchunk(MAINLL *mll_p)
{
    for (; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_SSV:
        case S_PRHEAD:
        case S_LINE:
        case S_CURVE: continue;
        case S_FEED: return YES;
        default: return NO;
        }
    }
    return YES;
}

// Looks forward to the bar that closes the measure, while prev_is_restart looks back to the one
// before it; called on a bar, both look at that bar itself.
int this_is_restart(MAINLL *mll_p)
{
    for (; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_BAR) {
            return mll_p->u.bar_p->bartype == RESTART ? YES : NO;
        }
    }
    return NO;
}

int prev_is_restart(MAINLL *mll_p)
{
    for (; mll_p != nullptr; mll_p = mll_p->prev) {
        if (mll_p->str == S_BAR) {
            return mll_p->u.bar_p->bartype == RESTART ? YES : NO;
        }
    }
    return NO;
}

// The bar before the measure decides: after an INVISBAR it does not count towards maxmeasures.
// With no bar before it, it is the first measure and counts unless there is a pickup.
int countable_measure(MAINLL *mll_p)
{
    for (; mll_p != nullptr; mll_p = mll_p->prev) {
        if (mll_p->str == S_BAR) {
            return mll_p->u.bar_p->bartype == INVISBAR ? 0 : 1;
        }
    }
    return has_pickup() ? 0 : 1;
}

// Moves the store through the measure while measuring, so a caller that may try it again has to
// save the store first. Returns the entry after the measure's bar, changes and CLEFSIG, where the
// next measure begins.
MAINLL *trymeasure(MAINLL *mll_p, double scale, double *width_p, double *eos_p, int *ssv_p)
{
    if (mll_p == nullptr) {
        pfatal("invalid mainll_p argument (0) to trymeasure");
    }
    *ssv_p = 0;
    for (; mll_p != nullptr && mll_p->str != S_CHHEAD; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            *ssv_p = 1;
        }
    }
    if (mll_p == nullptr) {
        pfatal("missing CHHEAD near end of main linked list");
    }
    double width = 0.0;
    for (CHORD *ch_p = mll_p->u.chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
        // An expandable chord gets pseudodur * scale when that exceeds its own width: with 1.5,
        // scale 0.2 and width 0.25 it takes 0.3, while at scale 0.1 it stays at 0.25.
        double need = ch_p->pseudodur * scale;
        width += (ch_p->expandable == YES && need > ch_p->width) ? need : ch_p->width;
    }
    MAINLL *bar_mll_p = mll_p;
    while (bar_mll_p != nullptr && bar_mll_p->str != S_BAR) {
        bar_mll_p = bar_mll_p->next;
    }
    if (bar_mll_p == nullptr) {
        pfatal("missing BAR near end of main linked list");
    }
    BAR *bar_p = bar_mll_p->u.bar_p;
    width += width_barline(bar_p) + bar_p->padding;
    if (bar_p->timedssv != nullptr) {
        apply_entry(bar_mll_p);
        *ssv_p = 1;
    }
    MAINLL *m_p = bar_mll_p;
    // Changes after the bar go into the store first, so that the CLEFSIG is measured with the new
    // values.
    if (m_p->next != nullptr && m_p->next->str == S_SSV) {
        m_p = apply_following_ssvs(m_p);
        *ssv_p = 1;
    }
    MAINLL *cs_mll_p = nullptr;
    double counted = 0.0;
    if (m_p->next != nullptr && m_p->next->str == S_CLEFSIG) {
        m_p = m_p->next;
        cs_mll_p = m_p;
        counted = clefsig_width(m_p, m_p->u.clefsig_p);
        width += counted + clefsig_gap(m_p->u.clefsig_p);
    }
    *width_p = width;
    *eos_p = score_end_giveback(bar_mll_p, cs_mll_p, counted);
    return m_p->next;
}

// Widens the measure to hold its widest measure repeat and changes the first chord to match, so
// that later sums of chord widths include the room.
double adjust_measwid4mrpt(double oldwid, CHORD *ch_p)
{
    if (ch_p == nullptr) {
        return oldwid;
    }
    double needed = 0.0;
    for (GRPSYL *gs_p = ch_p->gs_p; gs_p != nullptr; gs_p = gs_p->gs_p) {
        if (gs_p->grpsyl == GROUP && is_mrpt(gs_p)) {
            double w = gs_p->padding
                       + width(FONT_MUSIC0, 12, MEASRPT_CODE) * svpath(gs_p->staffno, STAFFSCALE)->staffscale;
            if (w > needed) {
                needed = w;
            }
        }
    }
    if (needed <= oldwid) {
        return oldwid;
    }
    // A first chord of about 0.02 is remade to the full needed width, half on each side. Any other
    // one grows on the east side by what is lacking: with 0.5 there and 0.8 needed, a chord of 0.3
    // becomes 0.6.
    if (std::fabs(ch_p->width - 0.02) < 0.001) {
        ch_p->c[RE] = static_cast<float>(needed / 2.0);
        ch_p->c[RW] = static_cast<float>(-needed / 2.0);
        ch_p->width = static_cast<float>(needed);
    } else {
        ch_p->c[RE] += static_cast<float>(needed - oldwid);
        ch_p->width += static_cast<float>(needed - oldwid);
    }
    return needed;
}

// The search starts after mll_p, so the chunk's own FEED is passed over and the one that ends it
// gets the margin. leftover is turned back into page inches: scale 0.5, leftover 4 and a margin of
// 0.5 give 2.5.
void set_right_margin(MAINLL *mll_p, double leftover)
{
    for (mll_p = mll_p->next; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_FEED) {
            break;
        }
    }
    if (mll_p == nullptr) {
        pfatal("can't find FEED that contains 'rightmargin = auto'");
    }
    mll_p->u.feed_p->rightmargin = static_cast<float>(Score.scale * leftover + Score.rightmargin);
    mll_p->u.feed_p->rightmargin_mode = 1;
}

void abschunk(MAINLL *start_p, MAINLL *end_p)
{
    debug(16, "abschunk file=%s line=%d", mll_file(start_p), start_p->inputlineno);
    // The store holds the values in force at the chunk's FEED.
    auto atfeed_p = take_ssvsnap();
    double packfact = Score.packfact;

    double totwidth = 0.0;
    double totpseudodur = 0.0;
    int numbars = 0;
    for (MAINLL *m_p = start_p; m_p != end_p; m_p = m_p->next) {
        switch (m_p->str) {
        case S_SSV: asgnssv(m_p->u.ssv_p); break;
        case S_CHHEAD: {
            CHORD *first_p = m_p->u.chhead_p->ch_p;
            // The range allows for the float rounding of 0.02. The halved duration stays in the
            // chord, so the trials use it, and a second run over the chunk would halve it again.
            if (first_p != nullptr && first_p->width > 0.019 && first_p->width < 0.021) {
                first_p->pseudodur /= 2.0f;
            }
            double w = 0.0;
            for (CHORD *ch_p = first_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
                w += ch_p->width;
                if (ch_p->width != 0.0f) {
                    totpseudodur += ch_p->pseudodur;
                }
            }
            totwidth += adjust_measwid4mrpt(w, first_p);
            break;
        }
        case S_CLEFSIG:
            totwidth += clefsig_width(m_p, m_p->u.clefsig_p) + clefsig_gap(m_p->u.clefsig_p);
            break;
        case S_BAR:
            apply_entry(m_p);
            totwidth += width_barline(m_p->u.bar_p);
            numbars++;
            break;
        default: break;
        }
    }
    put_ssvsnap(atfeed_p);

    // Decided once, before any trial can set the margin it asks for.
    CHUNK chunk;
    chunk.feed_p = start_p;
    chunk.end_p = end_p;
    MAINLL *endfeed_p = chunk_end_feed(end_p);
    if (endfeed_p != nullptr) {
        double rm = eff_rightmargin(endfeed_p);
        if (rm == -2.0) {
            chunk.auto_rm = true;
        } else {
            chunk.extra_rm = rm - default_rightmargin();
        }
    }

    std::vector<short> measinscore(numbars + 1, 0);
    // The average width per unit of duration times packfact: 30 inches over 60 units at packfact
    // 1.5 gives 0.75. With no duration s0 is 0 and the searches below are skipped.
    double s0 = totpseudodur > 0.0 ? packfact * totwidth / totpseudodur : 0.0;
    int n = 0;
    tryabs(chunk, start_p, nullptr, s0, &n, measinscore);

    // Looks for the largest scale that does not need more than n scores, which fills them better.
    // Twelve halvings narrow the range from 2 * s0 to 2 * s0 / 4096. With an automatic right
    // margin the scale stays at s0 here.
    if (n > 1 && !chunk.auto_rm && s0 > 0.0) {
        double lo = s0;
        double hi = 3.0 * s0;
        double mid = lo;
        for (int i = 0; i < BISECT_ROUNDS; i++) {
            mid = (lo + hi) / 2.0;
            put_ssvsnap(atfeed_p);
            int trial = 0;
            tryabs(chunk, start_p, nullptr, mid, &trial, measinscore);
            if (trial > n) {
                hi = mid;
            } else {
                lo = mid;
            }
        }
        // measinscore holds the counts of the last trial. If that one was too wide, lo is run
        // again so that the counts and n belong to the accepted scale.
        if (mid != lo) {
            put_ssvsnap(atfeed_p);
            tryabs(chunk, start_p, nullptr, lo, &n, measinscore);
        }
    }

    // Breaks the last three scores again at a scale of their own, which can move measures on into
    // a nearly empty last score.
    if (n > 3 && s0 > 0.0) {
        // Find where the last three scores begin, and where the score
        // before them does, with the store in force there.
        put_ssvsnap(atfeed_p);
        int barsbefore = 0;
        for (int k = 0; k < n - 3; k++) {
            barsbefore += measinscore[k];
        }
        // With counts 4, 4, 4, 4, 2, n is 5, barsbefore is 8 and barsto4th is 8 - 4 = 4. When n is
        // 4 it is 0, and fourth_p stays at the chunk's start.
        int barsto4th = barsbefore - measinscore[n - 4];
        MAINLL *fourth_p = start_p;
        MAINLL *m_p = start_p;
        int bars = 0;
        for (; m_p != end_p && bars < barsbefore; m_p = m_p->next) {
            apply_entry(m_p);
            if (m_p->str == S_BAR) {
                bars++;
                if (bars == barsto4th && barsto4th > 0) {
                    fourth_p = next_chhead(m_p);
                }
            }
        }
        // Goes on to the CHHEAD, so that changes after the bar are in the store before the trials
        // start there.
        for (; m_p != end_p && m_p->str != S_CHHEAD; m_p = m_p->next) {
            apply_entry(m_p);
        }
        if (m_p != nullptr && m_p != end_p) {
            auto atlast3_p = take_ssvsnap();
            short savedcounts[3] = {measinscore[n - 3], measinscore[n - 2], measinscore[n - 1]};
            std::vector<short> tail(numbars + 1, 0);
            double lo = 0.0;
            double hi = 3.0 * s0;
            double mid = lo;
            int trial = 0;
            for (int i = 0; i < BISECT_ROUNDS; i++) {
                mid = (lo + hi) / 2.0;
                put_ssvsnap(atlast3_p);
                tryabs(chunk, m_p, fourth_p, mid, &trial, tail);
                if (trial > 3) {
                    hi = mid;
                } else {
                    lo = mid;
                }
            }
            if (mid != lo) {
                put_ssvsnap(atlast3_p);
                tryabs(chunk, m_p, fourth_p, lo, &trial, tail);
            }
            // Any other number would make n wrong for setabs, so the earlier counts are kept then.
            if (trial == 3) {
                for (int k = 0; k < 3; k++) {
                    measinscore[n - 3 + k] = tail[k];
                }
            } else {
                for (int k = 0; k < 3; k++) {
                    measinscore[n - 3 + k] = savedcounts[k];
                }
            }
        }
    }

    put_ssvsnap(atfeed_p);
    setabs(start_p, n, measinscore);
}

void chkrestart(MAINLL *start_p, MAINLL *end_p)
{
    MAINLL *firstbar_p = nullptr;
    MAINLL *lastbar_p = nullptr;
    for (MAINLL *m_p = start_p->next; m_p != end_p; m_p = m_p->next) {
        if (m_p->str == S_BAR) {
            if (firstbar_p == nullptr) {
                firstbar_p = m_p;
            }
            lastbar_p = m_p;
        }
    }
    if (firstbar_p == nullptr) {
        return;
    }
    // The score starts with the restart: the bar is made invisible and the score's record shows no
    // clefs, key or time, as score_width assumed.
    if (firstbar_p->u.bar_p->bartype == RESTART) {
        firstbar_p->u.bar_p->bartype = INVISBAR;
        firstbar_p->u.bar_p->padding = -0.12f;
        if (start_p->next != nullptr && start_p->next->str == S_CLEFSIG) {
            CLEFSIG *cs_p = start_p->next->u.clefsig_p;
            cs_p->prtimesig = NO;
            for (int s = 1; s <= MAXSTAFFS; s++) {
                cs_p->prclef[s] = NO;
                cs_p->sharps[s] = 0;
            }
        }
        if (Score.indentrestart == YES) {
            // In page inches, so not divided by the scale: 0.5 becomes 0.833. It has to agree with
            // the indent that score_width allowed for.
            start_p->u.feed_p->leftmargin = static_cast<float>(Score.leftmargin + RESTART_INDENT);
            start_p->u.feed_p->leftmargin_mode = 1;
        }
    }
    // When the score has a single bar, the branch above has already made it INVISBAR and this one
    // is passed over.
    if (lastbar_p->u.bar_p->bartype == RESTART) {
        lastbar_p->u.bar_p->bartype = INVISBAR;
        lastbar_p->u.bar_p->padding = 0.0f;
        MAINLL *cs_mll_p = lastbar_p->next;
        while (cs_mll_p != nullptr && cs_mll_p->str == S_SSV) {
            cs_mll_p = cs_mll_p->next;
        }
        if (cs_mll_p == nullptr || cs_mll_p->str != S_CLEFSIG) {
            pfatal("the last bar in the piece is a restart");
        }
        // Once the CLEFSIG is deleted, the bar's c[AY] is what still tells that a time signature
        // was to be printed.
        if (cs_mll_p->u.clefsig_p->prtimesig == YES) {
            lastbar_p->u.bar_p->c[AY] = 1.0f;
        }
        unlinkMAINLL(cs_mll_p);
        delete cs_mll_p->u.clefsig_p;
        delete cs_mll_p;
    }
}

void setabs(MAINLL *start_p, int scores, const std::vector<short> &measinscore)
{
    debug(16, "setabs file=%s line=%d scores=%d", mll_file(start_p), start_p->inputlineno, scores);
    // The store holds the values in force at the chunk's FEED.
    MAINLL *feed_p = start_p;
    MAINLL *prevend_p = start_p;
    for (int k = 0; k < scores; k++) {
        // Score k begins with the CHHEAD that ended the score before it.
        MAINLL *chhead_p = next_chhead(prevend_p);
        if (chhead_p == nullptr) {
            break;
        }
        if (k > 0) {
            // The store walks on to the new score's first measure.
            for (MAINLL *m_p = feed_p; m_p != chhead_p; m_p = m_p->next) {
                apply_entry(m_p);
            }
            MAINLL *newfeed_p = newMAINLLstruct(S_FEED, chhead_p->inputlineno);
            newfeed_p->inputfile = chhead_p->inputfile;
            // The FEED goes right before the CHHEAD, so SSVs between the scores come ahead of it
            // and the walk above has applied them.
            insertMAINLL(newfeed_p, chhead_p->prev);
            feed_p = newfeed_p;
        } else {
            apply_entry(feed_p);
        }
        MAINLL *cs_mll_p = newMAINLLstruct(S_CLEFSIG, feed_p->inputlineno);
        cs_mll_p->inputfile = feed_p->inputfile;
        insertMAINLL(cs_mll_p, feed_p);
        // Changes given right at the start of the score show in its record.
        fillclefsig(cs_mll_p->u.clefsig_p, feed_p);
        cs_mll_p->u.clefsig_p->multinum = static_cast<short>(getmultinum(cs_mll_p));

        // The score ends at the CHHEAD after its last measure.
        MAINLL *end_p = cs_mll_p->next;
        int count = k < static_cast<int>(measinscore.size()) ? measinscore[k] : 0;
        int seen = 0;
        for (; end_p != nullptr; end_p = end_p->next) {
            if (end_p->str == S_BLOCKHEAD) {
                break;
            }
            // With count 3, the first three CHHEADs are passed and the fourth ends the score. For
            // the chunk's last score that can be the first measure of the next chunk.
            if (end_p->str == S_CHHEAD) {
                if (seen == count) {
                    break;
                }
                seen++;
            }
        }

        chkrestart(feed_p, end_p);
        if (hidestaffs(feed_p, end_p) == YES) {
            // The records it put before the FEED now hold at the FEED.
            MAINLL *first_p = feed_p;
            while (first_p->prev != nullptr
                   && (first_p->prev->str == S_SSV || first_p->prev->str == S_CLEFSIG)) {
                first_p = first_p->prev;
            }
            for (MAINLL *m_p = first_p; m_p != feed_p; m_p = m_p->next) {
                apply_entry(m_p);
            }
        }
        // It leaves the store as it found it, at the FEED.
        setabsscore(feed_p, end_p);
        if (end_p == nullptr || end_p->str != S_CHHEAD) {
            break;
        }
        prevend_p = end_p;
    }
}

void abshorz()
{
    debug(16, "abshorz");
    MAINLL *m_p = Mainllhc_p;
    initstructs();
    for (; m_p != nullptr && m_p->str == S_SSV; m_p = m_p->next) {
    }
    if (m_p == nullptr) {
        pfatal("main linked list has nothing but SSVs");
    }
    // Each chunk starts at a FEED, so one is put ahead of the music when the list does not open
    // with it.
    if (m_p->str != S_FEED) {
        MAINLL *feed_p = newMAINLLstruct(S_FEED, m_p->inputlineno);
        feed_p->inputfile = m_p->inputfile;
        insertMAINLL(feed_p, m_p->prev);
    }

    barclefsigs();

    // One walk keeps the store in force where it stands; each chunk starts
    // from a snapshot of it and the walk then moves on over the chunk.
    initstructs();
    MAINLL *feed_p = Mainllhc_p;
    for (; feed_p != nullptr && feed_p->str != S_FEED; feed_p = feed_p->next) {
        apply_entry(feed_p);
    }
    while (feed_p != nullptr) {
        MAINLL *next_p = feed_p->next;
        bool hasbar = false;
        for (; next_p != nullptr && next_p->str != S_FEED; next_p = next_p->next) {
            if (next_p->str == S_BAR) {
                hasbar = true;
            }
        }
        if (hasbar) {
            MAINLL *end_p = next_p;
            MAINLL *lastin_p = next_p == nullptr ? Mainlltc_p : next_p->prev;
            // Trailing entries that belong to no measure are kept out of the chunk. They are the
            // same kinds that endchunk skips, so both agree on the last measure.
            while (lastin_p != feed_p
                   && (lastin_p->str == S_SSV || lastin_p->str == S_PRHEAD || lastin_p->str == S_LINE
                       || lastin_p->str == S_CURVE)) {
                end_p = lastin_p;
                lastin_p = lastin_p->prev;
            }
            auto atfeed_p = take_ssvsnap();
            abschunk(feed_p, end_p);
            put_ssvsnap(atfeed_p);
            // On over the chunk, now with its scores, to the next FEED.
            for (MAINLL *w_p = feed_p; w_p != next_p; w_p = w_p->next) {
                apply_entry(w_p);
            }
            if (next_p == nullptr) {
                break;
            }
        } else {
            if (next_p == nullptr) {
                break;
            }
            FEED *f_p = feed_p->u.feed_p;
            for (MAINLL *w_p = feed_p; w_p != next_p; w_p = w_p->next) {
                apply_entry(w_p);
            }
            // No score is set here, but the FEED still gets its edges: page 8.5 at scale 1 with
            // margins of 0.5 gives 0.5, 8.0 and the middle 4.25. As in a chunk, the right margin
            // comes from the FEED that ends the stretch.
            f_p->c[AW] = static_cast<float>(eff_leftmargin(feed_p));
            f_p->c[AE] = static_cast<float>(Score.pagewidth / Score.scale - eff_rightmargin(next_p));
            f_p->c[AX] = (f_p->c[AW] + f_p->c[AE]) / 2.0f;
        }
        feed_p = next_p;
    }

    restore_grpsyl_west();
    setipw();
    fixendings();
    fixreh();
    clrinhprint();
}
