// Tablature printing.
#include "postscript/prtab.h"

#include <string>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/nav.h"
#include "core/rational.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "music/bar.h"
#include "postscript/emit.h"
#include "postscript/layoutqry.h"
#include "postscript/lines.h"
#include "postscript/muschar.h"
#include "postscript/pagestate.h"
#include "postscript/prcurve.h"
#include "postscript/prmisc.h"
#include "postscript/prnotes.h"
#include "postscript/prroll.h"
#include "postscript/prstems.h"
#include "postscript/prstring.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/measure.h"

namespace {

// Where the last bend arrow of each staff ended (its tip); y 0: none pending.
double Last_x_arrow[MAXSTAFFS + 1];
// pr_b_arrow and carry_bend chain from this position; pr_tab_groups zeroes it at a group without a
// bend.
double Last_y_arrow[MAXSTAFFS + 1];
// YES once "TAB" was printed for the staff; never cleared within a run, so
// only the first score shows it.
int did_tab_clef[MAXSTAFFS + 1];

// Height of one step of a tablature string spacing: the lines are 1.735
// steps apart.
constexpr double TABRATIO = 1.735;

int staff_index(int staffno)
{
    // Checked here because the result indexes the per-staff arrays, which end at MAXSTAFFS.
    if (staffno < 1 || staffno > MAXSTAFFS) {
        pfatal("tablature staff number %d out of range", staffno);
    }
    return staffno;
}

int music_char(const char *name)
{
    int font = FONT_MUSIC0;
    int small = 0;
    return find_char(name, &font, &small, 0);
}

int fret_of(const NOTE &note)
{
    // The fret number is kept in the first accidental slot. The cast keeps values above 127 from
    // turning negative where char is signed.
    return static_cast<unsigned char>(note.acclist[0]);
}

bool has_fret(const NOTE &note)
{
    return fret_of(note) != NOFRET;
}

// The same string's note in another group, or null.
const NOTE *same_string(const GRPSYL *gs_p, int string)
{
    for (int n = 0; n < gs_p->nnotes; n++) {
        // In tablature the letter field holds the string number, so this matches strings, not
        // pitches.
        if (gs_p->notelist[n].letter == string) {
            return &gs_p->notelist[n];
        }
    }
    return nullptr;
}

void pr_b_curve_to(float *x, float *y)
{
    // The caller sets points 0 and 5, and the four between are fractions of the distance. Point 1
    // keeps the start's y and point 4 the end's x, which gives the level start and upright finish.
    // From (0, 0) to (1, 1) they are (0.15, 0), (0.7, 0.2), (0.8, 0.3) and (1, 0.85).
    double dx = x[5] - x[0];
    double dy = y[5] - y[0];
    x[1] = static_cast<float>(x[0] + 0.15 * dx);
    y[1] = y[0];
    x[2] = static_cast<float>(x[0] + 0.7 * dx);
    y[2] = static_cast<float>(y[0] + 0.2 * dy);
    x[3] = static_cast<float>(x[5] - 0.2 * dx);
    y[3] = static_cast<float>(y[5] - 0.7 * dy);
    x[4] = x[5];
    y[4] = static_cast<float>(y[5] - 0.15 * dy);
    do_linetype(LINE_NORMAL);
    pr_allcurve(x, y, 6, 0.0, NO);
}

// A bend curve from (x0, y0) that leaves the note horizontally and arrives
// vertically just below the arrow tip above the group.
void pr_b_curve(double x0, double y0, const GRPSYL *gs_p, double ydelta)
{
    float x[6];
    float y[6];
    x[0] = static_cast<float>(x0);
    y[0] = static_cast<float>(y0);
    x[5] = gs_p->c[AX];
    // ydelta is the distance from the group's top down to the arrow tip, which leaves room for the
    // bend strings.
    y[5] = static_cast<float>(gs_p->c[AN] - ydelta - Stdpad);
    pr_b_curve_to(x, y);
}

double wedge_height(int code)
{
    // Uses the same nominal size 12 that arrowhead_at draws with, adjusted for the staff scale.
    return height(FONT_MUSIC0, adj_size(12, Staffscale, nullptr, -1), code);
}

// The arrowhead centred at (x, the tip y less half its height); that point
// becomes the staff's pending arrow end.
void arrowhead_at(int staffno, double x, double tip_y, int code)
{
    double y = tip_y - wedge_height(code) / 2.0;
    pr_muschar(x, y, code, 12, FONT_MUSIC0);
    Last_x_arrow[staff_index(staffno)] = x;
    Last_y_arrow[staff_index(staffno)] = y;
}

void pr_arrowhead(const GRPSYL *gs_p, double ydelta, int code)
{
    arrowhead_at(gs_p->staffno, gs_p->c[AX], gs_p->c[AN] - ydelta, code);
}

GRPSYL *previous_group(GRPSYL *gs_p, MAINLL *mll_p, MAINLL **prev_mll_p_p)
{
    *prev_mll_p_p = mll_p;
    // The search starts from the group's own entry; callers compare the pointer with mll_p
    // afterwards to learn whether the previous group is in another measure.
    return prevgrpsyl(gs_p, prev_mll_p_p);
}

double pr_bstring(GRPSYL *gs_p, const NOTE *note_p, MAINLL *mll_p, double height_above)
{
    // A bend down from a higher bend starts at the group instead of
    // straddling it, as the arrow comes from the left.
    bool left_aligned = false;
    // Only a note without a fret can go on from an earlier bend. If the same string had a bend of
    // 1 before and has 1/2 now, the string is left aligned.
    if (!has_fret(*note_p)) {
        MAINLL *prev_mll_p = nullptr;
        GRPSYL *prev_p = previous_group(gs_p, mll_p, &prev_mll_p);
        const NOTE *from_p = prev_p != nullptr ? same_string(prev_p, note_p->letter) : nullptr;
        left_aligned = from_p != nullptr && from_p->octave != 0 &&
                       GT(ratbend(from_p), ratbend(note_p));
    }
    std::string str = bend_string(note_p);
    double w = strwidth(str.c_str());
    double x = left_aligned ? gs_p->c[AX] : gs_p->c[AX] - w / 2.0;
    // The string's top goes height_above below the group's top, so several bend strings stack
    // downwards: after one 0.1 inch high, the next starts 0.1 lower.
    pr_string(x, gs_p->c[AN] - strascent(str.c_str()) - height_above, str.c_str(), J_LEFT,
              gs_p->inputfile, gs_p->inputlineno);
    return strheight(str.c_str());
}

double pr_tab_note(int i, GRPSYL *gs_p, double height_above, MAINLL *mll_p)
{
    // height_above is the running total of bend string heights that pr_tab_groups passes from note
    // to note. A result above 0 after the last note is its sign to draw an arrow, which is why a
    // release returns at least a point.
    NOTE *note_p = &gs_p->notelist[i];
    if (note_p->inhibitprint == YES || note_p->c == nullptr) {
        return height_above;
    }
    std::string fret = fret_string(note_p, gs_p);
    if (!fret.empty() && fret[0] != '\0') {
        double w = strwidth(fret.c_str());
        double h = strheight(fret.c_str());
        double x = note_p->c[AX];
        double y = note_p->c[AY];
        // The white box must come before the fret, or it would cover the digits as well as the
        // string line.
        if (vvpath(gs_p->staffno, gs_p->vno, TABWHITEBOX)->tabwhitebox == YES) {
            do_whitebox(x - w / 2.0, y - h / 2.0, x + w / 2.0, y + h / 2.0);
        }
        // Puts the top of the text half its height above the note's y, which centres it on the
        // string line.
        pr_string(x - w / 2.0, y + h / 2.0 - strascent(fret.c_str()), fret.c_str(), J_LEFT,
                  gs_p->inputfile, gs_p->inputlineno);
    }
    // Here octave holds the bend state: 0 for no bend, 1 for a release, other values for a bend
    // with a string to print.
    if (note_p->octave == 0) {
        return height_above;
    }
    if (note_p->octave != 1) {
        return height_above + pr_bstring(gs_p, note_p, mll_p, height_above);
    }
    // A release draws no string, but its arrow is still wanted.
    return height_above == 0.0 ? 1.0 / 72.0 : height_above;
}

void pr_b_arrow(GRPSYL *gs_p, MAINLL *mll_p, double height_above)
{
    // Draws one of three shapes. A bend with its own fret gets a straight upright arrow; a bend
    // from the previous group with no arrow pending gets curves from the notes; otherwise the
    // arrow continues from the staff's last arrowhead. The group must hold a bend or release,
    // which a height_above over 0 ensures.
    const int s = staff_index(gs_p->staffno);
    double ydelta = height_above + 2.0 * Stdpad;
    int ref = -1;
    // The first note with a bend stands for the whole group when the shape and direction are
    // chosen.
    for (int n = 0; n < gs_p->nnotes && ref < 0; n++) {
        if (gs_p->notelist[n].octave != 0) {
            ref = n;
        }
    }
    if (ref < 0) {
        pfatal("pr_b_arrow couldn't find note with bend");
    }
    // Done for the whole group up front, as the drawing below reads these coordinates without
    // further tests.
    for (int n = 0; n < gs_p->nnotes; n++) {
        if (gs_p->notelist[n].c == nullptr) {
            pfatal("tablature note without coordinates");
        }
    }
    const int uwedge = music_char("uwedge");
    const int wedge = music_char("wedge");
    NOTE &refnote = gs_p->notelist[ref];

    // A fretted bend starts at its own note, so the previous group and any pending arrow do not
    // matter.
    if (has_fret(refnote) && refnote.octave != 1) {
        do_linetype(LINE_NORMAL);
        draw_line(gs_p->c[AX], refnote.c[AN] + Stdpad, gs_p->c[AX], gs_p->c[AN] - ydelta);
        pr_arrowhead(gs_p, ydelta, uwedge);
        return;
    }

    MAINLL *prev_mll_p = nullptr;
    GRPSYL *prev_p = previous_group(gs_p, mll_p, &prev_mll_p);
    if (prev_p == nullptr) {
        l_ufatal(gs_p->inputfile, gs_p->inputlineno, "no previous chord for bend");
    }
    int carried = is_carried_in_bend(mll_p, prev_mll_p);
    // A previous group from another measure whose right edge lies to the right of this group, say
    // 7.2 against 1.1, must be on an earlier score. Its coordinates are then no use as a starting
    // point here.
    bool from_prev_score =
        (prev_mll_p != mll_p && prev_p->c[AE] > gs_p->c[AX]) || carried == YES;

    if (Last_y_arrow[s] == 0.0) {
        // Each bent note gets its own curve, and they all meet at the single arrowhead drawn after
        // the loop.
        for (int n = 0; n < gs_p->nnotes; n++) {
            const NOTE &note = gs_p->notelist[n];
            if (note.octave == 0) {
                continue;
            }
            if (from_prev_score) {
                // Starts just left of the group, at the height of the note's string.
                pr_b_curve(gs_p->c[AW] - 2.0 * Stepsize,
                           gs_p->c[AY] + note.stepsup * TABRATIO * Stepsize, gs_p, ydelta);
            } else {
                pr_b_curve(prev_p->c[AE] + Stdpad, note.c[AY] + Stdpad, gs_p, ydelta);
            }
        }
        pr_arrowhead(gs_p, ydelta, uwedge);
        return;
    }

    double x0 = Last_x_arrow[s];
    double y0 = Last_y_arrow[s];
    int dir = bend_dir(gs_p, ref, prev_p, carried);
    // The pending arrow was drawn elsewhere on the page, so both coordinates are replaced by a
    // start just left of this group.
    if (from_prev_score) {
        x0 = gs_p->c[AW] - 2.0 * Stepsize;
        if (refnote.octave == 1) {
            y0 = refnote.c[AN] + 2.0 * refnote.letter * TABRATIO * Stepsize;
            // Letter 0 would add no height, so it gets the same rise as letter 1: 2 * 1.735, or
            // 3.47 steps.
            if (refnote.letter == 0) {
                y0 += 2.0 * TABRATIO * Stepsize;
            }
        } else {
            y0 = gs_p->c[AN] - ydelta;
            // An upward bend starts 3 steps below the tip so that the curve has some height to
            // climb.
            if (dir == 1) {
                y0 -= 3.0 * Stepsize;
            }
        }
    }
    switch (dir) {
    case 1:
        pr_b_curve(x0, y0, gs_p, ydelta);
        pr_arrowhead(gs_p, ydelta, uwedge);
        break;
    case 2:
        // With this ydelta, the arrowhead's centre falls one Stdpad above the top of the reference
        // note.
        if (refnote.octave == 1 || ZE(ratbend(&refnote))) {
            // Back to no bend: the tip comes down to just above the fret.
            ydelta = gs_p->c[AN] - refnote.c[AN] - Stdpad - wedge_height(wedge) / 2.0;
        }
        pr_b_curve(x0, y0, gs_p, ydelta);
        pr_arrowhead(gs_p, ydelta, wedge);
        break;
    default: {
        // The bend is held: a level line ending in an arrowhead that
        // points right.
        do_linetype(LINE_NORMAL);
        draw_line(x0, y0, gs_p->c[AX], y0);
        outop(PSOP_GSAVE);
        do_rotate(90);
        // In the turned system the page point (x, y) is (y, -x).  The
        // arrowhead is centred on the line it ends, not on the bend's tip
        // above it, so it does not float half its height over the line.
        pr_muschar(y0, -gs_p->c[AX], wedge, 12, FONT_MUSIC0);
        outop(PSOP_GRESTORE);
        // Set by hand because this case bypasses arrowhead_at. Keeping y0 lets a bend held over
        // several groups stay on one level.
        Last_x_arrow[s] = gs_p->c[AX];
        Last_y_arrow[s] = y0;
        break;
    }
    }
}

// YES when a group of the next score continues or releases a bend.
const NOTE *continuing_note(const GRPSYL *gs_p, int *index_p)
{
    for (int n = 0; n < gs_p->nnotes; n++) {
        const NOTE &note = gs_p->notelist[n];
        // Counts a bend without a fret of its own, or a release. A fretted bend starts afresh and
        // needs nothing carried to it. The index is written only when a note is found.
        if ((note.octave != 0 && note.octave != 1 && !has_fret(note)) || note.octave == 1) {
            *index_p = n;
            return &note;
        }
    }
    return nullptr;
}

// YES when the score ends after the measure of the STAFF entry mll.
bool score_ends_after(MAINLL *mll_p)
{
    MAINLL *m_p = mll_p;
    while (m_p != nullptr && m_p->str != S_BAR) {
        m_p = m_p->next;
    }
    if (m_p == nullptr) {
        return false;
    }
    // After the measure's bar, a feed met before the next staff means the score ends. Reaching the
    // end of the list gives false, as no score follows to carry a bend into.
    for (m_p = m_p->next; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_FEED) {
            return true;
        }
        if (m_p->str == S_STAFF) {
            return false;
        }
    }
    return false;
}

