// Rest heights between voices with alignrests.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "hlayout/restvert.h"

namespace {

// One group: kind, length, x, and its north and south (a rest's symbol
// starts on the middle line, as tall as the group).
struct G {
    int grpcont;
    RATIONAL len;
    float x = 0;
    float north = 0.05f, south = -0.05f;
};

class Restvert : public ::testing::Test {
protected:
    void SetUp() override
    {
        initstructs();
        Mainllhc_p = Mainlltc_p = nullptr;
        CSSpass = 0;
    }
    void TearDown() override
    {
        Mainllhc_p = Mainlltc_p = nullptr;
        initstructs();
    }
    static MAINLL *append(int type)
    {
        MAINLL *m_p = newMAINLLstruct(type, 1);
        insertMAINLL(m_p, Mainlltc_p);
        return m_p;
    }
    // Two voices on a staff, alignrests on, at the head of the list.
    static void score_parms(int vscheme = V_2OPSTEM)
    {
        SSV *ssv_p = append(S_SSV)->u.ssv_p;
        ssv_p->context = C_SCORE;
        ssv_p->used[VSCHEME] = 1;
        ssv_p->vscheme = static_cast<short>(vscheme);
        ssv_p->used[ALIGNRESTS] = 1;
        ssv_p->alignrests = 1;
    }
    GRPSYL *list(const std::vector<G> &shape, int staffno, int vno)
    {
        GRPSYL *head_p = nullptr, *prev_p = nullptr;
        for (const G &s : shape) {
            groups.emplace_back();
            GRPSYL *g_p = &groups.back();
            g_p->staffno = static_cast<short>(staffno);
            g_p->vno = static_cast<short>(vno);
            g_p->grpcont = static_cast<short>(s.grpcont);
            g_p->fulltime = s.len;
            g_p->restdist = NOTSET;
            g_p->c[AX] = s.x;
            g_p->c[RN] = s.north;
            g_p->c[RS] = s.south;
            if (s.grpcont == REST) {
                coords.emplace_back(NUMCTYPE, 0.0f);
                g_p->restc = coords.back().data();
                g_p->restc[RN] = s.north;
                g_p->restc[RS] = s.south;
            }
            if (prev_p != nullptr) {
                prev_p->next = g_p;
                g_p->prev = prev_p;
            } else {
                head_p = g_p;
            }
            prev_p = g_p;
        }
        return head_p;
    }
    // One measure of staffs, each with its voice lists; returns its bar.
    BAR *measure(const std::vector<std::vector<std::vector<G>>> &staffs)
    {
        append(S_CHHEAD);
        for (size_t s = 0; s < staffs.size(); s++) {
            STAFF *staff_p = append(S_STAFF)->u.staff_p;
            staff_p->staffno = static_cast<short>(s + 1);
            staff_p->visible = 1;
            for (size_t v = 0; v < staffs[s].size(); v++) {
                staff_p->groups_p[v] = list(staffs[s][v], static_cast<int>(s + 1),
                                            static_cast<int>(v + 1));
            }
        }
        return append(S_BAR)->u.bar_p;
    }
    static GRPSYL *nth(GRPSYL *g_p, int n)
    {
        while (n-- > 0) {
            g_p = g_p->next;
        }
        return g_p;
    }
    GRPSYL *voice_of(int measure_no, int staffno, int vno)
    {
        int m = 0;
        for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
            if (m_p->str == S_BAR) {
                m++;
            } else if (m_p->str == S_STAFF && m == measure_no &&
                       m_p->u.staff_p->staffno == staffno) {
                return m_p->u.staff_p->groups_p[vno - 1];
            }
        }
        return nullptr;
    }

    std::deque<GRPSYL> groups;
    std::deque<std::vector<float>> coords;
    std::deque<TIMEDSSV> changes;
};

const RATIONAL Q{1, 4};

}  // namespace

// A change of alignrests at half time reaches the groups from its time on,
// on every staff and voice: the lower staff's first groups still have the
// value in force at the measure's start.
TEST_F(Restvert, AlignrestsInForceAtEachGroup)
{
    score_parms();
    std::vector<G> four = {{NOTES, Q}, {NOTES, Q}, {NOTES, Q}, {NOTES, Q}};
    BAR *bar_p = measure({{four, four}, {four}});
    changes.emplace_back();
    TIMEDSSV *t_p = &changes.back();
    t_p->ssv.context = C_SCORE;
    t_p->ssv.used[ALIGNRESTS] = 1;
    t_p->ssv.alignrests = 0;
    t_p->time_off = RATIONAL{1, 2};
    bar_p->timedssv = t_p;
    measure({{four}, {four}});

    revise_restvert();
    const int want[] = {1, 1, 0, 0};
    struct { int measure, staff, voice; } lists[] = {{0, 1, 1}, {0, 1, 2}, {0, 2, 1}};
    for (auto l : lists) {
        GRPSYL *g_p = voice_of(l.measure, l.staff, l.voice);
        for (int i = 0; i < 4; i++, g_p = g_p->next) {
            EXPECT_EQ(g_p->alignrests, want[i]) << "staff " << l.staff << " voice " << l.voice
                                                << " group " << i;
        }
    }
    // After the bar the change holds.
    EXPECT_EQ(voice_of(1, 2, 1)->alignrests, 0);
}

