/*
 * Walks the main list after absolute x positions exist and rewrites what the finished scores
 * change. The passes that need parameters start with initstructs and replay each SSV where it
 * stands, so lookups such as svpath and Score.timeden answer for the current place. setipw drives
 * setipwchord and setipwgrpsyl, which divide the distance to the next item by the duration and
 * store the result in c[INCHPERWHOLE]. fixendings and fixreh move marks from the last bar of a
 * score to the pseudo bar in the CLEFSIG of the following one. clrinhprint works on the first
 * measure after each feed.
 */
#include "hlayout/afterpass.h"

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/range.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "hlayout/ssvsnap.h"

namespace {

// Casting before the division keeps the fraction: 3/8 gives 0.375, where integer division would
// give 0.
double ratval(RATIONAL r)
{
    return static_cast<double>(r.n) / static_cast<double>(r.d);
}

// Inches per whole note over `dist` inches in `dur` whole notes; 0 for a
// stretch of no time.
float per_whole(double dist, double dur)
{
    return dur > 0.0 ? static_cast<float>(dist / dur) : 0.0f;
}

// The x of the bar that ends the measure holding mll_p.
float next_bar_x(MAINLL *mll_p)
{
    // The search starts after mll_p, so it works from a CHHEAD as well as from a STAFF and stops
    // at the first bar to the right.
    for (MAINLL *m_p = mll_p->next; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_BAR) {
            return m_p->u.bar_p->c[AX];
        }
    }
    pfatal("no bar at end of last measure");
}

// Adding w moves the west edge to the right, which narrows the group. The relative and the
// absolute edge move together so that they stay consistent.
void give_back_west(GRPSYL *gs_p, float w)
{
    gs_p->c[RW] += w;
    gs_p->c[AW] += w;
}

}  // namespace

// Each call adds the clef room again and leaves no mark that it has done so, so it must run just
// once on a list.
void restore_grpsyl_west()
{
    initstructs();
    for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_SSV) {
            asgnssv(m_p->u.ssv_p);
            continue;
        }
        if (m_p->str != S_STAFF) {
            continue;
        }
        STAFF *st_p = m_p->u.staff_p;
        double scale = svpath(st_p->staffno, STAFFSCALE)->staffscale;
        for (int v = 0; v < MAXVOICES; v++) {
            for (GRPSYL *gs_p = st_p->groups_p[v]; gs_p != nullptr; gs_p = gs_p->next) {
                if (gs_p->clef == NOCLEF || gs_p->clef_east == YES) {
                    continue;
                }
                // The room made for the clef before the group is its own again.
                float w = static_cast<float>(scale * (clefwidth(gs_p->clef, YES) + 1.0 / 36.0));
                give_back_west(gs_p, w);
                // With a clef on a grace group, the room was also taken from the normal group that
                // the graces lead to. For grace, grace, normal with the clef on the first, the
                // first and the normal group get w back and the middle grace is untouched.
                if (gs_p->grpvalue == ZERO) {
                    GRPSYL *n_p = gs_p->next;
                    while (n_p != nullptr && n_p->grpvalue == ZERO) {
                        n_p = n_p->next;
                    }
                    if (n_p != nullptr) {
                        give_back_west(n_p, w);
                    }
                }
            }
        }
    }
}

// Each chord is measured to the next chord, the last one to the bar. Chords at 2.0 and 2.5 inches
// with a duration of 1/4 give 0.5 / 0.25 = 2.0 inches per whole note.
void setipwchord(MAINLL *mll_p)
{
    debug(32, "setipwchord file=%s line=%d", mll_file(mll_p), mll_p->inputlineno);
    for (CHORD *ch_p = mll_p->u.chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
        float nextx = ch_p->ch_p != nullptr ? ch_p->ch_p->c[AX] : next_bar_x(mll_p);
        ch_p->c[INCHPERWHOLE] = per_whole(nextx - ch_p->c[AX], ratval(ch_p->duration));
    }
}

// Serves voices and syllable lists alike, which is why the grace tests look at grpsyl first. Grace
// groups take no time, so their own INCHPERWHOLE is not written.
void setipwgrpsyl(MAINLL *mll_p, GRPSYL *gs_p)
{
    debug(32, "setipwgrpsyl file=%s line=%d", mll_file(mll_p), mll_p->inputlineno);
    while (gs_p != nullptr && gs_p->grpsyl == GROUP && gs_p->grpvalue == ZERO) {
        gs_p = gs_p->next;
    }
    if (gs_p == nullptr) {
        pfatal("nothing but grace notes in measure");
    }
    while (gs_p != nullptr) {
        GRPSYL *next_p = gs_p->next;
        // Graces before the next item are stepped over, so the stretch covers the full time of
        // gs_p. A group at 1.0 inches with a fulltime of 1/4, a grace at 1.6 and the next group at
        // 2.0 give 4.0, not 2.4.
        while (next_p != nullptr && next_p->grpsyl == GROUP && next_p->grpvalue == ZERO) {
            next_p = next_p->next;
        }
        float nextx = next_p != nullptr ? next_p->c[AX] : next_bar_x(mll_p);
        gs_p->c[INCHPERWHOLE] = per_whole(nextx - gs_p->c[AX], ratval(gs_p->fulltime));
        if (gs_p->grpsyl == GROUP && gs_p->grpcont == NOTES) {
            for (int n = 0; n < gs_p->nnotes; n++) {
                // A note may have no coordinate array of its own, so the pointer is tested before
                // writing.
                if (gs_p->notelist[n].c != nullptr) {
                    gs_p->notelist[n].c[INCHPERWHOLE] = gs_p->c[INCHPERWHOLE];
                }
            }
        }
        gs_p = next_p;
    }
}

