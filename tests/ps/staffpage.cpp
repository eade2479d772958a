// Writes one page with the real prolog: a five-line staff and a measure of
// groups placed by hand, drawn by the staff drawer: heads on lines and
// spaces, stems up and down, flags, cue notes, a chord with a roll,
// tremolo slashes, an alternation pair and with items above and below.
// Ghostscript must render it with no error and every mark on the page;
// rendered to PNG it is the page to look at.
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/parmstate.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "postscript/pagestate.h"
#include "postscript/prolog.h"
#include "postscript/prstaff.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

constexpr float STAFF_Y = 9.0f;   // the middle line, inches from the bottom
constexpr float STEP = 1.0f / 24.0f;

int code(const char *name)
{
    int font = FONT_MUSIC0;
    int small = 0;
    return find_char(name, &font, &small, 0);
}

// A group at x with heads at these steps from the middle line (top
// first), its stem on the right for UP and the left for DOWN.
GRPSYL *group(float x, std::vector<int> steps, int basictime, int stemdir, int small = 0)
{
    const char *head = basictime <= 1 ? "1n" : (basictime == 2 ? "2n" : "4n");
    float size = small ? 7.0f / 12.0f : 1.0f;
    GRPSYL *g = new GRPSYL{};
    g->grpsyl = GROUP;
    g->grpcont = NOTES;
    g->staffno = 1;
    g->vno = 1;
    g->clef = NOCLEF;
    g->basictime = static_cast<short>(basictime);
    g->fulltime = RATIONAL{1, basictime > 0 ? basictime : 1};
    g->stemdir = static_cast<short>(stemdir);
    g->grpsize = static_cast<short>(small ? SMALL : NORMAL);
    g->c[AX] = x;
    g->c[AW] = x - 0.06f * size;
    g->c[AE] = x + 0.06f * size;
    g->stemx = (stemdir == UP ? 0.056f : -0.056f) * size;
    int spread = steps.front() - steps.back();
    g->stemlen = basictime > 1 ? (7 + spread) * STEP * (small ? 5.0f / 7.0f : 1.0f) : 0.0f;
    if (basictime >= 32) {
        g->stemlen += (numbeams(basictime) - 2) * 1.6f * STEP;
    }
    g->notelist = new NOTE[steps.size()];
    g->nnotes = static_cast<short>(steps.size());
    for (size_t i = 0; i < steps.size(); i++) {
        NOTE &n = g->notelist[i];
        n.c = new float[NUMCTYPE]{};
        n.c[AX] = x;
        n.c[AY] = STAFF_Y + steps[i] * STEP;
        n.c[AN] = n.c[AY] + STEP * size;
        n.c[AS] = n.c[AY] - STEP * size;
        n.c[AW] = x - 0.056f * size;
        n.c[AE] = x + 0.056f * size;
        n.headchar = static_cast<unsigned char>(code(head));
        n.headfont = FONT_MUSIC0;
        n.notesize = static_cast<short>(small ? SMALL : NORMAL);
    }
    g->c[AY] = g->notelist[0].c[AY];
    return g;
}

char *with_sym(const char *name)
{
    std::string s = std::string("\x01\x0c\xd0\x0c") + static_cast<char>(code(name));
    char *p = new char[s.size() + 1];
    s.copy(p, s.size());
    p[s.size()] = '\0';
    return p;
}

void add_with(GRPSYL *g, int normwith, std::vector<const char *> names)
{
    g->normwith = static_cast<short>(normwith);
    g->nwith = static_cast<short>(names.size());
    g->withlist = new char *[names.size()];
    for (size_t i = 0; i < names.size(); i++) {
        g->withlist[i] = with_sym(names[i]);
    }
}

std::vector<GRPSYL *> measure()
{
    std::vector<GRPSYL *> gs;
    float x = 1.0f;
    auto next = [&x](float dx) {
        float at = x;
        x += dx;
        return at;
    };
    // Quarters up the staff, stems up below the middle line and down above.
    for (int step = -6; step <= 6; step++) {
        gs.push_back(group(next(0.22f), {step}, 4, step < 0 ? UP : DOWN));
    }
    // Eighths and sixteenths with flags, up and down, and a cue sixteenth.
    gs.push_back(group(next(0.25f), {-3}, 8, UP));
    gs.push_back(group(next(0.25f), {3}, 8, DOWN));
    gs.push_back(group(next(0.25f), {-2}, 16, UP));
    gs.push_back(group(next(0.25f), {2}, 16, DOWN));
    gs.push_back(group(next(0.25f), {-4}, 32, UP));
    gs.push_back(group(next(0.22f), {-1}, 16, UP, 1));
    // A half note and a whole note.
    gs.push_back(group(next(0.3f), {1}, 2, DOWN));
    gs.push_back(group(next(0.35f), {-1}, 1, UP));
    return gs;
}

