// Beams, partial beams and tuplet numbers and brackets as PostScript text.
// Staff scale 1: a step is 1/24 inch, Stdpad 1/72; a beam is 3 points thick
// (1.95 cue size), reaches 0.35 point (0.2275 cue size) past its outer
// stems, and each deeper level lies 5 points (4 cue size) nearer the heads.
// Stems are set at the groups' x, so the x values below are the stems'.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/rational.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/prbeams.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

int mcode(const char *name)
{
    int font = FONT_MUSIC0;
    int small = 0;
    return find_char(name, &font, &small, 0);
}

// One group of a voice: its time, place in the beam, stem x and stem end y.
struct B {
    int basictime;
    int beamloc;
    double x;
    double tip;
    int stemdir = UP;
    int breakbeam = 0;
    int grpvalue = NORMAL;
    int grpsize = NORMAL;
    int grpcont = NOTES;
};

// A filled beam piece from (x1, y1) to (x2, y2), in points, of half
// thickness hw.
std::string para(double x1, double y1, double x2, double y2, double hw = 1.5)
{
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "newpath\n%.2f %.2f moveto\n%.2f %.2f lineto\n%.2f %.2f lineto\n"
                  "%.2f %.2f lineto\nclosepath\nfill\n",
                  x1, y1 + hw, x2, y2 + hw, x2, y2 - hw, x1, y1 - hw);
    return buf;
}

class PrBeams : public ::testing::Test {
protected:
    std::string out;
    std::deque<GRPSYL> groups;
    std::deque<NOTE> notes;
    std::deque<std::vector<float>> coords;

    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
        }
        initstructs();
        Printflag = YES;
        Staffscale = 1.0f;
        Stepsize = 1.0f / 24.0f;
        Stdpad = 1.0f / 72.0f;
        ps::Curr_font = 0;
        ps::Curr_size = 12;
        Last_linetype = -1;
        Doing_dotted = NO;
        Flipshift = 0.0;
        ps_capture(&out);
    }
    void TearDown() override { ps_capture(nullptr); }
    std::string take()
    {
        std::string s = out;
        out.clear();
        return s;
    }

    // A linked voice of one-note groups with quarter-note heads, the stems
    // 0.25 inch long.
    std::vector<GRPSYL *> voice(const std::vector<B> &shape, int staffno = 1, int beamto = CS_SAME)
    {
        std::vector<GRPSYL *> list;
        for (const B &b : shape) {
            groups.emplace_back();
            GRPSYL *g = &groups.back();
            g->staffno = static_cast<short>(staffno);
            g->beamto = static_cast<short>(beamto);
            g->vno = 1;
            g->basictime = static_cast<short>(b.basictime);
            g->fulltime = b.grpvalue == ZERO ? Zero : RATIONAL{1, b.basictime};
            g->beamloc = static_cast<short>(b.beamloc);
            g->grpcont = static_cast<short>(b.grpcont);
            g->grpvalue = static_cast<short>(b.grpvalue);
            g->grpsize = static_cast<short>(b.grpsize);
            g->stemdir = static_cast<short>(b.stemdir);
            g->breakbeam = static_cast<short>(b.breakbeam);
            g->c[AX] = static_cast<float>(b.x);
            // find_x_stem shifts by half a stem width towards the stem side.
            g->stemx = static_cast<float>(b.stemdir == UP ? 7.0 / 1440.0 : -7.0 / 1440.0);
            if (b.grpcont == NOTES) {
                notes.emplace_back();
                NOTE *n = &notes.back();
                coords.emplace_back(NUMCTYPE, 0.0f);
                n->c = coords.back().data();
                n->headfont = FONT_MUSIC0;
                n->headchar = static_cast<unsigned char>(mcode("4n"));
                n->c[AY] = static_cast<float>(b.stemdir == UP ? b.tip - 0.25 : b.tip + 0.25);
                g->notelist = n;
                g->nnotes = 1;
                g->stemlen = 0.25f;
            }
            if (!list.empty()) {
                list.back()->next = g;
                g->prev = list.back();
            }
            list.push_back(g);
        }
        return list;
    }
};