// A bend that goes on in the next score: its arrow runs to the right
// margin here.
void carry_bend(GRPSYL *gs_p, MAINLL *mll_p)
{
    MAINLL *next_mll_p = mll_p;
    GRPSYL *next_p = nextgrpsyl(gs_p, &next_mll_p);
    if (next_p == nullptr) {
        return;
    }
    int index = 0;
    if (continuing_note(next_p, &index) == nullptr) {
        return;
    }
    const int s = staff_index(gs_p->staffno);
    // Positions are in unscaled inches, so the page width is divided by the scale: 8.5 at scale
    // 0.5 gives 17.
    double right = Score.pagewidth / Score.scale - eff_rightmargin(mll_p);
    // With an arrow pending, the bend is already up, so a level line towards the margin is enough.
    if (Last_y_arrow[s] != 0.0) {
        do_linetype(LINE_NORMAL);
        double x = right - Stepsize;
        draw_line(Last_x_arrow[s], Last_y_arrow[s], x, Last_y_arrow[s]);
        Last_x_arrow[s] = x;
        return;
    }
    // The next score's group may have more notes than this one: the arrow
    // then starts from this group's last note.
    if (gs_p->nnotes <= 0) {
        return;
    }
    if (index >= gs_p->nnotes) {
        index = gs_p->nnotes - 1;
    }
    const NOTE *note_p = &gs_p->notelist[index];
    if (note_p->c == nullptr) {
        return;
    }
    double x0 = note_p->c[AX] + Stdpad + notehorz(gs_p, note_p, RE);
    double y0 = note_p->c[AY];
    double endx = right - 2.5 * Stepsize;
    // Near the margin the curve still gets a width of 2 steps, so that it does not collapse or run
    // backwards.
    if (endx - x0 < 3.0 * Stepsize) {
        endx = x0 + 2.0 * Stepsize;
    }
    // The tip is 2.4 string spacings above the note, about 4.16 steps.
    double endy = y0 + 2.4 * TABRATIO * Stepsize;
    float x[6];
    float y[6];
    x[0] = static_cast<float>(x0);
    y[0] = static_cast<float>(y0);
    x[5] = static_cast<float>(endx);
    y[5] = static_cast<float>(endy - Stdpad);
    pr_b_curve_to(x, y);
    // This also records the pending arrow, so the first group of the next score takes the chained
    // path in pr_b_arrow.
    arrowhead_at(gs_p->staffno, endx, endy, music_char("uwedge"));
    do_linetype(LINE_DASHED);
    draw_line(x[5] + Stdpad, y[5] + 2.0 * Stdpad, x[5] + 3.5 * Stepsize, y[5] + 2.0 * Stdpad);
}

