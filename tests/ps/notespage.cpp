// Writes one page, with the real prolog, of what the note drawers make:
// rests of every length with dots, every accidental (parenthesised ones
// too), dots and parenthesised heads, leger lines above and below with
// close neighbours, beams of eighths to 256ths up and down with partial
// beams, and tuplet numbers with and without brackets.  The heads and
// stems are drawn here the plain way, so the page can be looked at as
// music; Ghostscript must run it without an error.
#include <deque>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/parmstate.h"
#include "core/rational.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/muschar.h"
#include "postscript/pagestate.h"
#include "postscript/prbeams.h"
#include "postscript/prnotes.h"
#include "postscript/prolog.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

constexpr double HEAD = 0.112;  // width of a quarter-note head, inches

std::deque<GRPSYL> Groups;
std::deque<std::vector<NOTE>> Notes;
std::deque<std::vector<float>> Coords;

int mcode(const char *name)
{
    int font = FONT_MUSIC0;
    int small = 0;
    return find_char(name, &font, &small, 0);
}

void staff_lines(double y)
{
    outcoord(0.5);
    outcoord(y);
    outcoord(8.0);
    ps_puts("5 1 1.0 staff\n");
    // The prolog's staff sets its own width; the next line must set it again.
    Last_linetype = -1;
}

STAFF Staff1;

// Staff 1 sits at y; Staffs_y follows it.
void use_staff(double y)
{
    Staffs_y[1] = static_cast<float>(y);
    Staff1.staffno = 1;
    Staff1.c[AY] = static_cast<float>(y);
    staff_lines(y);
}

GRPSYL *new_group(int basictime, double x)
{
    Groups.emplace_back();
    GRPSYL *g = &Groups.back();
    g->staffno = 1;
    g->vno = 1;
    g->basictime = static_cast<short>(basictime);
    g->fulltime = RATIONAL{1, basictime > 0 ? basictime : 1};
    g->c[AX] = static_cast<float>(x);
    g->c[AW] = static_cast<float>(x - HEAD / 2);
    g->c[AE] = static_cast<float>(x + HEAD / 2);
    return g;
}

// A group of one quarter head per step offset, top down.
GRPSYL *note_group(int basictime, double x, const std::vector<int> &steps, int stemdir)
{
    GRPSYL *g = new_group(basictime, x);
    g->grpcont = NOTES;
    g->stemdir = static_cast<short>(stemdir);
    g->nnotes = static_cast<short>(steps.size());
    g->notelist = Notes.emplace_back(steps.size()).data();
    NOTE *n = g->notelist;
    for (int s : steps) {
        Coords.emplace_back(NUMCTYPE, 0.0f);
        n->c = Coords.back().data();
        n->stepsup = static_cast<short>(s);
        n->headfont = FONT_MUSIC0;
        n->headchar = static_cast<unsigned char>(mcode(basictime >= 4 ? "4n" : "2n"));
        n->c[AY] = static_cast<float>(Staffs_y[1] + s * Stepsize);
        n->c[AX] = static_cast<float>(x);
        n->c[AW] = static_cast<float>(x - HEAD / 2);
        n->c[AE] = static_cast<float>(x + HEAD / 2);
        n++;
    }
    return g;
}

void link(const std::vector<GRPSYL *> &list)
{
    for (size_t i = 0; i + 1 < list.size(); i++) {
        list[i]->next = list[i + 1];
        list[i + 1]->prev = list[i];
    }
}

void heads(GRPSYL *g)
{
    for (int i = 0; i < g->nnotes; i++) {
        NOTE *n = &g->notelist[i];
        pr_muschar(n->c[AX], n->c[AY], n->headchar, 12, FONT_MUSIC0);
    }
}

