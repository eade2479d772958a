// Accidental lists, the accidental in effect on a note, octave marks on
// hand-built measures, and the tuning ratios.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/options.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

// Loads the font and character tables once for the process. A set psname in the first entry shows
// that they are already there, so each test can call this freely.
void init_text_tables()
{
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
}

// An accidental list from (font, code) pairs.
struct ACCS {
    // Room for four pairs. Unused bytes stay zero and mark the end of a shorter list, while four
    // pairs fill the array with no zero after them. The constructor does not check the count, so
    // pass at most eight values.
    char bytes[8] = {};
    ACCS(std::initializer_list<int> pairs)
    {
        int i = 0;
        for (int b : pairs) {
            bytes[i++] = static_cast<char>(b);
        }
    }
};

constexpr int M = FONT_MUSIC0;
constexpr int NAT = 55, SHARP = 56, FLAT = 57, DBLSHARP = 58, DBLFLAT = 59;
constexpr int DOT = 54;   // a music character that is no accidental

// Makes one character of music font 0 print nothing while a test runs.
class ZeroWidthChar {
public:
    // The widths table starts at character code 32, so code 54 is found at index 22. The slot
    // belongs to the shared font table, which means that each user of that font sees the change.
    explicit ZeroWidthChar(int code) : slot_(&Fontinfo[font_index(M)].widths[code - 32])
    {
        saved_ = *slot_;
        *slot_ = 0;
    }
    // Restoring in the destructor brings the real width back however the test's scope is left.
    ~ZeroWidthChar() { *slot_ = saved_; }

private:
    short *slot_;
    short saved_;
};

// Doing_MIDI is global and changes how lists are compared, so it is cleared both before and after
// each test.
class AccTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_text_tables();
        Doing_MIDI = 0;
    }
    void TearDown() override { Doing_MIDI = 0; }
};

TEST_F(AccTest, LettersAndCodes)
{
    struct { int letter, code; } table[] = {
        {'n', 55}, {'#', 56}, {'&', 57}, {'x', 58}, {'B', 59},
    };
    for (auto &row : table) {
        EXPECT_EQ(acc2char(row.letter), row.code);
        EXPECT_EQ(char2acc(row.code), row.letter);
        char list[8];
        // Filling the list with 'z' first proves that the function writes all eight bytes, the
        // zeros after the pair included.
        std::memset(list, 'z', sizeof list);
        standard_to_acclist(row.letter, list);
        EXPECT_EQ(static_cast<unsigned char>(list[0]), M);
        EXPECT_EQ(static_cast<unsigned char>(list[1]), row.code);
        for (int i = 2; i < 8; i++) {
            EXPECT_EQ(list[i], 0);
        }
        EXPECT_EQ(standard_acc(list), row.letter);
    }
    // The lower-case 'b' is not an accidental letter; only the capital is. Codes 54 and 60 lie
    // just outside the valid range of 55 to 59.
    EXPECT_EQ(acc2char('b'), 0);
    EXPECT_EQ(acc2char(0), 0);
    EXPECT_EQ(char2acc(54), 0);
    EXPECT_EQ(char2acc(60), 0);
    char list[8];
    std::memset(list, 'z', sizeof list);
    standard_to_acclist(0, list);
    // Compares by length, because a C string comparison would stop at the first zero and miss
    // leftover bytes.
    EXPECT_EQ(std::string(list, 8), std::string(8, '\0'));
    // The letters run from lowest to highest: the index less 2 gives the offset in semitones, from
    // 'B' at -2 through 'n' at 0 to 'x' at 2.
    EXPECT_STREQ(Acclets, "B&n#x");
}

TEST_F(AccTest, StandardAccOfLists)
{
    EXPECT_EQ(standard_acc(ACCS{}.bytes), 0);
    EXPECT_EQ(standard_acc(ACCS{M, SHARP}.bytes), '#');
    // Two standard accidentals stand for none of them.
    EXPECT_EQ(standard_acc(ACCS{M, SHARP, M, FLAT}.bytes), 0);
    EXPECT_EQ(standard_acc(ACCS{M, DOT}.bytes), 0);
    EXPECT_EQ(standard_acc(ACCS{M, DOT, M, SHARP}.bytes), 0);
    // A standard code of another font is not a standard accidental.
    EXPECT_EQ(standard_acc(ACCS{FONT_MUSIC1, SHARP}.bytes), 0);
}