std::string one_letter(int size, char letter)
{
    // Builds a complete internal string, with font and size bytes first, so that it can be
    // measured and printed like any other.
    std::string s;
    s += static_cast<char>(FONT_HB);
    s += static_cast<char>(size);
    s += letter;
    return s;
}

} // namespace

int bend_dir(GRPSYL *gs_p, int i, GRPSYL *prevgs_p, int carried)
{
    if (gs_p == nullptr || prevgs_p == nullptr) {
        pfatal("null pointer passed to bend_dir");
    }
    const NOTE &note = gs_p->notelist[i];
    const NOTE *from_p = same_string(prevgs_p, note.letter);
    if (from_p == nullptr) {
        pfatal("couldn't find the note being bent from");
    }
    // A starting note without a bend is an input error unless the bend is carried in past an
    // ending; then it counts as a bend up.
    if (from_p->octave == 0) {
        if (carried == YES) {
            return 1;
        }
        l_ufatal(gs_p->inputfile, gs_p->inputlineno, "%s",
                 note.octave == 1 ? "bend release not preceded by a bend"
                                  : "no bend on note supposedly being bent from");
    }
    RATIONAL now = ratbend(&note);
    RATIONAL before = ratbend(from_p);
    // A bend of 1 after one of 1/2 gives 1, the reverse gives 2, and equal bends fall through to
    // 0, which pr_b_arrow draws as held.
    if (GT(now, before)) {
        return 1;
    }
    if (LT(now, before)) {
        return 2;
    }
    return 0;
}

