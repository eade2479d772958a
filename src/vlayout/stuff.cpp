// The stuff pass: its driver, the move of end-of-score items and the
// horizontal extents of every item.
#include "vlayout/stuff.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/atend.h"
#include "core/pending.h"
#include "core/sizes.h"
#include "core/spacetest.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "core/parmstate.h"
#include "hlayout/ssvsnap.h"
#include "music/parstuff.h"
#include "text/ascii.h"
#include "text/fonts.h"
#include "text/measure.h"
#include "text/walker.h"
#include "vlayout/phrase.h"
#include "vlayout/tieslurstuff.h"
#include "vlayout/tilstuff.h"

namespace {

// One staff step at scale 1, inches.
constexpr double STEPSIZE = 1.0 / 24.0;

// Music characters of the first music font that stay where they are written.
constexpr int C_PEDAL = 71;
constexpr int C_ENDPED = 72;
constexpr int C_FERM = 77;
constexpr int C_UFERM = 78;

double ratval(RATIONAL r)
{
    return (double)r.n / (double)r.d;
}

bool is_sym(const char *string, int code)
{
    return string_is_sym(string, code, FONT_MUSIC) == 1;
}

// Measures of a multirest have as the first group of voice 1 a group whose
// basictime is minus the number of measures; 0 for any other measure.
int multirest_measures(const MAINLL *mll_p)
{
    if (mll_p == nullptr || mll_p->str != S_STAFF) {
        return 0;
    }
    // A basictime of -8 gives 8 measures. A value of -1 fails the test and gives 0, so the callers
    // treat that measure as an ordinary one.
    const GRPSYL *gs_p = mll_p->u.staff_p->groups_p[0];
    return gs_p != nullptr && gs_p->basictime < -1 ? -gs_p->basictime : 0;
}

const char *file_of(const STUFF *stuff_p)
{
    // The result goes to a %s in the debug messages, where a null pointer must not arrive.
    return stuff_p->inputfile != nullptr ? stuff_p->inputfile : "";
}

// The step of an item: its staff's, or the score's for an item of the
// whole score.
double item_step(const STUFF *stuff_p, double staff_step)
{
    // An item of the whole score takes the score's own scale, so its offset does not vary with the
    // staff it is listed on. At a scale of 0.5 one step is 1/48 inch.
    return stuff_p->all ? Score.staffscale * STEPSIZE : staff_step;
}

// The store is put back as it was where geteast started; the copy is taken
// only when the walk ahead first applies a record.
struct LOOKAHEAD {
    std::shared_ptr<SSVSNAP> snap_p;
    void apply(const SSV *ssv_p)
    {
        // Only the first record triggers the copy, so the copy holds the state before any of them.
        // Copying again at a later record would save a store that the walk had already changed.
        if (!snap_p) {
            snap_p = take_ssvsnap();
        }
        asgnssv(ssv_p);
    }
    void restore()
    {
        if (snap_p) {
            put_ssvsnap(snap_p);
            snap_p.reset();
        }
    }
};

// Text, symbols, pedal and octave marks: west and east from the string.
void text_extent(MAINLL *mll_p, STUFF *stuff_p)
{
    if (stuff_p->string == nullptr) {
        // An item without a string gets zero width at its x. This also overwrites the east edge
        // that set1stuff took from a til clause.
        stuff_p->c[AW] = stuff_p->c[AE] = stuff_p->c[AX];
        return;
    }
    // When trygrid returns 1 it has already stored both edges, so the string's own width must not
    // replace them.
    if (stuff_p->modifier == MOD_CHORD && trygrid(mll_p, stuff_p) == 1) {
        return;
    }
    stuff_p->c[AW] = (float)(stuff_p->c[AX] - left_width(stuff_p->string));
    double east = stuff_p->c[AW] + strwidth(stuff_p->string);
    // The page width is divided by the score's scale to bring it into the units of the item
    // coordinates. With a width of 8.5, a scale of 0.5 and a right margin of 0.5 the limit is 17 -
    // 0.5 = 16.5.
    double limit = Score.pagewidth / Score.scale - eff_rightmargin(mll_p);
    double room = limit - stuff_p->c[AW];
    // An item that starts at or past the limit has no room to wrap into:
    // it is left as written.
    if (east > limit && room > 0.0 && stuff_p->modifier != MOD_CHORD &&
        stuff_p->modifier != MOD_ANALYSIS && stuff_p->modifier != MOD_FIGBASS) {
        // The string may be shared with the same item on other staffs, so
        // the wrapped form is a copy.
        size_t len = std::strlen(stuff_p->string) + 1;
        char *copy_p = new char[len];
        std::memcpy(copy_p, stuff_p->string, len);
        stuff_p->string = split_string(copy_p, room);
        east = stuff_p->c[AW] + strwidth(stuff_p->string);
    }
    // AE already holds the til position, or 0 without a til clause, and the string can only push
    // it further east. With til at 5.0 and text ending at 4.2 it stays 5.0; without til it becomes
    // 4.2.
    if (east > stuff_p->c[AE]) {
        stuff_p->c[AE] = (float)east;
    }
}

// The coordinates of one item of a visible staff.
void set1stuff(MAINLL *mll_p, STUFF *stuff_p, BAR *bar_p, CHHEAD *chhead_p, int vscheme,
               double step)
{
    if (stuff_p->stuff_type == ST_PHRASE) {
        return;
    }
    // A fermata that setmrferm centres on a measure rest has all its coordinates, so its count and
    // any til clause are not looked at. When it returns 0 the fermata goes on as an ordinary
    // symbol.
    if ((is_sym(stuff_p->string, C_FERM) || is_sym(stuff_p->string, C_UFERM)) &&
        setmrferm(mll_p->u.staff_p, stuff_p) == 1) {
        return;
    }
    setstuffcoord(stuff_p, AX, mll_p, mll_p, bar_p, chhead_p, Score.timeden, vscheme,
                  stuff_p->start.count, stuff_p->start.steps, stuff_p->start.gracebackup, step);
    if (has_til(stuff_p) == YES) {
        // geteast overwrites what it is given, so it works on copies. The start position, and the
        // next items of the same staff, still need the values of this measure.
        MAINLL *end_mll_p = mll_p;
        int timeden = Score.timeden;
        CHHEAD *end_chhead_p = chhead_p;
        BAR *end_bar_p = bar_p;
        switch (geteast(stuff_p, &end_mll_p, &timeden, &end_chhead_p, &end_bar_p, vscheme)) {
        case 1:
            setstuffcoord(stuff_p, AE, mll_p, end_mll_p, end_bar_p, end_chhead_p, timeden,
                          vscheme, stuff_p->end.count, stuff_p->end.steps,
                          stuff_p->end.gracebackup, step);
            break;
        case 2:
            stuff_p->c[AE] = (float)(end_bar_p->c[AX] + item_step(stuff_p, step));
            break;
        default:
            stuff_p->c[AE] = 0;
            break;
        }
        // The til test is made again because geteast can clear end.bars and end.count. An item
        // whose clause was dropped that way has an east of 0, which says nothing about a mark that
        // begins too late.
        if (has_til(stuff_p) == YES && stuff_p->c[AX] > stuff_p->c[AE]) {
            l_warning(stuff_p->inputfile, stuff_p->inputlineno, "%s",
                      "mark begins after 'til' position; moving 'til' position to the right");
            stuff_p->c[AE] = stuff_p->c[AX];
        }
    } else {
        stuff_p->c[AE] = 0;
    }

    switch (stuff_p->stuff_type) {
    case ST_ROM:
    case ST_BOLD:
    case ST_ITAL:
    case ST_BOLDITAL:
    case ST_MUSSYM:
    case ST_PEDAL:
    case ST_OCTAVE:
        text_extent(mll_p, stuff_p);
        break;
    case ST_CRESC:
    case ST_DECRESC:
    case ST_TIESLUR:
    case ST_TABSLUR:
    case ST_BEND:
        // These kinds have no string to measure. West is the start itself, and east stays as the
        // til clause left it, or 0.
        stuff_p->c[AW] = stuff_p->c[AX];
        break;
    case ST_MIDI:
        break;
    default:
        pfatal("unknown stuff type %d", stuff_p->stuff_type);
    }
}

} // namespace

