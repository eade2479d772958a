// The timing arithmetic of the MIDI adjustments (grace notes, release,
// rolls, slashes, alternation) and the list surgery of squeezed spaces.
#include <gtest/gtest.h>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/rational.h"
#include "midi/midi.h"
#include "midi/midiadjust.h"
#include "midi/midisqueeze.h"

namespace {

RATIONAL R(int n, int d)
{
    RATIONAL r;
    r.n = n;
    r.d = d;
    rred(&r);
    return r;
}

// Runs the body at a tempo and restores the default.
struct Tempo {
    explicit Tempo(unsigned int usec) { Usec_per_quarter_note = usec; }
    ~Tempo() { Usec_per_quarter_note = 500000; }
};

void expect_rat(RATIONAL got, RATIONAL want)
{
    EXPECT_EQ(got.n, want.n);
    EXPECT_EQ(got.d, want.d);
}

GRPSYL *group(int grpcont, RATIONAL full, int staffno = 1, int vno = 1)
{
    GRPSYL *gs_p = new GRPSYL{};
    gs_p->grpcont = static_cast<short>(grpcont);
    gs_p->fulltime = full;
    gs_p->staffno = static_cast<short>(staffno);
    gs_p->vno = static_cast<short>(vno);
    return gs_p;
}

TEST(MidiAdjust, GraceShare)
{
    struct Case {
        int grpcont, ngrace, n, d;
    } cases[] = {
        {NOTES, 1, 1, 2}, {NOTES, 2, 1, 4}, {NOTES, 3, 1, 6},
        {REST, 1, 3, 4}, {SPACE, 2, 3, 8}, {REST, 3, 1, 4},
    };
    for (const Case &c : cases) {
        GRPSYL *gs_p = group(c.grpcont, One_fourth);
        expect_rat(calc_graceadj(gs_p, c.ngrace), R(c.n, c.d));
    }
}

TEST(MidiAdjust, GraceLength)
{
    struct Case {
        unsigned int usec;
        RATIONAL full, adj, want;
    } cases[] = {
        // At tempo 120 the limit of 100 ms is 1/20, cut to 102/2048.
        {500000, One_fourth, R(1, 2), R(51, 1024)},
        // Short enough to stay under the limit: 1/32 * 1/2 = 1/64.
        {500000, R(1, 32), R(1, 2), R(1, 64)},
        // Tempo 60: the limit is 1/40 (51.2/2048, cut to 51/2048).
        {1000000, One_fourth, R(1, 2), R(51, 2048)},
        // Very fast tempo: the limit would be 1/0, so it is 1 whole note.
        {20000, One, R(1, 2), R(1, 2)},
    };
    for (const Case &c : cases) {
        Tempo t(c.usec);
        expect_rat(grace_length(c.full, c.adj), c.want);
    }
}

TEST(MidiAdjust, ReleaseLength)
{
    struct Case {
        unsigned int usec;
        int release;
        RATIONAL full, want;
    } cases[] = {
        {500000, 100, One_fourth, R(51, 1024)},   // 100/2000 = 51.2/1024
        {500000, 20, One_fourth, R(5, 512)},      // the default: 10.24/1024
        {500000, 20, R(1, 64), R(1, 256)},        // at most a quarter of the note
        {500000, 0, One_fourth, Zero},
        {500000, 1, One_fourth, Zero},            // 0.512/1024 truncates to nothing
        {1000000, 100, One, R(25, 1024)},         // tempo 60: 100/4000
    };
    for (const Case &c : cases) {
        Tempo t(c.usec);
        expect_rat(release_length(c.release, c.full), c.want);
    }
}

TEST(MidiAdjust, RollStep)
{
    struct Case {
        unsigned int usec;
        RATIONAL dur;
        int nnotes;
        RATIONAL want;
    } cases[] = {
        {500000, One, 1, Zero},
        {500000, One, 4, R(1, 40)},          // 1/6 limited to 50 ms
        {500000, R(1, 16), 3, R(1, 64)},     // 1/32 over 2, under the limit
        {1000000, One, 2, R(1, 80)},         // tempo 60: 50 ms is 1/80
    };
    for (const Case &c : cases) {
        Tempo t(c.usec);
        expect_rat(roll_time(c.dur, c.nnotes), c.want);
    }
}

TEST(MidiAdjust, SlashFactor)
{
    struct Case {
        int basictime, dots, slashes, want;
    } cases[] = {
        {4, 0, 1, 2},    // quarter, one slash: two eighths
        {4, 1, 1, 3},    // dotted quarter: three eighths
        {2, 0, 2, 8},    // half, two slashes: eight sixteenths
        {2, 2, 1, 7},    // double-dotted half: 4 -> 6 -> 7
        {1, 0, 1, 8},    // whole
        {0, 0, 1, 16},   // double whole
        {8, 0, 3, 8},
        {4, 2, 1, 3},    // a part of 1 cannot be halved: the dot adds nothing
        {4, 0, 0, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(slash_factor(c.basictime, c.dots, c.slashes), c.want)
            << c.basictime << " " << c.dots << " " << c.slashes;
    }
}

TEST(MidiAdjust, AlternationExponent)
{
    struct Case {
        int basictime, beams, want;
    } cases[] = {
        {2, 1, 1}, {0, 1, 3}, {1, 1, 2}, {4, 1, 0}, {8, 2, 1}, {4, 0, 0}, {0, 30, 20},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(alt_exponent(c.basictime, c.beams), c.want);
    }
}

TEST(MidiAdjust, AddRestLinksAfter)
{
    GRPSYL *a_p = group(NOTES, R(1, 8));
    GRPSYL *b_p = group(NOTES, One_fourth);
    a_p->next = b_p;
    b_p->prev = a_p;
    GRPSYL *r_p = add_rest(a_p, R(2, 16));
    EXPECT_EQ(a_p->next, r_p);
    EXPECT_EQ(r_p->prev, a_p);
    EXPECT_EQ(r_p->next, b_p);
    EXPECT_EQ(b_p->prev, r_p);
    EXPECT_EQ(r_p->grpcont, REST);
    expect_rat(r_p->fulltime, R(1, 8));
}

TEST(MidiSqueeze, SplitSpaceOfAnyStaff)
{
    // Staff 5 of the store is not visible; its spaces split all the same.
    GRPSYL *s_p = group(SPACE, One_half, 5, 2);
    GRPSYL *second_p = splitspace(s_p, One_fourth);
    expect_rat(s_p->fulltime, One_fourth);
    expect_rat(second_p->fulltime, One_fourth);
    EXPECT_EQ(second_p->grpcont, SPACE);
    EXPECT_EQ(second_p->staffno, 5);
    EXPECT_EQ(second_p->vno, 2);
    EXPECT_EQ(s_p->next, second_p);
    EXPECT_EQ(second_p->prev, s_p);
}

TEST(MidiSqueeze, SpliceByStaffThenVoice)
{
    CHORD ch;
    GRPSYL *a_p = group(SPACE, One, 1, 1);
    GRPSYL *b_p = group(SPACE, One, 2, 1);
    ch.gs_p = a_p;
    a_p->gs_p = b_p;
    GRPSYL *mid_p = group(SPACE, One, 1, 2);
    splicechord(mid_p, &ch);
    GRPSYL *last_p = group(SPACE, One, 3, 1);
    splicechord(last_p, &ch);
    // A group of a lower staff than every member goes to the head.
    GRPSYL *head_p = group(SPACE, One, 1, 1);
    ch.gs_p = b_p;
    splicechord(head_p, &ch);
    EXPECT_EQ(ch.gs_p, head_p);
    EXPECT_EQ(head_p->gs_p, b_p);
    EXPECT_EQ(a_p->gs_p, mid_p);
    EXPECT_EQ(mid_p->gs_p, b_p);
    EXPECT_EQ(b_p->gs_p, last_p);
    splicechord(group(SPACE, One), nullptr);  // no chord: nothing
}

TEST(MidiSqueeze, PendingItemsMoveEarlier)
{
    MIDISTUFF a, b, c;
    a.time = R(1, 8);
    b.time = One_half;
    c.time = One;
    a.next = &b;
    b.next = &c;
    Midistufflist_p = &a;
    adj4squeeze(One_fourth);
    expect_rat(a.time, Zero);
    expect_rat(b.time, One_fourth);
    expect_rat(c.time, Three_fourths);
    Midistufflist_p = nullptr;
}

}  // namespace
