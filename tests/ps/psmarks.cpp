// Writes one page of the signs that stand at bars and score starts, drawn
// by the printer's own drawers under the real prolog: every clef, key
// signatures of sharps, flats and cancelling naturals on each clef, every
// kind of time signature, every bar type with its repeat dots and brackets,
// bars joined across two staffs, and rehearsal marks.  For the interpreter
// to run, and to look at:
//     psmarks > marks.ps && gs -sDEVICE=png16m -r288 -o marks.png marks.ps
#include <cstdio>
#include <string>

#include "core/bracnest.h"
#include "core/defines.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/pagesel.h"
#include "core/parmstate.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/pagestate.h"
#include "hlayout/brac.h"
#include "postscript/prbar.h"
#include "postscript/prbrac.h"
#include "postscript/prclefsig.h"
#include "postscript/prolog.h"
#include "postscript/prstring.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

float Feed_coords[NUMCTYPE];

// The five (or lines) staff lines of staff 1 from x1 to x2 at y.
void staff_lines(double x1, double y, double x2, int lines = 5)
{
    outcoord(x1);
    outcoord(y);
    outcoord(x2);
    ps_printf("%d %f %f ", lines, 1.0, 1.0);
    outop(PSOP_STAFF);
}

void set_clef(int staff, int clef)
{
    SSV *ssv_p = new SSV;
    ssv_p->context = C_STAFF;
    ssv_p->staffno = (short)staff;
    ssv_p->clef = (short)clef;
    ssv_p->used[CLEF] = 1;
    asgnssv(ssv_p);
}

void set_lines(int staff, int lines, int showclef)
{
    SSV *ssv_p = new SSV;
    ssv_p->context = C_STAFF;
    ssv_p->staffno = (short)staff;
    ssv_p->stafflines = (short)lines;
    ssv_p->showclef = (short)showclef;
    ssv_p->used[STAFFLINES] = 1;
    asgnssv(ssv_p);
}

// A small caption in Helvetica at (x, y).
void caption(double x, double y, const char *text)
{
    std::string s;
    s += (char)FONT_HR;
    s += (char)7;
    s += text;
    pr_string(x, y, s.c_str(), J_LEFT, nullptr, -1);
}

// One row per clef: the clef, seven sharps, seven flats, the naturals
// cancelling each, and two changes of kind.
void clef_rows()
{
    const int clefs[] = {TREBLE, TREBLE8, EIGHTTREBLE, FRENCHVIOLIN, SOPRANO,
                         MEZZOSOPRANO, ALTO, TENOR, BARITONE, BASS};
    const char *names[] = {"treble", "treble8", "8treble", "frenchviolin", "soprano",
                           "mezzosoprano", "alto", "tenor", "baritone", "bass"};
    double y = 10.4;
    for (int i = 0; i < 10; i++, y -= 0.62) {
        set_clef(1, clefs[i]);
        Staffs_y[1] = (float)y;
        staff_lines(0.5, y, 8.0);
        caption(7.3, y + 0.2, names[i]);
        double x = 0.5;
        x += pr_clef(1, x, YES, 12) + 1.0 / 36.0;
        struct KEY {
            int sharps, naturals;
        };
        const KEY keys[] = {{7, 0}, {-7, 0}, {0, 7}, {0, -7}, {2, -3}, {-2, 3}, {1, 3}};
        for (const KEY &k : keys) {
            x += pr_keysig(1, k.sharps, k.naturals, x, YES) + 0.12;
            Staffs_y[1] = (float)y;
            draw_bar(SINGLEBAR, LINE_NORMAL, x - 0.06, y + 1.0 / 6.0, y - 1.0 / 6.0);
        }
        // A small clef as at a change inside a score.
        pr_clef(1, x, YES, 9);
    }
    set_clef(1, TREBLE);
}

// Every kind of time signature, then a drum clef.
void time_row(double y)
{
    static const char three_four[] = {3, 0x66, 4, 0};
    static const char twelve_eight[] = {12, 0x66, 8, 0};
    static const char sixteen_eight[] = {16, 0x66, 8, 0};
    static const char common[] = {0x65, 0};
    static const char cut[] = {0x64, 0};
    static const char three_plus_two[] = {3, 2, 0x66, 8, 0};
    static const char fraction_plus[] = {3, 0x66, 4, 0x67, 3, 0x66, 8, 0};
    static const char alternating[] = {3, 0x66, 4, 0x68, 2, 0x66, 4, 0};
    const char *reps[] = {three_four,     twelve_eight,  sixteen_eight, common,
                          cut,            three_plus_two, fraction_plus, alternating};
    Staffs_y[1] = (float)y;
    staff_lines(0.5, y, 8.0);
    caption(0.5, y + 0.3, "times, then a drum clef");
    double x = 0.6;
    for (const char *rep : reps) {
        Score.timerep = rep;
        Score.timevis = 1;
        x += pr_timesig(1, x, 0, YES) + 0.25;
    }
    set_lines(1, 5, 2);
    pr_clef(1, x, YES, 12);
    set_lines(1, 5, 1);
}

MAINLL *bar_record(int bartype, double x, int linetype = LINE_NORMAL)
{
    MAINLL *m_p = newMAINLLstruct(S_BAR, 0);
    insertMAINLL(m_p, Mainlltc_p);
    m_p->u.bar_p->bartype = (short)bartype;
    m_p->u.bar_p->linetype = (short)linetype;
    m_p->u.bar_p->c[AX] = (float)x;
    return m_p;
}

