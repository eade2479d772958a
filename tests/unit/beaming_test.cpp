// Beaming while parsing: automatic beaming by beamstyle, hand-made beam
// checks and alternation pairs, on hand-built voice lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "input/noteopts.h"
#include "music/beaming.h"
#include "music/grpsyl.h"

namespace {

RATIONAL R(int n, int d)
{
    return RATIONAL{n, d};
}

// One group per item: "8c" note, "8r" rest, "8s" space, "8.c" dotted,
// "g8c" grace, "q8c" cue size.
GRPSYL *voice(const std::vector<std::string> &items)
{
    GRPSYL *first_p = nullptr;
    GRPSYL *last_p = nullptr;
    for (const std::string &item : items) {
        GRPSYL *gs_p = newGRPSYL(GROUP);
        size_t i = 0;
        // Both grace and cue groups are SMALL. Only grvalue ZERO sets a grace group apart, and it
        // makes the group take no time below.
        if (item[i] == 'g') {
            gs_p->grpvalue = ZERO;
            gs_p->grpsize = SMALL;
            i++;
        } else if (item[i] == 'q') {
            gs_p->grpsize = SMALL;
            i++;
        }
        int bt = 0;
        while (i < item.size() && item[i] >= '0' && item[i] <= '9') {
            bt = bt * 10 + (item[i++] - '0');
        }
        int dots = 0;
        while (i < item.size() && item[i] == '.') {
            dots++;
            i++;
        }
        gs_p->basictime = static_cast<short>(bt);
        gs_p->dots = static_cast<short>(dots);
        // A dotted eighth gives 1/8 + 1/16 = 3/16. Every item needs its number, grace groups
        // included, because 1/bt would otherwise have a zero denominator.
        gs_p->fulltime = gs_p->grpvalue == ZERO ? Zero : calcfulltime(RATIONAL{1, bt}, dots);
        // r and s are taken for rest and space; any other letter is used as the pitch, in octave
        // 4.
        char kind = item[i];
        gs_p->grpcont = kind == 'r' ? REST : kind == 's' ? SPACE : NOTES;
        if (gs_p->grpcont == NOTES) {
            add_note(gs_p, kind, nullptr, 4, 0, 0, nullptr);
        }
        gs_p->prev = last_p;
        if (last_p != nullptr) {
            last_p->next = gs_p;
        } else {
            first_p = gs_p;
        }
        last_p = gs_p;
    }
    return first_p;
}

std::string marks(const GRPSYL *gs_p)
{
    std::string s;
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        s += "NSIEL"[gs_p->beamloc];
        if (gs_p->breakbeam) {
            s += '|';
        }
    }
    return s;
}

// Sets Score's beamstyle: outer entries, and sub entries (empty: the same).
void style(std::vector<RATIONAL> outer, std::vector<RATIONAL> sub, int rests, int spaces)
{
    if (sub.empty()) {
        sub = outer;
    }
    // Exactly as many entries as stored, so that reading past them shows.
    Score.nbeam = static_cast<short>(outer.size());
    // Score owns this array until TearDown frees it, so it has to come from new[].
    Score.beamstlist = new RATIONAL[outer.size()];
    for (size_t i = 0; i < outer.size(); i++) {
        Score.beamstlist[i] = outer[i];
    }
    Score.nsubbeam = static_cast<short>(sub.size());
    Score.subbeamstlist = new RATIONAL[sub.size()];
    for (size_t i = 0; i < sub.size(); i++) {
        Score.subbeamstlist[i] = sub[i];
    }
    Score.beamrests = static_cast<short>(rests);
    Score.beamspaces = static_cast<short>(spaces);
}

struct BeamingTest : ::testing::Test {
    void SetUp() override
    {
        initstructs();
        Doing_tab_staff = 0;
    }
    void TearDown() override
    {
        // The pointers are cleared after the delete because the table test calls TearDown itself
        // in each round, and the test library calls it once more at the end.
        delete[] Score.beamstlist;
        delete[] Score.subbeamstlist;
        Score.beamstlist = nullptr;
        Score.subbeamstlist = nullptr;
        Score.nbeam = 0;
        Score.nsubbeam = 0;
    }
};

}  // namespace

