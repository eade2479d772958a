// Symbol tables, location tags and their references, head shapes and note
// heads, grids, time-signature maps and saved names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/parmstate.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

// The symbol, character and font tables live for the whole run and are filled a single time. What
// a test adds to them, such as tags, grids or head shapes, is still there for the tests after it,
// so each test takes names of its own.
void init_once()
{
    static bool done = false;
    if (!done) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
        init_symtbl();
        done = true;
    }
}

// Fixture for all the tests here. It resets the score state, the main list and the window, but not
// the tables that init_once() filled.
class SymtblTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_once();
        initstructs();
        // The tests that insert at Mainlltc_p count on starting from an empty list.
        Mainllhc_p = Mainlltc_p = nullptr;
        // With no block set, "_win" means _Win again, whatever an earlier test left behind.
        set_win_coord(nullptr);
    }
};

TEST_F(SymtblTest, HashIsXorOfBytesLowSevenBits)
{
    // With no bytes to XOR the result stays 0. For "ab" it is 0x61 ^ 0x62 = 0x03, and 0xff loses
    // its top bit to give 0x7f.
    EXPECT_EQ(sym_hash(""), 0);
    EXPECT_EQ(sym_hash("a"), 'a' & 0x7f);
    EXPECT_EQ(sym_hash("ab"), ('a' ^ 'b') & 0x7f);
    EXPECT_EQ(sym_hash("\xff"), 0x7f);
}

TEST_F(SymtblTest, AddLookupAndRebind)
{
    // Static, because the tables hold on to the addresses after the test has returned.
    static float a[NUMCTYPE];
    static float b[NUMCTYPE];
    addsym("tag1", a, CT_GRPSYL);
    EXPECT_EQ(symval("tag1", nullptr), a);
    ASSERT_NE(find_coord(a), nullptr);
    EXPECT_EQ(find_coord(a)->flags, CT_GRPSYL);

    // An expression made before the second binding keeps the first array.
    float *ref1 = symval("tag1", &ref1);
    addsym("tag1", b, CT_NOTE);
    EXPECT_EQ(symval("tag1", nullptr), b);
    EXPECT_EQ(ref1, a);

    // Names differing in case are different tags.
    addsym("Tag1", a, CT_BAR);
    EXPECT_EQ(symval("Tag1", nullptr), a);
    EXPECT_EQ(symval("tag1", nullptr), b);
    // The first registration's flags stay.
    EXPECT_EQ(find_coord(a)->flags, CT_GRPSYL);
}

