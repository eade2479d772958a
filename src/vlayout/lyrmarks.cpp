// Lyrics verse by verse, pedal marks, ending brackets and rehearsal marks,
// each placed as a block on the rectangle table of one side of a staff.
#include "vlayout/lyrmarks.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/rectab.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "music/lyrics.h"
#include "postscript/layoutqry.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/measure.h"
#include "vlayout/extender.h"
#include "vlayout/scoreindex.h"
#include "vlayout/stackstuff.h"

namespace {

// Each placing routine here works on one staff of one score: it finds how wide and how high its
// marks are, claims a rectangle for them in Rectab through stackit or add_stackrect, then writes
// the resulting y back to syllables, pedal items or bars. Rectab and Reclim are shared by all of
// them, so the order of calls decides what lies nearer the staff. Pedal marks read the lowest edge
// in the table and so depend on what was placed before them. Routines that walk the main list and
// apply SSVs save the SSV state first and restore it afterwards.
constexpr int C_BEGPED = 70;              // "begped" in music font 117
constexpr double LYRPAD = 1.0 / 3.0;      // room beside a lyrics block, inches
constexpr double ENDINGHEIGHT = 13.0 / 72.0;
constexpr double STEPSIZE = 1.0 / 24.0;   // one unscaled step

// Gives an empty string when there is no entry or no file name, so the %s of the debug calls gets
// a valid pointer.
const char *file_of(const MAINLL *mll_p)
{
    return mll_p != nullptr && mll_p->inputfile != nullptr ? mll_p->inputfile : "";
}

int line_of(const MAINLL *mll_p)
{
    return mll_p != nullptr ? mll_p->inputlineno : 0;
}

// Returns a reference, so callers edit the table in place. The index is not checked, and the code
// below takes Reclim - 1 as the rectangle added last.
RECTAB &entry(int i)
{
    return Rectab[static_cast<std::size_t>(i)];
}

// Converts the page width to the unscaled units used for coordinates: a width of 8 at a scale of
// 0.5 gives 16.
double page_width()
{
    return Score.pagewidth / Score.scale;
}

// Every S_STAFF entry of staff s in the score, in order.
void for_staffs(MAINLL *feed_p, int s, const std::function<void(MAINLL *)> &visit)
{
    // Goes through the score's index and visits staff entries alone. Code that must also apply the
    // SSVs between them walks the main list itself.
    for (const StaffEntry &entry : staff_entries(score_index(feed_p), s)) {
        visit(entry.mll_p);
    }
}

// Every syllable list of the staff with that place (and verse, unless
// verse is -1).
void for_lists(STAFF *staff_p, int place, int verse, const std::function<void(GRPSYL *)> &visit)
{
    if (staff_p->sylplace == nullptr || staff_p->syls_p == nullptr) {
        return;
    }
    for (int l = 0; l < staff_p->nsyllists; l++) {
        GRPSYL *list_p = staff_p->syls_p[l];
        // Verse 0 is a real verse number, which is why a negative number stands for any verse.
        if (staff_p->sylplace[l] == place && list_p != nullptr &&
            (verse < 0 || list_p->vno == verse)) {
            visit(list_p);
        }
    }
}

// The west and east of every syllable of the listed verses.
void verse_extent(MAINLL *feed_p, int s, int place, const std::vector<int> &verses,
                  double *west_p, double *east_p)
{
    *west_p = page_width();
    *east_p = 0.0;
    // The extent starts inside out, west at the page's right edge and east at 0, so the first
    // syllable sets both. If no syllable matches, west stays right of east.
    for_staffs(feed_p, s, [&](MAINLL *m_p) {
        for_lists(m_p->u.staff_p, place, -1, [&](GRPSYL *list_p) {
            if (std::find(verses.begin(), verses.end(), list_p->vno) == verses.end()) {
                return;
            }
            // Spaces count here too, since has_text is not asked, so the block covers the full
            // width of the lists.
            for (GRPSYL *syl_p = list_p; syl_p != nullptr; syl_p = syl_p->next) {
                *west_p = std::min(*west_p, static_cast<double>(syl_p->c[AW]));
                *east_p = std::max(*east_p, static_cast<double>(syl_p->c[AE]));
            }
        });
    });
}

bool has_text(const GRPSYL *syl_p)
{
    return syl_p->grpcont != SPACE && syl_p->syllable != nullptr;
}

// Family and font are looked up separately and added to make one font number. The result follows
// the SSV state at the time of the call, so it can change during a walk that applies SSVs.
int lyrics_font(int s)
{
    return svpath(s, LYRICSFONTFAMILY)->lyricsfamily + svpath(s, LYRICSFONT)->lyricsfont;
}

int lyrics_size(int s)
{
    return svpath(s, LYRICSSIZE)->lyricssize;
}

// Puts the new record in front of the list and returns it. The caller must store the result as the
// bar's new head, or the record is lost.
MARKCOORD *push_markcoord(MARKCOORD *head_p, int s, double ry)
{
    MARKCOORD *mc_p = new_zeroed_record<MARKCOORD>();
    mc_p->staffno = static_cast<short>(s);
    mc_p->ry = static_cast<float>(ry);
    mc_p->next = head_p;
    return mc_p;
}

// The pseudo bar of the score whose FEED is feed_p, NULL if it has none.
BAR *pseudo_bar(MAINLL *feed_p)
{
    // Looks at the entry right after the FEED and no further. feed_p itself must not be null.
    MAINLL *m_p = feed_p->next;
    if (m_p != nullptr && m_p->str == S_CLEFSIG) {
        return m_p->u.clefsig_p->bar_p;
    }
    return nullptr;
}

// From m_p on (itself included): the first BAR ending an ending, the next
// FEED, or NULL when the list ends first.
MAINLL *ending_end(MAINLL *m_p)
{
    // The test includes m_p itself, so a bar that is an ENDITEM comes back unchanged. doendings
    // relies on this to recognise a run with no length.
    for (; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_FEED) {
            return m_p;
        }
        if (m_p->str == S_BAR && m_p->u.bar_p->endingloc == ENDITEM) {
            return m_p;
        }
    }
    return nullptr;
}

