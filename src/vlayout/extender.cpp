// Lyric extenders and carried-over syllables.
#include "vlayout/extender.h"

#include <cstring>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/rational.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "music/grpsyl.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/lastchar.h"
#include "text/measure.h"
#include "text/walker.h"

namespace {

// Dashes are at most one per this many dash widths, and a room shorter
// than ONE_DASH dash widths gets a single dash.
constexpr double DASH_PITCH = 8.0;
constexpr double ONE_DASH = 15.0;
// Lyric lists looked back over to see whether an above verse holds a line.
constexpr int LOOKBACK_MEASURES = 20;

bool is_space(const GRPSYL *syl_p)
{
    return syl_p->grpcont == SPACE;
}

// The extender character of a string ('-' or '_' as its last character in
// a text font), with its font and size; 0 when there is none.
int ext_char(const char *string, int *font_p, int *size_p)
{
    if (string == nullptr || string[0] == '\0' || string[1] == '\0') {
        return 0;
    }
    int font = (unsigned char)string[0];
    int size = (unsigned char)string[1];
    const char *p = string + 2;
    int last = 0, lastfont = font, lastsize = size;
    for (int code; (code = next_str_char(&p, &font, &size)) != 0;) {
        last = code;
        lastfont = font;
        lastsize = size;
    }
    if ((last != '-' && last != '_') || lastfont < 1 || lastfont > 28) {
        return 0;
    }
    *font_p = lastfont;
    *size_p = lastsize;
    return last;
}

// Takes the last glyph `code` out of the string, in place.
void remove_ext_char(char *string, int code)
{
    char *found_p = nullptr;
    for (char *p = string + 2; *p != '\0'; p = str_next_item(p)) {
        if ((unsigned char)*p == code) {
            found_p = p;
        }
    }
    if (found_p != nullptr) {
        std::memmove(found_p, found_p + 1, std::strlen(found_p + 1) + 1);
    }
}

// Start of an item spanning x: it starts at or before x and ends after it.
bool spans(RATIONAL start, RATIONAL dur, RATIONAL x)
{
    return LE(start, x) && GT(radd(start, dur), x);
}

// Length of a measure: the groups of voice 1, else the time signature.
RATIONAL measure_time(const STAFF *staff_p)
{
    const GRPSYL *gs_p = staff_p->groups_p[0];
    if (gs_p == nullptr) {
        return Score.time;
    }
    RATIONAL t = Zero;
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        t = radd(t, gs_p->fulltime);
    }
    return t;
}

MAINLL *next_bar(MAINLL *mll_p)
{
    for (MAINLL *m_p = mll_p->next; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_BAR) {
            return m_p;
        }
    }
    return nullptr;
}

MAINLL *prev_bar(MAINLL *mll_p)
{
    for (MAINLL *m_p = mll_p->prev; m_p != nullptr; m_p = m_p->prev) {
        if (m_p->str == S_BAR) {
            return m_p;
        }
    }
    return nullptr;
}

// YES when the bar at bar_mll_p stops every extender: the end of a
// repeated section, a restart, or the start of a second or later ending.
// For a repeat end, *first_p_p (when given) gets the verse's lyric list of
// the first measure of the section repeated (NULL when there is none).
int bar_ends_extender(MAINLL *bar_mll_p, int staffno, int verse, int place,
                      GRPSYL **first_p_p)
{
    const BAR *bar_p = bar_mll_p->u.bar_p;
    if (first_p_p != nullptr) {
        *first_p_p = nullptr;
    }
    if (bar_p->bartype == REPEATEND || bar_p->bartype == REPEATBOTH) {
        if (first_p_p != nullptr) {
            MAINLL *m_p = bar_mll_p->prev;
            while (m_p != nullptr && !(m_p->str == S_BAR &&
                                       (m_p->u.bar_p->bartype == REPEATSTART ||
                                        m_p->u.bar_p->bartype == REPEATBOTH))) {
                m_p = m_p->prev;
            }
            m_p = m_p != nullptr ? m_p->next : Mainllhc_p;
            for (; m_p != nullptr && m_p->str != S_BAR; m_p = m_p->next) {
                if (m_p->str == S_STAFF && m_p->u.staff_p->staffno == staffno) {
                    *first_p_p = find_verse_place(m_p->u.staff_p, verse, place);
                    break;
                }
            }
        }
        return YES;
    }
    if (bar_p->bartype == RESTART) {
        return YES;
    }
    if (bar_p->endingloc == STARTITEM) {
        MAINLL *before_p = prev_bar(bar_mll_p);
        if (before_p != nullptr && (before_p->u.bar_p->endingloc == STARTITEM ||
                                    before_p->u.bar_p->endingloc == INITEM)) {
            return YES;
        }
    }
    return NO;
}