// A stemmed note whose stem ends at tip; the stem is drawn here.
GRPSYL *stemmed(int basictime, double x, int step, int stemdir, double tip)
{
    GRPSYL *g = note_group(basictime, x, {step}, stemdir);
    g->stemx = static_cast<float>(stemdir == UP ? HEAD / 2 : -HEAD / 2);
    g->stemlen = static_cast<float>(stemdir == UP ? tip - g->notelist[0].c[AY]
                                                  : g->notelist[0].c[AY] - tip);
    g->c[AN] = static_cast<float>(stemdir == UP ? tip : g->notelist[0].c[AY] + 0.05);
    g->c[AS] = static_cast<float>(stemdir == UP ? g->notelist[0].c[AY] - 0.05 : tip);
    heads(g);
    double sx = x + (stemdir == UP ? HEAD / 2 - 0.35 / 72 : -HEAD / 2 + 0.35 / 72);
    do_linetype(LINE_NORMAL);
    draw_line(sx, g->notelist[0].c[AY], sx, tip);
    return g;
}

void rests()
{
    use_staff(10.0);
    const int times[] = {-1, 0, 1, 2, 4, 8, 16, 32, 64, 128, 256};
    double x = 0.8;
    int i = 0;
    for (int t : times) {
        GRPSYL *g = new_group(t, x);
        g->grpcont = REST;
        g->dots = static_cast<short>(i % 3);
        g->restc = Coords.emplace_back(NUMCTYPE, 0.0f).data();
        g->restc[AY] = 10.0f;
        g->c[AN] = static_cast<float>(10.0 + 3 * Stepsize);
        pr_rest(g, &Staff1);
        x += 0.56;
        i++;
    }
    // A whole rest hanging from the first leger line above the staff and a
    // half rest sitting on it take their leger line.
    for (int t : {1, 2}) {
        GRPSYL *g = new_group(t, x);
        g->grpcont = REST;
        g->restc = Coords.emplace_back(NUMCTYPE, 0.0f).data();
        g->restc[AY] = static_cast<float>(10.0 + (t == 1 ? 4 : 6) * Stepsize);
        g->c[AN] = static_cast<float>(g->restc[AY] + 2.5 * Stepsize);
        pr_rest(g, &Staff1);
        x += 0.4;
    }
}

void accidentals()
{
    use_staff(9.0);
    struct A {
        std::vector<const char *> names;
        int paren;
    };
    const std::vector<A> accs = {
        {{"sharp"}, NO},         {{"flat"}, NO},          {{"nat"}, NO},
        {{"dblsharp"}, NO},      {{"dblflat"}, NO},       {{"sharp"}, YES},
        {{"flat"}, YES},         {{"nat"}, YES},          {{"dblsharp"}, YES},
        {{"dblflat"}, YES},      {{"nat", "sharp"}, NO},  {{"nat", "flat"}, YES},
    };
    double x = 1.0;
    int step = -3;
    for (const A &a : accs) {
        GRPSYL *g = note_group(4, x, {step}, UP);
        NOTE *n = g->notelist;
        double w = 0.0;
        for (size_t i = 0; i < a.names.size(); i++) {
            int code = mcode(a.names[i]);
            n->acclist[2 * i] = static_cast<char>(FONT_MUSIC0);
            n->acclist[2 * i + 1] = static_cast<char>(code);
            w += width(FONT_MUSIC0, 12, code);
        }
        n->acc_paren = static_cast<short>(a.paren);
        if (a.paren) {
            w += 2 * 0.055;
        }
        n->accwest = static_cast<float>(-HEAD / 2 - w - 1.0 / 72);
        heads(g);
        pr_accidental(n, g);
        x += 0.58;
        step = step == 3 ? -3 : step + 1;
    }
}