int is_carried_in_bend(MAINLL *mll_p, MAINLL *prev_mll_p)
{
    if (mll_p == nullptr || prev_mll_p == nullptr || mll_p == prev_mll_p) {
        return NO;
    }
    int starts = 0;
    // Looks only at the entries strictly between the two measures. One ending start is just the
    // way into an ending; a second means that a whole ending lies between the groups.
    for (MAINLL *m_p = prev_mll_p->next; m_p != nullptr && m_p != mll_p; m_p = m_p->next) {
        const BAR *bar_p = nullptr;
        if (m_p->str == S_BAR) {
            bar_p = m_p->u.bar_p;
        } else if (m_p->str == S_CLEFSIG) {
            // A clefsig entry can hold a bar too, or none, hence the null test below.
            bar_p = m_p->u.clefsig_p->bar_p;
        }
        if (bar_p != nullptr && bar_p->endingloc == STARTITEM) {
            starts++;
        }
    }
    return starts > 1 ? YES : NO;
}

void pr_tab_groups(GRPSYL *gs_p, MAINLL *mll_p)
{
    STAFF *staff_p = mll_p->u.staff_p;
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        const int s = staff_index(gs_p->staffno);
        if (is_mrpt(gs_p)) {
            pr_mrpt(gs_p, staff_p);
        } else if (gs_p->basictime < -1) {
            // The note staff above shows the multirest when it is visible.
            if (gs_p->staffno > 1 && svpath(gs_p->staffno - 1, VISIBLE)->visible == NO) {
                pr_multirest(gs_p, staff_p);
            }
        } else {
            double height_above = 0.0;
            // All notes must be printed before the arrow, whose tip depends on the total height of
            // the bend strings.
            for (int n = 0; n < gs_p->nnotes; n++) {
                height_above = pr_tab_note(n, gs_p, height_above, mll_p);
            }
            if (height_above > 0.0) {
                pr_b_arrow(gs_p, mll_p, height_above);
            } else {
                // A group without a bend breaks the chain, so the next bend starts from a note and
                // not from an old arrowhead.
                Last_x_arrow[s] = 0.0;
                Last_y_arrow[s] = 0.0;
            }
            if (gs_p->slash_alt > 0 && gs_p->nnotes > 0) {
                // The slashes start at the stem's end, measured from the last note for an upward
                // stem and from the first for a downward one.
                if (gs_p->stemdir == UP) {
                    pr_slashes(gs_p, gs_p->c[AX],
                               gs_p->notelist[gs_p->nnotes - 1].c[AY] + gs_p->stemlen, -1, 0.0,
                               2.2 * Stdpad);
                } else {
                    pr_slashes(gs_p, gs_p->c[AX], gs_p->notelist[0].c[AY] - gs_p->stemlen, 1,
                               0.0, 2.2 * Stdpad);
                }
            }
            if (gets_roll(gs_p, staff_p, 0) != 0) {
                print_roll(gs_p);
            }
            pr_withlist(gs_p);
        }
        // Comes after the group's own arrow, because carry_bend extends the position that arrow
        // left pending.
        if (gs_p->next == nullptr && score_ends_after(mll_p)) {
            carry_bend(gs_p, mll_p);
        }
    }
}

