/*
 * Fits one score between its margins and gives its records their absolute x. setabsscore walks the
 * main list twice from the FEED: the first walk adds up the least widths and the durations of the
 * expandable chords, then the room left is turned into a width per unit of duration, and the
 * second walk carries a running x through the records. setabschord places the chords at that x,
 * and fixfullmeas centres measure-long content once the bar is known. Both walks apply the SSVs
 * they pass, so the store is put back to its state at the FEED after each. The other functions
 * define the shared width rules.
 */
#include "hlayout/setabs.h"

#include <algorithm>
#include <memory>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "hlayout/brac.h"
#include "hlayout/clefsig.h"
#include "core/sizes.h"
#include "core/ssvahead.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "hlayout/ssvsnap.h"
#include "music/bar.h"
#include "postscript/prclefsig.h"
#include "text/fonts.h"

namespace {

constexpr int ONEREST_CODE = 43;     // "1rest" of music font 117
constexpr double STEP = 1.0 / 24.0;  // one unscaled step
// Totals that differ by less than this are taken as equal, so that
// rounding in a different order of sums never fails a score that fits.
constexpr double FIT_SLACK = 1e-4;

// 1 when the record prints a time signature, or a key or naturals on a
// visible staff: then the bar before it keeps its end-of-score room.
bool shows_key_or_time(const CLEFSIG *cs_p)
{
    if (cs_p->prtimesig == YES) {
        return true;
    }
    // Staffs count from 1. Naturals are tested beside sharps because a change to a key without
    // accidentals has sharps 0 and may still print naturals.
    for (int s = 1; s <= MAXSTAFFS; s++) {
        if ((cs_p->sharps[s] != 0 || cs_p->naturals[s] != 0) && svpath(s, VISIBLE)->visible == 1) {
            return true;
        }
    }
    return false;
}

// 1 when the entry ends the score: the end of the list, a FEED or end_p.
bool ends_score(const MAINLL *mll_p, const MAINLL *end_p)
{
    // The null test must come first, as the others read the entry. A FEED ends the score, so a
    // loop that begins on the score's own FEED has to let start_p through explicitly.
    return mll_p == nullptr || mll_p == end_p || mll_p->str == S_FEED;
}

}  // namespace

double clefsig_width(MAINLL *mll_p, CLEFSIG *clefsig_p)
{
    // Only a size 12 record is measured here; any other counts with its stored effwidth, which
    // setabsscore also uses when it places a size 7 record partly before the bar.
    if (clefsig_p->clefsize == 12) {
        return width_clefsig(mll_p, clefsig_p);
    }
    return clefsig_p->effwidth;
}

double clefsig_gap(const CLEFSIG *clefsig_p)
{
    return clefsig_p->bar_p != nullptr ? 0.125 : 1.0 / 36.0;
}

double score_end_giveback(MAINLL *bar_mll_p, MAINLL *clefsig_mll_p, double counted)
{
    BAR *bar_p = bar_mll_p->u.bar_p;
    if (clefsig_mll_p == nullptr) {
        return eos_bar_adjust(bar_p);
    }
    CLEFSIG *cs_p = clefsig_mll_p->u.clefsig_p;
    // The gap goes back in every case with a record. With 0.3 counted, a gap of 0.03 and an
    // allowance of 0.05, a hidden record gives back 0.38, a clef alone 0.08, and a key or time
    // only 0.03.
    double back = clefsig_gap(cs_p);
    if (bar_p->hidechanges == YES || cs_p->hide == YES) {
        // Nothing is printed after the bar.
        return back + counted + eos_bar_adjust(bar_p);
    }
    if (!shows_key_or_time(cs_p)) {
        back += eos_bar_adjust(bar_p);
    }
    return back;
}