void dots_and_parens()
{
    use_staff(8.0);
    double x = 1.0;
    // Heads on lines have their dots a step up, in the space.
    for (int step : {-4, -3, 0, 1, 4}) {
        for (int ndots : {1, 2, 3}) {
            GRPSYL *g = note_group(4, x, {step}, UP);
            NOTE *n = g->notelist;
            n->ydotr = static_cast<float>(step % 2 == 0 ? Stepsize : 0.0);
            g->c[AY] = n->c[AY];
            heads(g);
            pr_note_dots(n, ndots, HEAD / 2, x, g->c[AY], 12);
            x += 0.4;
        }
    }
    // Parenthesised heads, one with a sharp.
    for (int step : {-2, 3}) {
        GRPSYL *g = note_group(4, x, {step}, UP);
        NOTE *n = g->notelist;
        n->lparenwest = static_cast<float>(-HEAD / 2 - 0.06);
        n->rpareneast = static_cast<float>(HEAD / 2 + 0.06);
        heads(g);
        pr_parens(n, g);
        x += 0.4;
    }
}

void legers()
{
    use_staff(6.8);
    // A row of notes rising and falling, each group's neighbours close or
    // far, so the lines shorten between close heads.
    const std::vector<int> steps = {6, 7, 8, 9, 10, 11, 12, -6, -7, -8, -9, -10, -11, -12};
    std::vector<GRPSYL *> list;
    double x = 0.8;
    for (size_t i = 0; i < steps.size(); i++) {
        list.push_back(note_group(4, x, {steps[i]}, steps[i] > 0 ? DOWN : UP));
        x += i % 2 == 0 ? HEAD + 5.0 / 72 : 0.45;
    }
    // A stem-down chord with a head moved left of the stem, and a stem-up
    // chord with one moved right.
    GRPSYL *down = note_group(4, x + 0.2, {10, 9, 6}, DOWN);
    down->notelist[1].c[AW] -= static_cast<float>(HEAD);
    down->notelist[1].c[AE] -= static_cast<float>(HEAD);
    down->notelist[1].c[AX] -= static_cast<float>(HEAD);
    list.push_back(down);
    GRPSYL *up = note_group(4, x + 0.9, {-6, -9, -10}, UP);
    up->notelist[1].c[AW] += static_cast<float>(HEAD);
    up->notelist[1].c[AE] += static_cast<float>(HEAD);
    up->notelist[1].c[AX] += static_cast<float>(HEAD);
    list.push_back(up);
    link(list);
    for (GRPSYL *g : list) {
        heads(g);
        for (int i = 0; i < g->nnotes; i++) {
            pr_leger(&g->notelist[i], g, 1);
        }
    }
}

void beam(const std::vector<GRPSYL *> &list)
{
    link(list);
    for (size_t i = 0; i < list.size(); i++) {
        list[i]->beamloc = static_cast<short>(i == 0 ? STARTITEM
                                              : i + 1 == list.size() ? ENDITEM : INITEM);
    }
    pr_beams(list.front(), NORMAL, NORMAL);
}

void beams(double y, int dir)
{
    use_staff(y);
    double s = dir == UP ? 1.0 : -1.0;
    int step = dir == UP ? -2 : 2;
    double x = 0.8;
    // Pairs at every level, the stems longer as beams are added.
    for (int t = 8; t <= 256; t *= 2) {
        double len = (7 + 2.0 * (numbeams(t) - 1)) * Stepsize;
        double tip = y + step * Stepsize + s * len;
        beam({stemmed(t, x, step, dir, tip), stemmed(t, x + 0.3, step + 1, dir, tip + s * 0.02)});
        x += 0.75;
    }
    // Eighth, sixteenth, eighth; dotted sixteenth and 32nd; a sloped
    // beam with a partial beam at each end.
    double tip = y + step * Stepsize + s * 8 * Stepsize;
    beam({stemmed(8, x, step, dir, tip), stemmed(16, x + 0.2, step, dir, tip),
          stemmed(8, x + 0.4, step, dir, tip)});
    x += 0.7;
    beam({stemmed(16, x, step, dir, tip), stemmed(32, x + 0.3, step, dir, tip)});
    x += 0.6;
    beam({stemmed(16, x, step, dir, tip), stemmed(8, x + 0.3, step + 2, dir, tip + s * 0.05),
          stemmed(16, x + 0.6, step + 3, dir, tip + s * 0.1)});
}