// One rehearsal mark above staff s.
void onereh(BAR *bar_p, int s)
{
    char *text = get_reh_string(bar_p, s);
    if (text == nullptr) {
        return;
    }
    double height = strheight(text);
    // The text is shifted left so that the point left_width in from its west edge falls on the
    // bar. With the bar at 4.0, a left width of 0.25 and a text width of 1.0, the mark runs from
    // 3.75 to 4.75.
    double west = bar_p->c[AX] - left_width(text);
    double east = west + strwidth(text);
    // A distance given on the bar wins over the DIST parameter. It counts in steps from the
    // staff's edge, so 6 steps add 6/24 = 0.25 to half the staff height.
    double k = bar_p->dist_usage != SD_NONE ? bar_p->dist : svpath(s, DIST)->dist;
    double d = halfstaffhi(s) + k * STEPSIZE;
    double south;
    // A forced distance is used as it stands, even over marks already there. The rectangle still
    // goes into the table so that later marks can stack against it.
    if (bar_p->dist_usage == SD_FORCE) {
        south = d;
        add_stackrect(d + height, d, west, east);
    } else {
        south = stackit(west, east, height, d, PL_ABOVE);
    }
    // South is the bottom of the text, while the stored y is its baseline, hence the descent
    // added.
    bar_p->reh_p = push_markcoord(bar_p->reh_p, s, south + strdescent(text));
    // get_reh_string may hand back the bar's own string, which the bar keeps. Any other pointer is
    // a separate buffer and is freed here.
    if (text != bar_p->reh_string) {
        delete[] text;
    }
}

}  // namespace

