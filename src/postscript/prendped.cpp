// Ending brackets and pedal marks.
#include "postscript/prendped.h"

#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "postscript/layoutqry.h"
#include "postscript/lines.h"
#include "postscript/pagestate.h"
#include "postscript/prstring.h"
#include "text/istring.h"
#include "text/measure.h"

namespace {

// Codes of the pedal characters of the music font.
constexpr int C_BEGPED = 70;
constexpr int C_PEDAL = 71;
constexpr int C_ENDPED = 72;

// Values of the pedstyle parameter.
constexpr int P_LINE = 0;
constexpr int P_ALTPEDSTAR = 2;

// Where each staff's pending pedal line starts (0: no pedal down) and the
// y it is drawn at.
float Last_ped_x[MAXSTAFFS + 1];
// pr_ped_char records this for each mark it draws, whatever the pedal style. pr_ped_bar reads it,
// and a value of zero or less there while a pedal is down is fatal.
float Last_ped_y[MAXSTAFFS + 1];
// The label of the ending being collected, carried from one score to the
// next.
char *Endlabel = nullptr;

// An ending may begin at a real bar or at the pseudo bar attached to a clefsig, so callers get the
// BAR through here instead of reading the union themselves. Any other entry is fatal, and so is a
// clefsig without a pseudo bar.
const BAR *bar_of(const MAINLL *mll_p)
{
    if (mll_p->str == S_BAR) {
        return mll_p->u.bar_p;
    }
    if (mll_p->str == S_CLEFSIG && mll_p->u.clefsig_p->bar_p != nullptr) {
        return mll_p->u.clefsig_p->bar_p;
    }
    pfatal("bad struct type passed to draw_ending");
}

// The upright runs from y + 1/72 to y + 12/72 at x + 1/36, which is exactly where pr_end_line
// starts its horizontal, so the two meet in a corner. Change these offsets in both functions
// together.
void pr_endlabel(double x, double y, const char *label)
{
    double xx = x + 1.0 / 36.0;
    draw_line(xx, y + 1.0 / 72.0, xx, y + 13.0 / 72.0 - 1.0 / 72.0);
    pr_string(xx + 1.0 / 24.0, y + 1.0 / 36.0, label, J_LEFT, nullptr, -1);
}

// The line is inset 1/36 at both ends, which leaves 1/18 between two endings that share a bar. The
// closing hook drops from y + 12/72 to y + 1/72, level with the foot of the label's upright.
void pr_end_line(double x1, double x2, double y, int openend)
{
    double yy = y + 12.0 / 72.0;
    double xe = x2 - 1.0 / 36.0;
    draw_line(x1 + 1.0 / 36.0, yy, xe, yy);
    if (openend == NO) {
        draw_line(xe, yy, xe, yy - 13.0 / 72.0 + 1.0 / 36.0);
    }
}

void draw_ending(int staffno, double ry, const MAINLL *start_p, const MAINLL *end_p,
                 const char *label, int openend)
{
    double x1 = bar_of(start_p)->c[AX];
    double y = Staffs_y[staffno] + ry;
    do_linetype(LINE_NORMAL);
    // Without a label the left upright is left out too, not just the text.
    if (label != nullptr) {
        pr_endlabel(x1, y, label);
    }
    pr_end_line(x1, bar_of(end_p)->c[AX], y, openend);
}

void do_endings(const MAINLL *start_p, const MAINLL *end_p, const char *label, int openend)
{
    const BAR *end_bar_p = bar_of(end_p);
    if (end_bar_p->endingloc == ENDITEM &&
        (end_bar_p->bartype == SINGLEBAR || end_bar_p->bartype == INVISBAR)) {
        // More music after a plain bar: the last ending stays open.
        for (const MAINLL *m_p = end_p->next; m_p != nullptr; m_p = m_p->next) {
            // The search runs on past the end of the score, to the end of the list. Only when no
            // staff follows at all does a plain bar keep the openend value passed in.
            if (m_p->str == S_STAFF) {
                openend = YES;
                break;
            }
        }
    }
    // The starting bar's marks decide which staffs get a bracket and at what height; those of the
    // closing bar are not consulted.
    for (const MARKCOORD *mc_p = bar_of(start_p)->ending_p; mc_p != nullptr; mc_p = mc_p->next) {
        if (mc_p->staffno < 1 || mc_p->staffno > MAXSTAFFS) {
            pfatal("ending on staff %d out of range", mc_p->staffno);
        }
        draw_ending(mc_p->staffno, mc_p->ry, start_p, end_p, label, openend);
    }
}

// The first character of a pedal string: a character of the music font.
int ped_char(const char *string)
{
    // The bytes are read unsigned so that codes above 127 do not turn negative. The first two are
    // font and size, so the character is normally the third; after a music command and its
    // argument it is the fifth. A 0 result ends in pr_ped_char's bad character error.
    const unsigned char *s = reinterpret_cast<const unsigned char *>(string);
    if (s[0] == 0 || s[1] == 0) {
        return 0;
    }
    if (is_music_cmd(s[2]) && s[3] != 0) {
        return s[4];
    }
    return s[2];
}

// One of the pedal star marks, at the staff's scale.
std::string ped_mark(const char *mark, const STUFF *stuff_p)
{
    // Resizing works on a copy because the mark strings are shared by all staffs, and the next
    // staff may have another scale.
    std::string copy = mark;
    if (Staffscale != 1.0f) {
        resize_string(copy.data(), Staffscale, stuff_p->inputfile, stuff_p->inputlineno);
    }
    return copy;
}

bool is_first_feed(const MAINLL *mll_p)
{
    for (const MAINLL *m_p = mll_p->prev; m_p != nullptr; m_p = m_p->prev) {
        if (m_p->str == S_FEED) {
            return false;
        }
    }
    return true;
}

} // namespace

