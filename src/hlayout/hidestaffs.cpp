/*
 * Hides staffs that have nothing to show in one score and are allowed to vanish. hidestaffs tries
 * the visible staffs from the bottom up; silent checks one of them and, if it can go, writes the
 * `visible` records that hide it for this score and restore it afterwards. Since silent replays
 * parameter changes into the shared store, hidestaffs puts a snapshot back before trying the next
 * staff. At the end, move_allstuff rescues stuff marked `all` from a hidden top or bottom staff.
 */
#include "hlayout/hidestaffs.h"

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/range.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "hlayout/ssvsnap.h"
#include "music/parstuff.h"

namespace {

// A new record of the `visible` parameter: used 1 sets it, used 2 unsets
// it so the wider context applies again.
MAINLL *visible_ssv(int context, int staff, int voice, int used, int visible, int hidesilent)
{
    MAINLL *m_p = newMAINLLstruct(S_SSV, -1);
    SSV *ssv_p = m_p->u.ssv_p;
    ssv_p->context = context;
    ssv_p->staffno = static_cast<short>(staff);
    ssv_p->voiceno = static_cast<short>(voice);
    ssv_p->used[VISIBLE] = static_cast<char>(used);
    ssv_p->visible = static_cast<short>(visible);
    ssv_p->hidesilent = static_cast<short>(hidesilent);
    return m_p;
}

bool ends_score(const MAINLL *mll_p, const MAINLL *end_p)
{
    // A score also ends at the next FEED, so a scan has to start after its own FEED or it would
    // stop at once.
    return mll_p == nullptr || mll_p == end_p || mll_p->str == S_FEED;
}

// 1 when the staff has something of its own to show in the measure.
bool staff_used(const STAFF *st_p)
{
    for (int v = 0; v < MAXVOICES; v++) {
        for (const GRPSYL *gs_p = st_p->groups_p[v]; gs_p != nullptr; gs_p = gs_p->next) {
            // Only notes count: a staff of rests and spaces can still be hidden.
            if (gs_p->grpcont == NOTES) {
                return true;
            }
        }
    }
    if (st_p->nsyllists > 0) {
        return true;
    }
    for (const STUFF *s_p = st_p->stuff_p; s_p != nullptr; s_p = s_p->next) {
        // Stuff marked `all` does not keep a staff in view, because move_allstuff can hand it to
        // another one.
        if (s_p->all == NO) {
            return true;
        }
    }
    return false;
}

// 1 when the staff above puts lyrics or stuff between it and this one.
bool between_above(const STAFF *above_p)
{
    for (int l = 0; l < above_p->nsyllists; l++) {
        if (above_p->sylplace != nullptr && above_p->sylplace[l] == PL_BETWEEN) {
            return true;
        }
    }
    for (const STUFF *s_p = above_p->stuff_p; s_p != nullptr; s_p = s_p->next) {
        if (s_p->place == PL_BETWEEN) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Decides first and changes the list only once every measure up to the last bar has passed, so a
// NO leaves the list untouched. The store may have changed even then, which *replayed_p reports. A
// score without a bar gives NO.
int silent(MAINLL *feed_p, MAINLL *end_p, int s, int *replayed_p)
{
    MAINLL *lastbar_p = nullptr;
    for (MAINLL *m_p = feed_p->next; !ends_score(m_p, end_p); m_p = m_p->next) {
        if (m_p->str == S_BAR) {
            lastbar_p = m_p;
        }
    }
    if (lastbar_p == nullptr) {
        return NO;
    }
    for (MAINLL *m_p = feed_p; m_p != lastbar_p; m_p = m_p->next) {
        if (m_p->str == S_SSV) {
            SSV *ssv_p = m_p->u.ssv_p;
            if ((ssv_p->context == C_SCORE || ssv_p->staffno == s) && ssv_p->used[VISIBLE] != 0) {
                // The change is applied before it is looked at, because svpath needs the store as
                // it stands here; one point in the score where the staff may not be hidden is
                // enough to keep it.
                asgnssv(ssv_p);
                *replayed_p = YES;
                if (svpath(s, VISIBLE)->hidesilent == NO) {
                    return NO;
                }
            }
        } else if (m_p->str == S_STAFF && m_p->u.staff_p->staffno == s) {
            if (staff_used(m_p->u.staff_p)) {
                return NO;
            }
            // Lyrics or stuff between two staffs need the lower one as well, so a visible staff
            // directly above can keep this one in view.
            MAINLL *p_p = m_p->prev;
            if (p_p != nullptr && p_p->str == S_STAFF && p_p->u.staff_p->visible == YES
                && between_above(p_p->u.staff_p)) {
                return NO;
            }
        }
    }

    // Hidden from the start of the score (before the record that ends the
    // score before it, if one stands there).
    MAINLL *where_p = feed_p->prev;
    if (where_p != nullptr && where_p->str == S_CLEFSIG) {
        where_p = where_p->prev;
    }
    MAINLL *rec_p = visible_ssv(C_STAFF, s, 0, 1, 0, 0);
    insertMAINLL(rec_p, where_p);
    // A voice's own setting would override the staff's, so each is unset. Moving rec_p along keeps
    // the records in order, staff first.
    for (int v = 1; v <= MAXVOICES; v++) {
        MAINLL *vrec_p = visible_ssv(C_VOICE, s, v, 2, 0, 0);
        insertMAINLL(vrec_p, rec_p);
        rec_p = vrec_p;
    }

    // Nothing inside the score shows it again.
    for (MAINLL *m_p = feed_p; !ends_score(m_p, end_p) || m_p == feed_p; m_p = m_p->next) {
        if (m_p->str == S_SSV && m_p->u.ssv_p->context != C_SCORE && m_p->u.ssv_p->staffno == s) {
            m_p->u.ssv_p->used[VISIBLE] = 0;
        }
    }

    // After the score the staff's and voices' own settings hold again.
    const SSV *st_p = &Staff[s - 1];
    // The replay has left Staff and Voice as they are at the last bar, so they must be read here,
    // before hidestaffs restores its snapshot. A setting that was in use is written out again;
    // otherwise the record unsets it.
    rec_p = st_p->used[VISIBLE] == 1 ? visible_ssv(C_STAFF, s, 0, 1, st_p->visible, st_p->hidesilent)
                                     : visible_ssv(C_STAFF, s, 0, 2, 0, 0);
    insertMAINLL(rec_p, lastbar_p);
    for (int v = 1; v <= MAXVOICES; v++) {
        const SSV *vo_p = &Voice[s - 1][v - 1];
        MAINLL *vrec_p = vo_p->used[VISIBLE] == 1
                             ? visible_ssv(C_VOICE, s, v, 1, vo_p->visible, vo_p->hidesilent)
                             : visible_ssv(C_VOICE, s, v, 2, 0, 0);
        insertMAINLL(vrec_p, rec_p);
        rec_p = vrec_p;
    }

    for (MAINLL *m_p = feed_p; m_p != lastbar_p; m_p = m_p->next) {
        if (m_p->str == S_STAFF && m_p->u.staff_p->staffno == s) {
            m_p->u.staff_p->visible = NO;
        }
    }
    return YES;
}

// Works measure by measure: the two staffs are noted as they go by, and the bar that closes the
// measure triggers the move. Both must occur in each measure, or the run ends with pfatal.
void move_allstuff(MAINLL *feed_p, MAINLL *end_p, int from, int to)
{
    STAFF *from_p = nullptr;
    STAFF *to_p = nullptr;
    for (MAINLL *m_p = feed_p->next; !ends_score(m_p, end_p); m_p = m_p->next) {
        if (m_p->str == S_STAFF) {
            if (m_p->u.staff_p->staffno == from) {
                from_p = m_p->u.staff_p;
            } else if (m_p->u.staff_p->staffno == to) {
                to_p = m_p->u.staff_p;
            }
            continue;
        }
        if (m_p->str != S_BAR) {
            continue;
        }
        if (from_p == nullptr || to_p == nullptr) {
            pfatal("no staffs in measure");
        }
        // at_pp points at the link leading to the current item. Unlinking already brings the next
        // item into that link, so at_pp advances only past items that stay.
        STUFF **at_pp = &from_p->stuff_p;
        while (*at_pp != nullptr) {
            STUFF *s_p = *at_pp;
            if (s_p->all == NO) {
                at_pp = &s_p->next;
                continue;
            }
            *at_pp = s_p->next;
            s_p->next = nullptr;
            // connect_stuff files an item by the place it is given for.
            short oldplace = Place;
            Place = s_p->place;
            connect_stuff(to_p, s_p);
            Place = oldplace;
        }
        // Forgotten at each bar, so a staff missing from the next measure is noticed and not
        // replaced by the one from this measure.
        from_p = nullptr;
        to_p = nullptr;
    }
}

int hidestaffs(MAINLL *feed_p, MAINLL *end_p)
{
    debug(16, "hidestaffs");
    int staffs = Score.staffs;
    // Only a whereused staff can be hidden; without one the store is left
    // alone and needs no copy.
    bool whereused = false;
    for (int s = 1; s <= staffs && !whereused; s++) {
        whereused = svpath(s, VISIBLE)->hidesilent == YES;
    }
    if (!whereused) {
        return NO;
    }
    auto atfeed_p = take_ssvsnap();
    int topvis = 0;
    int botvis = 0;
    for (int s = 1; s <= staffs; s++) {
        if (svpath(s, VISIBLE)->visible == 1) {
            if (topvis == 0) {
                topvis = s;
            }
            botvis = s;
        }
    }
    if (topvis == 0) {
        pfatal("no visible staffs in score");
    }
    int newtop = 0;
    int newbot = 0;
    bool hid = false;
    // With four visible staffs that may all be hidden and notes only on staff 2, staffs 4 and 3
    // go, 2 becomes newbot and newtop, and 1 goes. Stuff marked `all` then moves from 1 to 2 and
    // from 4 to 2.
    for (int s = staffs; s >= topvis; s--) {
        // The top visible staff is kept without a check when everything below it has gone.
        if (s == topvis && newbot == 0) {
            // A score never loses all its staffs.
            newtop = newbot = s;
            break;
        }
        SSV *vis_p = svpath(s, VISIBLE);
        if (vis_p->visible == 0) {
            continue;
        }
        bool shown = true;
        if (vis_p->hidesilent == YES) {
            int replayed = NO;
            if (silent(feed_p, end_p, s, &replayed) == YES) {
                hid = true;
                shown = false;
            }
            // The next staff must be judged from the settings at the start of the score, not those
            // left by this replay.
            if (replayed == YES) {
                put_ssvsnap(atfeed_p);
            }
        }
        if (shown) {
            if (newbot == 0) {
                newbot = s;
            }
            newtop = s;
        }
    }
    if (!hid) {
        return NO;
    }
    // Only the outer staffs hand their stuff on, and only if they were hidden: newtop and newbot
    // are the outermost staffs still shown.
    if (newtop != topvis) {
        move_allstuff(feed_p, end_p, topvis, newtop);
    }
    if (newbot != botvis) {
        move_allstuff(feed_p, end_p, botvis, newbot);
    }
    return YES;
}