void setipw()
{
    debug(16, "setipw");
    initstructs();
    for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
        switch (m_p->str) {
        case S_SSV: asgnssv(m_p->u.ssv_p); break;
        case S_CHHEAD: setipwchord(m_p); break;
        case S_STAFF: {
            STAFF *st_p = m_p->u.staff_p;
            if (st_p->visible != YES) {
                break;
            }
            // The first empty voice ends this loop, while the syllable lists below are tested one
            // by one and may have gaps.
            for (int v = 0; v < MAXVOICES && st_p->groups_p[v] != nullptr; v++) {
                setipwgrpsyl(m_p, st_p->groups_p[v]);
            }
            for (int l = 0; l < st_p->nsyllists; l++) {
                if (st_p->syls_p[l] != nullptr) {
                    setipwgrpsyl(m_p, st_p->syls_p[l]);
                }
            }
            break;
        }
        case S_BAR: {
            int den = Score.timeden;
            // A time change between this bar and the music belongs to the coming measure, so its
            // denominator is looked up ahead without applying the SSV; the main loop reaches that
            // entry later. Meeting a FEED first means that no chord follows on this score, and the
            // bar gets no value.
            MAINLL *n_p = m_p->next;
            for (; n_p != nullptr && n_p->str != S_CHHEAD && n_p->str != S_FEED; n_p = n_p->next) {
                if (n_p->str == S_SSV && n_p->u.ssv_p->context == C_SCORE
                    && n_p->u.ssv_p->used[TIME] == YES) {
                    den = n_p->u.ssv_p->timeden;
                }
            }
            if (n_p != nullptr && n_p->str == S_CHHEAD && n_p->u.chhead_p->ch_p != nullptr) {
                BAR *bar_p = m_p->u.bar_p;
                // The space from the bar to the first chord is treated as lasting one beat unit,
                // 1/den. Multiplying by den is the same as dividing by that time: 0.3 inches with
                // den 4 gives 1.2.
                bar_p->c[INCHPERWHOLE] =
                    static_cast<float>((n_p->u.chhead_p->ch_p->c[AX] - bar_p->c[AX]) * den);
            }
            break;
        }
        case S_CLEFSIG: {
            BAR *pb_p = m_p->u.clefsig_p->bar_p;
            if (pb_p == nullptr) {
                break;
            }
            // Score.timeden must be current before it is used below, so the entries ahead are
            // applied here. m_p itself does not move, and the main loop meets the same entries
            // again.
            MAINLL *n_p = m_p->next;
            // Changes given at the start of the score are in force there;
            // prints, lines and curves may stand before the music too.
            while (n_p != nullptr
                   && (n_p->str == S_SSV || n_p->str == S_PRHEAD || n_p->str == S_LINE
                       || n_p->str == S_CURVE)) {
                apply_entry(n_p);
                n_p = n_p->next;
            }
            if (n_p == nullptr || n_p->str != S_CHHEAD) {
                pfatal("CLEFSIG with pseudo bar not followed by CHHEAD");
            }
            if (n_p->u.chhead_p->ch_p != nullptr) {
                pb_p->c[INCHPERWHOLE] =
                    static_cast<float>((n_p->u.chhead_p->ch_p->c[AX] - pb_p->c[AX]) * Score.timeden);
            }
            break;
        }
        default: break;
        }
    }
}