TEST_F(AccTest, ZeroWidthCharactersCountOnlyForMidi)
{
    // With its width forced to zero, DOT prints nothing. Lists are then treated as if it were not
    // in them, unless MIDI is being made, when it counts like any other character.
    ZeroWidthChar blank(DOT);
    ACCS blank_then_sharp{M, DOT, M, SHARP};
    ACCS blank_only{M, DOT};
    EXPECT_EQ(standard_acc(blank_then_sharp.bytes), '#');
    EXPECT_EQ(has_accs(blank_only.bytes), NO);
    EXPECT_EQ(has_accs(blank_then_sharp.bytes), YES);
    EXPECT_EQ(eq_accs(blank_then_sharp.bytes, ACCS{M, SHARP}.bytes), YES);
    // Where the blank character stands makes no difference either, as it is skipped on both sides.
    EXPECT_EQ(eq_accs(ACCS{M, SHARP, M, DOT}.bytes, ACCS{M, DOT, M, SHARP}.bytes), YES);
    // The same lists are judged again for MIDI. The blank now counts, so blank and sharp are two
    // accidentals and no longer stand for a single standard one.
    Doing_MIDI = 1;
    EXPECT_EQ(standard_acc(blank_then_sharp.bytes), 0);
    EXPECT_EQ(has_accs(blank_only.bytes), YES);
    EXPECT_EQ(eq_accs(blank_then_sharp.bytes, ACCS{M, SHARP}.bytes), NO);
    EXPECT_EQ(eq_accs(blank_then_sharp.bytes, ACCS{M, DOT, M, SHARP}.bytes), YES);
}

TEST_F(AccTest, HasAndEqualAccs)
{
    EXPECT_EQ(has_accs(ACCS{}.bytes), NO);
    EXPECT_EQ(has_accs(ACCS{M, NAT}.bytes), YES);
    EXPECT_EQ(has_accs(ACCS{M, DOT}.bytes), YES);
    // Order, number and font all matter: sharp then flat differs from flat then sharp, and one
    // sharp differs from two.
    struct { ACCS a, b; int equal; } table[] = {
        {ACCS{}, ACCS{}, YES},
        {ACCS{M, SHARP}, ACCS{M, SHARP}, YES},
        {ACCS{M, SHARP}, ACCS{M, FLAT}, NO},
        {ACCS{M, SHARP}, ACCS{M, SHARP, M, SHARP}, NO},
        {ACCS{M, SHARP, M, FLAT}, ACCS{M, FLAT, M, SHARP}, NO},
        {ACCS{M, SHARP}, ACCS{FONT_MUSIC1, SHARP}, NO},
        {ACCS{}, ACCS{M, NAT}, NO},
    };
    for (auto &row : table) {
        EXPECT_EQ(eq_accs(row.a.bytes, row.b.bytes), row.equal);
        // Swapping the arguments checks that neither list is favoured, for example when one is a
        // prefix of the other.
        EXPECT_EQ(eq_accs(row.b.bytes, row.a.bytes), row.equal);
    }
}

TEST_F(AccTest, AccsOffset)
{
    // Offsets of the listed accidentals are added up, and -100 stands for no usable answer: either
    // an unknown character or a sum beyond 2 either way. Three sharps make 3 and a flat with a
    // double flat -3, so both give -100. Only the final sum is limited: 2 + 2 - 2 - 2 passes
    // through 4 and still gives 0. That row also fills all eight bytes, so reading must stop at
    // the end of the array.
    struct { ACCS list; int offset; } table[] = {
        {ACCS{}, 0},
        {ACCS{M, NAT}, 0},
        {ACCS{M, SHARP}, 1},
        {ACCS{M, FLAT}, -1},
        {ACCS{M, DBLSHARP}, 2},
        {ACCS{M, DBLFLAT}, -2},
        {ACCS{M, SHARP, M, SHARP}, 2},
        {ACCS{M, SHARP, M, FLAT}, 0},
        {ACCS{M, NAT, M, FLAT}, -1},
        {ACCS{M, SHARP, M, SHARP, M, SHARP}, -100},
        {ACCS{M, FLAT, M, DBLFLAT}, -100},
        {ACCS{M, DBLSHARP, M, DBLSHARP, M, DBLFLAT, M, DBLFLAT}, 0},
        {ACCS{M, DOT}, -100},
        {ACCS{FONT_MUSIC2, 32}, -100},
        {ACCS{M, SHARP, FONT_MUSIC1, SHARP}, -100},
    };
    for (auto &row : table) {
        EXPECT_EQ(accs_offset(row.list.bytes), row.offset);
    }
}