void init_endped()
{
    for (int s = 0; s <= MAXSTAFFS; s++) {
        Last_ped_x[s] = 0.0f;
        Last_ped_y[s] = 0.0f;
    }
    Endlabel = nullptr;
    // Slot 0 tells whether a snapshot is held; slots 1 to MAXSTAFFS hold the state of each staff.
    Ped_snapshot[0] = NO;
}

void pr_endings(MAINLL *mll_p)
{
    debug(512, "pr_endings");
    // Only back to the previous FEED, so the walk stays linear.
    if (is_first_feed(mll_p)) {
        init_endped();
    }
    const MAINLL *start_p = nullptr;
    const MAINLL *last_p = nullptr;
    for (MAINLL *m_p = mll_p->next; m_p != nullptr && m_p->str != S_FEED; m_p = m_p->next) {
        if (m_p->str == S_CLEFSIG) {
            const BAR *pseudo_p = m_p->u.clefsig_p->bar_p;
            // A pseudo bar with an ending location reopens the ending at the left of this score,
            // since start_p does not survive from the previous call.
            if (pseudo_p != nullptr && pseudo_p->endingloc != NOITEM) {
                start_p = m_p;
                Endlabel = pseudo_p->endinglabel;
            }
            continue;
        }
        if (m_p->str != S_BAR) {
            continue;
        }
        const BAR *bar_p = m_p->u.bar_p;
        switch (bar_p->endingloc) {
        case STARTITEM:
            // One bar can close an ending and open the next, so the old bracket must be drawn
            // before its label and start are overwritten.
            if (start_p != nullptr) {
                do_endings(start_p, m_p, Endlabel, NO);
            }
            Endlabel = bar_p->endinglabel;
            start_p = last_p = m_p;
            break;
        case ENDITEM:
            if (start_p == nullptr) {
                pfatal("ending without beginning");
            }
            [[fallthrough]];
        case NOITEM:
            // ENDITEM and NOITEM both close whatever is open; they differ only in that NOITEM is
            // allowed when nothing is.
            last_p = m_p;
            if (start_p != nullptr) {
                do_endings(start_p, m_p, Endlabel, NO);
            }
            Endlabel = nullptr;
            start_p = nullptr;
            break;
        case INITEM:
            last_p = m_p;
            break;
        default:
            pfatal("bad endingloc value");
        }
    }
    // An ending begun at the score's last bar is drawn on the next score.
    if (start_p != nullptr && last_p != nullptr && last_p != start_p) {
        // last_p is set only at S_BAR entries, so its bar_p can be read directly. If that bar is
        // still inside the ending, the right end stays open.
        do_endings(start_p, last_p, Endlabel, last_p->u.bar_p->endingloc == INITEM ? YES : NO);
    }
}

