// Drawing what stands around a note head, and the rests and measure-repeat
// signs that stand in place of notes.  Every position comes from the
// layout; this file only turns positions into characters, strings and lines.
#include "postscript/prnotes.h"

#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/pending.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/symtbl.h"
#include "postscript/layoutqry.h"
#include "postscript/lines.h"
#include "postscript/muschar.h"
#include "postscript/pagestate.h"
#include "postscript/prmisc.h"
#include "postscript/prstring.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/measure.h"

namespace {

// Codes of music font 117.
constexpr int ONEREST = 43;    // "1rest": whole rest with its leger line
constexpr int LL1REST = 52;    // "ll1rest": whole rest inside the staff
constexpr int LL2REST = 53;    // "ll2rest": half rest inside the staff
constexpr int LL_TO_OUTSIDE = LL1REST - ONEREST;  // "ll2rest" - "2rest" too
constexpr int DOT = 54;        // "dot"
constexpr int MEASRPT = 94;    // "measrpt"

// Staffs_y has one entry per staff number; anything else is a layout fault.
float staff_y(int staffno)
{
    if (staffno < 1 || staffno > MAXSTAFFS) {
        pfatal("staff number %d out of range while printing", staffno);
    }
    return Staffs_y[staffno];
}

// Dots after the character just drawn (whose east edge and y are in _Cur),
// each centred 2 Stdpad plus half a dot past the previous east edge, all at
// height y.
void dots_from_cur(int numdots, double y, int size)
{
    double halfdot = width(FONT_MUSIC0, adj_size(size, Staffscale, nullptr, -1), DOT) / 2.0;
    for (int i = 0; i < numdots; i++) {
        pr_muschar(_Cur[AX] + halfdot + 2.0 * Stdpad, y, DOT, size, FONT_MUSIC0);
    }
}

// One parenthesis of a note (or its accidentals) as a Times-Roman string of
// adjusted size s: the string and the baseline that centres it on the head.
std::string paren_string(int ch, int s)
{
    std::string str;
    str += static_cast<char>(FONT_TR);
    str += static_cast<char>(s);
    str += static_cast<char>(ch);
    return str;
}

double paren_baseline(const NOTE *note_p, const std::string &str)
{
    return note_p->c[AY] - (strascent(str.c_str()) - strheight(str.c_str()) / 2.0);
}

} // namespace

void pr_rest(GRPSYL *gs_p, STAFF *staff_p)
{
    if (gs_p->basictime < -1) {
        pr_multirest(gs_p, staff_p);
        return;
    }
    int code = restchar(gs_p->basictime);
    if (code == LL1REST || code == LL2REST) {
        // Out of the staff a whole or half rest shows the line it hangs from
        // or sits on.
        double h = svpath(staff_p->staffno, STAFFLINES)->stafflines > 1
                       ? halfstaffhi(staff_p->staffno)
                       : 0.0;
        if (gs_p->c[AN] > staff_p->c[AY] + h + 1.7 * Stepsize ||
            gs_p->c[AN] < staff_p->c[AY] - h - Stdpad) {
            code -= LL_TO_OUTSIDE;
        }
    }
    int size = gs_p->grpsize == SMALL ? 7 : 12;
    double x = gs_p->is_meas ? (gs_p->c[AW] + gs_p->c[AE]) / 2.0 : gs_p->c[AX];
    // A rest always has its own coordinates once placed; a group that has
    // none falls back on its own y rather than reading nothing.
    double y = gs_p->restc != nullptr ? gs_p->restc[AY] : gs_p->c[AY];
    pr_muschar(x, y, code, size, FONT_MUSIC0);
    dots_from_cur(gs_p->dots, _Cur[AY] + Stepsize, size);
}

void pr_mrpt(GRPSYL *gs_p, STAFF *staff_p)
{
    pr_muschar((gs_p->c[AW] + gs_p->c[AE]) / 2.0, mr_y_loc(staff_p->staffno), MEASRPT, 12,
               FONT_MUSIC0);
    if (svpath(staff_p->staffno, NUMBERMRPT)->numbermrpt) {
        float x = 0.0f;
        float y = 0.0f;
        double height = 0.0;
        double wid = 0.0;
        char *str = mrnum(staff_p, &x, &y, &height, &wid);
        pr_string(x, staff_y(staff_p->staffno) + y, str, J_LEFT, gs_p->inputfile,
                  gs_p->inputlineno);
    }
}

double mr_y_loc(int staffno)
{
    return staff_y(staffno) + mr_y_offset(staffno) * Stepsize;
}