TEST_F(AccTest, AccidentalExtent)
{
    NOTE note;
    // Starting from -1 shows that a note without accidentals gets real zeros written, not values
    // left alone.
    float asc = -1, des = -1, wid = -1;
    accdimen(&note, &asc, &des, &wid);
    EXPECT_EQ(asc, 0.0f);
    EXPECT_EQ(des, 0.0f);
    EXPECT_EQ(wid, 0.0f);
    std::memcpy(note.acclist, ACCS{M, SHARP, M, FLAT}.bytes, 8);
    accdimen(&note, &asc, &des, &wid);
    // Accidentals stand side by side, so their widths add up, while the height above and below is
    // that of the tallest one.
    EXPECT_FLOAT_EQ(wid, width(M, 12, SHARP) + width(M, 12, FLAT));
    EXPECT_FLOAT_EQ(asc, std::fmax(ascent(M, 12, SHARP), ascent(M, 12, FLAT)));
    EXPECT_FLOAT_EQ(des, std::fmax(descent(M, 12, SHARP), descent(M, 12, FLAT)));
    // A small note has its accidentals measured at size 7 instead of 12. Parentheses add two
    // widths of '(' and reach half its height up and down, which counts if the accidental itself
    // is shorter.
    note.notesize = SMALL;
    note.acc_paren = YES;
    std::memcpy(note.acclist, ACCS{M, NAT}.bytes, 8);
    // Any of the three results may be null when the caller has no use for it, as this call and the
    // next one show.
    accdimen(&note, nullptr, nullptr, &wid);
    EXPECT_FLOAT_EQ(wid, width(M, 7, NAT) + 2 * width(FONT_TR, 7, '('));
    accdimen(&note, &asc, &des, nullptr);
    EXPECT_FLOAT_EQ(asc, std::fmax(ascent(M, 7, NAT), height(FONT_TR, 7, '(') / 2));
    EXPECT_FLOAT_EQ(des, std::fmax(descent(M, 7, NAT), height(FONT_TR, 7, '(') / 2));
}

// A bend is packed into the octave field as whole * 4096 + num * 64 + den, which leaves six bits
// each for numerator and denominator. One and a half is 4096 + 64 + 2 = 4162 and comes back as
// 3/2.
TEST(Ratbend, PackedBends)
{
    // Results are in lowest terms, so 2/4 gives 1/2. The last row has the largest value in each
    // part and packs to 65535; 15 and 63/63 add up to 16.
    struct { int whole, num, den; RATIONAL bend; } table[] = {
        {1, 0, 1, {1, 1}},      // "full"
        {0, 1, 2, {1, 2}},
        {1, 1, 2, {3, 2}},
        {2, 0, 1, {2, 1}},
        {0, 2, 4, {1, 2}},
        {15, 63, 63, {16, 1}},
    };
    for (auto &row : table) {
        NOTE note;
        note.octave = row.whole * 4096 + row.num * 64 + row.den;
        RATIONAL r = ratbend(&note);
        EXPECT_EQ(r.n, row.bend.n);
        EXPECT_EQ(r.d, row.bend.d);
    }
    // A note whose octave was never set holds no bend and yields zero.
    NOTE none;
    EXPECT_TRUE(ZE(ratbend(&none)));
}

// The ratio is 2 to the power cents / 1200, so 1200 cents double the frequency and negative cents
// lower it.
TEST(Tuning, CentsToRatio)
{
    EXPECT_DOUBLE_EQ(cents2value(1200), 2.0);
    EXPECT_DOUBLE_EQ(cents2value(0), 1.0);
    EXPECT_DOUBLE_EQ(cents2value(-1200), 0.5);
    EXPECT_DOUBLE_EQ(cents2value(2400), 4.0);
    EXPECT_NEAR(cents2value(100), 1.0594631, 1e-7);
    EXPECT_NEAR(cents2value(-50), 0.9715319, 1e-7);
}