// The same test for the pseudo bar that starts a score: the bar before it
// is the last bar line of the score before.
int pseudo_bar_ends_extender(MAINLL *feed_mll_p, const BAR *pseudo_p)
{
    if (pseudo_p->bartype == REPEATEND || pseudo_p->bartype == REPEATBOTH ||
        pseudo_p->bartype == RESTART) {
        return YES;
    }
    if (pseudo_p->endingloc == STARTITEM) {
        MAINLL *before_p = prev_bar(feed_mll_p);
        if (before_p != nullptr && (before_p->u.bar_p->endingloc == STARTITEM ||
                                    before_p->u.bar_p->endingloc == INITEM)) {
            return YES;
        }
    }
    return NO;
}

const GRPSYL *first_nonspace(const GRPSYL *syl_p)
{
    while (syl_p != nullptr && is_space(syl_p)) {
        syl_p = syl_p->next;
    }
    return syl_p;
}

// End x of a dashed extender.
double end_dashes(GRPSYL *syl_p, MAINLL *mll_p, int verse, int place, int *carry_p)
{
    const GRPSYL *next_p = first_nonspace(syl_p->next);
    if (next_p != nullptr) {
        return next_p->c[AW];
    }
    int staffno = mll_p->u.staff_p->staffno;
    const BAR *lastbar_p = nullptr;
    for (MAINLL *m_p = mll_p->next; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_BAR) {
            if (bar_ends_extender(m_p, staffno, verse, place, nullptr) == YES) {
                return m_p->u.bar_p->c[AW];
            }
            lastbar_p = m_p->u.bar_p;
        } else if (m_p->str == S_STAFF && m_p->u.staff_p->staffno == staffno) {
            const GRPSYL *list_p = find_verse_place(m_p->u.staff_p, verse, place);
            next_p = first_nonspace(list_p);
            if (next_p != nullptr) {
                return next_p->c[AW];
            }
        } else if (m_p->str == S_FEED) {
            const MAINLL *after_p = m_p->next;
            if (after_p != nullptr &&
                (after_p->str == S_BLOCKHEAD || after_p->str == S_FEED)) {
                continue;
            }
            if (after_p != nullptr && after_p->str == S_CLEFSIG) {
                const BAR *pseudo_p = after_p->u.clefsig_p->bar_p;
                if (pseudo_p != nullptr && pseudo_bar_ends_extender(m_p, pseudo_p) == NO) {
                    *carry_p = 1;
                }
                break;
            }
            if (after_p != nullptr) {
                pfatal("end_dashes found unexpected main list contents after feed");
            }
            break;
        }
    }
    if (lastbar_p == nullptr) {
        return syl_p->c[AE];
    }
    return lastbar_p->c[AW] - Stepsize;
}

// Where an underscore ends at a group: x itself without a group, a rest's
// or space's east, a note group's rightmost note, but not past x.
double endx(const GRPSYL *gs_p, double x)
{
    if (gs_p == nullptr) {
        return x;
    }
    if (gs_p->grpcont != NOTES) {
        return gs_p->c[AE];
    }
    double e = 0;
    bool have = false;
    for (int n = 0; n < gs_p->nnotes; n++) {
        if (gs_p->notelist[n].c == nullptr) {
            continue;
        }
        if (!have || gs_p->notelist[n].c[AE] > e) {
            e = gs_p->notelist[n].c[AE];
            have = true;
        }
    }
    if (!have) {
        e = gs_p->c[AE];
    }
    return e < x ? e : x;
}