// The first loop moves endings that start on the last bar of a score, the second carries running
// endings onto the pseudo bars. Going backwards, the first loop sees the previous bar before
// changing it.
void fixendings()
{
    debug(16, "fixendings");
    for (MAINLL *m_p = Mainlltc_p; m_p != nullptr; m_p = m_p->prev) {
        if (m_p->str != S_BAR || m_p->u.bar_p->endingloc != STARTITEM) {
            continue;
        }
        // Whichever comes first decides: another bar means that the ending starts inside the score
        // and stays, a FEED means that this is the score's last bar.
        MAINLL *n_p = m_p->next;
        while (n_p != nullptr && n_p->str != S_BAR && n_p->str != S_FEED) {
            n_p = n_p->next;
        }
        if (n_p == nullptr) {
            pfatal("unterminated ending");
        }
        if (n_p->str != S_FEED) {
            continue;
        }
        // The ending would begin at the last bar of a score.
        BAR *bar_p = m_p->u.bar_p;
        MAINLL *p_p = m_p->prev;
        while (p_p != nullptr && p_p->str != S_BAR) {
            p_p = p_p->prev;
        }
        // If the previous bar starts or continues an ending, that ending now has to close on this
        // bar; otherwise the bar carries none.
        bar_p->endingloc = (p_p != nullptr
                            && (p_p->u.bar_p->endingloc == STARTITEM || p_p->u.bar_p->endingloc == INITEM))
                               ? ENDITEM
                               : NOITEM;
        // The label pointer changes hands and is cleared here, so the two bars do not share one
        // string.
        char *label = bar_p->endinglabel;
        bar_p->endinglabel = nullptr;
        MAINLL *f_p = n_p;
        // Feeds followed by a BLOCKHEAD are passed over, as no music starts right after them.
        while (f_p != nullptr
               && !(f_p->str == S_FEED && f_p->next != nullptr && f_p->next->str != S_BLOCKHEAD)) {
            f_p = f_p->next;
        }
        if (f_p == nullptr || f_p->next->str != S_CLEFSIG || f_p->next->u.clefsig_p->bar_p == nullptr) {
            pfatal("can't find any music after ending begins");
        }
        BAR *pb_p = f_p->next->u.clefsig_p->bar_p;
        pb_p->endingloc = STARTITEM;
        pb_p->endinglabel = label;
    }
    BAR *lastbar_p = nullptr;
    // An ending still running at the last real bar continues over the score break. Bars changed by
    // the first loop are ENDITEM or NOITEM by now, so they do not turn a moved STARTITEM into
    // INITEM.
    for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_BAR) {
            lastbar_p = m_p->u.bar_p;
        } else if (m_p->str == S_CLEFSIG && m_p->u.clefsig_p->bar_p != nullptr && lastbar_p != nullptr
                   && lastbar_p->endingloc == INITEM) {
            m_p->u.clefsig_p->bar_p->endingloc = INITEM;
        }
    }
}

void fixreh()
{
    debug(16, "fixreh");
    for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str != S_BAR || m_p->u.bar_p->reh_type == 0) {
            continue;
        }
        MAINLL *n_p = m_p->next;
        while (n_p != nullptr && n_p->str != S_BAR && n_p->str != S_FEED) {
            n_p = n_p->next;
        }
        // The list ended without another bar, so no later mark can be waiting.
        if (n_p == nullptr) {
            return;
        }
        if (n_p->str != S_FEED) {
            continue;
        }
        while (n_p != nullptr
               && !(n_p->str == S_FEED && n_p->next != nullptr && n_p->next->str == S_CLEFSIG)) {
            n_p = n_p->next;
        }
        // With no pseudo bar to receive it, the mark stays where it is; unlike in fixendings this
        // is not fatal.
        if (n_p == nullptr || n_p->next->u.clefsig_p->bar_p == nullptr) {
            return;
        }
        BAR *from_p = m_p->u.bar_p;
        BAR *to_p = n_p->next->u.clefsig_p->bar_p;
        to_p->reh_type = from_p->reh_type;
        to_p->reh_string = from_p->reh_string;
        to_p->dist = from_p->dist;
        to_p->dist_usage = from_p->dist_usage;
        // The old bar is emptied after the copy, so the mark is not held twice and reh_string has
        // one holder.
        from_p->reh_type = 0;
        from_p->reh_string = nullptr;
        from_p->dist = 0;
        from_p->dist_usage = 0;
    }
}

void clrinhprint()
{
    debug(16, "clrinhprint");
    initstructs();
    // True from the start of the list or a FEED up to the next S_BAR. The pseudo bar inside a
    // CLEFSIG is not an S_BAR entry and does not end the stretch.
    bool firstmeas = true;
    for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
        switch (m_p->str) {
        case S_SSV: asgnssv(m_p->u.ssv_p); break;
        case S_FEED: firstmeas = true; break;
        case S_BAR: firstmeas = false; break;
        case S_STAFF: {
            STAFF *st_p = m_p->u.staff_p;
            if (!firstmeas || st_p->visible != YES || !is_tab_staff(st_p->staffno)) {
                break;
            }
            for (int v = 0; v < MAXVOICES && st_p->groups_p[v] != nullptr; v++) {
                // Just the first group of each voice is considered; when it is not notes, the
                // voice is left alone.
                GRPSYL *gs_p = st_p->groups_p[v];
                if (gs_p->grpcont != NOTES) {
                    continue;
                }
                for (int n = 0; n < gs_p->nnotes; n++) {
                    NOTE *note_p = &gs_p->notelist[n];
                    if (note_p->inhibitprint == YES) {
                        note_p->inhibitprint = NO;
                        note_p->acc_paren = YES;
                    }
                }
            }
            break;
        }
        default: break;
        }
    }
}
