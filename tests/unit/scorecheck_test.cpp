// Whole-score checks on hand-built main lists: the side of the first page
// and the header and footer forms, and the MIDI leading measure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/defines.h"
#include "core/options.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "music/scorecheck.h"

namespace {

// Builds small main lists by hand and runs the whole-score checks on them. The helpers add records
// at the tail, so the order of the calls is the order of the list. The list, the parameter store,
// Doing_MIDI and the header and footer blocks are globals, so the fixture or the test puts back
// what it relies on before it builds. After a check has run, shape() gives the list as a string,
// which shows at once where a FEED or a measure was put in.
MAINLL *append(int type)
{
    MAINLL *m_p = newMAINLLstruct(type, 1);
    insertMAINLL(m_p, Mainlltc_p);
    return m_p;
}

SSV *score_record()
{
    SSV *ssv_p = append(S_SSV)->u.ssv_p;
    ssv_p->context = C_SCORE;
    return ssv_p;
}

// Returns the record of staff 1, not the bar, so that a caller can test what was inserted in front
// of the measure. The staff records get a number but no groups; the bar closes the measure.
MAINLL *measure(int nstaffs, int bartype)
{
    MAINLL *first_p = nullptr;
    for (int s = 1; s <= nstaffs; s++) {
        MAINLL *m_p = append(S_STAFF);
        m_p->u.staff_p->staffno = static_cast<short>(s);
        if (first_p == nullptr) {
            first_p = m_p;
        }
    }
    append(S_BAR)->u.bar_p->bartype = static_cast<short>(bartype);
    return first_p;
}

// The record types of the list, as letters: s SSV, f FEED, t STAFF, b BAR.
std::string shape()
{
    std::string s;
    for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
        switch (m_p->str) {
        case S_SSV: s += 's'; break;
        case S_FEED: s += 'f'; break;
        case S_STAFF: s += 't'; break;
        case S_BAR: s += 'b'; break;
        // An unexpected record type shows up as a letter of its own, so a comparison with the
        // wanted shape fails instead of passing over it.
        default: s += '?'; break;
        }
    }
    return s;
}

class ScoreCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mainllhc_p = Mainlltc_p = nullptr;
        Doing_MIDI = 0;
        Gotheadfoot = 0;
        initstructs();
        vis_staffs(nullptr);
        Score.warn = 1;
    }
    // MidiLeadingMeasure sets the flag and leaves it on, so it is cleared here for the tests that
    // follow.
    void TearDown() override { Doing_MIDI = 0; }
};

// A nonzero option wins over the record, and with neither the side is 2. An asked-for side 2
// becomes 1 with a warning when there are two panels. In row {2, 2, 1} the option has already
// replaced the record's 2 by 1, so there is nothing to warn about.
TEST_F(ScoreCheckTest, FirstPageSide)
{
    // firstpage side and panelsperpage given before the music, -p side;
    // the side, and whether the two-panel warning is given.
    struct { int firstside, panels, option, side; bool warns; } table[] = {
        {0, 0, 0, 2, false},
        {1, 0, 0, 1, false},
        {2, 0, 0, 2, false},
        {0, 0, 1, 1, false},
        {2, 0, 1, 1, false},
        {1, 0, 2, 2, false},
        {2, 2, 0, 1, true},
        {0, 2, 2, 1, true},
        {2, 2, 1, 1, false},
        {0, 2, 0, 2, false},   // no side asked for: a right page even with two panels
    };
    for (auto &row : table) {
        Mainllhc_p = Mainlltc_p = nullptr;
        SSV *ssv_p = score_record();
        // A 0 in the table means that the parameter is not given at all: its used flag stays off,
        // rather than a value of 0 being set.
        if (row.firstside != 0) {
            ssv_p->used[FIRSTPAGE] = 1;
            ssv_p->firstside = static_cast<short>(row.firstside);
        }
        if (row.panels != 0) {
            ssv_p->used[PANELSPERPAGE] = 1;
            ssv_p->panelsperpage = static_cast<short>(row.panels);
        }
        measure(1, SINGLEBAR);
        // A record after the first measure is not looked at.
        SSV *late_p = score_record();
        // These values would show if they were read: the first row would give side 1 instead of 2,
        // and row {2, 2, 0} would lose its warning.
        late_p->used[FIRSTPAGE] = 1;
        late_p->firstside = 1;
        late_p->used[PANELSPERPAGE] = 1;
        late_p->panelsperpage = 1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(set_firstpageside(row.option), row.side)
            << row.firstside << " " << row.panels << " " << row.option;
        std::string err = testing::internal::GetCapturedStderr();
        // Compares found with expected, so a warning that should not be there fails the row as
        // well as a missing one. Each row has its own capture, which keeps one row's text out of
        // the next.
        EXPECT_EQ(err.find("firstpage side must be leftpage") != std::string::npos, row.warns) << err;
    }
}