void pr_ped_char(STUFF *stuff_p, int staffno)
{
    if (staffno < 1 || staffno > MAXSTAFFS) {
        pfatal("pedal mark on staff %d out of range", staffno);
    }
    const double t = Stdpad / 3.0;
    if (stuff_p->string == nullptr) {
        // A pedal held over from the previous score: its line starts here.
        Last_ped_x[staffno] = stuff_p->c[AX];
        Last_ped_y[staffno] = stuff_p->c[AY];
        return;
    }
    int ch = ped_char(stuff_p->string);
    int style = svpath(staffno, PEDSTYLE)->pedstyle;
    double x = stuff_p->c[AX];
    double y = stuff_p->c[AY];

    // The line reaches t into the new mark so that they join without a gap. It is skipped when the
    // pending start already lies beyond that point.
    if (style == P_LINE && Last_ped_x[staffno] != 0.0f &&
        stuff_p->c[AW] + t > Last_ped_x[staffno]) {
        do_linetype(LINE_NORMAL);
        draw_line(Last_ped_x[staffno], y, stuff_p->c[AW] + t, y);
    }

    Last_ped_y[staffno] = (float)y;
    // Zero in Last_ped_x means the pedal is up, so a begin needs zero while a change or an end
    // needs a nonzero value. The line to this mark has to be drawn before this, because the switch
    // overwrites its starting point.
    switch (ch) {
    case C_BEGPED:
        if (Last_ped_x[staffno] != 0.0f) {
            l_ufatal(stuff_p->inputfile, stuff_p->inputlineno,
                     "got begin pedal when already doing pedal, staff %d", staffno);
        }
        Last_ped_x[staffno] = (float)(stuff_p->c[AE] - t);
        break;
    case C_PEDAL:
        if (Last_ped_x[staffno] == 0.0f) {
            pfatal("got pedal without begped, staff %d", staffno);
        }
        Last_ped_x[staffno] = (float)(stuff_p->c[AE] - t);
        break;
    case C_ENDPED:
        if (Last_ped_x[staffno] == 0.0f) {
            pfatal("got endped without begped, staff %d", staffno);
        }
        Last_ped_x[staffno] = 0.0f;
        break;
    default:
        pfatal("bad character 0x%x in pedal string", ch);
    }

    // In line style a begin is a downstroke running into the line, a change is a peak with its tip
    // at x, and an end is an upstroke.
    if (style == P_LINE) {
        double top = stuff_p->c[AN];
        do_linetype(LINE_NORMAL);
        if (ch == C_BEGPED) {
            draw_line(x, top, x, y);
            draw_line(x, y, stuff_p->c[AE] + t, y);
        } else if (ch == C_PEDAL) {
            draw_line(stuff_p->c[AW], y, x, top);
            draw_line(x, top, stuff_p->c[AE], y);
        } else {
            draw_line(stuff_p->c[AW] - t, y, x, y);
            draw_line(x, y, x, top);
        }
        return;
    }

    std::string start = ped_mark(Ped_start, stuff_p);
    std::string stop = ped_mark(Ped_stop, stuff_p);
    // In this style a pedal change prints just the start mark. The swap has to come after the
    // switch, where a begin with the pedal already down would be fatal.
    if (style == P_ALTPEDSTAR && ch == C_PEDAL) {
        ch = C_BEGPED;
    }
    const char *file = stuff_p->inputfile;
    int line = stuff_p->inputlineno;
    if (ch == C_BEGPED) {
        pr_string(x - strwidth(start.c_str()) / 2.0, y, start.c_str(), J_CENTER, file, line);
    } else if (ch == C_PEDAL) {
        // The stop mark ends where the start mark begins, at x - off, so the pair abuts without
        // overlapping.
        double off = ped_offset() * Staffscale;
        pr_string(x - strwidth(stop.c_str()) - off, y, stop.c_str(), J_RIGHT, file, line);
        pr_string(x - off, y, start.c_str(), J_LEFT, file, line);
    } else {
        pr_string(x - strwidth(stop.c_str()) / 2.0, y, stop.c_str(), J_CENTER, file, line);
    }
}

