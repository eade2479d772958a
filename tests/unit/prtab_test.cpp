// Tablature printed: frets, bend strings and their chained arrows, a bend
// carried to the next score, and the "TAB" clef.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "postscript/layoutqry.h"
#include "postscript/pagestate.h"
#include "postscript/prtab.h"
#include "psextra_fixture.h"
#include "text/measure.h"

namespace {

constexpr int TABSTAFF = 2;
constexpr double LINEGAP = 2 * 1.735 / 24.0;   // inches between string lines
constexpr double STAFFY = 5.0;

int full_bend() { return 1 << 12; }
int half_bend() { return (1 << 6) | 2; }
constexpr int RELEASE = 1;

struct TabNote {
    int string;
    int fret;       // NOFRET: none
    int bend;       // packed; 0 none, 1 release
};

// Where every string line lies: string 0 the top one.
double string_y(int string, double dy = 0.0)
{
    return STAFFY + dy + (2.5 - string) * LINEGAP;
}

// dy moves the group down to a staff below, for a second score.
GRPSYL *group(double x, const std::vector<TabNote> &notes, double dy = 0.0)
{
    GRPSYL *gs_p = new GRPSYL{};
    gs_p->staffno = TABSTAFF;
    gs_p->vno = 1;
    gs_p->basictime = 4;
    gs_p->grpcont = NOTES;
    gs_p->nnotes = static_cast<short>(notes.size());
    gs_p->notelist = new NOTE[notes.size()]{};
    gs_p->c[AX] = static_cast<float>(x);
    gs_p->c[AW] = static_cast<float>(x - 0.06);
    gs_p->c[AE] = static_cast<float>(x + 0.06);
    gs_p->c[AN] = static_cast<float>(STAFFY + dy + 0.7);
    for (size_t n = 0; n < notes.size(); n++) {
        NOTE &note = gs_p->notelist[n];
        note.letter = static_cast<char>(notes[n].string);
        note.acclist[0] = static_cast<char>(notes[n].fret);
        note.octave = notes[n].bend;
        note.c = new float[NUMCTYPE]{};
        double y = string_y(notes[n].string, dy);
        note.c[AX] = static_cast<float>(x);
        note.c[AY] = static_cast<float>(y);
        note.c[AN] = static_cast<float>(y + 0.06);
        note.c[AS] = static_cast<float>(y - 0.06);
        note.c[AE] = static_cast<float>(x + 0.05);
        note.c[AW] = static_cast<float>(x - 0.05);
    }
    gs_p->c[AY] = gs_p->notelist[0].c[AY];
    return gs_p;
}

void chain(const std::vector<GRPSYL *> &groups)
{
    for (size_t i = 1; i < groups.size(); i++) {
        groups[i - 1]->next = groups[i];
        groups[i]->prev = groups[i - 1];
    }
}

MAINLL *add(MAINLL *prev_p, short str)
{
    MAINLL *m_p = new MAINLL{};
    m_p->str = str;
    m_p->prev = prev_p;
    if (prev_p != nullptr) {
        prev_p->next = m_p;
    }
    return m_p;
}

MAINLL *feed(MAINLL *prev_p)
{
    MAINLL *m_p = add(prev_p, S_FEED);
    m_p->u.feed_p = new FEED{};
    return m_p;
}

MAINLL *staff(MAINLL *prev_p, GRPSYL *groups_p)
{
    MAINLL *m_p = add(prev_p, S_STAFF);
    m_p->u.staff_p = new STAFF{};
    m_p->u.staff_p->staffno = TABSTAFF;
    m_p->u.staff_p->visible = YES;
    m_p->u.staff_p->groups_p[0] = groups_p;
    return m_p;
}

MAINLL *bar(MAINLL *prev_p)
{
    MAINLL *m_p = add(prev_p, S_BAR);
    m_p->u.bar_p = new BAR{};
    return m_p;
}

std::string pts(double inches)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", inches * 72.0);
    return buf;
}

bool has(const std::string &out, const std::string &what)
{
    return out.find(what) != std::string::npos;
}