TEST(Tuning, DefaultRatiosOfTheStandardAccidentals)
{
    init_text_tables();
    // equal, pythagorean, meantone, for flat, sharp, natural, dblflat,
    // dblsharp.  Equal: semitones of 2^(1/12); pythagorean: the apotome
    // 2187/2048; meantone: seven fifths of 5^(1/4) less four octaves.
    const double e = std::pow(2.0, 1.0 / 12);
    // The sharps come to about 1.0595 for equal, 1.0679 for pythagorean and 1.0449 for meantone. A
    // flat is the inverse of its sharp, and the double forms are squares.
    const double p = 2187.0 / 2048;
    const double m = std::pow(5.0, 7.0 / 4) / 16;
    struct { int code; double ratio[3]; } table[] = {
        {FLAT, {1 / e, 1 / p, 1 / m}},
        {SHARP, {e, p, m}},
        {NAT, {1.0, 1.0, 1.0}},
        {DBLFLAT, {1 / (e * e), 1 / (p * p), 1 / (m * m)}},
        {DBLSHARP, {e * e, p * p, m * m}},
    };
    // Score is shared by the tests in this program, so the tuning is put back at the end.
    short saved = Score.tuning;
    for (int tuning = 0; tuning < 3; tuning++) {
        Score.tuning = static_cast<short>(tuning);
        for (auto &row : table) {
            ACC_ENTRY entry;
            entry.font = M;
            entry.code = row.code;
            entry.offsets[3] = 1.25f;   // given in the input: kept
            EXPECT_EQ(set_default_acc_offsets(&entry), YES);
            // One offset for each of the seven letters. Only those still unset are filled in, so
            // index 3 must come through unchanged for every tuning and accidental.
            for (int l = 0; l < 7; l++) {
                if (l == 3) {
                    EXPECT_EQ(entry.offsets[l], 1.25f);
                } else {
                    EXPECT_NEAR(entry.offsets[l], row.ratio[tuning], 1e-6)
                        << "tuning " << tuning << " code " << row.code;
                }
            }
        }
    }
    // Any other accidental is not served, and nothing changes.
    for (int code : {DOT, 60}) {
        ACC_ENTRY other;
        other.font = M;
        other.code = code;
        EXPECT_EQ(set_default_acc_offsets(&other), NO);
        // An offset of -1 is the initial value that means not set.
        EXPECT_EQ(other.offsets[0], -1.0f);
    }
    ACC_ENTRY user;
    // The code is that of a sharp, but the font is another one. Both have to match before a
    // default is supplied.
    user.font = FONT_MUSIC2;
    user.code = SHARP;
    EXPECT_EQ(set_default_acc_offsets(&user), NO);
    EXPECT_EQ(user.offsets[6], -1.0f);
    Score.tuning = saved;
}

// ---- octave mark texts ----

std::string mark(const char *text, int font = FONT_TI, int size = 12)
{
    // Font and size go in the first two bytes, which parse_octave must step over to reach the
    // number.
    std::string s;
    s += static_cast<char>(font);
    s += static_cast<char>(size);
    s += text;
    return s;
}

TEST(ParseOctave, CountsOfValidMarks)
{
    init_text_tables();
    // Each number of octaves can be written in two ways: as an interval, 7 * n + 1, or as a plain
    // multiple, 8 * n. Two octaves are therefore 15 or 16. Letters after the number do not change
    // the result, and a mark below gives the same count negated.
    struct { const char *text; int octaves; } table[] = {
        {"8va", 1}, {"8", 1}, {"15ma", 2}, {"16", 2}, {"22", 3}, {"24", 3}, {"29", 4}, {"32", 4},
    };
    for (auto &row : table) {
        EXPECT_EQ(parse_octave(mark(row.text).c_str(), PL_ABOVE, "f.qev", 3), row.octaves) << row.text;
        EXPECT_EQ(parse_octave(mark(row.text).c_str(), PL_BELOW, "f.qev", 3), -row.octaves) << row.text;
    }
}

TEST(ParseOctaveDeathTest, InvalidMarksAreFatal)
{
    init_text_tables();
    // Covers numbers next to valid ones, such as 7, 9 and 17, and texts without any number.
    for (const char *text : {"9", "7", "va", "", "0", "17", "100"}) {
        std::string s = mark(text);
        // The call ends the process, so EXPECT_EXIT runs it in a child. It has to report the error
        // and exit with status 1 even with a null file name and line -1.
        EXPECT_EXIT(parse_octave(s.c_str(), PL_ABOVE, nullptr, -1), testing::ExitedWithCode(1),
                    "invalid octave mark string")
            << text;
    }
}

// ---- hand-built measures ----

std::vector<void *> &Kept = *new std::vector<void *>;

// Makes a group on staff 1 with one note for each pitch, a quarter long unless told otherwise.
// Groups are not freed: the lists built from them refer to them by plain pointers, and Kept holds
// on to their addresses.
GRPSYL *notes_group(int vno, std::initializer_list<std::pair<char, int>> pitches,
                    RATIONAL len = One_fourth)
{
    GRPSYL *g_p = new GRPSYL{};
    Kept.push_back(g_p);
    g_p->grpsyl = GROUP;
    g_p->grpcont = NOTES;
    g_p->vno = static_cast<short>(vno);
    g_p->staffno = 1;
    g_p->fulltime = len;
    // A positive line number marks the group as coming from the input. The test for program-made
    // groups changes it to -1.
    g_p->inputlineno = 1;
    g_p->nnotes = static_cast<short>(pitches.size());
    // Allocates at least one note, so notelist points to real storage even when nnotes is 0.
    g_p->notelist = new NOTE[pitches.size() > 0 ? pitches.size() : 1]{};
    int n = 0;
    for (auto &p : pitches) {
        g_p->notelist[n].letter = p.first;
        g_p->notelist[n].octave = p.second;
        n++;
    }
    return g_p;
}

