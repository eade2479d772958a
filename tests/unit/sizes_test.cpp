// Sizes of bar lines, clefs, key signatures and chord grids.
#include <gtest/gtest.h>

#include <string>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/numutil.h"
#include "core/parmstate.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "text/fonts.h"
#include "text/measure.h"

namespace {

void setup()
{
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
    }
    initstructs();
    set_staffscale(0);
}

BAR bar_of(int type)
{
    BAR bar;
    bar.bartype = static_cast<short>(type);
    return bar;
}

GRID grid_of(std::initializer_list<short> positions, int curvel = 0, int curver = 0)
{
    GRID grid;
    int i = 0;
    for (short p : positions) {
        grid.positions[i++] = p;
    }
    grid.numstr = static_cast<short>(i);
    grid.curvel = static_cast<short>(curvel);
    grid.curver = static_cast<short>(curver);
    return grid;
}

}  // namespace

TEST(Sizes, BarLineWidthsAndEndOfScoreOverhang)
{
    setup();
    const struct {
        int type;
        double width;
        double overhang;
    } cases[] = {
        {INVISBAR, 0.0, 0.0},
        {SINGLEBAR, 7.0 / 72, 3.5 / 72 - 7.0 / 1440},
        {DOUBLEBAR, 9.0 / 72, 4.5 / 72 - 1.0 / 72 - 7.0 / 1440},
        {REPEATSTART, 16.0 / 72, 0.0},
        {REPEATEND, 16.0 / 72, 8.0 / 72 - 4.0 / 72 - 1.5 / 72},
        {REPEATBOTH, 19.0 / 72, 0.0},
        {ENDBAR, 12.0 / 72, 6.0 / 72 - 2.0 / 72 - 1.5 / 72},
        {RESTART, 24.0 / 72, 0.0},
    };
    for (const auto &c : cases) {
        BAR bar = bar_of(c.type);
        EXPECT_DOUBLE_EQ(width_barline(&bar), c.width) << c.type;
        EXPECT_DOUBLE_EQ(eos_bar_adjust(&bar), c.overhang) << c.type;
    }
    EXPECT_EQ(width_barline(nullptr), 0.0);
    EXPECT_EQ(eos_bar_adjust(nullptr), 0.0);
    BAR bad = bar_of(9);
    EXPECT_DEATH(width_barline(&bad), "bad bar type");
}

TEST(Sizes, ClefCharactersStepsAndExtents)
{
    setup();
    const struct {
        int clef;
        int ch;
        int step;
    } cases[] = {
        {EIGHTTREBLE, 32, -2}, {FRENCHVIOLIN, 32, -4}, {TREBLE, 32, -2}, {SOPRANO, 34, -4},
        {MEZZOSOPRANO, 34, -2}, {ALTO, 34, 0},         {TREBLE8, 32, -2}, {TENOR, 34, 2},
        {BARITONE, 34, 4},      {BASS, 33, 2},
    };
    double eight = height(FONT_TR, 9, '8');
    for (const auto &c : cases) {
        EXPECT_EQ(clefchar(c.clef), c.ch) << c.clef;
        EXPECT_DOUBLE_EQ(clefwidth(c.clef, YES), width(FONT_MUSIC, 9, c.ch));
        EXPECT_DOUBLE_EQ(clefwidth(c.clef, NO), width(FONT_MUSIC, 12, c.ch));
        float top = 0, bottom = 0;
        EXPECT_EQ(clefvert(c.clef, NO, &top, &bottom), c.step) << c.clef;
        double want_top = c.step / 24.0 + ascent(FONT_MUSIC, 12, c.ch) +
                          (c.clef == EIGHTTREBLE ? eight : 0.0);
        double want_bottom = c.step / 24.0 - descent(FONT_MUSIC, 12, c.ch) -
                             (c.clef == TREBLE8 ? eight : 0.0);
        EXPECT_FLOAT_EQ(top, static_cast<float>(want_top)) << c.clef;
        EXPECT_FLOAT_EQ(bottom, static_cast<float>(want_bottom)) << c.clef;
    }
    EXPECT_EQ(clefvert(TREBLE, YES, nullptr, nullptr), -2);
    EXPECT_DEATH(clefvert(5, NO, nullptr, nullptr), "clefvert called with invalid clef 5");
}

