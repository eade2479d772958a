// Stuff items and rehearsal marks: padding of text items, insertion into a
// staff's stuff list, the one-symbol test, and rehearsal mark sizes that
// carry over from one mark to the next.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/defines.h"
#include "core/mainll.h"
#include "core/place.h"
#include "core/range.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "input/assign.h"
#include "input/check.h"
#include "input/gram_state.h"
#include "music/parstuff.h"
#include "music/rehearsal.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"

namespace {

// Skips the font and size bytes that open each internal string and returns the text after them.
std::string text_of(const char *string)
{
    return std::string(string + 2);
}

TEST(PadString, Table)
{
    struct Case {
        const char *text;
        int modifier;
        const char *expected;
    };
    const Case cases[] = {
        {"a", MOD_NONE, "a "},                      // one letter gets one blank
        {"\\[boxed\\]", MOD_NONE, "\\[boxed\\]"},   // boxed: left alone
        {"\\{ring\\}", MOD_NONE, "\\{ring\\}"},     // circled: left alone
        {"\\]", MOD_NONE, "\\] "},                  // too short to be a boxed text
        {"6", MOD_FIGBASS, "6: "},                  // figured bass: pile closed
        {"6:4", MOD_FIGBASS, "6:4 "},
        {"C:7", MOD_CHORD, "C:7: "},                // an open pile in a chord
        {"C\\:7", MOD_CHORD, "C\\:7 "},             // escaped colon is no toggle there
        {"x\\:y", MOD_NONE, "x\\:y\\: "},           // plain text toggles on "\:"
        {"x:y", MOD_NONE, "x:y "},
    };
    for (const Case &c : cases) {
        // pad_string may return a different pointer from the one it is given, so only the result
        // is used and freed.
        char *string = pad_string(copy_string(c.text, FONT_TR, 12), c.modifier);
        // A pile still open at the end is closed before the blank is added. Figured bass starts
        // inside a pile, so "6" needs a colon, while the colon in "6:4" has already closed it.
        EXPECT_EQ(text_of(string), c.expected) << c.text << " modifier " << c.modifier;
        EXPECT_EQ(string[0], FONT_TR);
        EXPECT_EQ(string[1], 12);
        std::free(string);
    }
}

// Makes a minimal item for the list tests. newSTUFF leaves all at 0, so it is set afterwards for
// score-wide items.
STUFF *item(int place, int all, int type = ST_ROM)
{
    STUFF *stuff_p = newSTUFF(nullptr, 0, SD_NONE, -1, 1, 0, 0, 0, 0, 0, 0, type, MOD_NONE, place,
                              "f", 1);
    stuff_p->all = static_cast<short>(all);
    return stuff_p;
}

// Holds a list with one item of each kind in the order that connect_stuff keeps: own above,
// score-wide above, own below, score-wide below. The expected positions in the tests count from
// this list.
struct ConnectTest : ::testing::Test {
    STAFF staff;
    STUFF *above_p = nullptr, *above_all_p = nullptr, *below_p = nullptr, *below_all_p = nullptr;
    short saved_place = 0;

    void SetUp() override
    {
        // Place is a global that the tests change, so its value is kept for TearDown.
        saved_place = Place;
        above_p = item(PL_ABOVE, 0);
        above_all_p = item(PL_ABOVE, 1);
        below_p = item(PL_BELOW, 0);
        below_all_p = item(PL_BELOW, 1);
        above_p->next = above_all_p;
        above_all_p->next = below_p;
        below_p->next = below_all_p;
        staff.stuff_p = above_p;
    }
    void TearDown() override { Place = saved_place; }