TEST_F(PrBeams, BeamsLevelByLevel)
{
    struct Case {
        const char *what;
        std::vector<B> shape;
        int grpsize;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"four sixteenths up: two whole beams, the second 5 points lower",
         {{16, STARTITEM, 1.0, 5.25}, {16, INITEM, 1.5, 5.25}, {16, INITEM, 2.0, 5.25},
          {16, ENDITEM, 2.5, 5.25}},
         NORMAL,
         para(71.65, 378, 180.35, 378) + para(71.65, 373, 180.35, 373)},
        {"four sixteenths down: the second beam 5 points higher",
         {{16, STARTITEM, 1.0, 4.75, DOWN}, {16, INITEM, 1.5, 4.75, DOWN},
          {16, INITEM, 2.0, 4.75, DOWN}, {16, ENDITEM, 2.5, 4.75, DOWN}},
         NORMAL,
         para(71.65, 342, 180.35, 342) + para(71.65, 347, 180.35, 347)},
        {"a sub-beam break after the second sixteenth",
         {{16, STARTITEM, 1.0, 5.25}, {16, INITEM, 1.5, 5.25, UP, YES}, {16, INITEM, 2.0, 5.25},
          {16, ENDITEM, 2.5, 5.25}},
         NORMAL,
         para(71.65, 378, 180.35, 378) + para(71.65, 373, 108.35, 373) +
             para(143.65, 373, 180.35, 373)},
        {"32nds between sixteenths: three levels, the third a piece of two",
         {{16, STARTITEM, 1.0, 5.25}, {32, INITEM, 1.5, 5.25}, {32, INITEM, 2.0, 5.25},
          {16, ENDITEM, 2.5, 5.25}},
         NORMAL,
         para(71.65, 378, 180.35, 378) + para(71.65, 373, 180.35, 373) +
             para(107.65, 368, 144.35, 368)},
        {"a sloped beam: the ends follow the outer stems",
         {{8, STARTITEM, 1.0, 5.25}, {8, ENDITEM, 2.0, 5.35}},
         NORMAL,
         para(71.65, 378, 144.35, 385.2)},
        {"eighth, sixteenth, eighth 0.2 apart: the partial beam 0.4 x 0.2 long, "
         "right by the metre (it starts an eighth of the measure)",
         {{8, STARTITEM, 1.0, 5.25}, {16, INITEM, 1.2, 5.25}, {8, ENDITEM, 1.4, 5.25}},
         NORMAL,
         para(71.65, 378, 101.15, 378) + para(86.75, 373, 92.51, 373)},
        {"the same with a break after the sixteenth: left",
         {{8, STARTITEM, 1.0, 5.25}, {16, INITEM, 1.2, 5.25, UP, YES}, {8, ENDITEM, 1.4, 5.25}},
         NORMAL,
         para(71.65, 378, 101.15, 378) + para(86.05, 373, 80.29, 373)},
        {"stems 0.5 apart on a slope of 0.1: the piece is a head (0.112) long, "
         "on the slope towards the left neighbour",
         {{8, STARTITEM, 1.0, 5.25}, {16, INITEM, 1.5, 5.30, UP, YES}, {8, ENDITEM, 2.0, 5.35}},
         NORMAL,
         para(71.65, 378, 144.35, 385.2) + para(107.65, 376.6, 99.586, 375.7936)},
        {"a dotted eighth and a sixteenth: the last group's piece goes left",
         {{8, STARTITEM, 1.0, 5.25}, {16, ENDITEM, 1.5, 5.25}},
         NORMAL,
         para(71.65, 378, 108.35, 378) + para(107.65, 373, 99.586, 373)},
        {"cue-size sixteenths: thinner, closer beams",
         {{16, STARTITEM, 1.0, 5.25, UP, 0, NORMAL, SMALL},
          {16, ENDITEM, 2.5, 5.25, UP, 0, NORMAL, SMALL}},
         SMALL,
         para(71.7725, 378, 180.2275, 378, 0.975) + para(71.7725, 374, 180.2275, 374, 0.975)},
        {"a rest under the beam is passed over",
         {{8, STARTITEM, 1.0, 5.25}, {8, INITEM, 1.5, 5.25, UP, 0, NORMAL, NORMAL, REST},
          {8, ENDITEM, 2.0, 5.25}},
         NORMAL,
         para(71.65, 378, 144.35, 378)},
    };
    for (const Case &c : cases) {
        std::vector<GRPSYL *> list = voice(c.shape);
        pr_beams(list.front(), NORMAL, c.grpsize);
        EXPECT_EQ(take(), c.text) << c.what;
    }
}