TEST(Sizes, RoomBetweenClefsUsesTheirReaches)
{
    setup();
    const struct {
        int upper, lower;
        double upper_scale, lower_scale;
        double room;
    } cases[] = {
        {BASS, TREBLE, 1.0, 1.0, (0.0 + 4.0) / 24 + 1.0 / 72},
        {TREBLE, TREBLE, 1.0, 1.0, (3.2 + 4.0) / 24 + 1.0 / 72},
        {TREBLE8, EIGHTTREBLE, 1.0, 1.0, (5.2 + 6.0) / 24 + 1.0 / 72},
        {FRENCHVIOLIN, BARITONE, 2.0, 0.5, 5.2 / 24 * 2.0 + 4.2 / 24 * 0.5 + 0.5 / 72},
        {SOPRANO, TENOR, 1.0, 1.0, (4.2 + 2.2) / 24 + 1.0 / 72},
        {MEZZOSOPRANO, ALTO, 1.0, 1.0, 2.2 / 24 + 1.0 / 72},
        {NOCLEF, NOCLEF, 1.0, 1.0, 1.0 / 72},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(clefspace(c.upper, c.upper_scale, c.lower, c.lower_scale, 0), c.room, 1e-12)
            << c.upper << " over " << c.lower;
    }
    // A measure number adds its height and a point.
    double mnum = strheight(mnum_string(12).c_str()) + 1.0 / 72;
    EXPECT_NEAR(clefspace(BASS, 1.0, TREBLE, 1.0, 12), 4.0 / 24 + 1.0 / 72 + mnum, 1e-12);
}

TEST(Sizes, KeySignatureWidths)
{
    setup();
    // At staff scale 1 a sharp is 0.120 inch wide, a flat 0.104, a natural
    // 0.095; Stdpad is 1/72.  A row starts with its pad (2/72 for sharps and
    // flats, 1/72 for naturals) and each accidental then advances by its
    // width less that pad; naturals are followed by a 3/72 gap.
    struct Case {
        int sharps, naturals;
        double width;
    };
    const Case cases[] = {
        {3, 0, 2.0 / 72 + 3 * (0.120 - 2.0 / 72)},                         // 0.30444
        {-2, 0, 2.0 / 72 + 2 * (0.104 - 2.0 / 72)},                        // 0.17467
        {0, 2, 1.0 / 72 + 2 * (0.095 - 1.0 / 72) + 3.0 / 72},              // 0.21778
        {0, -2, 1.0 / 72 + 2 * (0.095 - 1.0 / 72) + 3.0 / 72},             // 0.21778
        {1, 2, 1.0 / 72 + 2 * (0.095 - 1.0 / 72) + 3.0 / 72 + 0.120},      // 0.33778
        {0, 0, 0.0},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(width_keysig(c.sharps, c.naturals), c.width, 1e-6)
            << c.sharps << " " << c.naturals;
    }
}

TEST(Sizes, ClefOverlapsAGroupUnlessWhollyAboveOrBelow)
{
    setup();
    float top, bottom;
    clefvert(TREBLE, YES, &top, &bottom);
    GRPSYL rest;
    rest.grpcont = REST;
    rest.c[RN] = top + 0.2f;
    rest.c[RS] = top + 0.1f;
    EXPECT_EQ(clef_vert_overlap(TREBLE, &rest), NO);
    rest.c[RN] = bottom - 0.1f;
    rest.c[RS] = bottom - 0.2f;
    EXPECT_EQ(clef_vert_overlap(TREBLE, &rest), NO);
    rest.c[RN] = top + 0.1f;
    rest.c[RS] = top - 0.1f;
    EXPECT_EQ(clef_vert_overlap(TREBLE, &rest), YES);
    GRPSYL space = rest;
    space.grpcont = SPACE;
    EXPECT_EQ(clef_vert_overlap(TREBLE, &space), NO);
    // A beamed stem up from a note below the clef reaches through it.
    NOTE note;
    note.stepsup = -20;
    GRPSYL beamed;
    beamed.grpcont = NOTES;
    beamed.nnotes = 1;
    beamed.notelist = &note;
    beamed.stemdir = UP;
    beamed.beamloc = STARTITEM;
    beamed.c[RN] = bottom - 0.5f;
    beamed.c[RS] = bottom - 0.7f;
    EXPECT_EQ(clef_vert_overlap(TREBLE, &beamed), YES);
    beamed.stemdir = DOWN;
    EXPECT_EQ(clef_vert_overlap(TREBLE, &beamed), NO);
}