TEST_F(SymtblTest, UnknownTagIsCountedError)
{
    // The test compares with the count taken here, so errors counted earlier do not matter.
    int before = Errorcount;
    testing::internal::CaptureStderr();
    EXPECT_EQ(symval("nosuchtag", nullptr), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Errorcount, before + 1);
    EXPECT_NE(err.find("reference to uninitialized location tag 'nosuchtag'"), std::string::npos);
    // "~blockwin" is bound to nothing outside a block.
    testing::internal::CaptureStderr();
    EXPECT_EQ(symval("~blockwin", nullptr), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST_F(SymtblTest, BuiltinTagsAndWin)
{
    EXPECT_EQ(symval("_page", nullptr), _Page);
    EXPECT_EQ(symval("_cur", nullptr), _Cur);
    EXPECT_EQ(symval("_win", nullptr), _Win);
    static float block[NUMCTYPE];
    set_win_coord(block);
    // A block's array takes over the name "_win" and counts as built in, though addsym() was never
    // called for it here.
    EXPECT_EQ(symval("_win", nullptr), block);
    EXPECT_EQ(is_builtin_tag(block), YES);
    set_win_coord(nullptr);
    EXPECT_EQ(symval("_win", nullptr), _Win);
    EXPECT_EQ(is_builtin_tag(_Win), YES);
    EXPECT_EQ(is_builtin_tag(_Page), YES);
    static float g[NUMCTYPE];
    addsym("grp", g, CT_GRPSYL);
    EXPECT_EQ(is_builtin_tag(g), NO);
    static float loose[NUMCTYPE];
    // An array that is in no table is fatal, not a plain NO. The death test runs in a child
    // process, so the state here is untouched.
    EXPECT_DEATH(is_builtin_tag(loose), "is_builtin_tag unable to find tag");
}

TEST_F(SymtblTest, ReferencesFollowMovedArrays)
{
    // Two arrays in one bucket of the coordinate table.
    static float pool[COORD_HASH * 2][NUMCTYPE];
    float *a = pool[0];
    float *b = nullptr;
    // Rows lie a fixed number of bytes apart, so their remainders repeat after at most COORD_HASH
    // rows. Row COORD_HASH at the latest shares the bucket of row 0, and a pool of twice that size
    // is sure to hold a match.
    for (int i = 1; i < COORD_HASH * 2; i++) {
        if ((reinterpret_cast<uintptr_t>(pool[i]) % COORD_HASH) ==
            (reinterpret_cast<uintptr_t>(a) % COORD_HASH)) {
            b = pool[i];
            break;
        }
    }
    ASSERT_NE(b, nullptr);
    // The target of the move has to be a third array, so b's row is avoided.
    float *c = pool[1] == b ? pool[2] : pool[1];
    // b shares a's bucket, so taking a out of the table must leave b's entry reachable. The checks
    // on b after the move test that.
    add_coord(b, CT_NOTE);
    addsym("moving", a, CT_GRPSYL);
    float *ref_x = nullptr;
    float *ref_y = nullptr;
    // The second argument is the address of the pointer to be kept up to date. The pointer itself
    // gets its first value from the assignment.
    ref_x = symval("moving", &ref_x);
    ref_y = symval("moving", &ref_y);

    // The entry moves from a to c with its flags, and both registered pointers are rewritten.
    // Nothing is found under the old address afterwards.
    upd_ref(a, c);
    EXPECT_EQ(ref_x, c);
    EXPECT_EQ(ref_y, c);
    EXPECT_EQ(find_coord(a), nullptr);
    ASSERT_NE(find_coord(c), nullptr);
    EXPECT_EQ(find_coord(c)->flags, CT_GRPSYL);
    ASSERT_NE(find_coord(b), nullptr);
    EXPECT_EQ(find_coord(b)->flags, CT_NOTE);

    // Moving on again carries the references along.
    static float d[NUMCTYPE];
    upd_ref(c, d);
    EXPECT_EQ(ref_x, d);
    // An unregistered array: nothing happens.
    upd_ref(a, c);
    EXPECT_EQ(ref_x, d);
}

TEST_F(SymtblTest, ReplacedInputCoordinateKeepsItsReferences)
{
    static float a[NUMCTYPE];
    addsym("rep", a, CT_BAR);
    static INPCOORD old_coord;
    static INPCOORD new_coord;
    INPCOORD *old_p = &old_coord;
    // What gets registered is the address of the field inside old_coord, so copying the struct
    // alone would not make the copy follow later moves.
    old_p->hor_p = symval("rep", &old_p->hor_p);
    INPCOORD *new_p = &new_coord;
    *new_p = *old_p;
    // The copy is made first because the new struct must already hold its pointers. From here
    // upd_ref() writes to new_p->hor_p, and old_p->hor_p keeps the stale a. A vert_p that is null
    // in both structs is accepted.
    rep_inpcoord(old_p, new_p);
    static float b[NUMCTYPE];
    upd_ref(a, b);
    EXPECT_EQ(new_p->hor_p, b);
    EXPECT_EQ(old_p->hor_p, a);

    // An array that was never registered is passed over.
    static float loose[NUMCTYPE];
    INPCOORD o2{};
    o2.hor_p = loose;
    o2.vert_p = loose;
    INPCOORD n2 = o2;
    rep_inpcoord(&o2, &n2);

    // Here the old hor_p is set and the new one is null, which is fatal.
    INPCOORD n3{};
    EXPECT_DEATH(rep_inpcoord(new_p, &n3), "attempt to replace tag reference with null.");
}

TEST_F(SymtblTest, BuiltinHeadShapes)
{
    const char *names[] = {"norm", "x", "allx", "diam", "blank", "righttri",
                           "isostri", "rect", "pie", "semicirc", "allslash", "slash"};
    // Shape numbers start at 1 in the order of this list: "norm" is 1 and "slash" is 12. That
    // leaves 0 free to mean an unknown name, and nheadchar() dies on it.
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(get_shape_num(names[i]), i + 1) << names[i];
    }
    EXPECT_EQ(get_shape_num("nosuch"), 0);

    int font = 0;
    int norm = get_shape_num("norm");
    // The second argument is the basic time: 4 a quarter, 2 a half, 1 a whole, 0 a double whole.
    // The character is returned and its font comes back through the pointer.
    EXPECT_EQ(nheadchar(norm, 4, UP, &font), 38);
    EXPECT_EQ(font, 117);
    EXPECT_EQ(nheadchar(norm, 2, DOWN, &font), 37);
    EXPECT_EQ(nheadchar(norm, 1, UP, &font), 36);
    EXPECT_EQ(nheadchar(norm, 0, UP, &font), 35);
    // A quadruple whole takes the double-whole head.
    EXPECT_EQ(nheadchar(norm, -1, UP, &font), 35);
    // Whole note, stem down, on righttri: "urighttriangle".
    int rt = get_shape_num("righttri");
    EXPECT_EQ(nheadchar(rt, 1, DOWN, &font), 36);
    EXPECT_EQ(font, 118);
    EXPECT_EQ(nheadchar(rt, 1, UP, &font), 33);
    EXPECT_DEATH(nheadchar(0, 4, UP, &font), "illegal headshape index to nheadchar \\(0\\)");

    EXPECT_DOUBLE_EQ(stem_yoff(38, 117, UP), 0.25);
    EXPECT_DOUBLE_EQ(stem_yoff(38, 117, DOWN), -0.25);
    EXPECT_NEAR(stem_yoff(36, 118, UP), -0.9, 1e-6);
    EXPECT_DEATH(stem_yoff(38, 117, UNKNOWN), "stem_yoff called with unknown stemdir");
    EXPECT_DEATH(stem_yoff(100, 117, UP), "No notehead map for ch=100, font=117");
    EXPECT_DEATH(stem_yoff(38, 116, UP), "invalid argument");
}

TEST_F(SymtblTest, UserHeadShapesAndErrors)
{
    int before = Errorcount;
    testing::internal::CaptureStderr();
    // A shape needs four heads, one for each length. Three or five give a single counted error and
    // the run goes on.
    add_shape("myshape", "xnote 2n 1n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Errorcount, before + 1);
    EXPECT_NE(err.find("Too few shapes for headshape 'myshape' (4 expected, 3 found)"),
              std::string::npos);

    before = Errorcount;
    testing::internal::CaptureStderr();
    add_shape("toomany", "4n 2n 1n dblwhole 4n");
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Errorcount, before + 1);
    EXPECT_NE(err.find("Too many shapes for headshape 'toomany' (4 expected, 5 found)"),
              std::string::npos);

    // The last two arguments are the stem offsets for stem up and stem down, and stem_yoff() gives
    // them back divided by 300: 300 / 300 = 1.0 and -150 / 300 = -0.5.
    add_user_head("myhead", 119, 40, 300, -150);
    EXPECT_DOUBLE_EQ(stem_yoff(40, 119, UP), 1.0);
    EXPECT_DOUBLE_EQ(stem_yoff(40, 119, DOWN), -0.5);
    // The font comes first here, while stem_yoff() takes the character first.
    EXPECT_EQ(is_valid_notehead(119, 40), YES);
    EXPECT_EQ(is_valid_notehead(119, 41), NO);
    EXPECT_DEATH(add_user_head("bad", 119, 200, 0, 0), "invalid code \\(200\\)");
    EXPECT_DEATH(add_user_head("bad", 1, 40, 0, 0), "invalid font \\(1\\)");
}

// A grid text as an internal string.
std::string gridtext(const char *text)
{
    // The text follows two lead bytes, the same two that the grid names below begin with.
    return std::string("\x01\x0c") + text;
}

TEST_F(SymtblTest, GridDefinitions)
{
    // numstr is the number of strings. curvel and curver are the first and last string inside the
    // parentheses, counted from 1, or 0 without any: "x (3 3 3 3 3)" has 6 strings and a curve
    // from 2 to 6. Parentheses around one string, unbalanced ones, a fret of 0, an empty text and
    // ten strings are among the rejected cases.
    struct {
        const char *text;
        int ok;
        int numstr;
        int curvel;
        int curver;
    } cases[] = {
        {"o 2 2 1 o o", 1, 6, 0, 0},
        {"(3 3 3) x x", 1, 5, 1, 3},
        {"x (3 3 3 3 3)", 1, 6, 2, 6},
        {"x (3) x", 0, 0, 0, 0},
        {"(3 3 3", 0, 0, 0, 0},
        {"3 3 3)", 0, 0, 0, 0},
        {"0 2 2", 0, 0, 0, 0},
        {"123 2", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"(x o -)", 0, 0, 0, 0},
        {"1 2 3 4 5 6 7 8 9 10", 0, 0, 0, 0},
        {"q", 0, 0, 0, 0},
    };
    int n = 0;
    for (const auto &c : cases) {
        std::string name = "\x01\x0c" "G" + std::to_string(n++);
        std::string text = gridtext(c.text);
        int before = Errorcount;
        testing::internal::CaptureStderr();
        // The name is a heap string, as the grammar gives it: the chord
        // rewriting replaces it.
        add_grid(strdup(name.c_str()), text.data());
        testing::internal::GetCapturedStderr();
        GRID *g_p = findgrid(name.data());
        if (c.ok) {
            ASSERT_NE(g_p, nullptr) << c.text;
            EXPECT_EQ(g_p->numstr, c.numstr) << c.text;
            EXPECT_EQ(g_p->curvel, c.curvel) << c.text;
            EXPECT_EQ(g_p->curver, c.curver) << c.text;
            EXPECT_EQ(Errorcount, before) << c.text;
        } else {
            // A rejected grid costs one error and is not stored, so a lookup of its name finds
            // nothing.
            EXPECT_EQ(g_p, nullptr) << c.text;
            EXPECT_EQ(Errorcount, before + 1) << c.text;
        }
    }
    std::string name = "\x01\x0c" "G0";
    GRID *g_p = findgrid(name.data());
    ASSERT_NE(g_p, nullptr);
    // An "o" is stored as position 0, a fret as its own number.
    const short expect[6] = {0, 2, 2, 1, 0, 0};
    for (int s = 0; s < 6; s++) {
        EXPECT_EQ(g_p->positions[s], expect[s]);
    }
    // Walking every grid meets each good one once.
    int count = 0;
    for (GRID *w_p = nextgrid(nullptr); w_p != nullptr; w_p = nextgrid(w_p)) {
        count++;
    }
    // Three of the cases are good. The table outlives the tests, so a grid added by another test
    // would change this count.
    EXPECT_EQ(count, 3);
    GRID other{};
    // Starts a new walk, so that the next call is a continuation with a grid the walk never
    // returned.
    nextgrid(nullptr);
    EXPECT_DEATH(nextgrid(&other), "nextgrid called incorrectly");
}

TEST_F(SymtblTest, SavedMacroNames)
{
    // An unknown name gives -1. When a name is added twice the later value is the one found.
    EXPECT_EQ(find_savemacs("none"), -1);
    add_savemacs("set1", 3);
    add_savemacs("set1", 4);
    EXPECT_EQ(find_savemacs("set1"), 4);
}

TEST_F(SymtblTest, TimeSignatureBringsBackItsBeamstyle)
{
    // -1 stands for an empty map, both as argument and as result. The map is emptied first so that
    // only the signatures below are in it.
    restore_time2beamstyle(-1);
    EXPECT_EQ(save_time2beamstyle(), -1);
    initstructs();
    RATIONAL beams[2] = {One_half, One_half};

    // 4/4 with a beam style.
    MAINLL *t44_p = newMAINLLstruct(S_SSV, 1);
    SSV *s_p = t44_p->u.ssv_p;
    s_p->context = C_SCORE;
    s_p->timenum = 4;
    s_p->timeden = 4;
    s_p->time = One;
    s_p->timerep = "\x04\x66\x04";
    s_p->used[TIME] = 1;
    s_p->nbeam = 2;
    s_p->beamstlist = beams;
    s_p->used[BEAMSTYLE] = 1;
    // The order matters: the SSV goes into the list, is applied to Score, and only then is
    // remembered. The last call may link another SSV right after this one, as the return to 4/4
    // shows.
    insertMAINLL(t44_p, Mainlltc_p);
    asgnssv(s_p);
    remember_tsig_params(t44_p);
    int snap = save_time2beamstyle();
    EXPECT_GE(snap, 0);

    // 3/4 drops it; back to 4/4 brings it back.
    MAINLL *t34_p = newMAINLLstruct(S_SSV, 2);
    s_p = t34_p->u.ssv_p;
    s_p->context = C_SCORE;
    s_p->timenum = 3;
    s_p->timeden = 4;
    s_p->time = Three_fourths;
    s_p->timerep = "\x03\x66\x04";
    s_p->used[TIME] = 1;
    insertMAINLL(t34_p, Mainlltc_p);
    asgnssv(s_p);
    remember_tsig_params(t34_p);
    // No beam style was remembered for 3/4, so the one from 4/4 does not carry over.
    EXPECT_EQ(Score.nbeam, 0);

    MAINLL *back_p = newMAINLLstruct(S_SSV, 3);
    s_p = back_p->u.ssv_p;
    s_p->context = C_SCORE;
    s_p->timenum = 4;
    s_p->timeden = 4;
    s_p->time = One;
    s_p->timerep = "\x04\x66\x04";
    s_p->used[TIME] = 1;
    insertMAINLL(back_p, Mainlltc_p);
    asgnssv(s_p);
    remember_tsig_params(back_p);
    // This SSV sets only the time. The 2 beams come from the map, through an extra score SSV
    // inserted behind it, so later passes over the list meet the beam style too.
    EXPECT_EQ(Score.nbeam, 2);
    ASSERT_NE(back_p->next, nullptr);
    EXPECT_EQ(back_p->next->u.ssv_p->used[BEAMSTYLE], 1);
    EXPECT_EQ(back_p->next->u.ssv_p->context, C_SCORE);

    // Any node that is not an SSV is a caller's mistake; a bar is used here.
    MAINLL bad{};
    bad.str = S_BAR;
    EXPECT_DEATH(remember_tsig_params(&bad), "remember_tsig_params got bad str value 8");

    // Restoring an empty snapshot empties the map.
    restore_time2beamstyle(-1);
    EXPECT_EQ(save_time2beamstyle(), -1);
    // The snapshot outlives the emptying of the map and can still be put back.
    restore_time2beamstyle(snap);
    EXPECT_NE(save_time2beamstyle(), -1);
}

TEST_F(SymtblTest, SaveparmsAndRestoreparmsByName)
{
    initstructs();
    MAINLL *m_p = newMAINLLstruct(S_SSV, 1);
    m_p->u.ssv_p->context = C_SCORE;
    m_p->u.ssv_p->packfact = 4.0f;
    m_p->u.ssv_p->used[PACKFACT] = 1;
    insertMAINLL(m_p, Mainlltc_p);
    asgnssv(m_p->u.ssv_p);
    // Saves the parameters as they stand now, with packfact 4. The 6 set afterwards must not reach
    // the saved copy.
    add_saveparms("here");

    MAINLL *later_p = newMAINLLstruct(S_SSV, 2);
    later_p->u.ssv_p->context = C_SCORE;
    later_p->u.ssv_p->packfact = 6.0f;
    later_p->u.ssv_p->used[PACKFACT] = 1;
    insertMAINLL(later_p, Mainlltc_p);
    asgnssv(later_p->u.ssv_p);

    EXPECT_EQ(do_restoreparms("here"), YES);
    EXPECT_FLOAT_EQ(Score.packfact, 4.0f);

    int before = Errorcount;
    testing::internal::CaptureStderr();
    // An unknown name is an ordinary counted error with NO as the result, not a fatal one.
    EXPECT_EQ(do_restoreparms("nowhere"), NO);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Errorcount, before + 1);
    EXPECT_NE(err.find("no saveparms \"nowhere\" was done, so cannot restoreparms from it"),
              std::string::npos);
}

}  // namespace