class TabPrint : public PsPrinting {
protected:
    void SetUp() override
    {
        PsPrinting::SetUp();
        reset_tab_printing();
        Staff[TABSTAFF - 1].stafflines = 6;
        Staff[TABSTAFF - 1].used[STAFFLINES] = 1;
        Staff_vis[TABSTAFF] = 1;
        for (int v = 1; v <= MAXVOICES; v++) {
            Voice_vis[TABSTAFF][v] = 1;
        }
        Staffs_y[TABSTAFF] = static_cast<float>(STAFFY);
    }
    void TearDown() override
    {
        Mainllhc_p = nullptr;
        Staff[TABSTAFF - 1].used[STAFFLINES] = 0;
        Staff[TABSTAFF - 1].used[TABWHITEBOX] = 0;
        PsPrinting::TearDown();
    }
    // The six string lines under the page text, for looking at it.
    static std::string lines(double dy = 0.0)
    {
        std::string s = "0.7 setlinewidth\n";
        for (int k = 0; k < 6; k++) {
            s += "36 " + pts(string_y(k, dy)) + " moveto 576 " + pts(string_y(k, dy)) +
                 " lineto stroke\n";
        }
        return s;
    }
};

// Bend full, held, released, then a new half bend carried to the next
// score, where it goes on to full.
TEST_F(TabPrint, ChainedBends)
{
    GRPSYL *g1 = group(1.0, {{2, 5, full_bend()}});
    GRPSYL *g2 = group(2.0, {{2, NOFRET, full_bend()}});
    GRPSYL *g3 = group(3.0, {{2, NOFRET, RELEASE}});
    GRPSYL *g4 = group(4.0, {{2, 7, half_bend()}});
    chain({g1, g2, g3, g4});
    GRPSYL *g5 = group(1.5, {{2, NOFRET, full_bend()}}, -1.0);
    MAINLL *first_p = feed(nullptr);
    Mainllhc_p = first_p;
    MAINLL *staff1_p = staff(first_p, g1);
    MAINLL *m_p = feed(bar(staff1_p));
    MAINLL *staff2_p = staff(m_p, g5);
    bar(staff2_p);

    pr_tab_groups(g1, staff1_p);
    const std::string score1 = out;

    // The fret 5 is centred on its string line.
    std::string fret = fret_string(&g1->notelist[0], g1);
    double fw = strwidth(fret.c_str());
    double fy = g1->notelist[0].c[AY] + strheight(fret.c_str()) / 2 - strascent(fret.c_str());
    EXPECT_TRUE(has(score1, pts(1.0 - fw / 2) + " " + pts(fy) + " moveto\n(5) show"))
        << score1;
    // The new bend: "full" centred over the group, its top at the group's
    // north; a line up from the note to just below it, and the arrowhead.
    std::string full = bend_string(&g1->notelist[0]);
    double fullh = strheight(full.c_str());
    double ydelta = fullh + 2.0 / 72;
    EXPECT_TRUE(has(score1, "(full) show")) << score1;
    double tip = g1->c[AN] - ydelta;
    EXPECT_TRUE(has(score1, "72.00 " + pts(g1->notelist[0].c[AN] + 1.0 / 72) + " moveto\n72.00 " +
                                pts(tip) + " lineto stroke\n"))
        << score1;
    int uwedge_font = FONT_MUSIC0;
    int small = 0;
    int uwedge = find_char("uwedge", &uwedge_font, &small, 0);
    double wh = height(FONT_MUSIC0, 12, uwedge);
    std::string head1 = "72.00 " + pts(tip - wh / 2) + " 1.000000 uwedge\n";
    EXPECT_TRUE(has(score1, head1)) << score1;
    // Held: a level line from that arrowhead to the next group, and a
    // wedge turned to point right.
    EXPECT_TRUE(has(score1, "72.00 " + pts(tip - wh / 2) + " moveto\n144.00 " +
                                pts(tip - wh / 2) + " lineto stroke\n"))
        << score1;
    EXPECT_TRUE(has(score1, "gsave\n90 rotate\n" + pts(tip - wh / 2) +
                                " -144.00 1.000000 wedge\ngrestore\n"))
        << score1;
    // Released: the curve comes down to a wedge just above the fret line.
    int wedge_font = FONT_MUSIC0;
    int wedge = find_char("wedge", &wedge_font, &small, 0);
    (void)wedge;
    EXPECT_TRUE(has(score1, "216.00 " + pts(g3->notelist[0].c[AN] + 1.0 / 72) + " 1.000000 wedge\n"))
        << score1;
    // The half bend is carried: after its arrowhead, a line on to one
    // step short of the right margin.
    EXPECT_TRUE(has(score1, "(1/2) show")) << score1;
    double right = Score.pagewidth / Score.scale - Score.rightmargin;
    EXPECT_TRUE(has(score1, pts(right - 1.0 / 24) + " ")) << score1;

    out.clear();
    pr_tab_groups(g5, staff2_p);
    const std::string score2 = out;
    // From the previous score, going up: a curve and the arrowhead.
    EXPECT_TRUE(has(score2, "curveto")) << score2;
    EXPECT_TRUE(has(score2, "108.00 ")) << score2;
    EXPECT_TRUE(has(score2, "uwedge\n")) << score2;

    if (have_gs()) {
        EXPECT_EQ(render(lines() + lines(-1.0), score1 + score2), "");
    }
}