void stuff()
{
    // The order matters. Items must be on their final score before setstuff computes x, or a moved
    // item would keep a position from the score it left. Curve items are pushed last, after
    // setstuff has run, so they get no extents from it.
    debug(16, "stuff");
    normalizestuff();
    setphrases();
    breakstuff();
    contpedal();
    setstuff();
    tieslurstuff();
}

void movestuff(STAFF *from_p, STAFF *to_p, STUFF *stuff_p)
{
    debug(32, "movestuff file=%s line=%d", file_of(stuff_p), stuff_p->inputlineno);
    // The walk holds the address of each link rather than the item, so unlinking the head needs no
    // special case. The item goes to the front of the new list, which means several items moved in
    // turn end up in reverse order.
    for (STUFF **link_p = &from_p->stuff_p; *link_p != nullptr; link_p = &(*link_p)->next) {
        if (*link_p == stuff_p) {
            *link_p = stuff_p->next;
            stuff_p->next = to_p->stuff_p;
            to_p->stuff_p = stuff_p;
            return;
        }
    }
    pfatal("item to move is not on its staff's stuff list");
}

void normalizestuff()
{
    debug(16, "normalizestuff");
    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        // The records are applied on the way so that Score.timenum, read at each bar below, is the
        // one in force for the measure which that bar closes.
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str != S_BAR) {
            continue;
        }
        // Only the last bar of a score: a feed comes before the next
        // measure's chords.
        MAINLL *m_p = mll_p->next;
        while (m_p != nullptr && m_p->str != S_FEED && m_p->str != S_CHHEAD) {
            m_p = m_p->next;
        }
        if (m_p == nullptr || m_p->str != S_FEED) {
            continue;
        }
        // The feed of the next score of music; a change of the number of
        // staffs on the way leaves the items where they are.
        bool found = false;
        // A feed directly followed by a block head does not count as the start of music, so the
        // search passes over it to a later feed.
        for (m_p = mll_p->next; m_p != nullptr; m_p = m_p->next) {
            if (m_p->str == S_SSV && m_p->u.ssv_p->used[STAFFS] == 1) {
                break;
            }
            if (m_p->str == S_FEED && (m_p->next == nullptr || m_p->next->str != S_BLOCKHEAD)) {
                found = true;
                break;
            }
        }
        if (!found) {
            continue;
        }
        // The staffs of the measure that ends here lie between its chord head and the bar, so the
        // walk goes back to that chord head and then forward again.
        MAINLL *ch_p = mll_p->prev;
        while (ch_p != nullptr && ch_p->str != S_CHHEAD) {
            ch_p = ch_p->prev;
        }
        if (ch_p == nullptr) {
            continue;
        }
        // Beats count from 1, so the end of a measure in 4/4 is count 5. The test below is for
        // equality: an item at 4.75 stays where it is.
        float endcount = (float)(Score.timenum + 1);
        for (MAINLL *s_p = ch_p->next; s_p != mll_p; s_p = s_p->next) {
            if (s_p->str != S_STAFF || s_p->u.staff_p->visible != 1) {
                continue;
            }
            STAFF *from_p = s_p->u.staff_p;
            STAFF *to_p = nullptr;
            // The search covers the first measure of the next score only, up to its bar. If the
            // staff is absent or not visible there, its items stay on the old score.
            for (MAINLL *t_p = mll_p->next; t_p != nullptr && t_p->str != S_BAR;
                 t_p = t_p->next) {
                if (t_p->str == S_STAFF && t_p->u.staff_p->staffno == from_p->staffno) {
                    to_p = t_p->u.staff_p;
                    break;
                }
            }
            if (to_p == nullptr || to_p->visible != 1) {
                continue;
            }
            STUFF *next_p = nullptr;
            for (STUFF *st_p = from_p->stuff_p; st_p != nullptr; st_p = next_p) {
                // The link is read before the move, because movestuff points the item's next into
                // the other list and the loop would then carry on there.
                next_p = st_p->next;
                if (st_p->start.count != endcount || is_sym(st_p->string, C_PEDAL) ||
                    is_sym(st_p->string, C_ENDPED) || is_sym(st_p->string, C_FERM) ||
                    is_sym(st_p->string, C_UFERM)) {
                    continue;
                }
                movestuff(from_p, to_p, st_p);
                // Count 0 is the position of the opening bar line in count2coord. The item now
                // starts one measure later, so a til clause that crossed 2 bars has only 1 left to
                // cross.
                st_p->start.count = 0;
                if (st_p->end.bars > 0) {
                    st_p->end.bars--;
                }
            }
        }
    }
}