double pr_tabclef(int staffno, double x, int really_print, int size)
{
    const int s = staff_index(staffno);
    int lines = svpath(staffno, STAFFLINES)->stafflines;
    // The nominal letter size grows with the number of staff lines. It is then scaled in whole
    // numbers: six lines at size 9 give 20 * 9 / 12 = 15.
    int letter = lines <= 3 ? 7 : (lines == 4 ? 13 : (lines == 5 ? 16 : 20));
    if (size != 12) {
        letter = letter * size / 12;
    }
    letter = adj_size(letter, Staffscale, nullptr, -1);

    double widest = 0.0;
    for (const char *p = "TAB"; *p != '\0'; p++) {
        double w = strwidth(one_letter(letter, *p).c_str());
        widest = w > widest ? w : widest;
    }
    if (really_print == YES && did_tab_clef[s] == NO) {
        double t_height = strheight(one_letter(letter, 'T').c_str());
        // The baselines fall at 0.5, -0.5 and -1.5 letter heights from the staff's y, so the three
        // letters are centred on it, apart from the small Stdpad lift.
        double y = Staffs_y[s] + t_height / 2.0 + Stdpad;
        for (const char *p = "TAB"; *p != '\0'; p++) {
            // The line number of -1 turns off the edge-of-page warning, as the clef comes from no
            // input line.
            pr_string(x + 3.0 * Stdpad, y, one_letter(letter, *p).c_str(), J_LEFT, nullptr, -1);
            y -= t_height;
        }
    }
    if (really_print == YES) {
        // Set only when really printing, so a call that just asks for the width does not use up
        // the one clef.
        did_tab_clef[s] = YES;
    }
    // Three Stdpads on each side of the letters, matching the offset they are printed at.
    return widest + 6.0 * Stdpad;
}

void reset_tab_printing()
{
    // Afterwards each staff prints its clef again and its next bend finds no arrow to chain from.
    for (int s = 0; s <= MAXSTAFFS; s++) {
        Last_x_arrow[s] = 0.0;
        Last_y_arrow[s] = 0.0;
        did_tab_clef[s] = NO;
    }
}