// The default end of an underscore from `from_p` (the syllable, or NULL
// for a measure entered without one): the next syllable that is not a
// space, else the end of the measure at its closing bar.
void default_end(const GRPSYL *from_p, RATIONAL t, MAINLL *mll_p, RATIONAL *time_p,
                 double *x_p)
{
    if (from_p != nullptr) {
        RATIONAL s = radd(t, from_p->fulltime);
        for (const GRPSYL *g_p = from_p->next; g_p != nullptr; g_p = g_p->next) {
            if (!is_space(g_p)) {
                *time_p = s;
                *x_p = g_p->c[AW] - Stepsize;
                return;
            }
            s = radd(s, g_p->fulltime);
        }
    }
    *time_p = measure_time(mll_p->u.staff_p);
    MAINLL *bar_p = next_bar(mll_p);
    if (bar_p == nullptr) {
        pfatal("underscore: failed to find next bar");
    }
    *x_p = bar_p->u.bar_p->c[AW] - Stepsize;
}

// The group of a voice list that contains time t (grace groups take no
// time), and its start.
const GRPSYL *group_at(const GRPSYL *gs_p, RATIONAL t, RATIONAL *start_p)
{
    RATIONAL s = Zero;
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        if (gs_p->grpvalue == ZERO) {
            continue;
        }
        if (spans(s, gs_p->fulltime, t)) {
            *start_p = s;
            return gs_p;
        }
        s = radd(s, gs_p->fulltime);
    }
    return nullptr;
}

// YES when the verse's above lyrics hold something over the group at time
// t (a syllable, a line still running, or a rest of voice 1).
int has_above_lyr(MAINLL *mll_p, RATIONAL t, const GRPSYL *gs_p, int verse)
{
    if (mll_p->str != S_STAFF) {
        pfatal("has_above_lyr passed wrong type of struct");
    }
    const STAFF *staff_p = mll_p->u.staff_p;
    RATIONAL e = radd(t, gs_p->fulltime);
    const GRPSYL *prev_p = nullptr;
    RATIONAL s = Zero;
    for (const GRPSYL *syl_p = find_verse_place(staff_p, verse, PL_ABOVE); syl_p != nullptr;
         syl_p = syl_p->next) {
        if (spans(s, syl_p->fulltime, t) || spans(s, syl_p->fulltime, e)) {
            if (!is_space(syl_p) ||
                (prev_p != nullptr && has_extender(prev_p->syllable) == YES)) {
                return YES;
            }
        }
        prev_p = syl_p;
        s = radd(s, syl_p->fulltime);
    }
    s = Zero;
    for (const GRPSYL *g_p = staff_p->groups_p[0]; g_p != nullptr; g_p = g_p->next) {
        if (g_p->grpcont == REST && (spans(s, g_p->fulltime, t) || spans(s, g_p->fulltime, e))) {
            return YES;
        }
        s = radd(s, g_p->fulltime);
    }
    int measures = 0;
    for (MAINLL *m_p = mll_p->prev; m_p != nullptr && measures <= LOOKBACK_MEASURES;
         m_p = m_p->prev) {
        if (m_p->str == S_BAR) {
            measures++;
            continue;
        }
        if (m_p->str != S_STAFF || m_p->u.staff_p->staffno != staff_p->staffno) {
            continue;
        }
        const GRPSYL *last_p = nullptr;
        for (const GRPSYL *syl_p = find_verse_place(m_p->u.staff_p, verse, PL_ABOVE);
             syl_p != nullptr; syl_p = syl_p->next) {
            if (!is_space(syl_p)) {
                last_p = syl_p;
            }
        }
        if (last_p != nullptr) {
            return has_extender(last_p->syllable);
        }
    }
    return NO;
}

// The voice index an underscore follows.
int followed_voice(MAINLL *mll_p, const GRPSYL *const cur[MAXVOICES], RATIONAL t, int verse,
                   int place)
{
    if (place != PL_ABOVE) {
        for (int v : {1, 2}) {
            if (cur[v] != nullptr && !is_space(cur[v]) &&
                has_above_lyr(mll_p, t, cur[v], verse) == YES) {
                return v;
            }
        }
        return 0;
    }
    for (int v : {0, 2, 1}) {
        if (cur[v] != nullptr && !is_space(cur[v])) {
            return v;
        }
    }
    return 0;
}