double score_rightmargin(MAINLL *end_p)
{
    if (end_p == nullptr) {
        // With no end entry the list is searched backwards from its tail. A FEED met before a bar
        // closes this score; a bar met first means no FEED follows the last music.
        for (MAINLL *m_p = Mainlltc_p; m_p != nullptr; m_p = m_p->prev) {
            if (m_p->str == S_FEED) {
                // A negative margin is taken as none given. The fallback is divided by the scale
                // because widths inside a score are kept in unscaled inches.
                double rm = eff_rightmargin(m_p);
                return rm >= 0.0 ? rm : Score.rightmargin / Score.scale;
            }
            if (m_p->str == S_BAR) {
                break;
            }
        }
        return Score.rightmargin / Score.scale;
    }
    // Changes given after the next score's newscore stand between that
    // FEED and the music; the FEED still ends this score.
    MAINLL *m_p = end_p->prev;
    while (m_p != nullptr
           && (m_p->str == S_SSV || m_p->str == S_PRHEAD || m_p->str == S_LINE
               || m_p->str == S_CURVE)) {
        m_p = m_p->prev;
    }
    if (m_p != nullptr && m_p->str == S_FEED) {
        double rm = eff_rightmargin(m_p);
        if (rm >= 0.0) {
            return rm;
        }
    }
    return Score.rightmargin / Score.scale;
}

float effwidth(CHORD *ch_p)
{
    // The last chord has no neighbour, so only its east side counts. Otherwise RE 0.2 and a next
    // RW of -0.1 give 0.3. The first chord's west side is in no effwidth, so setabsscore adds it
    // separately.
    if (ch_p->ch_p == nullptr) {
        return ch_p->c[RE];
    }
    return ch_p->c[RE] - ch_p->ch_p->c[RW];
}

double bardiff(MAINLL *mll_p, MAINLL *end_p)
{
    // A later chord head in the same score means this bar is not the last one, and then it gives
    // up nothing.
    for (MAINLL *m_p = mll_p->next; !ends_score(m_p, end_p); m_p = m_p->next) {
        if (m_p->str == S_CHHEAD) {
            return 0.0;
        }
    }
    // The widths are measured on copies, so the bar in the list keeps its type.
    BAR bar = *mll_p->u.bar_p;
    BAR other = bar;
    if (bar.bartype == REPEATSTART) {
        other.bartype = SINGLEBAR;
    } else if (bar.bartype == REPEATBOTH) {
        other.bartype = REPEATEND;
    } else {
        return 0.0;
    }
    return width_barline(&bar) - width_barline(&other);
}

void setabschord(CHORD *ch_p, double nomx)
{
    // Needs fullwidth to be set already. Part of the room beyond the least width goes to the left
    // of the chord: with 0.24 extra, leftspace 0.25 and leftmax 1 the shift is min(0.06, 0.0417) =
    // 0.0417. The caller's x is not changed by it.
    double extra = ch_p->fullwidth - effwidth(ch_p);
    if (extra > 0.0) {
        nomx += std::min(extra * Score.leftspace, Score.leftmax * STEP);
    }
    ch_p->c[AX] = static_cast<float>(nomx);
    ch_p->c[AW] = static_cast<float>(ch_p->c[RW] + nomx);
    ch_p->c[AE] = static_cast<float>(ch_p->c[RE] + nomx);
    for (GRPSYL *gs_p = ch_p->gs_p; gs_p != nullptr; gs_p = gs_p->gs_p) {
        if (gs_p->grpsyl == SYLLABLE) {
            gs_p->c[AX] = ch_p->c[AX] + gs_p->c[RX];
            gs_p->c[AW] = ch_p->c[AX] + gs_p->c[RW];
            gs_p->c[AE] = ch_p->c[AX] + gs_p->c[RE];
            continue;
        }
        // Takes the main group whatever its value, then the grace groups just before it, and stops
        // at the first earlier group that has time value. Grace groups are relative to the chord,
        // not to the main group.
        for (GRPSYL *g_p = gs_p; g_p != nullptr; g_p = g_p->prev) {
            if (g_p != gs_p && g_p->grpvalue != ZERO) {
                break;
            }
            g_p->c[AX] = ch_p->c[AX] + g_p->c[RX];
            g_p->c[AW] = ch_p->c[AX] + g_p->c[RW];
            g_p->c[AE] = ch_p->c[AX] + g_p->c[RE];
            for (int n = 0; n < g_p->nnotes; n++) {
                float *c = g_p->notelist[n].c;
                // Notes are relative to their group, so the group's AX above has to be set first.
                // A note without coordinates is skipped.
                if (c == nullptr) {
                    continue;
                }
                c[AX] = g_p->c[AX] + c[RX];
                c[AW] = g_p->c[AX] + c[RW];
                c[AE] = g_p->c[AX] + c[RE];
            }
            if (g_p->grpcont == REST && g_p->restc != nullptr) {
                g_p->restc[AX] = g_p->c[AX];
                g_p->restc[AW] = g_p->c[AW];
                g_p->restc[AE] = g_p->c[AE];
            }
        }
    }
}