float count2coord(double count, const BAR *bar_p, const CHHEAD *chhead_p, int timeden)
{
    if (timeden <= 0) {
        pfatal("time signature with no denominator at a stuff item");
    }
    if (count < 1.0) {
        if (bar_p == nullptr) {
            pfatal("stuff item before any bar line");
        }
        // Counts below 1 lie between the bar line and the first beat and use the bar's own
        // spacing. Count 0 is the bar itself; count 0.5 with a denominator of 4 and 2 inches per
        // whole note lies 0.25 inch to its right.
        return (float)(bar_p->c[AX] + count / timeden * bar_p->c[INCHPERWHOLE]);
    }
    if (chhead_p == nullptr || chhead_p->ch_p == nullptr) {
        pfatal("stuff item in a measure without chords");
    }
    // The time since the start of the measure, in whole notes: count 2.5 over 4 is 0.375. The last
    // chord starting at or before it is the base. If that starts at 0.25, at x 3.0 with 4 inches
    // per whole note, the result is 3.5. Times after the last chord are extended at that chord's
    // rate.
    double t = (count - 1.0) / timeden;
    const CHORD *ch_p = chhead_p->ch_p;
    while (ch_p->ch_p != nullptr && ratval(ch_p->ch_p->starttime) <= t) {
        ch_p = ch_p->ch_p;
    }
    return (float)((t - ratval(ch_p->starttime)) * ch_p->c[INCHPERWHOLE] + ch_p->c[AX]);
}