TEST_F(PrBeams, GraceBeamsInsideABeamAreTheirOwn)
{
    std::vector<GRPSYL *> list = voice({{8, STARTITEM, 1.0, 5.25},
                                        {8, STARTITEM, 1.2, 5.201, UP, 0, ZERO, SMALL},
                                        {8, ENDITEM, 1.35, 5.201, UP, 0, ZERO, SMALL},
                                        {8, ENDITEM, 1.6, 5.25}});
    pr_beams(list.front(), NORMAL, NORMAL);
    EXPECT_EQ(take(), para(71.65, 378, 115.55, 378));
    pr_beams(list.front(), ZERO, SMALL);
    EXPECT_EQ(take(), para(86.1725, 374.472, 97.4275, 374.472, 0.975));
    // Cue-size normal groups: none here.
    pr_beams(list.front(), NORMAL, SMALL);
    EXPECT_EQ(take(), "");
}

TEST_F(PrBeams, LevelCountsEndTheDrawing)
{
    std::vector<GRPSYL *> list = voice({{8, STARTITEM, 1.0, 5.25}, {16, INITEM, 1.5, 5.25},
                                        {16, INITEM, 2.0, 5.25}, {8, ENDITEM, 2.5, 5.25}});
    EXPECT_EQ(draw_beams(list.front(), list.back(), 8, NORMAL, NORMAL), 4);
    EXPECT_EQ(draw_beams(list.front(), list.back(), 16, NORMAL, NORMAL), 2);
    take();
    EXPECT_EQ(draw_beams(list.front(), list.back(), 32, NORMAL, NORMAL), 0);
    EXPECT_EQ(take(), "");
}

TEST_F(PrBeams, BeamsThatDrawNothing)
{
    // Neither end has a stem.
    std::vector<GRPSYL *> list = voice({{8, STARTITEM, 1.0, 5.25}, {8, ENDITEM, 2.0, 5.25}});
    list[0]->stemlen = 0.0f;
    list[1]->stemlen = 0.0f;
    pr_beams(list.front(), NORMAL, NORMAL);
    EXPECT_EQ(take(), "");
    // The lower half of a cross-staff beam belongs to the upper staff.
    list = voice({{8, STARTITEM, 1.0, 5.25}, {8, ENDITEM, 2.0, 5.25}});
    list[0]->beamto = CS_ABOVE;
    list[1]->beamto = CS_ABOVE;
    pr_beams(list.front(), NORMAL, NORMAL);
    EXPECT_EQ(take(), "");
}