TEST_F(ScoreCheckTest, HeaderAndFooterForms)
{
    // The texts stay empty because only their addresses are compared: a form that was copied
    // points to the same PRINTDATA as its source.
    PRINTDATA header_text, left_header_text, footer2_text;
    Header = BLOCKHEAD{};
    Header.printdata_p = &header_text;
    Header.height = 0.5f;
    Leftheader = BLOCKHEAD{};
    Rightheader = BLOCKHEAD{};
    Footer2 = BLOCKHEAD{};
    Footer2.printdata_p = &footer2_text;
    Leftfooter2 = BLOCKHEAD{};
    Rightfooter2 = BLOCKHEAD{};
    Footer = BLOCKHEAD{};
    Leftfooter = BLOCKHEAD{};

    // Only header and footer2 given: both their forms are copies.
    Gotheadfoot = 0x1 | 0x200;
    set_firstpageside(0);
    EXPECT_EQ(Leftheader.printdata_p, &header_text);
    EXPECT_EQ(Rightheader.printdata_p, &header_text);
    EXPECT_EQ(Rightheader.height, 0.5f);
    EXPECT_EQ(Leftfooter2.printdata_p, &footer2_text);
    EXPECT_EQ(Rightfooter2.printdata_p, &footer2_text);
    // Footer has no bit in the mask, so its left form is still without text.
    EXPECT_EQ(Leftfooter.printdata_p, nullptr);

    // header and header leftpage given: only the right page copies header.
    Leftheader = BLOCKHEAD{};
    Leftheader.printdata_p = &left_header_text;
    Rightheader = BLOCKHEAD{};
    Gotheadfoot = 0x1 | 0x2;
    set_firstpageside(0);
    EXPECT_EQ(Leftheader.printdata_p, &left_header_text);
    EXPECT_EQ(Rightheader.printdata_p, &header_text);
    // Filling in the right form does not mark it as given: the mask keeps just the bits it had.
    EXPECT_EQ(Gotheadfoot, 0x1 | 0x2);

    // A left form without the generic block stays alone.
    Rightheader = BLOCKHEAD{};
    Gotheadfoot = 0x2;
    set_firstpageside(0);
    EXPECT_EQ(Rightheader.printdata_p, nullptr);
    // The blocks are globals that point to PRINTDATA objects local to this test, so they must be
    // emptied before it returns.
    Header = Leftheader = Rightheader = Footer2 = Leftfooter2 = Rightfooter2 = BLOCKHEAD{};
    Gotheadfoot = 0;
}