// Claims a page-tall block first, lays the verse lines out from its inner edge, and at the end
// cuts the block down to the height really used.
void dolyrics(MAINLL *feed_p, int s, int place)
{
    debug(32, "dolyrics file=%s line=%d s=%d place=%d", file_of(feed_p), line_of(feed_p), s, place);
    if (Maxverses <= 0 || feed_p == nullptr) {
        return;
    }
    bool has0 = false;
    bool hasother = false;
    std::vector<int> verses;
    for_staffs(feed_p, s, [&](MAINLL *m_p) {
        for_lists(m_p->u.staff_p, place, -1, [&](GRPSYL *list_p) {
            if (list_p->vno == 0) {
                has0 = true;
            } else {
                hasother = true;
            }
            if (std::find(verses.begin(), verses.end(), list_p->vno) == verses.end()) {
                verses.push_back(list_p->vno);
            }
        });
    });
    if (!has0 && !hasother) {
        return;
    }
    // With numbered verses present, verse 0 is held back and placed later. On its own it stays in
    // the list and is laid out like any other verse.
    if (hasother) {
        verses.erase(std::remove(verses.begin(), verses.end(), 0), verses.end());
    }
    // Highest number first suits stacking upward: verses 3, 2, 1 leave verse 1 on top. Below the
    // staff the order is reversed and the lines go downward.
    std::sort(verses.begin(), verses.end(), std::greater<int>());

    double west = 0.0;
    double east = 0.0;
    verse_extent(feed_p, s, place, verses, &west, &east);
    double distance = place == PL_BETWEEN
                          ? 0.0
                          : halfstaffhi(s) + svpath(s, LYRICSDIST)->lyricsdist * Stepsize;

    // A block as tall as the page settles beyond everything already placed
    // over its width: lyrics are never fitted into a gap.
    stackit(west - LYRPAD, east + LYRPAD, Score.pageheight / Score.scale, distance, place);
    // The index is kept because placing verse 0 later adds another rectangle, after which Reclim -
    // 1 is no longer this block.
    int block = Reclim - 1;
    bool below = place == PL_BELOW;
    // Start is the edge nearest the staff: the north edge for a block below, the south edge
    // otherwise. It moves outward by one line per verse.
    double start = below ? entry(block).n : entry(block).s;

    // Verse 1 is always the top line.
    std::vector<int> order = verses;
    if (below) {
        std::reverse(order.begin(), order.end());
    }
    for (int verse : order) {
        float asc = 0.0f;
        float des = 0.0f;
        getvsize(feed_p, s, place, verse, &asc, &des);
        // Below, with start at -0.5, ascent 0.15 and descent 0.05, the baseline is -0.65 and the
        // next line starts at -0.7. Otherwise the line grows upward, so the descent comes first.
        double baseline = below ? start - asc : start + des;
        setsylvert(feed_p, s, place, verse, baseline);
        start = below ? baseline - des : baseline + asc;
    }

    if (has0 && hasother) {
        float asc = 0.0f;
        float des = 0.0f;
        getvsize(feed_p, s, place, 0, &asc, &des);
        // Start has by now reached the outer edge of the numbered verses, so this is the middle of
        // the space they fill.
        double mid = below ? (entry(block).n + start) / 2.0 : (start + entry(block).s) / 2.0;
        verse_extent(feed_p, s, place, std::vector<int>{0}, &west, &east);
        // The block is flattened before verse 0 is stacked. At its full page height it would push
        // verse 0 out beyond it.
        entry(block).n = 0.0f;
        entry(block).s = 0.0f;
        double h = static_cast<double>(asc) + des;
        // Stacking wants the distance to the near edge of the line, positive on either side of the
        // staff. Below, a mid of -1.0 and a height of 0.2 give 0.9, as does a mid of 1.0 above.
        double d = below ? -mid - h / 2.0 : mid - h / 2.0;
        // Between staffs the line is stacked upward from its distance as
        // above the staff; the floor alone would drop it below the verses.
        double south = stackit(west - LYRPAD, east + LYRPAD, h, d,
                               place == PL_BETWEEN ? PL_ABOVE : place);
        // Stacking verse 0 put its rectangle last. The swap makes the numbered verses' block the
        // last entry again, since the final step resizes whatever is at Reclim - 1.
        std::swap(entry(Reclim - 1), entry(Reclim - 2));
        setsylvert(feed_p, s, place, 0, south + des);
    }

    // The block now reaches from the middle line to the outer edge of the verses. Left at page
    // height, it would drive every later mark on this side off the page.
    RECTAB &r = entry(Reclim - 1);
    if (below) {
        r.n = 0.0f;
        r.s = static_cast<float>(start);
    } else {
        r.n = static_cast<float>(start);
        r.s = 0.0f;
    }
}

void getvsize(MAINLL *feed_p, int s, int place, int verse, float *asc_p, float *des_p)
{
    // The font's own ascent and descent are the least a line can get, so a verse with low letters
    // or no text still takes a normal line.
    double asc = fontascent(lyrics_font(s), lyrics_size(s)) * Staffscale;
    double des = fontdescent(lyrics_font(s), lyrics_size(s)) * Staffscale;
    // The walk applies the SSVs it meets so that font and size are those in force at each point.
    // The caller's state must come back afterwards.
    savessvstate();
    for (MAINLL *m_p = feed_p->next; m_p != nullptr && m_p->str != S_FEED; m_p = m_p->next) {
        if (m_p->str == S_SSV) {
            const SSV *ssv_p = m_p->u.ssv_p;
            asgnssv(ssv_p);
            if (ssv_p->used[LYRICSFONT] == 1 || ssv_p->used[LYRICSFONTFAMILY] == 1) {
                asc = std::max(asc, fontascent(lyrics_font(s), lyrics_size(s)) * Staffscale);
            }
            if (ssv_p->used[LYRICSSIZE] == 1) {
                des = std::max(des, fontdescent(lyrics_font(s), lyrics_size(s)) * Staffscale);
            }
        } else if (m_p->str == S_STAFF && m_p->u.staff_p->staffno == s) {
            const GRPSYL *list_p = find_verse_place(m_p->u.staff_p, verse, place);
            for (; list_p != nullptr; list_p = list_p->next) {
                if (has_text(list_p)) {
                    // A single syllable can be taller or deeper than the font's figures, and then
                    // sets the height for the whole line.
                    asc = std::max(asc, strascent(list_p->syllable));
                    des = std::max(des, strdescent(list_p->syllable));
                }
            }
        }
    }
    restoressvstate();
    *asc_p = static_cast<float>(asc);
    *des_p = static_cast<float>(des);
}

