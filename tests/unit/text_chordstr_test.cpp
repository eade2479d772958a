// Chord-symbol, analysis and figured-bass strings: pile rewriting of the
// typed text, and accidentals, signs and roots after conversion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/defines.h"
#include "text/charnames.h"
#include "text/chordstr.h"
#include "text/fonts.h"
#include "text/istring.h"

namespace {

// Opens a three-byte command: this byte, then the size, then the character code.
constexpr int MF = STR_MFONT0;
// The byte after it means (v - 51) * 2, so the 47 and 55 put around a sharp move by -8 and then
// +8, which brings the text after it back to its old height.
constexpr int VT = STR_VERTICAL;
constexpr int PILE = STR_PILE;

void init_text_tables()
{
    // Set once per process, as the conversions below look up characters and fonts in these shared
    // tables.
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
}

// A heap string of Times-Roman (font 1) at `size` holding `bytes`.
char *heap_istr(const std::vector<int> &bytes, int size = 12)
{
    // Malloc matches the std::free in the tests, which hand these strings over to the functions
    // under test. The three extra bytes are the two header bytes and the terminator.
    char *s = static_cast<char *>(std::malloc(bytes.size() + 3));
    s[0] = 1;
    s[1] = static_cast<char>(size);
    for (std::size_t i = 0; i < bytes.size(); i++) {
        s[i + 2] = static_cast<char>(bytes[i]);
    }
    s[bytes.size() + 2] = '\0';
    return s;
}

std::vector<int> text_bytes(const char *text)
{
    std::vector<int> v;
    for (const char *t = text; *t != '\0'; t++) {
        // Without the cast, command bytes such as STR_MFONT0 would turn negative where char is
        // signed and not match the int codes in the tables.
        v.push_back(static_cast<unsigned char>(*t));
    }
    return v;
}

// The bytes after the header.
std::vector<int> body(const char *s)
{
    // Skipping two bytes also keeps a font or size from being compared as text.
    return text_bytes(s + 2);
}

// Moves a chord root up one letter and gives F (from E) no flat, the way a
// transposition up a major second turns E flat into F: enough to see where
// roots are found and what is done with the answer.
const char *up_a_letter(int letter, int accidental, int)
{
    // The result lives in this one buffer, so the next call overwrites it and a caller has to use
    // it before asking again.
    static char buf[3];
    bool lower = letter >= 'a';
    int upper = lower ? letter - 'a' + 'A' : letter;
    // Letters run from A to G, so G wraps round to A.
    int next = upper == 'G' ? 'A' : upper + 1;
    buf[0] = static_cast<char>(lower ? next - 'A' + 'a' : next);
    // A 0 accidental ends the string after the letter. E with & gives just F, C with # gives D#,
    // and a small e with & gives a small f.
    buf[1] = static_cast<char>(upper == 'E' && accidental == '&' ? 0 : accidental);
    buf[2] = '\0';
    return buf;
}

TEST(ChordStrTest, PileRewritingOfTypedText)
{
    // Plain and escaped marks swap roles. In a chord a bare colon becomes the pile mark \: and an
    // escaped one loses its backslash, while a doubled backslash is a pair of its own and leaves
    // the colon after it bare. Figured bass gets a pile mark in front, placed after \[ if there is
    // a box, and a slash becomes \/ after a digit but stays as typed in o/7.
    struct {
        const char *text;
        int modifier;
        const char *expected;   // nullptr: the same string comes back
    } cases[] = {
        {"G:7", MOD_CHORD, "G\\:7"},
        {"C7", MOD_CHORD, nullptr},
        {"C\\:7", MOD_CHORD, "C:7"},
        {"C\\\\:7", MOD_CHORD, "C\\\\\\:7"},
        {"I:V", MOD_ANALYSIS, "I\\:V"},
        {"V/V", MOD_ANALYSIS, nullptr},
        {"6 4", MOD_FIGBASS, "\\:6 4"},
        {"6/", MOD_FIGBASS, "\\:6\\/"},
        {"7:9", MOD_FIGBASS, "\\:7\\:9"},
        {"o/7", MOD_FIGBASS, "\\:o/7"},
        {"6\\/", MOD_FIGBASS, "\\:6/"},
        {"\\[6 4\\]", MOD_FIGBASS, "\\[\\:6 4\\]"},
        // Character names are copied as they are, even those holding ':'
        // or '/' (the scanner's names for accented letters).
        {"\\(a:)m7", MOD_CHORD, nullptr},
        {"\\(a:)m:7", MOD_CHORD, "\\(a:)m\\:7"},
        {"\\(o/)6/", MOD_FIGBASS, "\\:\\(o/)6\\/"},
        {"\\(U:)", MOD_ANALYSIS, nullptr},
        // An unterminated name leaves the text to the converter's report.
        {"G:\\(sharp", MOD_CHORD, nullptr},
    };
    for (const auto &c : cases) {
        char *in = heap_istr(text_bytes(c.text));
        char *out = modify_chstr(in, c.modifier);
        if (c.expected == nullptr) {
            // These are char pointers, so this checks that the very same string came back, not an
            // equal copy.
            EXPECT_EQ(out, in) << c.text;
            EXPECT_STREQ(out + 2, c.text);
        } else {
            EXPECT_STREQ(out + 2, c.expected) << c.text;
        }
        EXPECT_EQ(out[0], 1);
        EXPECT_EQ(out[1], 12);
        // Frees the result alone: it is either the input itself or a replacement for it, and
        // freeing both would free the unchanged strings twice.
        std::free(out);
    }
}

TEST(ChordStrTest, PileRewritingHasNoLengthLimit)
{
    std::string text;
    for (int i = 0; i < 400; i++) {
        text += "1:";
    }
    char *out = modify_chstr(heap_istr(text_bytes(text.c_str())), MOD_CHORD);
    // Each of the 400 pairs gains one backslash, 1: becoming 1\:, so 800 characters grow to 1200.
    EXPECT_EQ(std::strlen(out + 2), 1200u);
    std::free(out);
}

struct CONVERTED {
    const char *what;
    std::vector<int> in;        // converted text after a 12-point header
    std::vector<int> expected;
};

TEST(ChordStrTest, ChordAccidentalsAndSigns)
{
    init_text_tables();
    // Accidentals are written smaller than the text, at 7 beside 12-point letters, and a sharp is
    // also lowered and raised again. Two flats in a row are taken as one double flat. Signs such
    // as dim keep the full size of 12. In Ao/E the capital after the slash makes it a bass note,
    // so the slash stays; in Ao/ nothing follows and the pair becomes the half-diminished sign.
    // After a change to size 20 the sharp comes out at 12.
    const CONVERTED cases[] = {
        {"sharp lowered beside the letter", text_bytes("D#m7"),
         {'D', VT, 47, MF, 7, 56, VT, 55, 'm', '7'}},
        {"flat, then dim at full size", text_bytes("B&o"), {'B', MF, 7, 57, MF, 12, 91}},
        {"double flat and double sharp", text_bytes("A&&C x"),
         {'A', MF, 7, 59, 'C', ' ', MF, 8, 58}},
        {"dim over a bass note keeps the slash", text_bytes("Ao/E"),
         {'A', MF, 12, 91, '/', 'E'}},
        {"half-diminished at the end", text_bytes("Ao/"), {'A', MF, 12, 92}},
        {"triangle", text_bytes("C^7"), {'C', MF, 12, 93, '7'}},
        {"escaped sharp stays typed", {'G', '\\', '#'}, {'G', '#'}},
        {"escaped signs stay letters", {'C', '\\', 'o', '\\', '^'}, {'C', 'o', '^'}},
        {"n is no natural in a chord", text_bytes("Cn"), {'C', 'n'}},
        {"accidental away from a root", text_bytes("C7#9"),
         {'C', '7', VT, 47, MF, 7, 56, VT, 55, '9'}},
        {"a sign only right after a root", text_bytes("Cmo"), {'C', 'm', 'o'}},
        {"a music-font sharp keeps its size", {'F', MF, 10, 56},
         {'F', VT, 47, MF, 10, 56, VT, 55}},
        {"size changes are followed", {STR_SIZE, 20, 'F', '#'},
         {STR_SIZE, 20, 'F', VT, 47, MF, 12, 56, VT, 55}},
        // The walker reduces music characters inside a pile as it reduces
        // the text, so they are written at the sizes outside it.
        {"inside a pile", {'G', PILE, '7', '&', '9', PILE},
         {'G', PILE, '7', MF, 7, 57, '9', PILE}},
        // A special character is one unit: its code byte is no notation.
        {"accented letter", {STR_FONT, 30, 'o', STR_FONT, 1, '#'},
         {STR_FONT, 30, 'o', STR_FONT, 1, VT, 47, MF, 7, 56, VT, 55}},
    };
    for (const auto &c : cases) {
        // Staff -1 turns transposition off even with a transposer given, so the table shows the
        // accidentals and signs alone.
        char *out = tranchstr(heap_istr(c.in), -1, up_a_letter);
        EXPECT_EQ(body(out), c.expected) << c.what;
        EXPECT_EQ(out[0], 1) << c.what;
        EXPECT_EQ(out[1], 12) << c.what;
        std::free(out);
    }
}

TEST(ChordStrTest, ChordRootsTransposed)
{
    init_text_tables();
    // The transposer is given the root's accidental and its answer replaces both, so E& becomes F.
    // An escaped # is not part of the root: C is moved as a natural and the # follows as text.
    // Small letters count as a root only at the start, which is why c7 moves but the add in Cadd9
    // does not.
    const CONVERTED cases[] = {
        {"one root", text_bytes("F"), {'G'}},
        {"root and bass", text_bytes("Ao/E"), {'B', MF, 12, 91, '/', 'F'}},
        {"flat root loses its flat", text_bytes("E&m"), {'F', 'm'}},
        {"accidental kept", text_bytes("C#"), {'D', VT, 47, MF, 7, 56, VT, 55}},
        {"small first letter is a root", text_bytes("c7"), {'d', '7'}},
        {"small letters later are text", text_bytes("Cadd9"), {'D', 'a', 'd', 'd', '9'}},
        {"escaped accidental set aside, root natural", {'C', '\\', '#'}, {'D', '#'}},
        {"every capital is a root", {'G', PILE, 'C', PILE}, {'A', PILE, 'D', PILE}},
    };
    for (const auto &c : cases) {
        char *out = tranchstr(heap_istr(c.in), 1, up_a_letter);
        EXPECT_EQ(body(out), c.expected) << c.what;
        std::free(out);
    }
    // Staff -1 or no transposer: the roots stay.
    char *out = tranchstr(heap_istr(text_bytes("F")), -1, up_a_letter);
    EXPECT_EQ(body(out), text_bytes("F"));
    std::free(out);
    out = tranchstr(heap_istr(text_bytes("F")), 1);
    EXPECT_EQ(body(out), text_bytes("F"));
    std::free(out);
}

TEST(ChordStrTest, AnalysisAndFiguredBassAccidentalsAndSigns)
{
    init_text_tables();
    // Unlike in chords, n is a natural here, signs need no root before them, and o/ is
    // half-diminished even with a capital after it. Flats are paired from the left: of three, the
    // first two make the double flat 59 and the third is the single flat 57.
    const CONVERTED cases[] = {
        {"plain", text_bytes("V7"), text_bytes("V7")},
        {"sharp", text_bytes("#4"), {VT, 47, MF, 7, 56, VT, 55, '4'}},
        {"natural", text_bytes("n6"), {VT, 47, MF, 7, 55, VT, 55, '6'}},
        {"flat, double flat, double sharp", text_bytes("&&&x"), {MF, 7, 59, MF, 7, 57, MF, 8, 58}},
        {"signs anywhere", text_bytes("viio7 iio/7 I^"),
         {'v', 'i', 'i', MF, 12, 91, '7', ' ', 'i', 'i', MF, 12, 92, '7', ' ', 'I', MF, 12, 93}},
        {"half-diminished even before a capital", text_bytes("o/V"), {MF, 12, 92, 'V'}},
        {"escaped", {'\\', '#', '\\', 'o', '\\', '^'}, {'#', 'o', '^'}},
        {"piled figures", {PILE, '6', '#', '\n', '4', PILE},
         {PILE, '6', VT, 47, MF, 7, 56, VT, 55, '\n', '4', PILE}},
        {"slash kept", {PILE, '6', STR_SLASH}, {PILE, '6', STR_SLASH}},
        {"accented letter", {STR_FONT, 30, 'n', STR_FONT, 1}, {STR_FONT, 30, 'n', STR_FONT, 1}},
    };
    for (const auto &c : cases) {
        char *in = heap_istr(c.in);
        char *out = acc_trans(in);
        EXPECT_EQ(body(out), c.expected) << c.what;
        // Reading the input after the call shows that acc_trans neither changes nor frees it,
        // unlike tranchstr, so both strings are freed here.
        EXPECT_EQ(body(in), c.in) << c.what;
        std::free(out);
        std::free(in);
    }
}

TEST(ChordStrTest, AccidentalSize)
{
    // The values fit 60 percent rounded to the nearest whole number: 7.2 gives 7, and 0.6 gives 1,
    // so the smallest text size still has a visible accidental.
    EXPECT_EQ(accsize(12), 7);
    EXPECT_EQ(accsize(10), 6);
    EXPECT_EQ(accsize(1), 1);
    EXPECT_EQ(accsize(100), 60);
}

TEST(ChordStrDeathTest, LengthLimits)
{
    init_text_tables();
    // The longest text accepted is 120 characters, or 122 bytes with the header; one more ends the
    // program. The pattern C{121} is a regular expression for 121 letters.
    std::vector<int> text(120, 'C');
    char *out = tranchstr(heap_istr(text), -1);
    EXPECT_EQ(std::strlen(out), 122u);
    std::free(out);

    text.push_back('C');
    EXPECT_EXIT(tranchstr(heap_istr(text), -1), testing::ExitedWithCode(1),
                "chord string too long: 'C{121}'");
    std::vector<int> figures;
    // Each sharp grows into seven bytes (two vertical moves and a music character), so these 30
    // characters would need 210 bytes.
    for (int i = 0; i < 30; i++) {
        figures.push_back('#');
    }
    EXPECT_EXIT(acc_trans(heap_istr(figures)), testing::ExitedWithCode(1),
                "analysis or figbass string too long");
}

}  // namespace
