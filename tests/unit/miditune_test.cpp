// Tuning maps: the frequencies of the white notes under the three tunings,
// the frequency of a note with accidentals, the three data bytes of the
// tuning message, and the checks on map indexes.
#include <gtest/gtest.h>

#include <cmath>

#include "core/accidentals.h"
#include "core/groups.h"
#include "core/ssv.h"
#include "midi/miditune.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

// Letter indexes of White_freq.
constexpr int A = 0, C = 2, E = 4;

class MidiTune : public testing::Test {
protected:
    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
        }
        initstructs();
    }
};

TEST_F(MidiTune, WhiteNotesByTuning)
{
    struct Case {
        float a4freq;
        int tuning;
        int letter;
        double octave4;  // the letter's frequency in octave 4
    };
    const Case cases[] = {
        // Equal temperament: c4 is 440 / 2^(9/12).
        {440, 0, A, 440.0},
        {440, 0, C, 440.0 / std::pow(2.0, 9.0 / 12.0)},   // 261.63
        {440, 0, E, 440.0 * std::pow(2.0, 7.0 / 12.0) / 2.0},
        // Pure fifths: e is a * 1.5 / 2.
        {440, 1, E, 330.0},
        // Meantone: e is a * 5^(1/4) / 2.
        {440, 2, E, 440.0 * std::pow(5.0, 0.25) / 2.0},   // 328.98
        {442, 0, A, 442.0},
    };
    for (const Case &c : cases) {
        Score.a4freq = c.a4freq;
        Score.tuning = static_cast<short>(c.tuning);
        set_white_freq();
        EXPECT_NEAR(white_freq(c.letter) * 16.0, c.octave4, 0.01)
            << c.a4freq << " " << c.tuning << " " << c.letter;
    }
}

TEST_F(MidiTune, TuningBytes)
{
    struct Case {
        float freq;
        int b1, b2, b3;
    };
    const Case cases[] = {
        {440.0f, 0x45, 0x00, 0x00},        // key 69 exactly
        {261.6256f, 0x3C, 0x00, 0x00},     // c4, key 60
        // 442 Hz is 7.85 cents above key 69: 0.0785 semitone is 10/128 and
        // 6/16384 more.
        {442.0f, 0x45, 0x0A, 0x06},
        {8.1758f, 0x00, 0x00, 0x00},       // the bottom of the range, key 0
    };
    for (const Case &c : cases) {
        unsigned char bytes[3] = {0xFF, 0xFF, 0xFF};
        freq2tuningval(c.freq, bytes);
        EXPECT_EQ(bytes[0], c.b1) << c.freq;
        EXPECT_EQ(bytes[1], c.b2) << c.freq;
        EXPECT_EQ(bytes[2], c.b3) << c.freq;
    }
    // The top of the range lies a hair below key 128, which a data byte
    // cannot name: the bytes are held at 7F 7F 7F, every one below 128.
    for (float f : {13289.73f, 13289.0f, 12543.86f}) {
        unsigned char bytes[3] = {0xFF, 0xFF, 0xFF};
        freq2tuningval(f, bytes);
        for (unsigned char b : bytes) {
            EXPECT_LT(b, 128) << f;
        }
        EXPECT_EQ(bytes[0], 127) << f;
    }
}

TEST_F(MidiTune, FrequencyOfANote)
{
    Score.a4freq = 440;
    Score.tuning = 0;
    set_white_freq();
    ACC_ENTRY defs[5];
    set_up_def_accs(defs);
    NOTE note{};
    note.letter = 'c';
    note.octave = 4;
    char natural[8] = {};
    standard_to_acclist('n', natural);
    char sharp[8] = {};
    standard_to_acclist('#', sharp);
    char two_sharps[8] = {static_cast<char>(FONT_MUSIC0), 56, static_cast<char>(FONT_MUSIC0), 56};
    EXPECT_NEAR(get_freq(&note, natural, nullptr, 0, defs, "u", 1), 261.63, 0.01);
    EXPECT_NEAR(get_freq(&note, sharp, nullptr, 0, defs, "u", 1), 277.18, 0.01);
    EXPECT_NEAR(get_freq(&note, two_sharps, nullptr, 0, defs, "u", 1), 293.66, 0.01);

    // A context's ratio comes before the standard one.
    ACC_ENTRY ctx{};
    ctx.font = FONT_MUSIC0;
    ctx.code = 56;
    ctx.offsets[C] = 1.5f;
    EXPECT_NEAR(get_freq(&note, sharp, &ctx, 1, defs, "u", 1), 261.63 * 1.5, 0.01);

    note.octave = 10;
    EXPECT_EXIT(get_freq(&note, natural, nullptr, 0, defs, "u", 1), testing::ExitedWithCode(1),
                "frequency .* of note \"c10\" is out of range");
    note.octave = 4;
    int font = FONT_MUSIC0;
    int small = 0;
    int dot = find_char("dot", &font, &small, 0);
    char other[8] = {static_cast<char>(FONT_MUSIC0), static_cast<char>(dot)};
    EXPECT_EXIT(get_freq(&note, other, nullptr, 0, defs, "u", 1), testing::ExitedWithCode(1),
                "accidental dot on note c4 is not defined; use an accidentals context to "
                "define it");
}

TEST_F(MidiTune, OnlyMapsThatExist)
{
    // No map is built before gen_tuning_maps: not even index 0 may be used.
    EXPECT_DEATH(set_map_index(0), "bad index 0 in set_map_index");
    EXPECT_DEATH(set_map_index(-1), "bad index -1 in set_map_index");
    EXPECT_DEATH(notemap_size(0), "invalid map index 0 passed to notemap_size");
}

} // namespace
