// Beam lines of sets whose shape the laid-out music rarely gives: one
// group, groups at one x, and user lengths at both ends.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "hlayout/beamstem.h"
#include "hlayout/setbeam.h"
#include "text/charnames.h"
#include "text/fontdata.h"
#include "text/fonts.h"

namespace {

constexpr double STEP = 1.0 / 24.0;
constexpr double HEADPART = 1.0 / 48.0;  // what a stem loses inside its head

struct Member {
    int steps;      // of its single note
    double x;       // absolute x
    double len;     // user length in steps, or -1
};

// A beamed set of eighths with stems up on staff 1, voice 1, linked as a
// measure's list.
struct Beam {
    std::vector<GRPSYL> groups;
    std::vector<NOTE> notes;
    std::vector<std::vector<float>> coords;

    explicit Beam(const std::vector<Member> &members)
        : groups(members.size()), notes(members.size()), coords(members.size(),
                                                                std::vector<float>(NUMCTYPE, 0.0f))
    {
        for (size_t i = 0; i < members.size(); i++) {
            NOTE &n = notes[i];
            n.c = coords[i].data();
            n.stepsup = (short)members[i].steps;
            n.c[RY] = (float)(members[i].steps * STEP);
            n.headfont = FONT_MUSIC0;
            n.headchar = 38;
            GRPSYL &g = groups[i];
            g.grpcont = NOTES;
            g.staffno = 1;
            g.vno = 1;
            g.basictime = 8;
            g.fulltime = RATIONAL{1, 8};
            g.stemdir = UP;
            g.stemlen = (float)(members[i].len < 0 ? -1.0 : members[i].len * STEP);
            g.beamslope = 90.0f;
            g.restdist = NOTSET;
            g.clef = NOCLEF;
            g.c[AX] = (float)members[i].x;
            g.notelist = &n;
            g.nnotes = 1;
            g.inputfile = "beam.qev";
            g.inputlineno = 3;
            g.beamloc = i == 0 ? STARTITEM : (i + 1 == members.size() ? ENDITEM : INITEM);
            g.prev = i > 0 ? &groups[i - 1] : nullptr;
            g.next = i + 1 < members.size() ? &groups[i + 1] : nullptr;
        }
    }
};

void setup()
{
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
    initstructs();
    Score.staffs = 1;
    Staff[0].strinfo = nullptr;
    set_staffscale(1);
    CSSused = 0;
    CSSpass = 0;
    Defstemsteps = 7.0;
}

}  // namespace

TEST(SetBeam, DegenerateSetsGetFlatFiniteBeams)
{
    struct Case {
        const char *what;
        std::vector<Member> members;
        std::vector<double> want;  // stem lengths, inches
    };
    // One group: its own 7 steps.  Two groups at one x: no fit, so the
    // beam is flat at the height the higher note needs (6 steps above
    // step -2 = step 4), 10 and 6 steps.
    std::vector<Case> cases = {
        {"one group", {{-6, 1.0, -1}}, {7 * STEP - HEADPART}},
        {"two at one x", {{-6, 1.0, -1}, {-2, 1.0, -1}}, {10 * STEP - HEADPART, 6 * STEP - HEADPART}},
    };
    for (const Case &c : cases) {
        setup();
        Beam beam(c.members);
        setbeam(&beam.groups[0], nullptr, nullptr);
        for (size_t i = 0; i < c.want.size(); i++) {
            ASSERT_TRUE(std::isfinite(beam.groups[i].stemlen)) << c.what << " " << i;
            EXPECT_NEAR(beam.groups[i].stemlen, c.want[i], 1e-5) << c.what << " " << i;
        }
        EXPECT_EQ(beam.groups[0].beam_done, 1) << c.what;
    }
}

TEST(SetBeam, UserLengthsAtBothEndsDrawTheLine)
{
    // Ends at step -6 with 5 and 9 steps: the line runs from step -1 to
    // step 3, so the middle note (also step -6) halfway gets 7 steps.
    setup();
    Beam beam({{-6, 1.0, 5}, {-6, 1.5, -1}, {-6, 2.0, 9}});
    setbeam(&beam.groups[0], nullptr, nullptr);
    EXPECT_NEAR(beam.groups[0].stemlen, 5 * STEP - HEADPART, 1e-5);
    EXPECT_NEAR(beam.groups[1].stemlen, 7 * STEP - HEADPART, 1e-5);
    EXPECT_NEAR(beam.groups[2].stemlen, 9 * STEP - HEADPART, 1e-5);
}

TEST(SetBeamDeathTest, UserLengthsAtBothEndsThroughANoteAreRefused)
{
    // Both ends at step -1 (step -6 with 5 steps); the middle note at step 5
    // lies above that line, so its stem would have to be negative.
    setup();
    Beam beam({{-6, 1.0, 5}, {5, 1.5, -1}, {-6, 2.0, 5}});
    EXPECT_EXIT(setbeam(&beam.groups[0], nullptr, nullptr), testing::ExitedWithCode(1),
                "beam.qev: line 3:[^\n]*\n! Fatal user error: stem length was forced negative");
}