void fixfullmeas(CHORD *ch_p, double x, const MAINLL *mll_p)
{
    if (ch_p == nullptr) {
        return;
    }
    debug(32, "fixfullmeas file=%s line=%d x=%f", mll_file(mll_p),
          mll_p != nullptr ? mll_p->inputlineno : 0, x);
    for (GRPSYL *gs_p = ch_p->gs_p; gs_p != nullptr; gs_p = gs_p->gs_p) {
        if (gs_p->grpsyl == SYLLABLE) {
            continue;
        }
        // The east edge mirrors the west edge about x: AW 1.0 and x 3.0 give AE 5.0. AW must
        // therefore be absolute already, which setabschord sees to.
        if (gs_p->is_meas == YES) {
            gs_p->c[AE] = static_cast<float>(2.0 * x - gs_p->c[AW]);
        } else if (gs_p->basictime < -1) {
            // Stepsize depends on the staff, so the scale is set before the inset of two steps is
            // taken.
            set_staffscale(gs_p->staffno);
            gs_p->c[AW] += 2.0f * Stepsize;
            // For 2 to 8 measures drawn as rest symbols, a wide measure is drawn in: of the half
            // width beyond 10 steps, 80 percent is taken off. A half width of 20 steps becomes 12.
            if (gs_p->basictime >= -8 && svpath(gs_p->staffno, RESTSYMMULT)->restsymmult == YES
                && x - gs_p->c[AW] > 10.0 * Stepsize) {
                gs_p->c[AW] += static_cast<float>(0.8 * (x - gs_p->c[AW] - 10.0 * Stepsize));
            }
            gs_p->c[AE] = static_cast<float>(2.0 * x - gs_p->c[AW]);
        }
    }
    // Only the chord's first group decides this: the chord's x moves to half a rest symbol's width
    // from its west edge.
    GRPSYL *first_p = ch_p->gs_p;
    if (first_p != nullptr && first_p->grpsyl == GROUP
        && (first_p->basictime < -1 || is_mrpt(first_p))) {
        ch_p->c[AX] = static_cast<float>(ch_p->c[AW] + width(FONT_MUSIC0, 12, ONEREST_CODE) / 2.0);
    }
}