void setstuffcoord(STUFF *stuff_p, int slot, MAINLL *staff_mll_p, MAINLL *meas_mll_p,
                   const BAR *bar_p, const CHHEAD *chhead_p, int timeden, int vscheme,
                   double count, double steps, int gracebackup, double step)
{
    double x;
    if (gracebackup == 0) {
        x = count2coord(count, bar_p, chhead_p, timeden);
    } else {
        // v is an index into groups_p, so 0 is voice 1. With free stems, a voice that is all space
        // gives way to the other one; if neither is, the side of the item decides, as with opposed
        // stems. Other schemes use voice 1.
        int v = 0;
        switch (vscheme) {
        case V_2FREESTEM:
        case V_3FREESTEM:
            if (chkallspace(staff_mll_p, stuff_p, 0) == YES) {
                v = 1;
                break;
            }
            if (chkallspace(staff_mll_p, stuff_p, 1) == YES) {
                v = 0;
                break;
            }
            [[fallthrough]];
        case V_2OPSTEM:
        case V_3OPSTEM:
            v = stuff_p->place != PL_ABOVE ? 1 : 0;
            break;
        default:
            break;
        }
        GRPSYL *list_p = meas_mll_p->u.staff_p->groups_p[v];
        if (list_p == nullptr) {
            list_p = meas_mll_p->u.staff_p->groups_p[0];
        }
        GRPSYL *gs_p = closestgroup(count, list_p, timeden);
        for (int i = 0; i < gracebackup; i++) {
            // Each step back must land on a group with no time value. Reaching the start of the
            // list, or a group that takes time, means the input asked for more grace groups than
            // there are.
            gs_p = gs_p != nullptr ? gs_p->prev : nullptr;
            if (gs_p == nullptr || gs_p->grpvalue != ZERO) {
                l_ufatal(stuff_p->inputfile, stuff_p->inputlineno, "%s",
                         "not enough grace groups to back up to for stuff");
            }
        }
        if (gs_p == nullptr) {
            l_ufatal(stuff_p->inputfile, stuff_p->inputlineno, "%s",
                     "not enough grace groups to back up to for stuff");
        }
        x = gs_p->c[AX];
    }
    stuff_p->c[slot] = (float)(x + steps * item_step(stuff_p, step));
}