// Links the groups both ways and returns the first, or null for an empty list. The next of the
// last group is not written, so it stays null only for a freshly made group.
GRPSYL *chain(std::initializer_list<GRPSYL *> groups)
{
    GRPSYL *prev_p = nullptr;
    GRPSYL *first_p = nullptr;
    for (GRPSYL *g_p : groups) {
        g_p->prev = prev_p;
        if (prev_p != nullptr) {
            prev_p->next = g_p;
        } else {
            first_p = g_p;
        }
        prev_p = g_p;
    }
    return first_p;
}

// Inserts after the current tail, so the order of the calls in a test is the order of the score.
MAINLL *append(int type)
{
    MAINLL *m_p = newMAINLLstruct(type, 1);
    insertMAINLL(m_p, Mainlltc_p);
    return m_p;
}

// Leaving out the second voice gives a null list in groups_p[1].
MAINLL *staff(int staffno, GRPSYL *v1, GRPSYL *v2 = nullptr)
{
    MAINLL *m_p = append(S_STAFF);
    m_p->u.staff_p->staffno = static_cast<short>(staffno);
    m_p->u.staff_p->groups_p[0] = v1;
    m_p->u.staff_p->groups_p[1] = v2;
    return m_p;
}

void bar()
{
    append(S_BAR)->u.bar_p->bartype = SINGLEBAR;
}

MAINLL *key_record(int context, int staffno, int sharps, int used = 1)
{
    MAINLL *m_p = append(S_SSV);
    m_p->u.ssv_p->context = context;
    m_p->u.ssv_p->staffno = static_cast<short>(staffno);
    m_p->u.ssv_p->sharps = static_cast<short>(sharps);
    m_p->u.ssv_p->used[KEY] = static_cast<char>(used);
    return m_p;
}

// Sets the accidental of the first note in the group only.
void set_acc(GRPSYL *g_p, int letter)
{
    standard_to_acclist(letter, g_p->notelist[0].acclist);
}

class ListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_text_tables();
        Doing_MIDI = 0;
        // Empties the main list before anything is appended; otherwise elements of the previous
        // test would come before the new ones.
        Mainllhc_p = Mainlltc_p = nullptr;
        initstructs();
        // The overlap test reads warnings from stderr, so they have to be switched on.
        Score.warn = 1;
        // What is left of an octave mark is kept in globals for each staff and voice, and has to
        // be cleared so that no mark runs on from one test into the next. Staffs count from 1.
        for (int s = 1; s <= MAXSTAFFS; s++) {
            clear_octave_state(s);
        }
    }
};

// Looks up keys at several places in a score whose signature changes between measures. The result
// is 1 for a letter sharpened by the key, -1 for one flattened and 0 otherwise.
TEST_F(ListTest, KeySignatureInForce)
{
    MAINLL *first = key_record(C_SCORE, 0, 2);
    MAINLL *m1 = staff(1, nullptr);
    bar();
    key_record(C_SCORE, 0, -3);
    MAINLL *m2 = staff(1, nullptr);
    bar();
    // Staff 2 takes four sharps, f c g d, before the score changes to one. In m3 its d is
    // therefore sharp and its a is not, while staff 1 has only f sharp.
    key_record(C_STAFF, 2, 4);
    key_record(C_SCORE, 0, 1);
    MAINLL *m3 = staff(1, nullptr);
    MAINLL *m3s2 = staff(2, nullptr);
    bar();
    key_record(C_STAFF, 2, 0, 2);   // staff 2 follows the score again
    MAINLL *m4s2 = staff(2, nullptr);
    struct { int letter; MAINLL *where; int staffno; int acc; } table[] = {
        {'f', m1, 1, 1}, {'c', m1, 1, 1}, {'g', m1, 1, 0}, {'b', m1, 1, 0},
        {'b', m2, 1, -1}, {'e', m2, 1, -1}, {'a', m2, 1, -1}, {'d', m2, 1, 0}, {'f', m2, 1, 0},
        {'f', m3, 1, 1}, {'c', m3, 1, 0},
        // A key the staff sets itself wins over a later one of the score.
        {'d', m3s2, 2, 1}, {'a', m3s2, 2, 0},
        {'c', m4s2, 2, 0}, {'f', m4s2, 2, 1},
        {'f', first->prev, 1, 0},
    };
    for (auto &row : table) {
        EXPECT_EQ(acc_from_keysig(row.letter, row.staffno, row.where), row.acc)
            << static_cast<char>(row.letter) << " staff " << row.staffno;
    }
}