// Between notes whose middles are 0 (x 1.0) and 0.5 (x 2.0) a rest at
// x 1.25 aims at 0.125 and goes to the nearest line, 1/6 (0.125 is 1.5
// staff spaces of 1/12, rounded away from 0).  Against a voice-2 note
// reaching up to 0.1 at its time, a voice-1 rest on the middle line (south
// -0.05) climbs 1/12 twice, to 1/6, until its south is above 0.1.
TEST_F(Restvert, RestHeights)
{
    score_parms();
    RATIONAL half{1, 2}, whole{1, 1};
    measure({{{{NOTES, Q, 1.0f}, {REST, Q, 1.25f}, {NOTES, half, 2.0f, 0.55f, 0.45f}},
              {{SPACE, whole}}}});
    measure({{{{NOTES, Q, 1.0f}, {REST, Q, 1.5f}, {NOTES, half, 2.0f}},
              {{NOTES, Q, 1.0f, -0.2f, -0.3f}, {NOTES, Q, 1.5f, 0.1f, -0.1f},
               {NOTES, half, 2.0f, -0.2f, -0.3f}}}});
    revise_restvert();
    GRPSYL *r1 = nth(voice_of(0, 1, 1), 1);
    EXPECT_NEAR(r1->restc[RY], 1.0 / 6, 1e-6);
    EXPECT_NEAR(r1->c[RN], 0.05 + 1.0 / 6, 1e-6);
    EXPECT_NEAR(r1->restc[RS], -0.05 + 1.0 / 6, 1e-6);
    GRPSYL *r2 = nth(voice_of(1, 1, 1), 1);
    EXPECT_NEAR(r2->restc[RY], 1.0 / 6, 1e-6);
    EXPECT_NEAR(r2->c[RS], -0.05 + 1.0 / 6, 1e-6);
}

// A rest next to a score break aligns only with the note in its own score;
// one with a user distance, or with alignrests off, stays.
TEST_F(Restvert, RestsKeepToTheirScore)
{
    score_parms();
    RATIONAL half{1, 2};
    measure({{{{NOTES, half, 1.0f, 0.55f, 0.45f}, {REST, half, 2.0f}}}});
    append(S_FEED);
    measure({{{{REST, half, 0.5f}, {REST, half, 0.7f}, }}});
    measure({{{{NOTES, half, 1.0f, -0.3f, -0.3f}, {REST, half, 2.0f}}}});
    voice_of(1, 1, 1)->next->restdist = 3;
    revise_restvert();
    EXPECT_NEAR(nth(voice_of(0, 1, 1), 1)->restc[RY], 0.5, 1e-6) << "the note before only";
    EXPECT_NEAR(voice_of(1, 1, 1)->restc[RY], -1.0 / 3, 1e-6) << "the note after only";
    EXPECT_NEAR(voice_of(1, 1, 1)->next->restc[RY], 0.0, 1e-6) << "user distance";
    EXPECT_NEAR(nth(voice_of(2, 1, 1), 1)->restc[RY], -1.0 / 3, 1e-6) << "after the last note";
}

// A long run of rest measures between two notes: each rest takes the
// height interpolated at its x (the notes' middles are 0 at x 0 and
// (n + 1)/12 at x n + 1, so rest i sits at i/12), and the walks for them
// are shared, so the run costs time in proportion to its length.
TEST_F(Restvert, LongRunOfRests)
{
    score_parms();
    const int n = 3000;
    measure({{{{NOTES, {1, 1}, 0.0f, 0.0f, 0.0f}}}});
    for (int i = 1; i <= n; i++) {
        measure({{{{REST, {1, 1}, static_cast<float>(i)}}}});
    }
    float top = (n + 1) / 12.0f;
    measure({{{{NOTES, {1, 1}, static_cast<float>(n + 1), top, top}}}});
    revise_restvert();
    for (int i = 1; i <= n; i += 499) {
        EXPECT_NEAR(voice_of(i, 1, 1)->restc[RY], i / 12.0, 1e-3) << i;
    }
}

// Moving a rest moves its group's north and south and its symbol's y,
// north and south together: the relative ones, or the absolute ones.
TEST_F(Restvert, MoveRestRelativeOrAbsolute)
{
    for (int relative : {1, 0}) {
        GRPSYL *r_p = list({{REST, Q}}, 1, 1);
        r_p->c[AN] = 4.95f;
        r_p->c[AS] = 4.85f;
        r_p->restc[AY] = 4.9f;
        r_p->restc[AN] = 4.95f;
        r_p->restc[AS] = 4.85f;
        moverestvert(r_p, 0.25, relative);
        int n = relative ? RN : AN, s = relative ? RS : AS, y = relative ? RY : AY;
        float base = relative ? 0.0f : 4.9f;
        EXPECT_FLOAT_EQ(r_p->c[n], base + 0.05f + 0.25f) << relative;
        EXPECT_FLOAT_EQ(r_p->c[s], base - 0.05f + 0.25f) << relative;
        EXPECT_FLOAT_EQ(r_p->restc[y], base + 0.25f) << relative;
        EXPECT_FLOAT_EQ(r_p->restc[n], base + 0.05f + 0.25f) << relative;
        EXPECT_FLOAT_EQ(r_p->restc[s], base - 0.05f + 0.25f) << relative;
        // The other set stays.
        EXPECT_FLOAT_EQ(r_p->c[relative ? AN : RN], relative ? 4.95f : 0.05f) << relative;
    }
}