// The first repeat sign met from the start decides the leading bar. If it ends a repeat, as
// REPEATEND or REPEATBOTH does, the leading bar is REPEATSTART; if it is a REPEATSTART, or there
// is no repeat sign, the bar is INVISBAR. Row {SINGLEBAR, REPEATEND} shows that plain bars are
// passed over.
TEST_F(ScoreCheckTest, MidiLeadingMeasure)
{
    // bars of the second and third measures, bar of the leading measure
    struct { int bar2, bar3, leading; } table[] = {
        {REPEATEND, REPEATEND, REPEATSTART},
        {REPEATBOTH, SINGLEBAR, REPEATSTART},
        {REPEATSTART, REPEATEND, INVISBAR},
        {SINGLEBAR, REPEATEND, REPEATSTART},
        {SINGLEBAR, ENDBAR, INVISBAR},
    };
    for (auto &row : table) {
        Mainllhc_p = Mainlltc_p = nullptr;
        SSV *ssv_p = score_record();
        ssv_p->used[STAFFS] = 1;
        ssv_p->staffs = 2;
        SSV *staff2_p = append(S_SSV)->u.ssv_p;
        staff2_p->context = C_STAFF;
        // Just staff 2 gets a two-voice scheme, so staff s has s voices, which the check v < s
        // below relies on.
        staff2_p->staffno = 2;
        staff2_p->used[VSCHEME] = 1;
        staff2_p->vscheme = V_2OPSTEM;
        MAINLL *first_p = measure(2, SINGLEBAR);
        measure(2, row.bar2);
        measure(2, row.bar3);
        Doing_MIDI = 1;
        chk_vis_feed();
        // Two SSVs and one FEED, then the leading measure "ttb" and the three given measures.
        EXPECT_EQ(shape(), "ssfttbttbttbttb");
        // The leading measure stands after the new score's FEED.
        MAINLL *lead_p = Mainllhc_p->next->next->next;
        ASSERT_EQ(lead_p->str, S_STAFF);
        EXPECT_EQ(lead_p->next->next->next, first_p);
        EXPECT_EQ(lead_p->next->next->u.bar_p->bartype, row.leading);
        for (int s = 1; s <= 2; s++, lead_p = lead_p->next) {
            STAFF *staff_p = lead_p->u.staff_p;
            EXPECT_EQ(staff_p->staffno, s);
            EXPECT_EQ(staff_p->visible, YES);
            // Goes through the unused voice slots too, which must stay null.
            for (int v = 0; v < MAXVOICES; v++) {
                GRPSYL *gs_p = staff_p->groups_p[v];
                if (v < s) {
                    ASSERT_NE(gs_p, nullptr);
                    EXPECT_EQ(gs_p->grpcont, SPACE);
                    EXPECT_EQ(gs_p->is_meas, 1);
                    EXPECT_EQ(gs_p->basictime, -1);
                    EXPECT_TRUE(EQ(gs_p->fulltime, One));
                    EXPECT_EQ(gs_p->vno, v + 1);
                    EXPECT_EQ(gs_p->next, nullptr);
                } else {
                    EXPECT_EQ(gs_p, nullptr);
                }
            }
        }
        // The store ends with the values in force at the end of the piece.
        EXPECT_EQ(Score.staffs, 2);
    }
}

// Doing_MIDI is 0 from SetUp and no SSV comes before the measure, so the list must come back
// unchanged.
TEST_F(ScoreCheckTest, NoLeadingMeasureWithoutMidi)
{
    measure(1, SINGLEBAR);
    chk_vis_feed();
    EXPECT_EQ(shape(), "tb");
}

// Both records change how the staffs look, yet one FEED serves them. It stands after the last of
// them, directly before the measure.
TEST_F(ScoreCheckTest, ChangesBeforeOneMeasureMakeOneFeed)
{
    measure(1, SINGLEBAR);
    SSV *a_p = score_record();
    a_p->used[STAFFS] = 1;
    a_p->staffs = 2;
    SSV *b_p = append(S_SSV)->u.ssv_p;
    b_p->context = C_STAFF;
    b_p->staffno = 2;
    b_p->used[STAFFLINES] = 1;
    b_p->stafflines = 1;
    measure(2, SINGLEBAR);
    chk_vis_feed();
    EXPECT_EQ(shape(), "tbssfttb");
    EXPECT_EQ(Mainllhc_p->next->next->next->next->u.feed_p->pagefeed, 0);
    EXPECT_EQ(Mainllhc_p->next->next->next->next->u.feed_p->leftmargin, -1.0f);
}

// The second and third arguments bound the staffs to add, so 2 to 1 adds none and the record
// passed in comes back. Otherwise the last record added is returned.
TEST_F(ScoreCheckTest, PreMeasureWithoutBar)
{
    MAINLL *after = append(S_SSV);
    EXPECT_EQ(add_pre_meas(after, 2, 1, 0), after);
    MAINLL *last = add_pre_meas(after, 1, 1, 0);
    EXPECT_EQ(last->str, S_STAFF);
    EXPECT_EQ(shape(), "st");
    // An empty staff range with the last argument 1 adds the bar alone, and a null position puts
    // it at the head of the list.
    MAINLL *bar = add_pre_meas(nullptr, 3, 2, 1);
    EXPECT_EQ(bar->str, S_BAR);
    EXPECT_EQ(bar->u.bar_p->bartype, INVISBAR);
    EXPECT_EQ(shape(), "bst");
}

}  // namespace