TEST(Sizes, GridSpacingRowsAndFretLabels)
{
    setup();
    Score.gridscale = 1.0f;
    EXPECT_DOUBLE_EQ(gridspace(-1), 1.0 / 12);
    Score.staffs = 1;
    Staff[0].staffscale = 2.0f;
    Staff[0].used[STAFFSCALE] = 1;
    EXPECT_DOUBLE_EQ(gridspace(1), 2.0 / 15);

    Score.gridfret = 4;
    Score.mingridheight = 4;
    const struct {
        GRID grid;
        int rows, label, labelrow, offset;
    } cases[] = {
        // Frets 5 7 7 6 5 5: starts at fret 5 with the label 5 in row 1;
        // four rows, raised to mingridheight + 1.
        {grid_of({5, 7, 7, 6, 5, 5}), 5, 5, 1, 4},
        // An open string: never a label; rows are the highest fret + 1.
        {grid_of({0, 7, 7, 6, 5, 5}), 8, 0, 0, 0},
        // The lowest fret is below gridfret: no label.
        {grid_of({3, 5, 5, 4, 3, 3}), 6, 0, 0, 0},
        // A curve over the last fretted string labels its own lowest fret.
        {grid_of({-1, 7, 9, 9, 9, 8}, 2, 6), 5, 7, 1, 6},
        // The same without the curve: the last fretted string's fret.
        {grid_of({-1, 7, 9, 9, 9, 8}), 5, 8, 2, 6},
        // Only "x" and "-": no fret, rows stay at mingridheight.
        {grid_of({-1, -2, -1}), 4, 0, 0, 0},
        // Frets from 1 with gridfret 4: rows the highest fret + 1.
        {grid_of({1, 2, 2}), 5, 0, 0, 0},
    };
    for (const auto &c : cases) {
        int rows, label, labelrow, offset;
        gridinfo(&c.grid, -1, &rows, &label, &labelrow, &offset);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(labelrow, c.labelrow);
        EXPECT_EQ(offset, c.offset);
    }
    // gridfret -1 never labels.
    Score.gridfret = -1;
    int rows, label, labelrow, offset;
    GRID high = grid_of({5, 7, 7, 6, 5, 5});
    gridinfo(&high, -1, &rows, &label, &labelrow, &offset);
    EXPECT_EQ(label, 0);
    EXPECT_EQ(rows, 8);
}

TEST(Sizes, GridExtents)
{
    setup();
    Score.gridscale = 1.0f;
    Score.gridfret = 4;
    Score.mingridheight = 4;
    double s = 1.0 / 12;
    GRID labelled = grid_of({5, 7, 7, 6, 5, 5});
    float n, so, e, w;
    gridsize(&labelled, -1, &n, &so, &e, &w);
    EXPECT_FLOAT_EQ(w, static_cast<float>(-3 * s));
    double label_width = 0;
    for (char ch : std::string("5 fr")) {
        label_width += width(FONT_PR, 12, ch);
    }
    EXPECT_FLOAT_EQ(e, static_cast<float>(3 * s + label_width * s * 72 * 1.9 / 12));
    EXPECT_FLOAT_EQ(n, static_cast<float>(0.85 * s));
    EXPECT_FLOAT_EQ(so, static_cast<float>(-4.5 * s));

    // A curve whose end string is on the first row, over an open string,
    // needs room above the grid.
    GRID curved = grid_of({1, 0, 1, 2}, 1, 3);
    gridsize(&curved, -1, &n, nullptr, &e, nullptr);
    EXPECT_FLOAT_EQ(n, static_cast<float>(1.55 * s));
    EXPECT_FLOAT_EQ(e, static_cast<float>(2 * s));
    GRID closed = grid_of({1, 1, 1, 2}, 1, 3);
    gridsize(&closed, -1, &n, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(n, static_cast<float>(0.85 * s));
    EXPECT_DEATH(gridsize(nullptr, -1, &n, &so, &e, &w), "gridsize\\(\\) was passed a null pointer");
}