// Every bar type across two staffs joined by barstyle, with bracketed
// repeats, a third staff alone below; rehearsal marks on two bars.  The
// score starts with labels, a brace round the joined staffs and a bracket
// round all three.
void bar_rows(double y)
{
    Score.staffs = 3;
    MAINLL *feed_p = newMAINLLstruct(S_FEED, 0);
    insertMAINLL(feed_p, Mainlltc_p);
    insertMAINLL(newMAINLLstruct(S_CLEFSIG, 0), Mainlltc_p);
    static char piano[] = {FONT_TR, 12, 'P', 'i', 'a', 'n', 'o', 0};
    static char organ[] = {FONT_TI, 12, 'O', 'r', 'g', 'a', 'n', 0};
    static char ped[] = {FONT_TR, 10, 'P', 'e', 'd', '.', 0};
    static STAFFSET brace{1, 2, piano, nullptr};
    static STAFFSET bracket{1, 3, organ, nullptr};
    Score.bracelist = &brace;
    Score.nbrace = 1;
    Score.bracklist = &bracket;
    Score.nbrack = 1;
    SSV *label_p = new SSV;
    label_p->context = C_STAFF;
    label_p->staffno = 3;
    label_p->label = ped;
    label_p->used[LABEL] = 1;
    asgnssv(label_p);
    static TOP_BOT joined{1, 2};
    Score.barstlist = &joined;
    Score.nbarst = 1;
    Score.bracketrepeats = YES;
    Staffs_y[1] = (float)y;
    Staffs_y[2] = (float)(y - 0.6);
    Staffs_y[3] = (float)(y - 1.2);
    double start = eff_leftmargin(feed_p) + width_left_of_score(feed_p);
    for (int s = 1; s <= 3; s++) {
        staff_lines(start, Staffs_y[s], 8.0);
    }
    pr_brac(NO, 0.0, feed_p);
    do_linetype(LINE_NORMAL);
    draw_line(start, Staffs_y[1] + 1.0 / 6.0, start, Staffs_y[3] - 1.0 / 6.0);
    caption(0.5, y + 0.3, "bars: single, double, repeat start, end, both, end bar, "
                          "dotted, dashed; bracketed repeats; rehearsal marks");
    const int types[] = {SINGLEBAR, DOUBLEBAR, REPEATSTART, REPEATEND, REPEATBOTH, ENDBAR};
    double x = 1.8;
    static char reh_a[] = {FONT_TB, 12, 'A', 0};
    static char reh_b[] = {FONT_TB, 12, 'B', 0};
    static MARKCOORD on1{1, 0.3f, nullptr};
    for (int t : types) {
        MAINLL *m_p = bar_record(t, x);
        if (t == REPEATSTART || t == ENDBAR) {
            m_p->u.bar_p->reh_string = t == REPEATSTART ? reh_a : reh_b;
            m_p->u.bar_p->reh_p = &on1;
        }
        pr_bar(m_p, x, NO);
        x += 0.8;
    }
    pr_bar(bar_record(SINGLEBAR, x, LINE_DOTTED), x, NO);
    x += 0.8;
    pr_bar(bar_record(SINGLEBAR, x, LINE_DASHED), x, NO);
    Score.bracketrepeats = NO;
    Score.staffs = 1;
    Score.barstlist = nullptr;
    Score.nbarst = 0;
    Score.bracelist = Score.bracklist = nullptr;
    Score.nbrace = Score.nbrack = 0;
}

// Repeat dots on staffs of other line counts, with repeatdots all on the
// last two.
void dot_row(double y)
{
    Staffs_y[1] = (float)y;
    caption(0.5, y + 0.3, "repeats on 1, 2, 3, 4 and 6 lines; 5 and 2 lines with dots in every space");
    const int lines[] = {1, 2, 3, 4, 6, 5, 2};
    double x = 0.5;
    for (int i = 0; i < 7; i++) {
        set_lines(1, lines[i], 1);
        if (i == 5) {
            SSV *ssv_p = new SSV;
            ssv_p->context = C_STAFF;
            ssv_p->staffno = 1;
            ssv_p->repeatdots = 1;
            ssv_p->used[REPEATDOTS] = 1;
            asgnssv(ssv_p);
        }
        staff_lines(x, y, x + 0.9, lines[i]);
        MAINLL *m_p = bar_record(REPEATBOTH, x + 0.45);
        pr_bar(m_p, x + 0.45, NO);
        x += 1.05;
    }
    set_lines(1, 5, 1);
}

}  // namespace

int main()
{
    init_psfont_metrics();
    init_musfont_metrics();
    init_charinfo_table();
    for (int s = 1; s <= MAXSTAFFS; s++) {
        Staff_vis[s] = 1;
        for (int v = 1; v <= MAXVOICES; v++) {
            Voice_vis[s][v] = 1;
        }
    }
    initstructs();
    Score.staffs = 1;
    set_staffscale(0);
    Score_location_p = Feed_coords;
    Printflag = YES;

    ps_puts("%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n");
    std::fflush(stdout);
    ps_prolog();
    ps_puts("%%Page: 1 1\n");
    clef_rows();
    time_row(4.2);
    bar_rows(3.2);
    dot_row(1.0);
    outop(PSOP_SHOWPAGE);
    ps_puts("%%EOF\n");
    return ps_write_failed() == YES ? 1 : 0;
}