TEST_F(ListTest, EffectiveAccidentalWithinAndAcrossMeasures)
{
    key_record(C_SCORE, 0, -1);   // b flat
    // m1: f#4 f4 b4 (b4n f3) | m2: (b4 f4) b4 | m3: b4 f4
    GRPSYL *a1 = notes_group(1, {{'f', 4}});
    GRPSYL *a2 = notes_group(1, {{'f', 4}});
    GRPSYL *a3 = notes_group(1, {{'b', 4}});
    GRPSYL *a4 = notes_group(1, {{'b', 4}, {'f', 3}});
    set_acc(a1, '#');
    set_acc(a4, 'n');
    MAINLL *m1 = staff(1, chain({a1, a2, a3, a4}));
    bar();
    // The b comes first here and the f second, so notes are matched by letter and octave and not
    // by their index in the group.
    GRPSYL *b1 = notes_group(1, {{'b', 4}, {'f', 4}}, One_half);
    GRPSYL *b2 = notes_group(1, {{'b', 4}}, One_half);
    MAINLL *m2 = staff(1, chain({b1, b2}));
    bar();
    GRPSYL *c1 = notes_group(1, {{'b', 4}}, One_half);
    GRPSYL *c2 = notes_group(1, {{'f', 4}}, One_half);
    MAINLL *m3 = staff(1, chain({c1, c2}));
    bar();

    struct { GRPSYL *g; int note; MAINLL *where; int acc; } table[] = {
        {a1, 0, m1, 1},     // its own
        {a2, 0, m1, 1},     // the sharp earlier in the measure
        {a3, 0, m1, -1},    // the key
        {a4, 0, m1, 0},     // its own natural
        {a4, 1, m1, 0},     // another octave: the key
        {b1, 0, m2, -1},    // not tied back: the key
        {b1, 1, m2, 0},
        {c1, 0, m3, -1},
    };
    for (auto &row : table) {
        MAINLL *pos = row.where;
        // The position is passed by address because the search may move back to earlier measures.
        // The next check makes sure that the caller gets its own measure back.
        EXPECT_EQ(eff_acc(row.g, &row.g->notelist[row.note], &pos), row.acc);
        EXPECT_EQ(pos, row.where);
    }

    // Ties carry the natural across two bar lines.
    a4->notelist[0].tie = YES;
    b1->notelist[0].tie = YES;
    // This tie is set on the group and not on the note, and it has to count all the same. The
    // chain now runs from a4 through b1 and b2 to c1.
    b2->tie = YES;
    MAINLL *pos = m3;
    // The search starts in m3 and follows the ties back to the natural in m1, which beats the flat
    // of the key.
    EXPECT_EQ(eff_acc(c1, &c1->notelist[0], &pos), 0);
    EXPECT_EQ(pos, m3);
    pos = m2;
    EXPECT_EQ(eff_acc(b1, &b1->notelist[0], &pos), 0);
    // A break in the chain of ties: the key of the measure where it broke.
    b1->notelist[0].tie = NO;
    // c1 is still tied to b2, but b2 is no longer tied to b1. The search stops there and falls
    // back on the b flat of the key.
    pos = m3;
    EXPECT_EQ(eff_acc(c1, &c1->notelist[0], &pos), -1);
    // A tied f sharp at the end of m1 carries into the first group of m2.
    GRPSYL *a5 = notes_group(1, {{'f', 4}});
    // The new last group of m1 is linked in by hand after a4, since the measure has already been
    // chained.
    set_acc(a5, '#');
    a5->notelist[0].tie = YES;
    a4->next = a5;
    a5->prev = a4;
    pos = m2;
    EXPECT_EQ(eff_acc(b1, &b1->notelist[1], &pos), 1);
    // The f of m3 is not tied back to it.
    pos = m3;
    EXPECT_EQ(eff_acc(c2, &c2->notelist[0], &pos), 0);
}

// Makes a mark that starts at a beat and runs until end_count, end_bars measures on. With both
// left at 0 it has no til part. The line number is how a test recognises the mark in a warning.
STUFF *octave_mark(const char *text, int place, float start, int end_bars = 0, float end_count = 0,
                   int line = 7)
{
    STUFF *st_p = new STUFF{};
    st_p->stuff_type = ST_OCTAVE;
    std::string s = mark(text);
    // The text is copied with its closing zero, because the local string is gone after the return.
    st_p->string = new char[s.size() + 1];
    std::memcpy(st_p->string, s.c_str(), s.size() + 1);
    st_p->place = static_cast<short>(place);
    st_p->start.count = start;
    st_p->end.bars = static_cast<short>(end_bars);
    st_p->end.count = end_count;
    st_p->inputfile = "oct.qev";
    st_p->inputlineno = line;
    return st_p;
}

// Octaves of the first note of each group of a list.
std::vector<int> octaves(GRPSYL *g_p)
{
    std::vector<int> result;
    for (; g_p != nullptr; g_p = g_p->next) {
        // A group without notes is listed as -99, so the other entries keep their places.
        result.push_back(g_p->nnotes > 0 ? g_p->notelist[0].octave : -99);
    }
    return result;
}