// Every syllable with text gets the same baseline, while its north and south come from its own
// ascent and descent. The baseline must be final, as an extender is carried on from here.
void setsylvert(MAINLL *feed_p, int s, int place, int verse, double baseline)
{
    MAINLL *last_mll_p = nullptr;
    GRPSYL *last_p = nullptr;
    for_staffs(feed_p, s, [&](MAINLL *m_p) {
        GRPSYL *first_p = find_verse_place(m_p->u.staff_p, verse, place);
        for_lists(m_p->u.staff_p, place, verse, [&](GRPSYL *list_p) {
            for (GRPSYL *syl_p = list_p; syl_p != nullptr; syl_p = syl_p->next) {
                if (!has_text(syl_p)) {
                    continue;
                }
                syl_p->c[RY] = static_cast<float>(baseline);
                syl_p->c[RN] = static_cast<float>(baseline + strascent(syl_p->syllable));
                syl_p->c[RS] = static_cast<float>(baseline - strdescent(syl_p->syllable));
                // The carry-over looks at the last syllable of the first
                // list of this verse, so that is the one remembered.
                if (list_p == first_p) {
                    last_mll_p = m_p;
                    last_p = syl_p;
                }
            }
        });
    });
    // Checked after the whole score is done, because only then is last_p the last syllable with
    // text. It stays null when the verse has none here.
    if (last_p != nullptr && has_extender(last_p->syllable)) {
        cont_extender(last_mll_p, place, verse);
    }
}

void dopedal(MAINLL *feed_p, int s)
{
    debug(32, "dopedal file=%s line=%d s=%d", file_of(feed_p), line_of(feed_p), s);
    if (feed_p == nullptr) {
        return;
    }
    // Takes the lowest south edge of the whole table, whatever its x, so all pedal marks line up.
    // Edges at -0.5 and -0.9 give -0.9; an empty table gives 0, the middle line.
    double lowest = 0.0;
    for (int i = 0; i < Reclim; i++) {
        lowest = std::min(lowest, static_cast<double>(entry(i).s));
    }
    double bottom = 0.0;
    savessvstate();
    for (MAINLL *m_p = feed_p->next; m_p != nullptr && m_p->str != S_FEED; m_p = m_p->next) {
        if (m_p->str == S_SSV) {
            asgnssv(m_p->u.ssv_p);
            continue;
        }
        if (m_p->str != S_STAFF || m_p->u.staff_p->staffno != s) {
            continue;
        }
        for (STUFF *st_p = m_p->u.staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
            if (st_p->stuff_type != ST_PEDAL) {
                continue;
            }
            double asc;
            double height;
            // The style is looked up for each item, since an SSV in mid-score may switch between
            // the music character and the Ped_start text.
            if (svpath(s, PEDSTYLE)->pedstyle == 0) {
                asc = ascent(FONT_MUSIC, 12, C_BEGPED);
                height = ::height(FONT_MUSIC, 12, C_BEGPED);
            } else {
                asc = strascent(Ped_start);
                height = strheight(Ped_start);
            }
            // An item marked for all staffs takes the score's staffscale rather than this staff's.
            double scale = st_p->all ? Score.staffscale : Staffscale;
            // The top touches the lowest edge found. With lowest at -0.9, ascent 0.2, height 0.3
            // and scale 1, the baseline is -1.1 and the south edge -1.2.
            st_p->c[RN] = static_cast<float>(lowest);
            st_p->c[RY] = static_cast<float>(lowest - asc * scale);
            st_p->c[RS] = static_cast<float>(lowest - height * scale);
            bottom = std::min(bottom, static_cast<double>(st_p->c[RS]));
        }
    }
    restoressvstate();
    // Bottom is still 0 when no pedal item was found, and then nothing is claimed. Otherwise the
    // strip covers the full page width.
    if (bottom < 0.0) {
        add_stackrect(lowest, bottom, 0.0, page_width());
    }
}