// End x of an underscore extender.
double end_underscore(GRPSYL *syl_p, MAINLL *mll_p, int verse, int place, int *carry_p)
{
    int staffno = mll_p->u.staff_p->staffno;
    // The syllable's time in its measure.
    RATIONAL t = Zero;
    for (const GRPSYL *g_p = syl_p->prev; g_p != nullptr; g_p = g_p->prev) {
        t = radd(t, g_p->fulltime);
    }
    RATIONAL deftime;
    double defx;
    default_end(syl_p, t, mll_p, &deftime, &defx);
    const GRPSYL *lastnote_p = nullptr;
    bool rest_seen[MAXVOICES] = {};
    int fv = 0;

    for (MAINLL *m_p = mll_p;;) {
        const STAFF *staff_p = m_p->u.staff_p;
        RATIONAL measure_end = measure_time(staff_p);
        const GRPSYL *cur[MAXVOICES] = {};
        RATIONAL start[MAXVOICES] = {Zero, Zero, Zero};
        for (int v = 0; v < MAXVOICES; v++) {
            if (staff_p->groups_p[v] == nullptr) {
                continue;
            }
            cur[v] = group_at(staff_p->groups_p[v], t, &start[v]);
            if (cur[v] == nullptr && LT(t, measure_end)) {
                pfatal("unable to find group containing syl's time");
            }
            if (cur[v] != nullptr && cur[v]->grpcont == REST) {
                rest_seen[v] = true;
            }
        }
        while (LT(t, measure_end)) {
            fv = followed_voice(m_p, cur, t, verse, place);
            const GRPSYL *g_p = cur[fv];
            if (g_p == nullptr) {
                break;
            }
            if (spans(start[fv], g_p->fulltime, deftime)) {
                return endx(lastnote_p, defx);
            }
            if (g_p->grpcont == REST) {
                return endx(lastnote_p, g_p->c[AW]);
            }
            if (g_p->grpcont == NOTES) {
                lastnote_p = g_p;
            }
            RATIONAL after = radd(start[fv], g_p->fulltime);
            if (!GT(after, t)) {
                break;  // a group that takes no time would hold the walk here
            }
            t = after;
            for (int v = 0; v < MAXVOICES; v++) {
                if (staff_p->groups_p[v] == nullptr) {
                    continue;
                }
                cur[v] = group_at(staff_p->groups_p[v], t, &start[v]);
                if (cur[v] == nullptr) {
                    continue;
                }
                if (cur[v]->grpcont == REST) {
                    rest_seen[v] = true;
                }
                // Below the staff a line also covers notes of other voices
                // further right, while those voices have had no rest.
                bool others = place != PL_ABOVE && (fv == 0 || (fv == 2 && v == 1));
                if (others && v != fv && !rest_seen[v] && cur[v]->grpcont == NOTES &&
                    lastnote_p != nullptr && cur[v]->c[AX] > lastnote_p->c[AX]) {
                    lastnote_p = cur[v];
                }
            }
        }

        // The measure is done: the line goes on until something stops it.
        bool feed_seen = false;
        MAINLL *nm_p = m_p->next;
        for (; nm_p != nullptr; nm_p = nm_p->next) {
            if (nm_p->str == S_BAR) {
                GRPSYL *first_p = nullptr;
                if (bar_ends_extender(nm_p, staffno, verse, place, &first_p) == YES) {
                    if (first_p == nullptr || is_space(first_p)) {
                        return defx;
                    }
                    return endx(lastnote_p, defx);
                }
            } else if (nm_p->str == S_FEED) {
                feed_seen = true;
            } else if (nm_p->str == S_SSV) {
                const SSV *ssv_p = nm_p->u.ssv_p;
                if (ssv_p->context == C_STAFF && ssv_p->staffno == staffno &&
                    ssv_p->used[VISIBLE] == 1 && ssv_p->visible == 0) {
                    return endx(lastnote_p, defx);
                }
            } else if (nm_p->str == S_STAFF && nm_p->u.staff_p->staffno == staffno) {
                break;
            }
        }
        if (nm_p == nullptr) {
            return endx(lastnote_p, defx);
        }
        const STAFF *next_staff_p = nm_p->u.staff_p;
        const GRPSYL *head_p = find_verse_place(next_staff_p, verse, place);
        if (head_p != nullptr && !is_space(head_p) &&
            !(head_p->syllable != nullptr && std::strcmp(head_p->syllable + 2, "_") == 0)) {
            return endx(lastnote_p, defx);
        }
        if (feed_seen) {
            const GRPSYL *first_p = next_staff_p->groups_p[fv];
            if (first_p != nullptr && first_p->grpcont == REST) {
                return endx(lastnote_p, defx);
            }
            *carry_p = 1;
            return defx;
        }
        // On into the next measure, from its start.
        m_p = nm_p;
        t = Zero;
        default_end(head_p, Zero, m_p, &deftime, &defx);
    }
}