void setabsscore(MAINLL *start_p, MAINLL *end_p)
{
    debug(32, "setabsscore file=%s line=%d", mll_file(start_p), start_p->inputlineno);
    auto atfeed_p = take_ssvsnap();
    FEED *feed_p = start_p->u.feed_p;

    double rightmargin = score_rightmargin(end_p);
    double leftmargin = eff_leftmargin(start_p);
    double leftwidth = width_left_of_score(start_p);
    double available = Score.pagewidth / Score.scale - rightmargin - leftmargin - leftwidth;

    // First walk: the fixed widths, and what may widen.
    double total = 0.0;
    double expwidth = 0.0;
    double expdur = 0.0;
    MAINLL *lastbar_p = nullptr;
    MAINLL *lastcs_p = nullptr;   // the record right after the last bar
    double lastcs_counted = 0.0;
    // The second half of the condition lets the walk start on the FEED, which would otherwise end
    // it at once.
    for (MAINLL *m_p = start_p; !ends_score(m_p, end_p) || m_p == start_p; m_p = m_p->next) {
        switch (m_p->str) {
        case S_SSV: asgnssv(m_p->u.ssv_p); break;
        case S_CHHEAD: {
            CHORD *first_p = m_p->u.chhead_p->ch_p;
            if (first_p != nullptr) {
                // RW is normally negative, so this adds the room the first chord needs west of its
                // x.
                total -= first_p->c[RW];
            }
            for (CHORD *ch_p = first_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
                double w = effwidth(ch_p);
                total += w;
                if (ch_p->expandable == YES) {
                    expwidth += w;
                    expdur += ch_p->pseudodur;
                }
            }
            // Music after a record clears it, so at the end of the walk only a record behind the
            // last bar is left.
            lastcs_p = nullptr;
            break;
        }
        case S_CLEFSIG: {
            CLEFSIG *cs_p = m_p->u.clefsig_p;
            double counted = clefsig_width(m_p, cs_p);
            total += counted + clefsig_gap(cs_p);
            lastcs_p = m_p;
            lastcs_counted = counted;
            break;
        }
        case S_BAR:
            apply_entry(m_p);
            total += width_barline(m_p->u.bar_p) + m_p->u.bar_p->padding;
            lastbar_p = m_p;
            lastcs_p = nullptr;
            break;
        default: break;
        }
    }
    if (lastbar_p != nullptr) {
        // A record after the last bar that must not print is hidden.
        if (lastcs_p != nullptr && lastbar_p->u.bar_p->hidechanges == YES) {
            lastcs_p->u.clefsig_p->hide = YES;
            lastcs_p->u.clefsig_p->effwidth = 0.0f;
        }
        // Uses the width counted during the walk, not effwidth, which may just have been zeroed;
        // what is given back thus matches what was added.
        total -= score_end_giveback(lastbar_p, lastcs_p, lastcs_counted);
    }
    if (total > available + FIT_SLACK) {
        if (Score.units == 1) {
            l_ufatal(start_p->inputfile, start_p->inputlineno, "too much (%f cm) to put in score",
                     total * Score.scale * 2.54);
        }
        l_ufatal(start_p->inputfile, start_p->inputlineno, "too much (%f inches) to put in score",
                 total * Score.scale);
    }

    // Share the space left over among the chords that may widen.
    double space = available - (total - expwidth);
    // The space covers everything the expandable chords may take, their own least widths included.
    double factor = 1.0;
    if (expdur > 0.0) {
        double sharespace = space;
        double sharedur = expdur;
        int prevout = -1;
        // Chords whose least width exceeds their share keep it and leave the sharing. With space
        // 10, durations 1, 1, 2 and widths 4, 1, 1 the factor is first 2.5; the first chord drops
        // out, leaving 6 for duration 3, so the factor becomes 2 and the widths 4, 2, 4.
        for (;;) {
            factor = sharedur > 0.0 ? sharespace / sharedur : 0.0;
            sharespace = space;
            sharedur = expdur;
            int out = 0;
            for (MAINLL *m_p = start_p; !ends_score(m_p, end_p) || m_p == start_p; m_p = m_p->next) {
                if (m_p->str != S_CHHEAD) {
                    continue;
                }
                for (CHORD *ch_p = m_p->u.chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
                    double w = effwidth(ch_p);
                    if (ch_p->expandable == YES && w >= ch_p->pseudodur * factor) {
                        sharespace -= w;
                        sharedur -= ch_p->pseudodur;
                        out++;
                    }
                }
            }
            // A further round needs more chords out than the last one had, so the loop must end.
            if (sharedur <= 0.0 || out <= prevout) {
                break;
            }
            prevout = out;
        }
        if (factor < 0.0) {
            factor = 0.0;
        }
    }
    for (MAINLL *m_p = start_p; !ends_score(m_p, end_p) || m_p == start_p; m_p = m_p->next) {
        if (m_p->str != S_CHHEAD) {
            continue;
        }
        for (CHORD *ch_p = m_p->u.chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
            double w = effwidth(ch_p);
            double want = ch_p->expandable == YES ? ch_p->pseudodur * factor : 0.0;
            ch_p->fullwidth = static_cast<float>(std::max(w, want));
        }
    }

    // Second walk: absolute x.
    put_ssvsnap(atfeed_p);
    feed_p->c[AW] = static_cast<float>(leftmargin);
    feed_p->c[AE] = static_cast<float>(Score.pagewidth / Score.scale - rightmargin);
    feed_p->c[AX] = static_cast<float>(leftmargin + leftwidth);
    double x = feed_p->c[AX];
    double eastedge = x;
    double measstart = x;
    CHORD *measchord_p = nullptr;
    MAINLL *measfirst_p = nullptr;   // the measure's first STAFF entry
    for (MAINLL *m_p = start_p; !ends_score(m_p, end_p) || m_p == start_p; m_p = m_p->next) {
        switch (m_p->str) {
        case S_SSV: asgnssv(m_p->u.ssv_p); break;
        case S_CLEFSIG: {
            CLEFSIG *cs_p = m_p->u.clefsig_p;
            // The bar before it has already set west and moved x over the part ahead of the bar;
            // only the rest is added here. With width 0.5, widest clef 0.2 and effwidth 0.4, the
            // bar took 0.1 and this takes 0.3, which makes the 0.4 counted in the first walk.
            if (cs_p->clefsize == 7 && cs_p->hide != YES) {
                x += width_clefsig(m_p, cs_p) - cs_p->widestclef + clefsig_gap(cs_p);
            } else {
                cs_p->west = static_cast<float>(x);
                if (cs_p->hide != YES) {
                    x += width_clefsig(m_p, cs_p) + clefsig_gap(cs_p);
                }
                // The record's own bar ends where the music starts. It reaches back over room
                // already passed and adds nothing to x.
                if (cs_p->bar_p != nullptr) {
                    BAR *pb_p = cs_p->bar_p;
                    pb_p->c[AE] = static_cast<float>(x);
                    pb_p->c[AW] = static_cast<float>(x - width_barline(pb_p));
                    pb_p->c[AX] = (pb_p->c[AW] + pb_p->c[AE]) / 2.0f;
                    eastedge = pb_p->c[AE];
                }
            }
            measstart = x;
            break;
        }
        case S_CHHEAD: {
            CHORD *ch_p = m_p->u.chhead_p->ch_p;
            // Leading chords of zero width share one x and do not advance it. The first chord with
            // a width starts the measure's content, and x moves so that its west side has room.
            for (; ch_p != nullptr && ch_p->width == 0.0f; ch_p = ch_p->ch_p) {
                setabschord(ch_p, x);
            }
            measchord_p = ch_p;
            if (ch_p != nullptr) {
                x -= ch_p->c[RW];
            }
            for (; ch_p != nullptr; ch_p = ch_p->ch_p) {
                setabschord(ch_p, x);
                x += ch_p->fullwidth;
            }
            measfirst_p = nullptr;
            break;
        }
        case S_STAFF:
            m_p->u.staff_p->c[AW] = static_cast<float>(eastedge);
            if (measfirst_p == nullptr) {
                measfirst_p = m_p;
            }
            break;
        case S_BAR: {
            BAR *bar_p = m_p->u.bar_p;
            apply_entry(m_p);
            x += bar_p->padding;
            // A small record after the bar stands partly in this measure.
            MAINLL *cs_mll_p = m_p->next;
            while (cs_mll_p != nullptr && cs_mll_p->str == S_SSV) {
                cs_mll_p = cs_mll_p->next;
            }
            double measend = x;
            if (cs_mll_p != nullptr && cs_mll_p->str == S_CLEFSIG
                && cs_mll_p->u.clefsig_p->clefsize == 7 && cs_mll_p->u.clefsig_p->hide != YES) {
                CLEFSIG *cs_p = cs_mll_p->u.clefsig_p;
                double w;
                // Measured under the changes after the bar, then undone.
                SSV_AHEAD ahead;
                apply_ssvs_ahead(m_p, &ahead);
                w = width_clefsig(cs_mll_p, cs_p);
                undo_ssvs_ahead(&ahead);
                // The part of the record left out of effwidth reaches back into the measure: at x
                // 5.0 with width 0.5 and effwidth 0.4 it starts at 4.9, moved right by what a
                // repeat bar gives up at the score's end.
                cs_p->west = static_cast<float>(x - (w - cs_p->effwidth) + bardiff(m_p, end_p));
                x += cs_p->effwidth - (w - cs_p->widestclef);
                // Measure-long content is centred in the room before the small record, so that the
                // two keep apart.
                measend = cs_p->west;
            }
            bar_p->c[AW] = static_cast<float>(x);
            x += width_barline(bar_p);
            bar_p->c[AE] = static_cast<float>(x);
            bar_p->c[AX] = (bar_p->c[AW] + bar_p->c[AE]) / 2.0f;
            fixfullmeas(measchord_p, (measstart + measend) / 2.0, m_p);
            // The staffs' east edge is known only now that the bar is placed, so the measure's
            // STAFF entries are visited again.
            for (MAINLL *s_p = measfirst_p; s_p != nullptr && s_p != m_p; s_p = s_p->next) {
                if (s_p->str == S_STAFF) {
                    STAFF *st_p = s_p->u.staff_p;
                    st_p->c[AE] = bar_p->c[AW];
                    st_p->c[AX] = (st_p->c[AW] + st_p->c[AE]) / 2.0f;
                }
            }
            measstart = x;
            eastedge = x;
            measchord_p = nullptr;
            measfirst_p = nullptr;
            break;
        }
        default: break;
        }
    }
    put_ssvsnap(atfeed_p);
}