TEST_F(PrBeams, CrossStaffBeamIsDrawnOnceFromTheUpperStaff)
{
    // Sixteenths alternating between the staffs, stems down from the upper
    // staff, up from the lower, all stem ends at 5.0 (360 points); each
    // staff has spaces where the other's notes are.
    std::vector<GRPSYL *> upper = voice({{16, STARTITEM, 1.0, 5.0, DOWN},
                                         {16, INITEM, 1.5, 5.0, DOWN, 0, NORMAL, NORMAL, SPACE},
                                         {16, INITEM, 2.0, 5.0, DOWN},
                                         {16, ENDITEM, 2.5, 5.0, DOWN, 0, NORMAL, NORMAL, SPACE}},
                                        1, CS_BELOW);
    std::vector<GRPSYL *> lower = voice({{16, STARTITEM, 1.0, 5.0, UP, 0, NORMAL, NORMAL, SPACE},
                                         {16, INITEM, 1.5, 5.0, UP},
                                         {16, INITEM, 2.0, 5.0, UP, 0, NORMAL, NORMAL, SPACE},
                                         {16, ENDITEM, 2.5, 5.0, UP}},
                                        2, CS_ABOVE);
    for (size_t i = 0; i < upper.size(); i++) {
        upper[i]->gs_p = lower[i];
    }
    pr_beams(lower.front(), NORMAL, NORMAL);
    EXPECT_EQ(take(), "");
    // The sixteenth level starts on the stem-down group, so it lies above
    // the eighth beam there (5 points up) and at the stem end of the
    // stem-up group at the right, where the eighth beam is 5 points lower.
    pr_beams(upper.front(), NORMAL, NORMAL);
    EXPECT_EQ(take(), para(71.65, 360, 180.35, 355) + para(71.65, 365, 180.35, 360));
}

TEST_F(PrBeams, BrokenBeamStructureIsAnInternalError)
{
    std::vector<GRPSYL *> open = voice({{8, STARTITEM, 1.0, 5.25}, {8, INITEM, 2.0, 5.25}});
    EXPECT_DEATH(pr_beams(open.front(), NORMAL, NORMAL),
                 "pr_beams couldn't find end of beam group");
    std::vector<GRPSYL *> same = voice({{8, STARTITEM, 1.0, 5.25}, {16, ENDITEM, 1.0, 5.25}});
    EXPECT_DEATH(pr_beams(same.front(), NORMAL, NORMAL),
                 "found zero length beam when doing partial beams");
}

// Tuplets.  The number "3" is New Century Schoolbook bold italic at 11
// points, 0.088 wide with ascent 0.120083; between groups at 1.0 and 2.0
// its west edge is 1.5 - 0.044 - Stdpad = 1.442111, its east 1.557889, and
// it is printed at west + Stdpad = 1.456 (104.83 points).
const char NUMFONT[] = "/NewCenturySchlbk-BoldItalic findfont\n11 scalefont\nsetfont\n";

class PrTuplets : public PrBeams {
protected:
    STAFF staff{};
    void SetUp() override
    {
        PrBeams::SetUp();
        staff.staffno = 1;
    }
    std::vector<GRPSYL *> triplet(int grpcont_first, int grpcont_last, int stemdir)
    {
        std::vector<GRPSYL *> list = voice({{4, NOITEM, 1.0, 5.25, stemdir, 0, NORMAL, NORMAL,
                                             grpcont_first},
                                            {4, NOITEM, 1.5, 5.25, stemdir},
                                            {4, NOITEM, 2.0, 5.25, stemdir, 0, NORMAL, NORMAL,
                                             grpcont_last}});
        list[0]->tuploc = STARTITEM;
        list[1]->tuploc = INITEM;
        list[2]->tuploc = ENDITEM;
        for (GRPSYL *g : list) {
            g->tupcont = 3;
            g->printtup = PRINTTUP_DEFAULT;
            g->tupside = PL_UNKNOWN;
        }
        staff.groups_p[0] = list[0];
        return list;
    }
};

