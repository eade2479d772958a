// MIDI directives and gradual changes: the pieces of a directive's value,
// the arithmetic of gradual changes, and the steps a change leaves for the
// measures it runs through (read back from the pending item list).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/rational.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "midi/midi.h"
#include "midi/midigrad.h"
#include "midi/midistuff.h"

namespace {

// Runs f with standard error captured; returns what it printed.
template <typename F> std::string captured(F f)
{
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// A midi item as the grammar stores it: two header bytes, then the text.
STUFF *item(const char *text, double count, int til_bars, double til_count)
{
    std::string s = std::string("\x01\x0c") + text;
    char *string = new char[s.size() + 1];
    std::memcpy(string, s.c_str(), s.size() + 1);
    auto *stuff_p = new STUFF{};
    stuff_p->string = string;
    stuff_p->stuff_type = ST_MIDI;
    stuff_p->start.count = static_cast<float>(count);
    stuff_p->end.bars = static_cast<short>(til_bars);
    stuff_p->end.count = static_cast<float>(til_count);
    stuff_p->inputfile = "unit.qev";
    stuff_p->inputlineno = 3;
    return stuff_p;
}

// The pending items as "text@time" (time in whole notes).
std::vector<std::string> pending()
{
    std::vector<std::string> out;
    for (MIDISTUFF *ms_p = Midistufflist_p; ms_p != nullptr; ms_p = ms_p->next) {
        std::string time = std::to_string(ms_p->time.n);
        if (ms_p->time.d != 1) {
            time += "/" + std::to_string(ms_p->time.d);
        }
        out.push_back(std::string(ms_p->stuff_p->string + 2) + "@" + time);
    }
    return out;
}

std::vector<float> row_values(const CRVLIST *p_p)
{
    std::vector<float> out;
    for (; p_p != nullptr; p_p = p_p->next) {
        out.push_back(p_p->y);
    }
    return out;
}

class MidiDirective : public testing::Test {
protected:
    void SetUp() override
    {
        initstructs();
        Absolute_time = Zero;
        Errorcount = 0;
    }
    void TearDown() override
    {
        // A new track drops whatever is still pending.
        Absolute_time = Zero;
        prepmidi_stuff(nullptr, 0, 0);
        Errorcount = 0;
    }
};

TEST_F(MidiDirective, ParameterValues)
{
    struct Case {
        const char *value;
        int ok, num, val;
        const char *message;
    };
    const Case cases[] = {
        {"7,90", 1, 7, 90, ""},
        {"7 , 90", 1, 7, 90, ""},
        {"0,127", 1, 0, 127, ""},
        {"7", 0, 0, 0, "parameter is missing required comma"},
        {",5", 0, 0, 0, "parameter requires two values"},
        {"x,5", 0, 0, 0, "parameter requires two values"},
        {"7,", 0, 0, 0, "parameter is missing second value"},
        {"7, x", 0, 0, 0, "parameter is missing second value"},
        {"128,5", 0, 0, 0, "parameter number (128) is out of range (must be between 0 and 127)"},
        {"7,128", 0, 0, 0, "parameter value (128) is out of range (must be between 0 and 127)"},
    };
    for (const Case &c : cases) {
        int num = -1;
        int val = -1;
        int ok = -1;
        std::string err = captured([&] { ok = get_param(c.value, "unit.qev", 3, &num, &val); });
        EXPECT_EQ(ok, c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(num, c.num) << c.value;
            EXPECT_EQ(val, c.val) << c.value;
            EXPECT_EQ(err, "") << c.value;
        } else {
            EXPECT_TRUE(has(err, c.message)) << c.value << ": " << err;
        }
    }
}

TEST_F(MidiDirective, HexDigits)
{
    const std::pair<int, int> cases[] = {
        {'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
        {'g', -1}, {'G', -1}, {' ', -1}, {'x', -1}, {'\0', -1},
    };
    for (auto [ch, value] : cases) {
        EXPECT_EQ(hexdig(ch), value) << static_cast<char>(ch);
    }
}

TEST_F(MidiDirective, FixYValue)
{
    struct Case {
        double y;
        int min, max, want;
    };
    const Case cases[] = {
        {39.9, 40, 100, 40}, {40.0, 40, 100, 40}, {41.49, 40, 100, 41}, {41.5, 40, 100, 42},
        {99.6, 40, 100, 100}, {100.2, 40, 100, 100}, {-3.0, 0, 127, 0}, {500.0, 10, 1000, 500},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fix_y_value(c.y, c.min, c.max), c.want) << c.y;
    }
}

TEST_F(MidiDirective, ValueListsMakeRows)
{
    struct Case {
        const char *value;
        int maxrows;
        int npoints;
        std::vector<std::vector<float>> rows;
    };
    const Case cases[] = {
        {"40 to 100", 128, 2, {{40, 100}}},
        {" 40to100 ", 128, 2, {{40, 100}}},
        {"40,40 to 100,60", 128, 2, {{40, 100}, {40, 60}}},
        // A point with fewer values repeats its last one in the other rows;
        // a point with more starts new rows from the row before.
        {"40 to 100,60 to 70", 128, 3, {{40, 100, 70}, {40, 60, 70}}},
        {"50,60 to 70 to 80,90,100", 128, 3, {{50, 70, 80}, {60, 70, 90}, {60, 70, 100}}},
        {"60 to 120 to 90", 1, 3, {{60, 120, 90}}},
    };
    for (const Case &c : cases) {
        int npoints = 0;
        MIDIROWS rows =
            make_to_lists(c.value, 1, 127, c.maxrows, "onvelocity", &npoints, "unit.qev", 3);
        EXPECT_EQ(npoints, c.npoints) << c.value;
        ASSERT_EQ(rows.size(), c.rows.size()) << c.value;
        for (size_t r = 0; r < rows.size(); r++) {
            EXPECT_EQ(row_values(rows[r]), c.rows[r]) << c.value << " row " << r;
        }
        free_to_lists(rows);
    }
    EXPECT_EQ(Errorcount, 0);
}

TEST_F(MidiDirective, ValueListErrors)
{
    struct Case {
        const char *value;
        int maxrows;
        const char *message;
    };
    const Case cases[] = {
        {"40 to 200", 128, "value 200 out of range (1-127)"},
        {"0 to 100", 128, "value 0 out of range (1-127)"},
        {"40 to x", 128, "expecting a number"},
        {"40 to", 128, "expecting number"},
        {"40,", 128, "expecting number"},
        {"40,50 to 60", 1, "'tempo' can only have a single value, not a list of values"},
        {"1,2,3 to 4", 2, "'tempo' cannot have more than 2 values"},
        {"40 x 50", 1, "expecting 'to'"},
        {"40 x 50", 128, "expecting comma or 'to'"},
    };
    for (const Case &c : cases) {
        int npoints = 0;
        int before = Errorcount;
        MIDIROWS rows;
        std::string err = captured([&] {
            rows = make_to_lists(c.value, 1, 127, c.maxrows, "tempo", &npoints, "unit.qev", 3);
        });
        EXPECT_TRUE(rows.empty()) << c.value;
        EXPECT_TRUE(has(err, c.message)) << c.value << ": " << err;
        EXPECT_EQ(Errorcount, before + 1) << c.value;
    }
}

TEST_F(MidiDirective, PointsSpreadOverTheTil)
{
    int npoints = 0;
    MIDIROWS rows = make_to_lists("40 to 70 to 100", 1, 127, 1, "program", &npoints, "u", 1);
    // From count 1 to 2m+1 in 4/4: the end is count 9.
    STUFF *st_p = item("program=40 to 70 to 100", 1, 2, 1);
    ASSERT_EQ(set_crvlist_x(rows, st_p, npoints, 4), 1);
    std::vector<float> xs;
    for (const CRVLIST *p_p = rows[0]; p_p != nullptr; p_p = p_p->next) {
        xs.push_back(p_p->x);
    }
    EXPECT_EQ(xs, (std::vector<float>{1, 5, 9}));

    STUFF *back_p = item("program=40 to 70", 3, 0, 3);
    std::string err = captured([&] { EXPECT_EQ(set_crvlist_x(rows, back_p, npoints, 4), 0); });
    EXPECT_TRUE(has(err, "duration must be greater than zero")) << err;
    free_to_lists(rows);
}

TEST_F(MidiDirective, StraightLineSamples)
{
    // onvelocity=40 to 100 from count 1 til count 5 at 120 a minute in 4/4:
    // a step of 0.1 count, 1.5 higher each time, 100 at count 5.
    CRVLIST b{5.0f, 100.0f, nullptr, nullptr};
    CRVLIST a{1.0f, 40.0f, &b, nullptr};
    b.prev = &a;
    std::vector<float> xs;
    std::vector<short> vals;
    int n = interpolate_midi(&a, 1, 127, 0.1, NO, xs, vals);
    ASSERT_EQ(n, 41);
    EXPECT_FLOAT_EQ(xs[0], 1.0f);
    EXPECT_EQ(vals[0], 40);
    EXPECT_EQ(vals[1], 42);   // 41.5 rounds up
    EXPECT_EQ(vals[2], 43);
    EXPECT_EQ(vals[3], 45);   // 44.5
    EXPECT_FLOAT_EQ(xs[39], 4.9f);
    EXPECT_EQ(vals[39], 99);  // 98.5
    EXPECT_FLOAT_EQ(xs[40], 5.0f);
    EXPECT_EQ(vals[40], 100);

    // program=3 to 5 over counts 1..3: only the samples where the rounded
    // value changes, 4 at 1.5 (3.5) and 5 at 2.5 (4.5).
    CRVLIST q{3.0f, 5.0f, nullptr, nullptr};
    CRVLIST p{1.0f, 3.0f, &q, nullptr};
    q.prev = &p;
    n = interpolate_midi(&p, 0, 127, 0.1, NO, xs, vals);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(vals, (std::vector<short>{3, 4, 5}));
    EXPECT_EQ(xs, (std::vector<float>{1.0f, 1.5f, 2.5f}));

    // With several rows every sample is kept, changed or not.
    CRVLIST d{5.0f, 40.0f, nullptr, nullptr};
    CRVLIST c{1.0f, 40.0f, &d, nullptr};
    d.prev = &c;
    EXPECT_EQ(interpolate_midi(&c, 1, 127, 0.1, YES, xs, vals), 41);
    EXPECT_EQ(interpolate_midi(&c, 1, 127, 0.1, NO, xs, vals), 1);
}

TEST_F(MidiDirective, CurveThroughThreePoints)
{
    // Steep segments (30 a count) are flattened for the curve and scaled
    // back: the samples still pass through every point.
    CRVLIST r3{5.0f, 40.0f, nullptr, nullptr};
    CRVLIST r2{3.0f, 100.0f, &r3, nullptr};
    CRVLIST r1{1.0f, 40.0f, &r2, nullptr};
    r2.prev = &r1;
    r3.prev = &r2;
    std::vector<float> xs;
    std::vector<short> vals;
    ASSERT_EQ(interpolate_midi(&r1, 1, 127, 0.1, YES, xs, vals), 41);
    EXPECT_EQ(vals[0], 40);
    EXPECT_FLOAT_EQ(xs[20], 3.0f);
    EXPECT_EQ(vals[20], 100);
    EXPECT_EQ(vals[40], 40);
    for (int i = 1; i < 20; i++) {
        EXPECT_GE(vals[i], vals[i - 1]) << i;
        EXPECT_GE(vals[40 - i], vals[40 - i + 1]) << i;
    }
}

TEST_F(MidiDirective, StepsGoToTheMeasuresTheyFallIn)
{
    // onvelocity=40 to 100 from count 1 til 2m+1 in 4/4 at 120 a minute:
    // 7.5 a count, a sample each 0.1 count (0.75 higher), kept when its
    // rounded value changes.  Counts 1.1 to 4.9 fall in the item's measure
    // (41 to 69: 29 steps), 5 to 8.9 in the next, at counts 1 to 4.9 there
    // (70 to 99: 30 steps), the final 100 at count 9 on count 1 of the
    // measure after.  69 is first reached at count 4.8 (68.5), 99 at 8.8:
    // 3.8 counts are 0.95 of a whole note, cut to 3891/4096.
    STUFF *st_p = item("onvelocity=40 to 100", 1, 2, 1);
    prepmidi_stuff(nullptr, 0, 0);
    process_to_list(st_p, "onvelocity", 500000, 1, 127);
    std::vector<std::string> m1 = pending();
    ASSERT_EQ(m1.size(), 29u);
    // 0.1 count is 0.025 of a whole note, cut to 102/4096.
    EXPECT_EQ(m1.front(), "onvelocity=41@51/2048");   // 40.75
    EXPECT_EQ(m1.back(), "onvelocity=69@3891/4096");
    Absolute_time = One;
    prepmidi_stuff(nullptr, 0, 0);
    std::vector<std::string> m2 = pending();
    ASSERT_EQ(m2.size(), 30u);
    EXPECT_EQ(m2.front(), "onvelocity=70@1");          // count 5: 70
    EXPECT_EQ(m2.back(), "onvelocity=99@7987/4096");   // 1 + 3891/4096
    Absolute_time = Two;
    prepmidi_stuff(nullptr, 0, 0);
    EXPECT_EQ(pending(), (std::vector<std::string>{"onvelocity=100@2"}));
    Absolute_time = Three;
    prepmidi_stuff(nullptr, 0, 0);
    EXPECT_TRUE(pending().empty());
}

TEST_F(MidiDirective, ParameterStepsKeepTheController)
{
    // 0 to 20 over counts 1..3: one higher each 0.1 count, 20 steps, the
    // last at count 3, half a whole note in.
    STUFF *st_p = item("parameter=7, 0 to 20", 1, 0, 3);
    prepmidi_stuff(nullptr, 0, 0);
    process_to_list(st_p, "parameter", 500000, 0, 127);
    std::vector<std::string> got = pending();
    ASSERT_EQ(got.size(), 20u);
    EXPECT_EQ(got.front(), "parameter=7,1@51/2048");
    EXPECT_EQ(got.back(), "parameter=7,20@1/2");
}

TEST_F(MidiDirective, TimeChangeEndsTheChange)
{
    STUFF *st_p = item("onvelocity=40 to 100", 1, 2, 1);
    prepmidi_stuff(nullptr, 0, 0);
    process_to_list(st_p, "onvelocity", 500000, 1, 127);
    Absolute_time = One;
    Score.timenum = 3;
    std::string err = captured([] { prepmidi_stuff(nullptr, 0, 0); });
    EXPECT_TRUE(has(err, "time signature changed from 4/4 to 3/4, 1 measures into midi "
                         "'onvelocity;' remainder of til clause will have no effect"))
        << err;
    EXPECT_TRUE(pending().empty());
}

TEST_F(MidiDirective, NewTrackDropsChangesLeftOver)
{
    STUFF *st_p = item("onvelocity=40 to 100", 1, 2, 1);
    prepmidi_stuff(nullptr, 0, 0);
    process_to_list(st_p, "onvelocity", 500000, 1, 127);
    Absolute_time = Zero;   // the next track starts
    prepmidi_stuff(nullptr, 0, 0);
    EXPECT_TRUE(pending().empty());
}

TEST_F(MidiDirective, ToAndTilGoTogether)
{
    struct Case {
        const char *text;
        int til_count;
        const char *message;
    };
    const Case cases[] = {
        {"program=5", 3, "midi without 'to' cannot have 'til'"},
        {"program=5 to 7", 0, "midi with a 'to' must also have a 'til'"},
    };
    for (const Case &c : cases) {
        STUFF *st_p = item(c.text, 1, 0, c.til_count);
        int before = Errorcount;
        std::string err = captured([&] { process_to_list(st_p, "program", 500000, 0, 127); });
        EXPECT_TRUE(has(err, c.message)) << c.text << ": " << err;
        EXPECT_EQ(Errorcount, before + 1);
    }
    STUFF *plain_p = item("program=5", 1, 0, 0);
    EXPECT_EQ(captured([&] { process_to_list(plain_p, "program", 500000, 0, 127); }), "");
}

} // namespace
