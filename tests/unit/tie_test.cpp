// The tie pass on hand-built measures, for what no input reaches or no
// dump shows: the fret of a tied-to tablature note is hidden unless that
// note slides or bends, and a rest carrying a group tie loses it.
#include <gtest/gtest.h>

#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "music/grpsyl.h"
#include "music/tie.h"

namespace {

// The staff context keeps a pointer to this array, so it must outlive the lists built by the
// tests.
STRINGINFO Strings[2] = {{'e', 0, 0, 5}, {'b', 0, 0, 4}};

struct TieTest : ::testing::Test {
    // Starts an empty main list and makes both staffs visible with all their voices. It may be
    // called again inside a test to begin another list; the old one is just dropped.
    void SetUp() override
    {
        Mainllhc_p = Mainlltc_p = nullptr;
        Errorcount = 0;
        for (int s = 1; s <= 2; s++) {
            Staff_vis[s] = 1;
            // Staffs and voices count from 1 in the visibility tables.
            for (int v = 1; v <= MAXVOICES; v++) {
                Voice_vis[s][v] = 1;
            }
        }
    }
    MAINLL *append(int str)
    {
        MAINLL *mll_p = newMAINLLstruct(str, 1);
        mll_p->inputfile = "unit.qev";
        // Inserting after the current tail keeps the list in the order of the calls, which matters
        // since contexts have to come before the music they govern.
        insertMAINLL(mll_p, Mainlltc_p);
        return mll_p;
    }
    // Staff 2 becomes a two-string tablature staff.
    void tab_staff_2()
    {
        SSV *ssv_p = append(S_SSV)->u.ssv_p;
        ssv_p->context = C_STAFF;
        ssv_p->staffno = 2;
        // A value in a context counts only when its used flag is set, so each parameter needs both
        // assignments.
        ssv_p->used[STAFFLINES] = 1;
        ssv_p->stafflines = 2;
        ssv_p->strinfo = Strings;
        ssv_p->showclef = 1;
        SSV *score_p = append(S_SSV)->u.ssv_p;
        score_p->context = C_SCORE;
        score_p->used[STAFFS] = 1;
        score_p->staffs = 2;
    }
    // One measure: staff 1 a rest, staff 2 the given voice-1 list.
    void measure(GRPSYL *list_p)
    {
        // Each staff has its own list entry and the bar line closes the measure. Staff 1 gets a
        // whole rest so that both staffs fill the same time.
        MAINLL *s1_p = append(S_STAFF);
        s1_p->u.staff_p->staffno = 1;
        GRPSYL *rest_p = newGRPSYL(GROUP);
        rest_p->grpcont = REST;
        rest_p->fulltime = RATIONAL{1, 1};
        rest_p->staffno = 1;
        rest_p->vno = 1;
        // Voice 1 is stored at index 0, although vno itself counts from 1.
        s1_p->u.staff_p->groups_p[0] = rest_p;
        MAINLL *s2_p = append(S_STAFF);
        s2_p->u.staff_p->staffno = 2;
        s2_p->u.staff_p->groups_p[0] = list_p;
        append(S_BAR);
    }
};

// A whole-measure group of tablature notes, one per (string, fret).
GRPSYL *tab_group(std::initializer_list<std::pair<int, int>> notes, bool tied)
{
    // Builds a group by hand instead of parsing one. An empty list gives a group without notes,
    // which the rest test turns into a rest.
    GRPSYL *gs_p = newGRPSYL(GROUP);
    gs_p->fulltime = RATIONAL{1, 1};
    gs_p->basictime = 1;
    gs_p->staffno = 2;
    gs_p->vno = 1;
    gs_p->inputfile = "unit.qev";
    gs_p->inputlineno = 1;
    for (auto [string, fret] : notes) {
        // The 'a' is a placeholder: add_note makes the entry, and then the fields are overwritten
        // with tablature data. The string number goes into letter and the fret into the first
        // accidental slot.
        add_note(gs_p, 'a', nullptr, 0, 0, 0, nullptr);
        NOTE *note_p = &gs_p->notelist[gs_p->nnotes - 1];
        note_p->letter = static_cast<char>(string);
        note_p->acclist[0] = static_cast<char>(fret);
        note_p->octave = 0;
        note_p->tie = tied;
    }
    return gs_p;
}

}  // namespace

TEST_F(TieTest, TiedToFretIsHiddenUnlessTheNoteSlides)
{
    struct Case {
        const char *name;
        bool target_slides;
        int want_inhibit;
    };
    for (const Case &c : {Case{"plain", false, 1}, Case{"slides on", true, 0}}) {
        SCOPED_TRACE(c.name);
        // The fixture prepares only the first case; without this call the second would be appended
        // to its list.
        SetUp();
        tab_staff_2();
        // Both measures hold the same strings and frets, so each tie finds its partner: string 0
        // at fret 5 and string 1 at fret 3.
        GRPSYL *from_p = tab_group({{0, 5}, {1, 3}}, true);
        GRPSYL *to_p = tab_group({{0, 5}, {1, 3}}, false);
        if (c.target_slides) {
            // Only the first note slides. The second stays hidden in both cases, which shows that
            // the choice is made per note and not per group.
            add_slurto(to_p, 0, OUT_UPWARD, 0, 0);
        }
        measure(from_p);
        measure(to_p);
        testing::internal::CaptureStderr();
        tie();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "");
        EXPECT_EQ(from_p->notelist[0].tie, 1);
        EXPECT_EQ(to_p->notelist[0].inhibitprint, c.want_inhibit);
        EXPECT_EQ(to_p->notelist[1].inhibitprint, 1);
        EXPECT_EQ(Errorcount, 0);
    }
}

TEST_F(TieTest, RestLosesGroupTieWithWarning)
{
    tab_staff_2();
    GRPSYL *rest_p = tab_group({}, false);
    rest_p->grpcont = REST;
    rest_p->tie = 1;
    measure(rest_p);
    testing::internal::CaptureStderr();
    tie();
    std::string err = testing::internal::GetCapturedStderr();
    // The text is searched for rather than compared whole, because a location may come before the
    // message.
    EXPECT_NE(err.find("- Warning: tie can only apply to notes\n"), std::string::npos) << err;
    EXPECT_EQ(rest_p->tie, 0);
    // A warning does not raise the error count, so the run can go on with the tie removed.
    EXPECT_EQ(Errorcount, 0);
}