GRPSYL *four_quarters(int vno)
{
    return chain({notes_group(vno, {{'c', 4}}), notes_group(vno, {{'c', 4}}),
                  notes_group(vno, {{'c', 4}}), notes_group(vno, {{'c', 4}})});
}

// Runs each voice through the measures and returns what was written to stderr, so an empty string
// means no warnings. Measures have to be given in score order, because a mark that is still
// running is carried from one call to the next in the octave globals.
std::string transpose_measures(const std::vector<MAINLL *> &measures, int nvoices,
                               int direction = YES)
{
    testing::internal::CaptureStderr();
    for (MAINLL *m_p : measures) {
        for (int v = 0; v < nvoices; v++) {
            octave_transpose(m_p->u.staff_p, m_p, v, direction);
        }
    }
    return testing::internal::GetCapturedStderr();
}

TEST_F(ListTest, MarkWithinOneMeasure)
{
    MAINLL *m1 = staff(1, four_quarters(1));
    // The mark goes from beat 2 until beat 3, and the end beat is included, so the second and
    // third quarters move up.
    m1->u.staff_p->stuff_p = octave_mark("8va", PL_ABOVE, 2, 0, 3);
    bar();
    EXPECT_EQ(transpose_measures({m1}, 1), "");
    EXPECT_EQ(octaves(m1->u.staff_p->groups_p[0]), (std::vector<int>{4, 5, 5, 4}));
    // The mark ended inside the measure, so nothing may be left over for the next one.
    EXPECT_EQ(Octave_adjust[1][0], 0);
}

TEST_F(ListTest, MarkWithoutTilCoversOneBeatAndDirectionNoReverses)
{
    MAINLL *m1 = staff(1, four_quarters(1));
    // 15ma below means two octaves down, but passing NO for the direction turns the shift round,
    // so the c at beat 3 goes from 4 to 6.
    m1->u.staff_p->stuff_p = octave_mark("15ma", PL_BELOW, 3);
    bar();
    EXPECT_EQ(transpose_measures({m1}, 1, NO), "");
    EXPECT_EQ(octaves(m1->u.staff_p->groups_p[0]), (std::vector<int>{4, 4, 6, 4}));
}

TEST_F(ListTest, MarkAcrossBarsOnTwoVoices)
{
    // 8va from beat 2 until beat 2 two measures on, on a two-voice staff.
    MAINLL *m1 = staff(1, four_quarters(1), four_quarters(2));
    // The end lies two bars on at beat 2, so all of m2 is shifted and m3 through its second
    // quarter. m4 shows that the mark does not go on after that.
    m1->u.staff_p->stuff_p = octave_mark("8va", PL_ABOVE, 2, 2, 2);
    bar();
    MAINLL *m2 = staff(1, four_quarters(1), four_quarters(2));
    bar();
    MAINLL *m3 = staff(1, four_quarters(1), four_quarters(2));
    bar();
    MAINLL *m4 = staff(1, four_quarters(1), four_quarters(2));
    bar();
    // Each voice follows the mark on its own: no overlap is seen.
    EXPECT_EQ(transpose_measures({m1, m2, m3, m4}, 2), "");
    for (int v = 0; v < 2; v++) {
        EXPECT_EQ(octaves(m1->u.staff_p->groups_p[v]), (std::vector<int>{4, 5, 5, 5}));
        EXPECT_EQ(octaves(m2->u.staff_p->groups_p[v]), (std::vector<int>{5, 5, 5, 5}));
        EXPECT_EQ(octaves(m3->u.staff_p->groups_p[v]), (std::vector<int>{5, 5, 4, 4}));
        EXPECT_EQ(octaves(m4->u.staff_p->groups_p[v]), (std::vector<int>{4, 4, 4, 4}));
        EXPECT_EQ(Octave_adjust[1][v], 0);
    }
}

TEST_F(ListTest, MarkIntoNextMeasure)
{
    // The edge case of the design: til one bar on, beat 2.
    MAINLL *m1 = staff(1, four_quarters(1));
    m1->u.staff_p->stuff_p = octave_mark("8va", PL_ABOVE, 2, 1, 2);
    bar();
    MAINLL *m2 = staff(1, four_quarters(1));
    bar();
    // One bar line is crossed here, so beats 2 to 4 of the first measure and beats 1 and 2 of the
    // second are shifted.
    EXPECT_EQ(transpose_measures({m1, m2}, 1), "");
    EXPECT_EQ(octaves(m1->u.staff_p->groups_p[0]), (std::vector<int>{4, 5, 5, 5}));
    EXPECT_EQ(octaves(m2->u.staff_p->groups_p[0]), (std::vector<int>{5, 5, 4, 4}));
}