TEST_F(BeamingTest, AutomaticBeamingByStyle)
{
    RATIONAL q = R(1, 4);
    RATIONAL h = R(1, 2);
    RATIONAL e = R(1, 8);
    // In the first row each pair of eighths fills a quarter, giving SESENN. In the sixth the
    // dotted eighth runs from 1/8 to 5/16, across the boundary at 1/4, so it and the note before
    // it stay alone, and the last two groups are beamed. Sub entries split a beam without ending
    // it.
    struct {
        std::vector<RATIONAL> outer, sub;
        int rests, spaces;
        std::vector<std::string> groups;
        const char *expect;
    } table[] = {
        {{q, q, q, q}, {}, 0, 0, {"8c", "8d", "8e", "8f", "4g", "4a"}, "SESENN"},
        {{h, h}, {}, 0, 0, {"8c", "8r", "8e", "8f", "2g"}, "NNSEN"},
        {{h, h}, {}, 1, 0, {"8c", "8r", "8e", "8f", "2g"}, "SIIEN"},
        {{q, q}, {e, e, q}, 0, 0, {"16c", "16d", "16e", "16f", "4g"}, "SI|IEN"},
        {{q, q}, {e, e, q}, 0, 0, {"8c", "8d", "4g"}, "S|EN"},
        {{q, q}, {}, 0, 0, {"8c", "8.d", "16e", "8f"}, "NNSE"},
        // a rest may lie inside but never begin or end a beam
        {{h, h}, {}, 1, 0, {"8r", "8c", "8d", "8r", "2g"}, "NSENN"},
        // spaces close the part unless the style says otherwise
        {{h, h}, {}, 0, 0, {"8c", "8s", "8d", "8e", "2g"}, "NNSEN"},
        {{h, h}, {}, 0, 1, {"8c", "8s", "8d", "8e", "2g"}, "SIIEN"},
        // grace groups never get a place of their own
        {{q, q, q, q}, {}, 0, 0, {"g8a", "8c", "g16b", "8d", "2e"}, "NSNEN"},
        // a single note group stays alone
        {{q, q, q, q}, {}, 0, 0, {"8c", "4d", "8e", "2f"}, "NNNN"},
    };
    for (const auto &row : table) {
        style(row.outer, row.sub, row.rests, row.spaces);
        GRPSYL *list_p = voice(row.groups);
        do_beaming(list_p, NORMAL, 1, 1);
        EXPECT_EQ(marks(list_p), row.expect);
        free_grpsyls(list_p);
        // Frees this row's arrays before style replaces the pointers to them.
        TearDown();
    }
}

TEST_F(BeamingTest, CueGroupsAreBeamedApart)
{
    style({R(1, 2), R(1, 2)}, {}, 0, 0);
    GRPSYL *list_p = voice({"8c", "8d", "q8e", "q8f", "2g"});
    do_beaming(list_p, NORMAL, 1, 1);
    // All four eighths lie in the first half, yet the normal pass beams just the full-size ones.
    // The second pass adds the cue beam and leaves the first beam as it was.
    EXPECT_EQ(marks(list_p), "SENNN");
    do_beaming(list_p, SMALL, 1, 1);
    EXPECT_EQ(marks(list_p), "SESEN");
    free_grpsyls(list_p);
}

TEST_F(BeamingTest, StyleShorterThanMeasureIsNotReadPast)
{
    style({R(1, 4)}, {R(1, 8), R(1, 8)}, 0, 0);
    GRPSYL *list_p = voice({"16c", "16d", "16e", "16f", "8g", "8a", "8b", "8c", "2d"});
    do_beaming(list_p, NORMAL, 1, 1);
    // The style covers just the first quarter: its sixteenths are beamed, with a break after the
    // first eighth. From 1/4 on no entry applies, so the eighths stay single.
    EXPECT_EQ(marks(list_p), "SI|IENNNNN");
    free_grpsyls(list_p);
}

TEST_F(BeamingTest, EmptyStyleBeamsNothing)
{
    GRPSYL *list_p = voice({"8c", "8d"});
    do_beaming(list_p, NORMAL, 1, 1);
    // initstructs leaves the style without entries, so there is no span to beam within.
    EXPECT_EQ(marks(list_p), "NN");
    free_grpsyls(list_p);
}

TEST_F(BeamingTest, HandBeamsContinueAndAreFound)
{
    GRPSYL *list_p = voice({"8c", "8d", "8e", "4f"});
    list_p->beamloc = STARTITEM;
    // A group takes its place from the one before it: after a start or an inner group it is inner,
    // after an end it has no beam.
    setbeamloc(list_p->next, list_p);
    list_p->next->next->beamloc = ENDITEM;
    setbeamloc(list_p->next->next->next, list_p->next->next);
    EXPECT_EQ(marks(list_p), "SIEN");
    EXPECT_EQ(has_cust_beaming(list_p), 1);
    free_grpsyls(list_p);
    GRPSYL *plain_p = voice({"8c", "8d"});
    EXPECT_EQ(has_cust_beaming(plain_p), 0);
    free_grpsyls(plain_p);
}