// The syllable's verse list gets, at the start of the next score, a
// syllable that carries the extender on.
void insert_carryover_syllable(MAINLL *mll_p, int place, int verse, int code, int font,
                               int size)
{
    int staffno = mll_p->u.staff_p->staffno;
    MAINLL *m_p = mll_p->next;
    while (m_p != nullptr && !(m_p->str == S_FEED && m_p->next != nullptr &&
                               m_p->next->str == S_CLEFSIG)) {
        m_p = m_p->next;
    }
    if (m_p == nullptr || m_p->next->u.clefsig_p->bar_p == nullptr) {
        return;
    }
    double x = m_p->next->u.clefsig_p->bar_p->c[AE] + 1.0 / 72.0;
    CHORD *chord_p = nullptr;
    for (m_p = m_p->next; m_p != nullptr && m_p->str != S_BAR; m_p = m_p->next) {
        if (m_p->str == S_CHHEAD) {
            chord_p = m_p->u.chhead_p->ch_p;
        } else if (m_p->str == S_STAFF && m_p->u.staff_p->staffno == staffno) {
            break;
        }
    }
    if (m_p == nullptr || m_p->str != S_STAFF) {
        return;
    }
    STAFF *staff_p = m_p->u.staff_p;
    char *string = new char[4];
    string[0] = (char)font;
    string[1] = (char)size;
    string[2] = (char)code;
    string[3] = '\0';

    GRPSYL *head_p = find_verse_place(staff_p, verse, place);
    if (head_p != nullptr) {
        if (!is_space(head_p)) {
            delete[] string;
            return;
        }
        head_p->syllable = string;
        head_p->grpcont = NOTES;
        return;
    }

    // A list of its own, before the first list of a higher verse.
    int n = staff_p->nsyllists;
    int at = n;
    for (int i = 0; i < n; i++) {
        if (staff_p->syls_p[i] != nullptr && staff_p->syls_p[i]->vno > verse) {
            at = i;
            break;
        }
    }
    GRPSYL *syl_p = newGRPSYL(SYLLABLE);
    syl_p->syllable = string;
    syl_p->inputlineno = -1;
    syl_p->basictime = -1;
    syl_p->is_meas = YES;
    syl_p->fulltime = measure_time(staff_p);
    syl_p->staffno = (short)staffno;
    syl_p->vno = (short)verse;
    syl_p->c[AX] = syl_p->c[AW] = (float)x;
    syl_p->c[AE] = (float)(x + strwidth(string));

    auto *places = new short[n + 1];
    auto *lists = new GRPSYL *[n + 1];
    for (int i = 0, j = 0; i <= n; i++) {
        if (i == at) {
            places[i] = (short)place;
            lists[i] = syl_p;
        } else {
            places[i] = staff_p->sylplace[j];
            lists[i] = staff_p->syls_p[j];
            j++;
        }
    }
    delete[] staff_p->sylplace;
    delete[] staff_p->syls_p;
    staff_p->sylplace = places;
    staff_p->syls_p = lists;
    staff_p->nsyllists = (short)(n + 1);

    // Into the first chord: after its first member, before the first of a
    // higher staff or of a higher verse of this one.
    if (chord_p == nullptr || chord_p->gs_p == nullptr) {
        return;
    }
    GRPSYL *prev_p = chord_p->gs_p;
    for (GRPSYL *g_p = prev_p->gs_p; g_p != nullptr; prev_p = g_p, g_p = g_p->gs_p) {
        if (g_p->staffno > staffno ||
            (g_p->staffno == staffno && g_p->grpsyl == SYLLABLE && g_p->vno > verse)) {
            break;
        }
    }
    syl_p->gs_p = prev_p->gs_p;
    prev_p->gs_p = syl_p;
}

} // namespace