int geteast(STUFF *stuff_p, MAINLL **mll_p_p, int *timeden_p, CHHEAD **chhead_p_p,
            BAR **bar_p_p, int /*vscheme*/)
{
    int b = stuff_p->end.bars;
    int own = multirest_measures(*mll_p_p);
    if (b == 0) {
        // An end inside a multirest has no chord to be placed against, so a clause that ends in
        // the same measure entry is dropped.
        if (own > 0) {
            stuff_p->end.count = 0;
            return 3;
        }
        return 1;
    }
    int passed = 0;
    if (own > 0) {
        if (b < own) {
            stuff_p->end.bars = 0;
            stuff_p->end.count = 0;
            return 3;
        }
        // The multirest's closing bar is counted by the loop below, so only the other measures are
        // added here. With 8 measures and b = 8, passed starts at 7, and the closing bar makes it
        // 8.
        passed = own - 1;
    }

    LOOKAHEAD ahead;
    MAINLL *m_p = *mll_p_p;
    // passed is the number of bar lines crossed so far, with each measure of a multirest counted
    // as one. Each round of the outer loop crosses one printed bar or returns from inside a
    // multirest.
    while (passed < b) {
        for (m_p = m_p->next;; m_p = m_p->next) {
            if (m_p == nullptr) {
                pfatal("'til' clause extends beyond end of the piece [geteast1]");
            }
            if (m_p->str == S_SSV) {
                // Time signature changes must take effect during the walk, since Score.timenum and
                // Score.timeden are read for later measures. Every return after this point
                // restores the store first, or the caller would place its next items with the
                // wrong parameters.
                ahead.apply(m_p->u.ssv_p);
            } else if (m_p->str == S_STAFF && m_p->u.staff_p->staffno == 1) {
                // Looking at staff 1 alone counts a multirest once however many staffs there are.
                // With passed at 2, b at 4 and a rest of 4 measures, passed becomes 5: the end is
                // inside, and *bar_p_p is still the last bar crossed before the rest.
                int mr = multirest_measures(m_p);
                if (mr == 0) {
                    continue;
                }
                passed += mr - 1;
                // The end of the multirest's last measure is its closing
                // bar; any earlier end lies inside it.
                if (passed > b || (passed == b && stuff_p->end.count < Score.timenum + 1)) {
                    ahead.restore();
                    return 2;
                }
                if (passed == b) {
                    for (m_p = m_p->next; m_p != nullptr && m_p->str != S_BAR;
                         m_p = m_p->next) {
                    }
                    if (m_p == nullptr) {
                        pfatal("'til' clause extends beyond end of the piece [geteast1]");
                    }
                    *bar_p_p = m_p->u.bar_p;
                    ahead.restore();
                    return 2;
                }
            } else if (m_p->str == S_BAR) {
                *bar_p_p = m_p->u.bar_p;
                passed++;
                break;
            }
        }
    }
    // The time signature of the end measure is the one in force after the
    // walk, unless the records right after its opening bar change it.
    *timeden_p = Score.timeden;
    for (m_p = m_p->next;; m_p = m_p->next) {
        if (m_p == nullptr) {
            pfatal("'til' clause extends beyond end of the piece [geteast2]");
        }
        // This record is only read, not applied, so the new denominator is handed back directly.
        // At the start of a score the pseudo bar of the clef entry takes over as the opening bar.
        if (m_p->str == S_SSV && m_p->u.ssv_p->used[TIME] == 1) {
            *timeden_p = m_p->u.ssv_p->timeden;
        } else if (m_p->str == S_CLEFSIG && m_p->u.clefsig_p->bar_p != nullptr) {
            *bar_p_p = m_p->u.clefsig_p->bar_p;
        } else if (m_p->str == S_CHHEAD) {
            break;
        }
    }
    ahead.restore();

    // m_p is now the chord head of the end measure. If that measure is a multirest there are no
    // beats to aim at, and the end goes by its opening bar instead.
    if (multirest_measures(m_p->next) > 0) {
        return 2;
    }
    *chhead_p_p = m_p->u.chhead_p;
    int staffno = (*mll_p_p)->u.staff_p->staffno;
    for (MAINLL *s_p = m_p->next; s_p != nullptr && s_p->str == S_STAFF; s_p = s_p->next) {
        if (s_p->u.staff_p->staffno == staffno) {
            *mll_p_p = s_p;
            return 1;
        }
    }
    l_warning(stuff_p->inputfile, stuff_p->inputlineno,
              "removing 'til' clause: staff %d does not exist in the measure where this item ends",
              staffno);
    return 3;
}