// No arrow pending at the end of the score, and the next score's bend is
// on a note this group does not have: the arrow starts from its last note.
TEST_F(TabPrint, CarriedBendFromMissingNoteUsesLastNote)
{
    GRPSYL *g1 = group(6.5, {{3, 2, 0}});
    GRPSYL *g2 = group(1.5, {{0, 3, 0}, {3, NOFRET, full_bend()}});
    Mainllhc_p = feed(nullptr);
    MAINLL *staff1_p = staff(Mainllhc_p, g1);
    MAINLL *m_p = feed(bar(staff1_p));
    bar(staff(m_p, g2));

    pr_tab_groups(g1, staff1_p);
    // A curve from the right of the note, then a dashed line.
    EXPECT_TRUE(has(out, "curveto")) << out;
    EXPECT_TRUE(has(out, "uwedge\n")) << out;
    EXPECT_TRUE(has(out, "[")) << out;
    if (have_gs()) {
        EXPECT_EQ(render(lines(), out), "");
    }
}

TEST_F(TabPrint, TabClefOnceAtTheFirstScore)
{
    const std::string tabs[] = {"T", "A", "B"};
    double widest = 0;
    for (const std::string &t : tabs) {
        std::string s = std::string(1, static_cast<char>(FONT_HB)) + static_cast<char>(20) + t;
        widest = std::max(widest, strwidth(s.c_str()));
    }
    std::string t = std::string(1, static_cast<char>(FONT_HB)) + static_cast<char>(20) + "T";
    double th = strheight(t.c_str());

    // Measuring only: nothing written, the staff not marked.
    EXPECT_NEAR(pr_tabclef(TABSTAFF, 1.0, NO, 12), widest + 6.0 / 72, 1e-6);
    EXPECT_EQ(out, "");
    EXPECT_NEAR(pr_tabclef(TABSTAFF, 1.0, YES, 12), widest + 6.0 / 72, 1e-6);
    // 20 points for six lines; "T" on top, each letter one T lower.
    EXPECT_TRUE(has(out, "/Helvetica-Bold findfont\n20 scalefont\nsetfont\n")) << out;
    double y = STAFFY + th / 2 + 1.0 / 72;
    EXPECT_TRUE(has(out, "75.00 " + pts(y) + " moveto\n(T) show")) << out;
    EXPECT_TRUE(has(out, "75.00 " + pts(y - th) + " moveto\n(A) show")) << out;
    EXPECT_TRUE(has(out, "75.00 " + pts(y - 2 * th) + " moveto\n(B) show")) << out;
    if (have_gs()) {
        EXPECT_EQ(render(lines(), out), "");
    }
    // Later scores keep the width but print nothing.
    out.clear();
    EXPECT_NEAR(pr_tabclef(TABSTAFF, 1.0, YES, 12), widest + 6.0 / 72, 1e-6);
    EXPECT_EQ(out, "");

    // Letter size by the number of lines, scaled by a small clef.
    struct Case {
        int lines, size, points;
    };
    for (const Case &c : {Case{3, 12, 7}, Case{4, 12, 13}, Case{5, 12, 16}, Case{6, 9, 15}}) {
        reset_tab_printing();
        Staff[TABSTAFF - 1].stafflines = static_cast<short>(c.lines);
        out.clear();
        pr_tabclef(TABSTAFF, 1.0, YES, c.size);
        EXPECT_TRUE(has(out, "\n" + std::to_string(c.points) + " scalefont")) << c.lines << out;
    }
}

TEST_F(TabPrint, WhiteBoxUnderFret)
{
    Staff[TABSTAFF - 1].tabwhitebox = YES;
    Staff[TABSTAFF - 1].used[TABWHITEBOX] = 1;
    GRPSYL *g1 = group(1.0, {{1, 12, 0}, {4, 0, 0}});
    g1->notelist[1].inhibitprint = YES;
    Mainllhc_p = feed(nullptr);
    MAINLL *staff1_p = staff(Mainllhc_p, g1);
    bar(staff1_p);
    pr_tab_groups(g1, staff1_p);
    EXPECT_TRUE(has(out, "whitebox")) << out;
    EXPECT_TRUE(has(out, "(12) show")) << out;
    EXPECT_FALSE(has(out, "(0) show")) << out;
    if (have_gs()) {
        EXPECT_EQ(render(lines(), out), "");
    }
}

} // namespace