    // Returns the position from the front of the list, or -1 if the item can't be reached.
    int index_of(const STUFF *wanted_p) const
    {
        int i = 0;
        for (const STUFF *s_p = staff.stuff_p; s_p != nullptr; s_p = s_p->next, i++) {
            if (s_p == wanted_p) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(ConnectTest, EmptyListTakesTheNewOne)
{
    STAFF empty;
    STUFF *new_p = item(PL_ABOVE, 0);
    Place = PL_ABOVE;
    connect_stuff(&empty, new_p);
    EXPECT_EQ(empty.stuff_p, new_p);
}

TEST_F(ConnectTest, PlacesByKind)
{
    struct Case {
        int place;
        int all;
        int type;
        int expected_index;
    };
    const Case cases[] = {
        {PL_ABOVE, 0, ST_ROM, 0},     // own staff, above: to the front
        {PL_ABOVE, 1, ST_ROM, 1},     // score-wide above: ahead of the first such item
        {PL_BELOW, 0, ST_ROM, 3},     // own staff, below: ahead of score-wide below items
        {PL_BELOW, 1, ST_ROM, 4},     // score-wide below: at the end
        {PL_ABOVE, 0, ST_MIDI, 3},    // MIDI goes by the below rule
    };
    for (const Case &c : cases) {
        // Rebuilds the four-item list, since the last case's item would shift the positions.
        SetUp();
        STUFF *new_p = item(c.place, c.all, c.type);
        Place = static_cast<short>(c.place);
        connect_stuff(&staff, new_p);
        EXPECT_EQ(index_of(new_p), c.expected_index) << "place " << c.place << " all " << c.all;
        // Finding the old last item shows that the insertion did not cut off the rest of the list.
        EXPECT_EQ(index_of(below_all_p) >= 0, true);
    }
}

TEST(NewStuff, FillsFieldsAndHorzscale)
{
    // The numbers mostly differ from each other, so a value put into the wrong field would show
    // up.
    STUFF *s_p = newSTUFF(nullptr, 2.5, SD_FORCE, 7, 1.5, -1, 2, 3, 2.25, 0.5, 1, ST_CRESC,
                          MOD_DYN, PL_BELOW, "in.qev", 9);
    EXPECT_FLOAT_EQ(s_p->horzscale, 1.0f);
    EXPECT_FLOAT_EQ(s_p->dist, 2.5f);
    EXPECT_EQ(s_p->dist_usage, SD_FORCE);
    EXPECT_EQ(s_p->aligntag, 7);
    EXPECT_FLOAT_EQ(s_p->start.count, 1.5f);
    EXPECT_FLOAT_EQ(s_p->start.steps, -1.0f);
    EXPECT_EQ(s_p->start.gracebackup, 2);
    EXPECT_EQ(s_p->end.bars, 3);
    EXPECT_FLOAT_EQ(s_p->end.count, 2.25f);
    EXPECT_EQ(s_p->end.gracebackup, 1);
    EXPECT_EQ(s_p->all, 0);
    EXPECT_EQ(s_p->costuff_p, nullptr);
    EXPECT_EQ(s_p->inputlineno, 9);
    delete s_p;
}

TEST(StringIsSym, OneCharacterOfTheFont)
{
    const char music[] = {static_cast<char>(FONT_TR), 12, static_cast<char>(0xD0), 12, 80, 0};
    // The header names FONT_TR, yet the character counts as one of FONT_MUSIC0: the font switch
    // inside the string decides, not the header.
    EXPECT_EQ(string_is_sym(music, 80, FONT_MUSIC0), 1);
    EXPECT_EQ(string_is_sym(music, 81, FONT_MUSIC0), 0);
    EXPECT_EQ(string_is_sym(music, 80, FONT_MUSIC0 + 1), 0);
    const char plain[] = {static_cast<char>(FONT_MUSIC0), 12, 80, 0};
    EXPECT_EQ(string_is_sym(plain, 80, FONT_MUSIC0), 1);
    // The right character twice is still not a single symbol.
    const char two[] = {static_cast<char>(FONT_MUSIC0), 12, 80, 80, 0};
    EXPECT_EQ(string_is_sym(two, 80, FONT_MUSIC0), 0);
    // The string ends inside its header, so the test has to stop at the terminator instead of
    // reading on for a character.
    const char header_only[] = {static_cast<char>(FONT_TR), 0};
    EXPECT_EQ(string_is_sym(header_only, 80, FONT_TR), 0);
    EXPECT_EQ(string_is_sym(nullptr, 80, FONT_TR), 0);
}

TEST(StuffModifier, Names)
{
    EXPECT_STREQ(stuff_modifier(MOD_NONE), "(no modifier)");
    EXPECT_STREQ(stuff_modifier(MOD_FIGBASS), "figbass");
    // A number outside the table gives a fixed text instead of an entry past its end.
    EXPECT_STREQ(stuff_modifier(9), "(invalid modifier)");
}

TEST(Rehearsal, SizeCarriesOverToLaterMarks)
{
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
    initstructs();
    BAR first, second, third;
    first.reh_type = REH_STRING;
    char *text = copy_string("A1", FONT_TR, 12);
    // The explicit 20 replaces the 12 in the text's header. The text is freed right after the
    // call, so the mark has to hold its own copy.
    set_reh_string(&first, -1, 0, 20, text);
    std::free(text);
    ASSERT_NE(first.reh_string, nullptr);
    EXPECT_EQ(first.reh_string[1], 20);
    EXPECT_EQ(text_of(first.reh_string), "A1");

    second.reh_type = REH_STRING;
    text = copy_string("B", FONT_TR, 12);
    // A size of -1 means none was given: the 20 of the mark before is used, not the 12 in the
    // text. With no font given either, the result is bold in the score's family, although the text
    // was made in FONT_TR.
    set_reh_string(&second, -1, 0, -1, text);
    std::free(text);
    ASSERT_NE(second.reh_string, nullptr);
    EXPECT_EQ(second.reh_string[1], 20);
    EXPECT_EQ(second.reh_string[0], FONT_TB + Score.fontfamily);

    third.reh_type = REH_NONE;
    // With no mark there is no text to convert, and the string stays null.
    set_reh_string(&third, -1, 0, -1, nullptr);
    EXPECT_EQ(third.reh_string, nullptr);
}

} // namespace

namespace {

// One whole statement "rom <place> 1: 1 <text>;" on staff 1, as the grammar
// drives it; returns staff 1's stuff list.
struct StatementTest : ::testing::Test {
    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
        }
        initstructs();
        // Drops the main list and the staff map of earlier tests, so that attach_stuff can't add
        // to a staff left from one of them.
        Mainllhc_p = Mainlltc_p = nullptr;
        List_of_staffs_p = nullptr;
        for (MAINLL *&m_p : Staffmap_p) {
            m_p = nullptr;
        }
        Context = C_MUSIC;
    }

    // Sets the font family for staff 1 alone, so it differs from the score's and a test can tell
    // which of the two was used.
    static void staff_family(int family)
    {
        SSV rec;
        rec.context = C_STAFF;
        rec.staffno = 1;
        rec.fontfamily = static_cast<short>(family);
        rec.used[FONTFAMILY] = 1;
        asgnssv(&rec);
    }

    // The order follows the grammar: type, staff range and header come first, then the item, and
    // attaching last. A family of -1 means that the header names none.
    static STUFF *statement(int kind, int family, const char *text)
    {
        // Has to be set before the header is checked, because it is overwritten before the item is
        // added; the header's choice must be remembered in between.
        Curr_family = family;
        set_stuff_type(kind);
        begin_sv_list();
        begin_range(PL_UNKNOWN);
        save_staff_range(1, 1);
        chk_stuff_header(-1, MOD_NONE, PL_UNKNOWN, SD_NONE);
        add_to_sv_list();
        // Making the string sets the grammar's family to the score's.
        Curr_family = Score.fontfamily;
        add_stuff_item(1, 0, 0, copy_string(text, FONT_TR + Curr_family, 12), 0, 0, 0, 0, 0,
                       SD_NONE, -1);
        attach_stuff();
        // SetUp cleared this entry, so the calls above must have created the staff.
        return Staffmap_p[1]->u.staff_p->stuff_p;
    }
};

TEST_F(StatementTest, FontFromStaffFamilyUnlessHeaderGivesOne)
{
    staff_family(BASE_HELVETICA);
    STUFF *s_p = statement(ST_BOLD, -1, "x");
    ASSERT_NE(s_p, nullptr);
    ASSERT_NE(s_p->string, nullptr);
    // The text was made in FONT_TR of the score's family. The statement type changes the face to
    // bold, and the staff supplies the family.
    EXPECT_EQ(s_p->string[0], FONT_TB + BASE_HELVETICA);
    // The header gave no place, and above is the default for this type.
    EXPECT_EQ(s_p->place, PL_ABOVE);
    EXPECT_EQ(text_of(s_p->string), "x ");
}

TEST_F(StatementTest, HeaderFamilyWins)
{
    staff_family(BASE_HELVETICA);
    STUFF *s_p = statement(ST_ITAL, BASE_COURIER, "y");
    ASSERT_NE(s_p, nullptr);
    // Staff 1 is set to Helvetica, but the header's Courier comes first.
    EXPECT_EQ(s_p->string[0], FONT_TI + BASE_COURIER);
}

} // namespace