void doendings(MAINLL *feed_p, int s)
{
    debug(32, "doendings file=%s line=%d s=%d", file_of(feed_p), line_of(feed_p), s);
    if (feed_p == nullptr || has_ending(s) != YES) {
        return;
    }
    MAINLL *m_p = feed_p->next;
    const BAR *pseudo_p = pseudo_bar(feed_p);
    if (pseudo_p != nullptr && pseudo_p->endingloc != NOITEM) {
        // An ending continued from the previous score.
        MAINLL *end_p = ending_end(m_p);
        storeend(feed_p, end_p, s);
        if (end_p == nullptr || end_p->str == S_FEED) {
            return;
        }
        // The search goes on after the bar that closed the continued ending, so that bar is not
        // taken for the start of a new run.
        m_p = end_p->next;
    }
    while (m_p != nullptr && m_p->str != S_FEED) {
        if (m_p->str == S_BAR && m_p->u.bar_p->endingloc != NOITEM) {
            // The end of the list ends a run as the next score would.
            MAINLL *end_p = ending_end(m_p);
            // A bar that is itself an ENDITEM has no run to draw from it, so it is passed over.
            if (end_p != m_p) {
                storeend(m_p, end_p, s);
            }
            if (end_p == nullptr || end_p->str == S_FEED) {
                return;
            }
            // Jumps to the closing bar, and the step below moves past it. Starts inside the run
            // are handled by storeend and must not open a second run.
            m_p = end_p;
        }
        m_p = m_p->next;
    }
}

void storeend(MAINLL *start_p, MAINLL *end_p, int s)
{
    BAR *startbar_p = start_p->str == S_FEED ? pseudo_bar(start_p)
                      : start_p->str == S_BAR ? start_p->u.bar_p
                                              : nullptr;
    // The bracket takes its left end from a bar, so a start that gives none is a fatal internal
    // error.
    if (startbar_p == nullptr) {
        l_pfatal(file_of(start_p), line_of(start_p), "ending run starts at no bar");
    }
    double x1 = startbar_p->c[AX];
    double x2;
    if (end_p != nullptr && end_p->str == S_BAR) {
        x2 = end_p->u.bar_p->c[AX];
    } else {
        // Without a closing bar the bracket runs to the right margin, as of the next FEED, or of
        // the run's start when the list ends.
        x2 = page_width() - eff_rightmargin(end_p != nullptr ? end_p : start_p);
    }
    // A bracket never reaches back past its start.
    x2 = std::max(x1, x2);
    double south = stackit(x1, x2, ENDINGHEIGHT, 0.0, PL_ABOVE);
    // Nothing placed later fits under the bracket.
    add_stackrect(south + ENDINGHEIGHT, 0.0, x1, x2);

    // The loop below sees S_BAR entries alone, so the pseudo bar of a continued ending needs its
    // record made here.
    if (start_p->str == S_FEED) {
        startbar_p->ending_p = push_markcoord(startbar_p->ending_p, s, south);
    }
    // Each ending that starts within the run gets the same south, which keeps neighbouring
    // brackets level. The closing bar is left out.
    for (MAINLL *m_p = start_p; m_p != nullptr && m_p != end_p; m_p = m_p->next) {
        if (m_p->str == S_BAR && m_p->u.bar_p->endingloc == STARTITEM) {
            BAR *bar_p = m_p->u.bar_p;
            bar_p->ending_p = push_markcoord(bar_p->ending_p, s, south);
        }
    }
}

void dorehears(MAINLL *feed_p, int s)
{
    debug(32, "dorehears file=%s line=%d s=%d", file_of(feed_p), line_of(feed_p), s);
    // The has_ending test picks the staffs for rehearsal marks as well as for endings.
    if (feed_p == nullptr || has_ending(s) != YES) {
        return;
    }
    // onereh reads DIST through svpath, so SSVs are applied on the way to give each mark the value
    // in force at its bar.
    savessvstate();
    BAR *pseudo_p = pseudo_bar(feed_p);
    // The pseudo bar hangs on the CLEFSIG entry, which the loop below does not look into, so its
    // mark is placed first.
    if (pseudo_p != nullptr && pseudo_p->reh_type != 0) {
        onereh(pseudo_p, s);
    }
    for (MAINLL *m_p = feed_p->next; m_p != nullptr && m_p->str != S_FEED; m_p = m_p->next) {
        if (m_p->str == S_SSV) {
            asgnssv(m_p->u.ssv_p);
        } else if (m_p->str == S_BAR && m_p->u.bar_p->reh_type != 0) {
            onereh(m_p->u.bar_p, s);
        }
    }
    restoressvstate();
}