int setmrferm(STAFF *staff_p, STUFF *stuff_p)
{
    debug(32, "setmrferm file=%s line=%d", file_of(stuff_p), stuff_p->inputlineno);
    if (stuff_p->place == PL_BETWEEN) {
        return 0;
    }
    GRPSYL *gs_p;
    if (svpath(staff_p->staffno, VSCHEME)->vscheme == V_1) {
        gs_p = staff_p->groups_p[0];
    } else if (stuff_p->place == PL_ABOVE) {
        // A fermata above belongs to voice 1 unless that voice is space for the whole measure,
        // when voice 2 is used. Below the staff the roles are swapped.
        gs_p = hasspace(staff_p->groups_p[0], Zero, Score.time) == YES ? staff_p->groups_p[1]
                                                                       : staff_p->groups_p[0];
    } else {
        gs_p = hasspace(staff_p->groups_p[1], Zero, Score.time) == YES ? staff_p->groups_p[0]
                                                                       : staff_p->groups_p[1];
    }
    if (gs_p == nullptr || !gs_p->is_meas) {
        return 0;
    }
    // The rest's middle replaces the count written for the item; only the steps still shift it.
    double centre = (gs_p->c[AE] + gs_p->c[AW]) / 2.0 + stuff_p->start.steps * STEPSIZE;
    // The first two bytes of the string are its font and size, so reading starts at the third. The
    // width is that of the first character, or 0 if there is none.
    const char *p = stuff_p->string + 2;
    int font = (unsigned char)stuff_p->string[0];
    int size = (unsigned char)stuff_p->string[1];
    int code = next_str_char(&p, &font, &size);
    double w = code > 0 ? width(font, size, code) : 0.0;
    stuff_p->c[AX] = (float)centre;
    stuff_p->c[AW] = (float)(centre - w / 2.0);
    stuff_p->c[AE] = (float)(centre + w / 2.0);
    return 1;
}

int trygrid(MAINLL *mll_p, STUFF *stuff_p)
{
    int staffno = mll_p->u.staff_p->staffno;
    int whereused = svpath(staffno, GRIDSWHEREUSED)->gridswhereused;
    if (!Score.gridsatend && !whereused) {
        return 0;
    }
    GRID *grid_p = findgrid(stuff_p->string);
    if (grid_p == nullptr) {
        l_warning(stuff_p->inputfile, stuff_p->inputlineno, "no grid defined for chord %s",
                  ascii_str(stuff_p->string, YES, NO, MOD_CHORD));
        return 0;
    }
    // The used flag lets each grid add to the count once, however many chords name it.
    if (Score.gridsatend && !grid_p->used) {
        grid_p->used = YES;
        Atend_info.grids_used++;
    }
    // With grids only at the end the chord still had to be registered above, but its extent is
    // then that of its text.
    if (!whereused) {
        return 0;
    }
    float east = 0, west = 0;
    gridsize(grid_p, stuff_p->all ? 0 : staffno, nullptr, nullptr, &east, &west);
    // The name is centred over the grid, and the wider of the two sets each edge. A grid from
    // -0.15 to 0.2 under a name 0.5 wide gives -0.25 to 0.25 around x.
    double h = strwidth(stuff_p->string) / 2.0;
    stuff_p->c[AE] = (float)(stuff_p->c[AX] + std::max((double)east, h));
    stuff_p->c[AW] = (float)(stuff_p->c[AX] + std::min((double)west, -h));
    return 1;
}

void setstuff()
{
    debug(16, "setstuff");
    initstructs();
    // Both hold the latest entry passed, so at a staff they are the chords and the opening bar of
    // its measure. The pseudo bar of a clef entry replaces the real one, which lies on the
    // previous score.
    CHHEAD *chhead_p = nullptr;
    BAR *bar_p = nullptr;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_SSV:
            asgnssv(mll_p->u.ssv_p);
            break;
        case S_CHHEAD:
            chhead_p = mll_p->u.chhead_p;
            break;
        case S_BAR:
            bar_p = mll_p->u.bar_p;
            break;
        case S_CLEFSIG:
            if (mll_p->u.clefsig_p->bar_p != nullptr) {
                bar_p = mll_p->u.clefsig_p->bar_p;
            }
            break;
        case S_STAFF: {
            STAFF *staff_p = mll_p->u.staff_p;
            if (staff_p->visible != 1) {
                break;
            }
            double step = svpath(staff_p->staffno, STAFFSCALE)->staffscale * STEPSIZE;
            int vscheme = svpath(staff_p->staffno, VSCHEME)->vscheme;
            for (STUFF *st_p = staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
                set1stuff(mll_p, st_p, bar_p, chhead_p, vscheme, step);
            }
            break;
        }
        default:
            break;
        }
    }
}