TEST_F(ListTest, OverlappingMarksWarnAndTheLaterWins)
{
    MAINLL *m1 = staff(1, four_quarters(1));
    // The 8va would last into the third measure, but the 15ma at beat 3 starts before that. In m1
    // both apply from beat 3 on, giving 4 + 1 + 2 = 7, and only the later one is carried into m2.
    STUFF *first = octave_mark("8va", PL_ABOVE, 1, 2, 1, 7);
    first->next = octave_mark("15ma", PL_ABOVE, 3, 2, 4, 8);
    m1->u.staff_p->stuff_p = first;
    bar();
    MAINLL *m2 = staff(1, four_quarters(1));
    m2->u.staff_p->stuff_p = octave_mark("8va", PL_BELOW, 2, 0, 0, 9);
    bar();
    std::string err = transpose_measures({m1, m2}, 1);
    // Line 8 overlaps the mark of line 7; line 9 starts while line 8 goes on.
    EXPECT_NE(err.find("oct.qev: line 8"), std::string::npos) << err;
    EXPECT_NE(err.find("oct.qev: line 9"), std::string::npos) << err;
    EXPECT_EQ(err.find("oct.qev: line 7"), std::string::npos) << err;
    size_t n = 0;
    // Counts the warnings, so that one repeated for the same overlap would be noticed as well.
    for (size_t at = err.find("overlapping octave marks"); at != std::string::npos;
         at = err.find("overlapping octave marks", at + 1)) {
        n++;
    }
    EXPECT_EQ(n, 2u) << err;
    EXPECT_EQ(octaves(m1->u.staff_p->groups_p[0]), (std::vector<int>{5, 5, 7, 7}));
    // 15ma shifts all of m2; the 8vb at beat 2 adds its own shift, and
    // as the later mark it ends the 15ma.
    EXPECT_EQ(octaves(m2->u.staff_p->groups_p[0]), (std::vector<int>{6, 5, 6, 6}));
    EXPECT_EQ(Octave_adjust[1][0], 0);
}

TEST_F(ListTest, MarkOnAProgramMadeGroupCoversTheMusicAfterIt)
{
    GRPSYL *made = notes_group(1, {}, One_fourth);
    made->grpcont = SPACE;
    // The space at beat 2 did not come from the input. A one-beat mark starting there would cover
    // no note, so it applies to the group at beat 3 instead.
    made->inputlineno = -1;
    GRPSYL *list = chain({notes_group(1, {{'c', 4}}), made, notes_group(1, {{'c', 4}}),
                          notes_group(1, {{'c', 4}})});
    MAINLL *m1 = staff(1, list);
    m1->u.staff_p->stuff_p = octave_mark("8va", PL_ABOVE, 2);
    bar();
    EXPECT_EQ(transpose_measures({m1}, 1), "");
    EXPECT_EQ(octaves(list), (std::vector<int>{4, -99, 5, 4}));
}

// The bend names its target by letter and octave. When the target group moves, the entry in the
// group before it must move as well, or the two would no longer match; the bent note itself stays
// where it is.
TEST_F(ListTest, BendTargetsFollowTheBentToGroup)
{
    GRPSYL *bent = notes_group(1, {{'c', 4}});
    bent->notelist[0].is_bend = YES;
    // Has to agree with the length of the array allocated below.
    bent->notelist[0].nslurto = 1;
    bent->notelist[0].slurtolist = new SLURTO[1]{};
    bent->notelist[0].slurtolist[0].letter = 'd';
    bent->notelist[0].slurtolist[0].octave = 4;
    GRPSYL *target = notes_group(1, {{'d', 4}});
    MAINLL *m1 = staff(1, chain({bent, target}), nullptr);
    bar();
    grp_octave_adjust(target, 1, m1);
    EXPECT_EQ(target->notelist[0].octave, 5);
    EXPECT_EQ(bent->notelist[0].octave, 4);
    EXPECT_EQ(bent->notelist[0].slurtolist[0].octave, 5);
}

TEST_F(ListTest, SkippedBarsEndAMark)
{
    // Indexed by staff and then voice. The mark has two bars and three beats left to run.
    Octave_adjust[3][1] = 1;
    Octave_bars[3][1] = 2;
    Octave_count[3][1] = 3;
    skip_octave_bars(3, 1);
    EXPECT_EQ(Octave_bars[3][1], 1);
    EXPECT_EQ(Octave_adjust[3][1], 1);
    // Skips two bars with only one left. The count stops at 0 instead of going negative, and the
    // shift and the remaining beats are cleared with it.
    skip_octave_bars(3, 2);
    EXPECT_EQ(Octave_bars[3][1], 0);
    EXPECT_EQ(Octave_adjust[3][1], 0);
    EXPECT_EQ(Octave_count[3][1], 0.0f);
}

}  // namespace