TEST_F(BeamingTest, EsbmNeedsTwoNotesOnEachSide)
{
    GRPSYL *list_p = voice({"8c", "8d", "8e", "4f"});
    list_p->beamloc = STARTITEM;
    list_p->next->beamloc = INITEM;
    list_p->next->breakbeam = 1;
    list_p->next->next->beamloc = ENDITEM;
    testing::internal::CaptureStderr();
    has_cust_beaming(list_p);
    std::string err = testing::internal::GetCapturedStderr();
    // One beamed group follows the break where two are needed, so besides the message the break
    // itself is removed.
    EXPECT_EQ(list_p->next->breakbeam, 0);
    EXPECT_NE(err.find("esbm must be followed by at least 2 beamed notes"), std::string::npos) << err;
    free_grpsyls(list_p);
}

TEST_F(BeamingTest, AltPairSplitsSurroundingBeam)
{
    GRPSYL *list_p = voice({"8c", "8d", "8e", "8f", "8g", "8a"});
    const char *start = "SIIIIE";
    int i = 0;
    for (GRPSYL *g_p = list_p; g_p != nullptr; g_p = g_p->next, i++) {
        // The reverse of marks: the position of the letter is the beamloc value.
        g_p->beamloc = std::string("NSIEL").find(start[i]);
    }
    list_p->next->next->slash_alt = -2;  // e-f alternate
    set_alt_beams(list_p);
    // The pair is the third and fourth group. It gets a beam of its own, and the groups left on
    // either side, two each, are closed off as separate beams. The mark set on the first of the
    // pair is copied to the second.
    EXPECT_EQ(marks(list_p), "SESESE");
    EXPECT_EQ(list_p->next->next->next->slash_alt, -2);
    free_grpsyls(list_p);
}

namespace {

// Two staffs of one measure on a fresh main list; returns staff 1's node.
MAINLL *two_staffs(GRPSYL *upper_p, GRPSYL *lower_p)
{
    // An empty main list lets the first record go in at the head; the second follows it, so that
    // the staff below is found further along the list.
    Mainllhc_p = nullptr;
    Mainlltc_p = nullptr;
    MAINLL *first_p = newMAINLLstruct(S_STAFF, 1);
    first_p->u.staff_p->staffno = 1;
    first_p->u.staff_p->groups_p[0] = upper_p;
    insertMAINLL(first_p, nullptr);
    MAINLL *second_p = newMAINLLstruct(S_STAFF, 1);
    second_p->u.staff_p->staffno = 2;
    second_p->u.staff_p->groups_p[0] = lower_p;
    insertMAINLL(second_p, first_p);
    return first_p;
}

}  // namespace

TEST_F(BeamingTest, CrossStaffBeamMatchesOnStaffBelow)
{
    Score.staffs = 2;
    for (int s = 1; s <= 2; s++) {
        Staff_vis[s] = 1;
        for (int v = 1; v <= 3; v++) {
            Voice_vis[s][v] = 1;
        }
    }
    // The two lists mirror each other: where one staff has a note, the other has a space of the
    // same length. Both beams run from 0 to 1/4 and name each other's direction, which is what
    // makes them match.
    GRPSYL *upper_p = voice({"8c", "8s", "2s", "4s"});
    upper_p->beamloc = STARTITEM;
    upper_p->beamto = CS_BELOW;
    upper_p->next->beamloc = ENDITEM;
    upper_p->next->beamto = CS_BELOW;
    GRPSYL *lower_p = voice({"8s", "8c", "2s", "4s"});
    lower_p->beamloc = STARTITEM;
    lower_p->beamto = CS_ABOVE;
    lower_p->next->beamloc = ENDITEM;
    lower_p->next->beamto = CS_ABOVE;
    MAINLL *mll_p = two_staffs(upper_p, lower_p);
    upper_p->vno = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(chk_crossbeam(upper_p, mll_p), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Without the matching beam below the check reports and stops.
    lower_p->beamloc = NOITEM;
    lower_p->next->beamloc = NOITEM;
    testing::internal::CaptureStderr();
    // The lower groups keep their beamto but are in no beam any more, so the upper beam finds no
    // partner and the result is -1.
    EXPECT_EQ(chk_crossbeam(upper_p, mll_p), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("'bm with staff below' has no matching 'bm with staff above'"),
              std::string::npos) << err;
    // One fault must give one message, without a second complaint about the end of the missing
    // beam.
    EXPECT_EQ(err.find("failed to find ebm"), std::string::npos) << err;
    free_grpsyls(upper_p);
    free_grpsyls(lower_p);
    // The staff records still refer to the freed groups, so the list must not be reachable for
    // later tests.
    Mainllhc_p = nullptr;
    Mainlltc_p = nullptr;
}
