// Staff offsets in a score.  When this pass starts every staff knows only
// how far its own items reach above and below its middle line and how tall
// the band of "between" items under it is; here the visible staffs of each
// score are stacked, so that from now on a staff's relative y is measured
// from the middle line of the score's first visible staff.
#include "vlayout/absvert.h"

#include <algorithm>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "hlayout/ssvsnap.h"
#include "music/bar.h"
#include "postscript/layoutqry.h"
#include "vlayout/crossstaff.h"
#include "vlayout/csbeam.h"
#include "vlayout/posscores.h"

namespace {

// Turns heights known only staff by staff into distances within a score, then hands the scores on
// for page layout. absvert walks the main list once, applying each SSV before the FEEDs that
// follow it, because relscore reads staff settings through svpath. At a FEED, relscore works out
// the gaps from the first run of staff records after it, and relstaff writes each offset into
// every measure up to the next FEED. The cross-staff steps come last because they work on the
// positions posscores leaves.
constexpr double STEPSIZE = 1.0 / 24.0;

// Cleared once the first score with staffs has been stacked: the first
// score makes no room for a measure number between its staffs.
bool First = true;

// The clef a staff prints at a score start, NOCLEF when it prints none.
int shown_clef(int staffno)
{
    if (svpath(staffno, STAFFLINES)->showclef != 1) {
        return NOCLEF;
    }
    return svpath(staffno, CLEF)->clef;
}

// Shifts the middle and both extremes alike, so the item keeps its height.
void lower(float *c, double dist)
{
    c[RY] = static_cast<float>(c[RY] - dist);
    c[RN] = static_cast<float>(c[RN] - dist);
    c[RS] = static_cast<float>(c[RS] - dist);
}

}  // namespace

// Looks only at the nearest staff record before the bar, and there at the first group of the first
// voice. A basictime of -8 returns 8. That test precedes the bar type, so a multirest counts in
// full even when an invisible bar ends it.
int measnumdelta(MAINLL *mll_p)
{
    MAINLL *m_p = mll_p->prev;
    while (m_p != nullptr && m_p->str != S_STAFF) {
        m_p = m_p->prev;
    }
    if (m_p == nullptr) {
        pfatal("no staffs in measure");
    }
    const GRPSYL *gs_p = m_p->u.staff_p->groups_p[0];
    if (gs_p != nullptr && gs_p->basictime < -1) {
        return -gs_p->basictime;
    }
    int bartype = mll_p->u.bar_p->bartype;
    return bartype == INVISBAR || bartype == RESTART ? 0 : 1;
}

// RY is overwritten but RN and RS are added to, so a second call for the same s2 in one score
// would shift the extents twice. relscore calls this once for each visible staff after the first.
void relstaff(MAINLL *mll_p, int s1, int s2, double botoff, double betweendist)
{
    debug(32, "relstaff file=%s line=%d s1=%d s2=%d botoff=%f betweendist=%f", mll_file(mll_p),
          mll_p->inputlineno, s1, s2, botoff, betweendist);
    for (MAINLL *m_p = mll_p->next; m_p != nullptr && m_p->str != S_FEED; m_p = m_p->next) {
        if (m_p->str != S_STAFF) {
            continue;
        }
        STAFF *staff_p = m_p->u.staff_p;
        if (staff_p->staffno == s2) {
            staff_p->c[RY] = static_cast<float>(botoff);
            staff_p->c[RN] = static_cast<float>(staff_p->c[RN] + botoff);
            staff_p->c[RS] = static_cast<float>(staff_p->c[RS] + botoff);
        } else if (staff_p->staffno == s1) {
            // Between items are stored with the upper staff, so they are found under s1 and not
            // under s2.
            for (int l = 0; l < staff_p->nsyllists; l++) {
                if (staff_p->sylplace == nullptr || staff_p->sylplace[l] != PL_BETWEEN ||
                    staff_p->syls_p == nullptr) {
                    continue;
                }
                for (GRPSYL *syl_p = staff_p->syls_p[l]; syl_p != nullptr; syl_p = syl_p->next) {
                    lower(syl_p->c, betweendist);
                }
            }
            for (STUFF *st_p = staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
                if (st_p->place == PL_BETWEEN) {
                    lower(st_p->c, betweendist);
                }
            }
        }
    }
}