int has_extender(const char *string)
{
    int c = last_char(string);
    return c == '-' || c == '_' ? YES : NO;
}

GRPSYL *find_verse_place(const STAFF *staff_p, int verse, int place)
{
    for (int i = 0; i < staff_p->nsyllists; i++) {
        GRPSYL *syl_p = staff_p->syls_p[i];
        if (staff_p->sylplace[i] == place && syl_p != nullptr && syl_p->vno == verse) {
            return syl_p;
        }
    }
    return nullptr;
}

std::vector<double> extender_dashes(double west, double east, double w)
{
    double len = east - west;
    std::vector<double> xs;
    // A dash with no width cannot be spaced by its width: one, centred.
    if (w <= 0.0 || ONE_DASH * w > len) {
        xs.push_back(west + len / 2.0 - (w > 0.0 ? w : 0.0) / 2.0);
        return xs;
    }
    int n = (int)(len / (DASH_PITCH * w));
    double gap = (len - n * w) / n;
    for (int k = n; k >= 1; k--) {
        xs.push_back(west + (k - 0.5) * gap + (k - 1) * w);
    }
    return xs;
}

int underscore_drawn(double len)
{
    return len > Stepsize ? YES : NO;
}

int spread_extender(GRPSYL *syl_p, MAINLL *mll_p, int verse, int place, int draw,
                    EXTENDER *ext_p)
{
    int font = 0, size = 0;
    int code = ext_char(syl_p->syllable, &font, &size);
    if (code == 0) {
        return 0;
    }
    int carry = 0;
    double east = code == '-' ? end_dashes(syl_p, mll_p, verse, place, &carry)
                              : end_underscore(syl_p, mll_p, verse, place, &carry);
    if (!draw) {
        return carry;
    }
    remove_ext_char(syl_p->syllable, code);
    double west = syl_p->c[AE];
    if (syl_p->next != nullptr) {
        west -= width(font, size, code == '-' ? '-' : ' ');
    } else if (code == '-') {
        west += width(font, size, ' ');
    }
    if (ext_p != nullptr) {
        ext_p->kind = code;
        ext_p->west = west;
        ext_p->east = east;
        ext_p->y = syl_p->c[AY];
        ext_p->font = font;
        ext_p->size = size;
    }
    return 0;
}

void cont_extender(MAINLL *mll_p, int place, int verse)
{
    if (mll_p == nullptr || mll_p->str != S_STAFF) {
        pfatal("cont_extender called with wrong argument");
    }
    GRPSYL *list_p = find_verse_place(mll_p->u.staff_p, verse, place);
    if (list_p == nullptr) {
        pfatal("cont_extender called without any syllable");
    }
    GRPSYL *last_p = nullptr;
    for (GRPSYL *syl_p = list_p; syl_p != nullptr; syl_p = syl_p->next) {
        if (!is_space(syl_p)) {
            last_p = syl_p;
        }
    }
    if (last_p == nullptr) {
        pfatal("cont_extender couldn't find non-space syllable");
    }
    int code = last_char(last_p->syllable);
    if (code != '-' && code != '_') {
        pfatal("cont_extender called on syl without extender");
    }
    if (spread_extender(last_p, mll_p, verse, place, NO) == 1) {
        int font = FONT_TR, size = 12;
        end_fontsize(last_p->syllable, &font, &size);
        insert_carryover_syllable(mll_p, place, verse, code, font, size);
    }
}