std::vector<GRPSYL *> measure2()
{
    std::vector<GRPSYL *> gs;
    // A rolled chord with an arrow up.
    GRPSYL *chord = group(1.3f, {4, 1, -2}, 4, UP);
    chord->c[AW] -= 0.1388889f;
    chord->roll = LONEITEM;
    chord->rolldir = UP;
    gs.push_back(chord);
    // Tremolo slashes on a quarter and a whole note.
    GRPSYL *trem = group(1.7f, {-1}, 4, UP);
    trem->slash_alt = 3;
    trem->stemlen = 10 * STEP;
    gs.push_back(trem);
    GRPSYL *whole = group(2.1f, {0}, 1, DOWN);
    whole->slash_alt = 2;
    gs.push_back(whole);
    // An alternation pair of eighths (their own beams are drawn elsewhere).
    GRPSYL *a = group(2.6f, {-3}, 8, UP);
    GRPSYL *b = group(3.1f, {1}, 8, UP);
    a->beamloc = STARTITEM;
    b->beamloc = ENDITEM;
    a->slash_alt = -2;
    b->slash_alt = -2;
    gs.push_back(a);
    gs.push_back(b);
    // With items: a fermata above and below, staccato and accent at the stem
    // end and at the head.
    GRPSYL *f1 = group(3.6f, {2}, 4, DOWN);
    add_with(f1, YES, {"ferm"});
    gs.push_back(f1);
    GRPSYL *f2 = group(3.9f, {-2}, 4, UP);
    add_with(f2, YES, {"ferm"});
    gs.push_back(f2);
    GRPSYL *s1 = group(4.2f, {-2}, 4, UP);
    add_with(s1, NO, {"dot"});
    gs.push_back(s1);
    GRPSYL *s2 = group(4.5f, {-2}, 4, UP);
    add_with(s2, YES, {"dot", "acc_gt"});
    gs.push_back(s2);
    GRPSYL *s3 = group(4.8f, {3}, 4, DOWN);
    add_with(s3, YES, {"dot", "wedge"});
    gs.push_back(s3);
    GRPSYL *s4 = group(5.1f, {3}, 4, DOWN);
    add_with(s4, NO, {"wedge", "acc_hat"});
    gs.push_back(s4);
    return gs;
}

void link(std::vector<GRPSYL *> &gs)
{
    for (size_t i = 0; i + 1 < gs.size(); i++) {
        gs[i]->next = gs[i + 1];
        gs[i + 1]->prev = gs[i];
    }
}

MAINLL *append(int str)
{
    MAINLL *m = new MAINLL{};
    m->str = static_cast<short>(str);
    m->prev = Mainlltc_p;
    if (Mainlltc_p != nullptr) {
        Mainlltc_p->next = m;
    } else {
        Mainllhc_p = m;
    }
    Mainlltc_p = m;
    return m;
}

void draw_staff(MAINLL *mll_p, float y)
{
    Staffs_y[1] = y;
    ps_printf("%.2f %.2f %.2f 5 1 1.0 staff\n", 0.7 * 72.0, y * 72.0, 7.8 * 72.0);
    ps_puts("save\n");
    set_staffscale(1);
    pr_staff(mll_p);
    ps_puts("restore\n");
}

} // namespace

int main()
{
    init_psfont_metrics();
    init_musfont_metrics();
    init_charinfo_table();
    init_heads_and_shapes();
    vis_staffs(nullptr);
    initstructs();
    Score.staffs = 1;

    ps_puts("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 612 792\n%%Pages: 1\n%%EndComments\n");
    if (!ps_prolog()) {
        return 1;
    }
    ps_puts("/flagsep 1.60 300 mul def\n%%Page: 1 1\n");

    std::vector<GRPSYL *> one = measure();
    link(one);
    MAINLL *staff1 = append(S_STAFF);
    staff1->u.staff_p = new STAFF{};
    staff1->u.staff_p->staffno = 1;
    staff1->u.staff_p->groups_p[0] = one.front();
    draw_staff(staff1, STAFF_Y);

    std::vector<GRPSYL *> two = measure2();
    link(two);
    for (GRPSYL *g : two) {
        for (int n = 0; n < g->nnotes; n++) {
            g->notelist[n].c[AY] -= 1.5f;
            g->notelist[n].c[AN] -= 1.5f;
            g->notelist[n].c[AS] -= 1.5f;
        }
        g->c[AY] -= 1.5f;
    }
    MAINLL *staff2 = append(S_STAFF);
    staff2->u.staff_p = new STAFF{};
    staff2->u.staff_p->staffno = 1;
    staff2->u.staff_p->groups_p[0] = two.front();
    draw_staff(staff2, STAFF_Y - 1.5f);

    ps_puts("showpage\n");
    ps_puts("count 0 ne { (operands left on the stack) = operands_left } if\n%%EOF\n");
    return ps_write_failed() == YES ? 1 : 0;
}