void relscore(MAINLL *mll_p, int measnum)
{
    debug(32, "relscore file=%s line=%d", mll_file(mll_p), mll_p->inputlineno);
    FEED *feed_p = mll_p->u.feed_p;

    // A block has no staffs to stack, so y 0 is put at its middle: a height of 2 gives RN 1 and RS
    // -1. Returning here leaves First as it was.
    if (mll_p->next != nullptr && mll_p->next->str == S_BLOCKHEAD) {
        double half = mll_p->next->u.blockhead_p->height / 2.0;
        feed_p->c[RN] = static_cast<float>(half);
        feed_p->c[RY] = 0.0f;
        feed_p->c[RS] = static_cast<float>(-half);
        feed_p->below_last = 0.0f;
        return;
    }

    MAINLL *m_p = mll_p->next;
    while (m_p != nullptr && m_p->str != S_FEED && m_p->str != S_STAFF) {
        m_p = m_p->next;
    }
    if (m_p == nullptr || m_p->str != S_STAFF) {
        return;
    }

    double offset = 0.0;
    STAFF *prev_p = nullptr;
    int prev_clef = NOCLEF;
    double prev_scale = 1.0;
    double prev_pad = 0.0;

    // The run ends at the first record that is not a staff, so the first measure's extents decide
    // the spacing for the whole score.
    for (; m_p != nullptr && m_p->str == S_STAFF; m_p = m_p->next) {
        STAFF *s_p = m_p->u.staff_p;
        if (s_p->visible == 0) {
            continue;
        }
        int sno = s_p->staffno;
        double halfS = staffvertspace(sno) / 2.0;
        if (prev_p == nullptr) {
            feed_p->firstvis = static_cast<short>(sno);
            feed_p->lastvis = static_cast<short>(sno);
            feed_p->c[RN] = s_p->c[RN];
            feed_p->c[RY] = 0.0f;
            feed_p->c[RS] = s_p->c[RS];
            // How far the staff's reach goes past its bottom line; the last visible staff's value
            // is the one that stays.
            feed_p->below_last = static_cast<float>(s_p->c[RY] - s_p->c[RS] - halfS);
        } else {
            int pno = prev_p->staffno;
            double halfP = staffvertspace(pno) / 2.0;
            double protP = prev_p->c[RY] - prev_p->c[RS] - halfP;
            double protS = s_p->c[RN] - halfS;
            double band = prev_p->betweenheight + prev_pad;
            double need = protS + protP + band;
            double sep = svpath(pno, STAFFSEP)->staffsep * STEPSIZE;
            int mn = Score.measnum == 10001 && has_ending(sno) == YES && !First ? measnum : 0;
            double clefroom = clefspace(prev_clef, prev_scale, shown_clef(sno),
                                        svpath(sno, STAFFSCALE)->staffscale, mn);
            sep = std::max(sep, clefroom);
            // The gap runs from the bottom line of one staff to the top line of the next. With
            // protrusions 0.1 and 0.05, a band of 0.2 and sep 0.3, need is 0.35 and wins; with
            // half staffs of 0.2 the offset drops by 0.75.
            double dist = std::max(sep, need);
            double half = (dist - band) / 2.0;
            offset -= halfP + dist + halfS;
            double betweendist;
            // betweendist reaches from the upper staff's middle line to the bottom of the band.
            // The band is centred in the gap unless a staff protrudes past half of the free room,
            // when it is set against that staff's extent. In the example half is 0.075, less than
            // 0.1, so betweendist is 0.3 + 0.2 = 0.5.
            if (protP > half) {
                betweendist = (prev_p->c[RY] - prev_p->c[RS]) + band;
            } else if (protS > half) {
                betweendist = halfP + dist + halfS - s_p->c[RN];
            } else {
                betweendist = halfP + dist - half;
            }
            // The band includes the padding, so lifting by half of it leaves equal padding above
            // and below.
            betweendist -= prev_pad / 2.0;
            // Must follow the reads of s_p->c[RN] above, which need the unshifted extent; the
            // FEED's RS below needs the shifted one.
            relstaff(mll_p, pno, sno, offset, betweendist);
            feed_p->lastvis = static_cast<short>(sno);
            feed_p->c[RS] = s_p->c[RS];
            feed_p->below_last = static_cast<float>(s_p->c[RY] - s_p->c[RS] - halfS);
        }
        prev_p = s_p;
        prev_clef = shown_clef(sno);
        prev_scale = svpath(sno, STAFFSCALE)->staffscale;
        // Padding shrinks with its staff, unlike staffsep: 6 steps at scale 0.5 give 0.125 inch.
        prev_pad = svpath(sno, STAFFPAD)->staffpad * STEPSIZE * prev_scale;
    }
    First = false;
}

void absvert()
{
    debug(16, "absvert");
    initstructs();
    First = true;
    // With a pickup the count starts at 0, so an ordinary first bar brings it to 1.
    int measnum = has_pickup() ? 0 : 1;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_SSV:
            asgnssv(mll_p->u.ssv_p);
            break;
        case S_FEED:
            relscore(mll_p, measnum);
            break;
        case S_BAR:
            measnum += measnumdelta(mll_p);
            break;
        default:
            break;
        }
    }

    posscores();

    if (CSSused == 1) {
        proc_css();
    }
    if (CSBused == 1) {
        set_csb_stems();
    }
}
