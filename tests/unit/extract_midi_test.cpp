// Measure extraction in MIDI mode, on hand-built measures (no dump is
// printed in MIDI mode): the track settings of the removed measures end up
// at the start of the leading measure, the last of each kind winning; and
// the keyword services the move relies on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/options.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "midi/midikeyword.h"
#include "midi/mvmidi.h"
#include "music/extract.h"
#include "music/grpsyl.h"
#include "music/scorecheck.h"

namespace {

MAINLL *append(int type)
{
    MAINLL *mll_p = newMAINLLstruct(type, 1);
    mll_p->inputfile = "unit.qev";
    insertMAINLL(mll_p, Mainlltc_p);
    return mll_p;
}

// A midi item as the grammar stores it: two header bytes, then the text;
// place is the voice (PL_ABOVE voice 1, PL_BELOW voice 2).
STUFF *midi_item(const char *text, int place = PL_ABOVE, int all = 0)
{
    std::string s = std::string("\x01\x0c") + text;
    char *string = static_cast<char *>(std::malloc(s.size() + 1));
    std::memcpy(string, s.c_str(), s.size() + 1);
    STUFF *stuff_p = new STUFF{};
    stuff_p->string = string;
    stuff_p->stuff_type = ST_MIDI;
    stuff_p->start.count = 3.0f;
    stuff_p->start.steps = 1.5f;
    stuff_p->place = static_cast<short>(place);
    stuff_p->all = static_cast<short>(all);
    return stuff_p;
}

// One measure of whole notes on each staff; items[s - 1] go on staff s.
void measure(int nstaffs, std::vector<std::vector<STUFF *>> items)
{
    for (int s = 1; s <= nstaffs; s++) {
        STAFF *staff_p = append(S_STAFF)->u.staff_p;
        staff_p->staffno = static_cast<short>(s);
        staff_p->visible = YES;
        GRPSYL *gs_p = newGRPSYL(GROUP);
        gs_p->grpcont = NOTES;
        gs_p->basictime = 1;
        gs_p->fulltime = RATIONAL{1, 1};
        gs_p->staffno = static_cast<short>(s);
        gs_p->vno = 1;
        gs_p->nnotes = 1;
        gs_p->notelist = new NOTE[1]{};
        gs_p->notelist[0].letter = 'c';
        gs_p->notelist[0].octave = 4;
        staff_p->groups_p[0] = gs_p;
        STUFF **link_pp = &staff_p->stuff_p;
        if (static_cast<size_t>(s) <= items.size()) {
            for (STUFF *stuff_p : items[s - 1]) {
                *link_pp = stuff_p;
                link_pp = &stuff_p->next;
            }
        }
    }
    append(S_BAR)->u.bar_p->bartype = SINGLEBAR;
}

// The texts of a stuff list, with the start of each item.
std::vector<std::string> texts(const STAFF *staff_p)
{
    std::vector<std::string> out;
    for (const STUFF *stuff_p = staff_p->stuff_p; stuff_p != nullptr; stuff_p = stuff_p->next) {
        std::string text = stuff_p->string + 2;
        if (stuff_p->start.count != 0.0f || stuff_p->start.steps != 0.0f) {
            text += " @" + std::to_string(stuff_p->start.count);
        }
        out.push_back(text);
    }
    return out;
}

class ExtractMidiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mainllhc_p = Mainlltc_p = nullptr;
        Errorcount = 0;
        Doing_MIDI = 1;
        initstructs();
        vis_staffs(nullptr);
        Score.warn = 1;
    }
    void TearDown() override { Doing_MIDI = 0; }
    // A score record for `staffs` staffs.
    void staffs(int n)
    {
        SSV *ssv_p = append(S_SSV)->u.ssv_p;
        ssv_p->context = C_SCORE;
        ssv_p->used[STAFFS] = 1;
        ssv_p->staffs = static_cast<short>(n);
    }
    // The leading measure's STAFF record of staff s.
    STAFF *leading(int s)
    {
        for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr && mll_p->str != S_BAR;
             mll_p = mll_p->next) {
            if (mll_p->str == S_STAFF && mll_p->u.staff_p->staffno == s) {
                return mll_p->u.staff_p;
            }
        }
        return nullptr;
    }
};