void pr_note_dots(NOTE *note_p, int numdots, double xdotr, double x, double y, int size)
{
    if (numdots <= 0) {
        return;
    }
    double halfdot = width(FONT_MUSIC0, adj_size(size, Staffscale, nullptr, -1), DOT) / 2.0;
    set_cur(x + xdotr - halfdot, y + note_p->ydotr);
    dots_from_cur(numdots, _Cur[AY], size);
}

void pr_parens(NOTE *note_p, GRPSYL *gs_p)
{
    int s = adj_size(note_p->notesize == SMALL ? 7 : 12, Staffscale, gs_p->inputfile,
                     gs_p->inputlineno);
    std::string left = paren_string('(', s);
    std::string right = paren_string(')', s);
    double y = paren_baseline(note_p, left);
    pr_string(gs_p->c[AX] + note_p->lparenwest, y, left.c_str(), J_LEFT, gs_p->inputfile,
              gs_p->inputlineno);
    pr_string(gs_p->c[AX] + note_p->rpareneast - strwidth(right.c_str()), y, right.c_str(),
              J_LEFT, gs_p->inputfile, gs_p->inputlineno);
}

void pr_accidental(NOTE *note_p, GRPSYL *gs_p)
{
    int size = note_p->notesize == SMALL ? 7 : 12;
    int s = adj_size(size, Staffscale, gs_p->inputfile, gs_p->inputlineno);
    double x0 = gs_p->c[AX] + note_p->accwest;
    double run = 0.0;
    std::string left = paren_string('(', s);
    double y = paren_baseline(note_p, left);
    if (note_p->acc_paren) {
        pr_string(x0, y, left.c_str(), J_LEFT, gs_p->inputfile, gs_p->inputlineno);
        run = strwidth(left.c_str());
    }
    const auto *acc = reinterpret_cast<const unsigned char *>(note_p->acclist);
    for (int i = 0; i < 8 && acc[i] != 0; i += 2) {
        int font = acc[i];
        int code = acc[i + 1];
        double w = width(font, s, code);
        pr_muschar(x0 + run + w / 2.0, note_p->c[AY], code, size, font);
        run += w;
    }
    if (note_p->acc_paren) {
        std::string right = paren_string(')', s);
        pr_string(_Cur[AX], y, right.c_str(), J_LEFT, gs_p->inputfile, gs_p->inputlineno);
    }
}

void pr_leger(NOTE *note_p, GRPSYL *gs_p, int staffno)
{
    int n = numlegers(note_p);
    if (n <= 0) {
        return;
    }
    int side = note_p->stepsup > 0 ? 1 : -1;
    // A head on the far side of the stem needs only the line through or next
    // to it; the lines nearer the staff are drawn for the heads by the stem.
    int lowest = 1;
    if ((gs_p->stemdir == DOWN && gs_p->c[AX] > note_p->c[AE]) ||
        (gs_p->stemdir == UP && gs_p->c[AX] < note_p->c[AW])) {
        lowest = n;
    }
    do_linetype(LINE_NORMAL);
    double mid = staff_y(staffno);
    for (int k = n; k >= lowest; k--) {
        int inner = k == n ? NO : YES;
        double y = mid + (k + 2) * side * 2.0 * Stepsize;
        draw_line(note_p->c[AW] - leger_length(note_p, gs_p->prev, k, YES, inner), y,
                  note_p->c[AE] + leger_length(note_p, gs_p->next, k, NO, inner), y);
    }
}

int numlegers(NOTE *note_p)
{
    int n = (note_p->stepsup < 0 ? -note_p->stepsup : note_p->stepsup) / 2 - 2;
    return n > 0 ? n : 0;
}

double leger_length(NOTE *note_p, GRPSYL *othergs_p, int n, int left, int inner)
{
    double reach = 2.2 * Stdpad;
    if (othergs_p == nullptr || othergs_p->grpcont != NOTES) {
        return reach;
    }
    double shrink = inner ? 0.5 * Stdpad : 0.0;
    int above = note_p->stepsup > 0;
    for (int i = 0; i < othergs_p->nnotes; i++) {
        NOTE *other_p = &othergs_p->notelist[i];
        if (numlegers(other_p) < n) {
            continue;
        }
        // Notes are top down: past the middle line nothing shares the lines
        // of a note above the staff.
        if (above && other_p->stepsup < 0) {
            break;
        }
        if (!above && other_p->stepsup > 0) {
            continue;
        }
        double gap = left ? note_p->c[AW] - other_p->c[AE] : other_p->c[AW] - note_p->c[AE];
        if (gap < 6.4 * Stdpad) {
            reach = (gap - 2.0 * Stdpad) / 2.0 - shrink;
            if (reach < 0.7 * Stdpad - shrink) {
                reach = 0.7 * Stdpad - shrink;
            }
        }
    }
    return reach;
}