void pr_ped_bar(MAINLL *mll_p, BAR *bar_p)
{
    double x = bar_p->c[AX];
    for (int s = 1; s <= Score.staffs && s <= MAXSTAFFS; s++) {
        if (Last_ped_x[s] == 0.0f) {
            continue;
        }
        if (Last_ped_y[s] <= 0.0f) {
            pfatal("don't have y coordinate for drawing pedal mark");
        }
        if (svpath(s, PEDSTYLE)->pedstyle != P_LINE) {
            // Other styles draw nothing here; the nonzero x merely keeps the pedal marked as down.
            Last_ped_x[s] = (float)x;
            continue;
        }
        do_linetype(LINE_NORMAL);
        if (Ped_snapshot[0] == YES && bar_p->endingloc == STARTITEM) {
            if (x - 1.0 / 12.0 > Last_ped_x[s]) {
                draw_line(Last_ped_x[s], Last_ped_y[s], x - 1.0 / 12.0, Last_ped_y[s]);
            }
            Last_ped_x[s] = (float)(x + 1.0 / 12.0);
        } else if (x - 1.0 / 72.0 > Last_ped_x[s]) {
            draw_line(Last_ped_x[s], Last_ped_y[s], x - 1.0 / 72.0, Last_ped_y[s]);
            // The next segment starts exactly where this one stops, so the line looks unbroken
            // across the bar.
            Last_ped_x[s] = (float)(x - 1.0 / 72.0);
        }
    }
    // This must come last, since it may replace the Last_ped_x values that the lines above were
    // drawn from.
    saveped(mll_p, bar_p);
}

void saveped(MAINLL *mll_p, BAR *bar_p)
{
    if (mll_p == nullptr || bar_p == nullptr) {
        pfatal("null pointer in saveped");
    }
    if (bar_p->endingloc == STARTITEM) {
        if (Ped_snapshot[0] == YES) {
            for (int s = 1; s <= MAXSTAFFS; s++) {
                // Each ending starts with the pedals as they were when the first began, whatever
                // the previous ending did. With the bar at 3.0, a held pedal resumes at about
                // 3.083 and the others are set to up.
                Last_ped_x[s] = Ped_snapshot[s] == YES ? (float)(bar_p->c[AX] + 1.0 / 12.0) : 0.0f;
            }
        } else {
            for (int s = 1; s <= MAXSTAFFS; s++) {
                Ped_snapshot[s] = s <= Score.staffs && Last_ped_x[s] != 0.0f ? YES : NO;
            }
            Ped_snapshot[0] = YES;
        }
    } else if (bar_p->endingloc == ENDITEM) {
        for (const MAINLL *m_p = mll_p; m_p != nullptr && m_p->str != S_CHHEAD; m_p = m_p->next) {
            if (m_p->str == S_CLEFSIG && m_p->u.clefsig_p->bar_p != nullptr &&
                m_p->u.clefsig_p->bar_p->endingloc == STARTITEM) {
                // The endings go on at the start of the next score.
                return;
            }
        }
        // Dropping the snapshot makes the next starting ending take a new one.
        Ped_snapshot[0] = NO;
    }
}