TEST_F(ExtractMidiTest, LastSettingOfEachKindReachesTheLeadingMeasure)
{
    staffs(2);
    measure(2, {{midi_item("program=5"), midi_item("tempo=100", PL_ABOVE, 1),
                 midi_item("par=7,100")},
                {midi_item("program=20")}});
    measure(2, {{midi_item("prog = 7"), midi_item("chan=3"), midi_item("text=skipped"),
                 midi_item("hex=F0 01 F7"), midi_item("tempo=90", PL_ABOVE, 1)},
                {midi_item("onvelocity=60", PL_BELOW)}});
    measure(2, {{midi_item("onvelocity=90"), midi_item("chanp=50"), midi_item("par=10,20"),
                 midi_item("parameter=7,64"), midi_item("hex=F0 02 F7"),
                 midi_item("parameter=7,x"), midi_item("par=7,5", PL_ABOVE, 1)}});
    measure(2, {{midi_item("program=9")}});
    chk_vis_feed();
    extract(4, -1, mv_midi_items);
    EXPECT_EQ(Errorcount, 0);

    // program 5 gave way to program 7, tempo 100 to tempo 90 and parameter
    // 7 to the later parameter 7; "chanp" (chanpressure) did not replace
    // "chan" (channel); a parameter with a faulty value replaces nothing
    // and is replaced by nothing; the score-wide parameter 7 is another
    // track's and replaced no staff's; hex items all arrive; the text item
    // left with its measure.  All now start at the start of the measure.
    std::vector<std::string> staff1 = {
        "prog = 7",       "chan=3",        "hex=F0 01 F7", "tempo=90",      "onvelocity=90",
        "chanp=50",       "par=10,20",     "parameter=7,64", "hex=F0 02 F7", "parameter=7,x",
        "par=7,5",
    };
    ASSERT_NE(leading(1), nullptr);
    EXPECT_EQ(texts(leading(1)), staff1);
    for (const STUFF *stuff_p = leading(1)->stuff_p; stuff_p != nullptr; stuff_p = stuff_p->next) {
        EXPECT_EQ(stuff_p->all, std::strncmp(stuff_p->string + 2, "tempo", 5) == 0 ||
                                            std::strcmp(stuff_p->string + 2, "par=7,5") == 0
                                        ? 1
                                        : 0);
    }
    // Staff 2: its own program, and the voice-2 velocity.
    std::vector<std::string> staff2 = {"program=20", "onvelocity=60"};
    ASSERT_NE(leading(2), nullptr);
    EXPECT_EQ(texts(leading(2)), staff2);
    EXPECT_EQ(leading(2)->stuff_p->next->place, PL_BELOW);

    // The kept measure keeps its own item where it was.
    MAINLL *mll_p = Mainllhc_p;
    while (mll_p->str != S_BAR) {
        mll_p = mll_p->next;
    }
    mll_p = mll_p->next;
    while (mll_p->str != S_STAFF) {
        mll_p = mll_p->next;
    }
    std::vector<std::string> kept = {"program=9 @3.000000"};
    EXPECT_EQ(texts(mll_p->u.staff_p), kept);
    EXPECT_EQ(mll_p->next->next->next, nullptr);
}

TEST_F(ExtractMidiTest, LeadingMeasureGetsTheStaffsAddedLater)
{
    // One staff at the start, two from measure 2: the leading measure is
    // completed, so staff 2's setting has somewhere to go.
    staffs(1);
    measure(1, {{midi_item("program=1")}});
    staffs(2);
    measure(2, {{}, {midi_item("program=2")}});
    measure(2, {});
    chk_vis_feed();
    extract(3, -1, mv_midi_items);
    ASSERT_NE(leading(2), nullptr);
    std::vector<std::string> staff1 = {"program=1"};
    std::vector<std::string> staff2 = {"program=2"};
    EXPECT_EQ(texts(leading(1)), staff1);
    EXPECT_EQ(texts(leading(2)), staff2);
}

TEST_F(ExtractMidiTest, ItemsStayWhenTheLeadingMeasureLacksTheirStaff)
{
    staffs(1);
    measure(1, {});
    // A removed record of staff 2 with no staff 2 in the receiving measure.
    MAINLL *lead_p = Mainllhc_p->next;
    MAINLL *removed_p = newMAINLLstruct(S_STAFF, 1);
    removed_p->u.staff_p->staffno = 2;
    removed_p->u.staff_p->stuff_p = midi_item("program=3");
    mv_midi_items(removed_p, lead_p);
    std::vector<std::string> still = {"program=3 @3.000000"};
    EXPECT_EQ(texts(removed_p->u.staff_p), still);
    EXPECT_EQ(lead_p->u.staff_p->stuff_p, nullptr);
}

TEST(MidiKeyword, SplitsKeywordAndValue)
{
    struct { const char *text; int ok; const char *key; const char *value; } table[] = {
        {"program=5", 1, "program", "5"},
        {"  \ttempo = 120", 1, "tempo", "120"},
        {"name=  piano one", 1, "name", "piano one"},
        {"par x=7,2", 1, "par", "7,2"},
        {"=5", 0, "", ""},
        {"program", 0, "", ""},
        {"program=  ", 0, "", ""},
        {"", 0, "", ""},
    };
    for (auto &row : table) {
        const char *key = nullptr;
        int leng = -1;
        const char *value = nullptr;
        ASSERT_EQ(getkeyword(row.text, &key, &leng, &value), row.ok) << row.text;
        if (row.ok) {
            EXPECT_EQ(std::string(key, static_cast<size_t>(leng)), row.key) << row.text;
            EXPECT_STREQ(value, row.value) << row.text;
        }
    }
}

TEST(MidiKeyword, FullKeywordOfAnAbbreviation)
{
    struct { const char *typed; const char *full; } table[] = {
        {"cha", "channel"},        {"chan", "channel"},     {"channel", "channel"},
        {"chanp", "chanpressure"}, {"ch", nullptr},         {"channels", nullptr},
        {"par", "parameter"},      {"pro", "program"},      {"Program", nullptr},
        {"off", "offvelocity"},    {"ins", "instrument"},   {"seq", "seqnum"},
    };
    for (auto &row : table) {
        const char *full = midi_keyword(row.typed, static_cast<int>(std::strlen(row.typed)));
        if (row.full == nullptr) {
            EXPECT_EQ(full, nullptr) << row.typed;
        } else {
            ASSERT_NE(full, nullptr) << row.typed;
            EXPECT_STREQ(full, row.full) << row.typed;
        }
    }
}

}  // namespace