void tuplets()
{
    use_staff(2.6);
    STAFF staff{};
    staff.staffno = 1;
    auto mark = [](const std::vector<GRPSYL *> &list, double extend) {
        link(list);
        for (size_t i = 0; i < list.size(); i++) {
            list[i]->tuploc = static_cast<short>(i == 0 ? STARTITEM
                                                 : i + 1 == list.size() ? ENDITEM : INITEM);
            list[i]->tupcont = 3;
            list[i]->printtup = PRINTTUP_DEFAULT;
            list[i]->tupside = PL_UNKNOWN;
            list[i]->tupextend = static_cast<float>(extend);
        }
    };
    double y = 2.6;
    // Quarters, stems up: bracket above.
    std::vector<GRPSYL *> q = {stemmed(4, 0.8, -2, UP, y + 5 * Stepsize),
                               stemmed(4, 1.2, 0, UP, y + 7 * Stepsize),
                               stemmed(4, 1.6, 2, UP, y + 9 * Stepsize)};
    mark(q, 0.17);
    staff.groups_p[0] = q[0];
    pr_tupnums(q[0], &staff);
    // Beamed eighths: the number only.
    std::vector<GRPSYL *> e = {stemmed(8, 2.2, -2, UP, y + 6 * Stepsize),
                               stemmed(8, 2.45, -1, UP, y + 6.5 * Stepsize),
                               stemmed(8, 2.7, 0, UP, y + 7 * Stepsize)};
    beam(e);
    mark(e, 0.17);
    pr_tupnums(e[0], &staff);
    // Quarters, stems down: a sloped bracket below.
    std::vector<GRPSYL *> d = {stemmed(4, 3.3, 4, DOWN, y - 3 * Stepsize),
                               stemmed(4, 3.7, 2, DOWN, y - 5 * Stepsize),
                               stemmed(4, 4.1, 0, DOWN, y - 7 * Stepsize)};
    mark(d, -0.16);
    pr_tupnums(d[0], &staff);
    // A rest in the middle, stems up, and an eighth triplet under a
    // bracket because a rest starts it.
    GRPSYL *r = new_group(4, 5.1);
    r->grpcont = REST;
    r->restc = Coords.emplace_back(NUMCTYPE, 0.0f).data();
    r->restc[AY] = static_cast<float>(y);
    r->c[AN] = static_cast<float>(y + 0.2);
    pr_rest(r, &Staff1);
    std::vector<GRPSYL *> m = {stemmed(4, 4.7, 1, UP, y + 8 * Stepsize), r,
                               stemmed(4, 5.5, 3, UP, y + 10 * Stepsize)};
    mark(m, 0.17);
    pr_tupnums(m[0], &staff);
}

} // namespace

int main()
{
    init_psfont_metrics();
    init_musfont_metrics();
    init_charinfo_table();
    initstructs();
    for (int s = 1; s <= MAXSTAFFS; s++) {
        Staff_vis[s] = 1;
        for (int v = 1; v <= MAXVOICES; v++) {
            Voice_vis[s][v] = 1;
        }
    }
    set_staffscale(0);
    ps_puts("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 612 792\n%%Pages: 1\n%%EndComments\n");
    ps_puts(prolog_text);
    ps_puts("/flagsep 1.60 300 mul def\n");
    ps_puts("%%Page: 1 1\n");
    rests();
    accidentals();
    dots_and_parens();
    legers();
    beams(5.4, UP);
    beams(4.0, DOWN);
    tuplets();
    outop(PSOP_SHOWPAGE);
    ps_puts("count 0 ne { (operands left on the stack) = operands_left } if\n%%EOF\n");
    return ps_write_failed() == YES ? 1 : 0;
}