TEST_F(PrTuplets, BracketAboveWithTheNumberInItsGap)
{
    struct Case {
        int first, last;   // grpcont of the end groups
        const char *x1, *x2;
    };
    // Bracket ends half a head (0.056) beyond quarter notes, half a quarter
    // rest (0.113 / 2) beyond a rest, at a space's x.
    const std::vector<Case> cases = {
        {NOTES, NOTES, "67.97", "148.03"},
        {REST, SPACE, "67.93", "144.00"},
    };
    for (const Case &c : cases) {
        std::vector<GRPSYL *> list = triplet(c.first, c.last, UP);
        for (GRPSYL *g : list) {
            g->c[AN] = 5.5f;
        }
        list[0]->tupextend = 0.1f;
        list[2]->tupextend = 0.1f;
        // Baseline 5.5 - 0.120083 + 0.1 = 5.479917; the bracket 4 Stdpad
        // higher (5.535473), broken from west - Stdpad (1.428222) to east +
        // Stdpad (1.571778), its ticks 3 Stdpad down.
        pr_tupnums(list.front(), &staff);
        std::string x1 = c.x1;
        std::string x2 = c.x2;
        std::string bracket = x1 + " 398.55 moveto\n102.83 398.55 lineto stroke\n" +
                              "113.17 398.55 moveto\n" + x2 + " 398.55 lineto stroke\n" +
                              x1 + " 398.55 moveto\n" + x1 + " 395.55 lineto stroke\n" +
                              x2 + " 398.55 moveto\n" + x2 + " 395.55 lineto stroke\n";
        EXPECT_EQ(take(), std::string(NUMFONT) + "104.83 394.55 moveto\n(3) show\n" +
                              "0.70 setlinewidth\n" + bracket)
            << c.first << " " << c.last;
        Last_linetype = -1;
    }
}

TEST_F(PrTuplets, SlopedBracketBelow)
{
    std::vector<GRPSYL *> list = triplet(NOTES, NOTES, DOWN);
    list[0]->c[AS] = 4.5f;
    list[1]->c[AS] = 4.4f;
    list[2]->c[AS] = 4.3f;
    // Number at the mean 4.4 (316.80); bracket ends at 4.5 and 4.3 plus 4
    // Stdpad (328.00, 313.60), middle 320.80; the halves tilt by
    // d = (0.115778 + 2 Stdpad) x -0.1 / (1.557889 - 0.944) / 2 = -0.011692;
    // ticks 3 Stdpad up.
    pr_tupnums(list.front(), &staff);
    EXPECT_EQ(take(), std::string(NUMFONT) +
                          "104.83 316.80 moveto\n(3) show\n0.70 setlinewidth\n"
                          "67.97 328.00 moveto\n102.83 321.64 lineto stroke\n"
                          "113.17 319.96 moveto\n148.03 313.60 lineto stroke\n"
                          "67.97 328.00 moveto\n67.97 331.00 lineto stroke\n"
                          "148.03 313.60 moveto\n148.03 316.60 lineto stroke\n");
}

TEST_F(PrTuplets, NumberOnlyOrNothing)
{
    // A triplet that is exactly one beam has no bracket; its number is
    // centred between the stems.
    std::vector<GRPSYL *> list = triplet(NOTES, NOTES, UP);
    list[0]->beamloc = STARTITEM;
    list[1]->beamloc = INITEM;
    list[2]->beamloc = ENDITEM;
    for (GRPSYL *g : list) {
        g->c[AN] = 5.5f;
    }
    pr_tupnums(list.front(), &staff);
    EXPECT_EQ(take(), std::string(NUMFONT) + "104.83 387.35 moveto\n(3) show\n");
    // Not printed.
    list[2]->printtup = PRINTTUP_NO;
    pr_tupnums(list.front(), &staff);
    EXPECT_EQ(take(), "");
    // Only spaces.
    list = triplet(SPACE, SPACE, UP);
    list[1]->grpcont = SPACE;
    pr_tupnums(list.front(), &staff);
    EXPECT_EQ(take(), "");
    // A tuplet of one group: the number over the group, no bracket.
    list = voice({{2, NOITEM, 1.5, 5.25}});
    list[0]->tuploc = LONEITEM;
    list[0]->tupcont = 3;
    list[0]->printtup = PRINTTUP_DEFAULT;
    list[0]->tupside = PL_ABOVE;
    list[0]->c[AN] = 5.5f;
    staff.groups_p[0] = list[0];
    pr_tupnums(list.front(), &staff);
    EXPECT_EQ(take(), std::string(NUMFONT) + "104.83 387.35 moveto\n(3) show\n");
    list[0]->tuploc = 7;
    EXPECT_DEATH(pr_tupnums(list.front(), &staff), "bad tuplet type");
}

} // namespace
