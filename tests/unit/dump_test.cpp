// The debug dump of the main list: a hand-built list with one record of
// every type, compared with the dump's fixed wording.
#include <gtest/gtest.h>

#include <string>

#include "core/defines.h"
#include "core/dump.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "core/symtbl.h"

namespace {

// A string with font 1, size 12.
char *istr(const char *text, int font = 1, int size = 12)
{
    // Font and size become the first two bytes, ahead of the text. istr("block", 5, 10) therefore
    // dumps as font 5, size 10, with only 'block' between the quotes.
    std::string s;
    s += static_cast<char>(font);
    s += static_cast<char>(size);
    s += text;
    // s.size() already counts the two leading bytes, so "la" needs four bytes plus the terminator.
    // The buffer is not freed here, since the records built below keep pointing at it.
    char *p = new char[s.size() + 1];
    std::copy(s.begin(), s.end(), p);
    p[s.size()] = '\0';
    return p;
}

// Appends a record at the tail of the main list and returns it for filling in. A line of 0 means
// the record has no source position: its file is null, and the expected dump has no "from file"
// line for it.
MAINLL *add(int type, int line)
{
    MAINLL *m_p = newMAINLLstruct(type, line);
    m_p->inputfile = line > 0 ? "test.qev" : nullptr;
    m_p->inputlineno = line;
    insertMAINLL(m_p, Mainlltc_p);
    // A node without a line would take its neighbour's; keep it without.
    m_p->inputfile = line > 0 ? "test.qev" : nullptr;
    m_p->inputlineno = line;
    return m_p;
}

// Builds a bare expression node. The braces on EXPR clear the fields not set here, and a
// one-operand operator such as OP_SQRT puts its operand in left and leaves right null.
EXPR *node(int op, EXPR *left = nullptr, EXPR *right = nullptr)
{
    EXPR *e_p = new EXPR{};
    e_p->op = op;
    e_p->left = left;
    e_p->right = right;
    return e_p;
}

EXPR *number(double v)
{
    EXPR *e_p = node(OP_FLOAT);
    e_p->value = v;
    return e_p;
}

// Makes a leaf that refers to one element of a coordinate array. It stores the array's address, so
// the array has to outlive the tree.
EXPR *tagref(float *c_p, int index)
{
    EXPR *e_p = node(OP_TAG_REF);
    // The cast is needed because brace initialisation does not allow an int variable to narrow to
    // short.
    e_p->tagref = new TAGREF{c_p, static_cast<short>(index)};
    return e_p;
}

// Makes a quarter-note group for staff 1, voice 1, with the remaining fields zero. These defaults
// reappear in the expected text, for example "clef = -99" from NOCLEF and "fulltime = 1/4", so a
// change here changes that wording too.
GRPSYL *new_group(int grpsyl)
{
    GRPSYL *g_p = new GRPSYL{};
    g_p->grpsyl = static_cast<short>(grpsyl);
    g_p->staffno = 1;
    g_p->vno = 1;
    g_p->basictime = 4;
    g_p->fulltime = One_fourth;
    g_p->clef = NOCLEF;
    g_p->stemlen = -1.0f;
    g_p->beamslope = 90.0f;
    g_p->normwith = 1;
    return g_p;
}

// At namespace scope because the curve record, its expression and the add_coord registration hold
// its address after build_list has returned.
float Curve_coords[NUMCTYPE];

// Starts every test with an empty main list, cleared header and footer blocks and the dump
// switched on, because print_mainll works from globals and takes no arguments.
class DumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Head and tail are reset together: add() inserts after Mainlltc_p, so a stale tail would
        // hook new records onto the previous test's list.
        Mainllhc_p = Mainlltc_p = nullptr;
        // build_list fills Header, and its text would otherwise turn up in the dump of a later
        // test.
        Header = BLOCKHEAD{};
        Header2 = BLOCKHEAD{};
        Footer = BLOCKHEAD{};
        Footer2 = BLOCKHEAD{};
        vis_staffs(nullptr);
        initstructs();
        saved_level_ = Debuglevel;
        // Bit 128 is the one that lets print_mainll write; NothingWithoutDebugBit128 checks the
        // opposite case.
        Debuglevel = 128;
    }
    void TearDown() override { Debuglevel = saved_level_; }

    // Returns what print_mainll writes to stderr. Only output between the two capture calls is
    // collected, so messages printed while the list is being built do not get into the compared
    // text.
    static std::string dump()
    {
        testing::internal::CaptureStderr();
        print_mainll();
        return testing::internal::GetCapturedStderr();
    }

    int saved_level_ = 0;
};

// Builds twelve records, then the page header. The order of the add() calls fixes the numbers
// "mainll 0" to "mainll 11" in the expected text, so a record put in the middle renumbers all that
// follow.
void build_list()
{
    // Parameter records: score with a time signature and an order list,
    // staff with tablature strings, control.
    MAINLL *m_p = add(S_SSV, 1);
    SSV *ssv_p = m_p->u.ssv_p;
    ssv_p->context = C_SCORE;
    ssv_p->timenum = 3;
    ssv_p->timeden = 4;
    ssv_p->timevis = 1;
    // A parameter is set together with its used flag. The timed SSV further down sets no flags,
    // and its expected text stops after context, staffno and voiceno.
    ssv_p->used[TIME] = 1;
    // Copies the default order, which the expected text spells out as 1 2 3 3 3 4 5 6 7. Changing
    // Defmarkorder therefore changes this test's wording.
    for (int k = 0; k < NUM_MARK; k++) {
        ssv_p->markorder[PL_ABOVE][k] = Defmarkorder[k];
    }
    ssv_p->used[ABOVEORDER] = 1;

    m_p = add(S_SSV, 2);
    ssv_p = m_p->u.ssv_p;
    ssv_p->context = C_STAFF;
    ssv_p->staffno = 2;
    // Static because the record keeps only a pointer to the array. The first string has accidental
    // 0, which the dump shows as a blank ("e "), while the second shows its flat ("b&").
    static STRINGINFO strings[2] = {{'e', 0, 0, 4}, {'b', '&', 1, 3}};
    // Matches the number of entries in strings; the expected text lists tab strings 0 and 1.
    ssv_p->stafflines = 2;
    ssv_p->strinfo = strings;
    ssv_p->used[STAFFLINES] = 1;

    m_p = add(S_SSV, 3);
    m_p->u.ssv_p->context = C_CONTROL;
    // For a control context the expected text has this index in place of the staffno and voiceno
    // lines.
    m_p->u.ssv_p->saved_ssv_index = 5;

    // A page feed with a top block.
    m_p = add(S_FEED, 0);
    FEED *f_p = m_p->u.feed_p;
    f_p->pagefeed = 1;
    // Six different values, so that two coordinates swapped in the dump would show. The margins
    // are left as newMAINLLstruct makes them, and the expected text pins both at -1.
    f_p->c[AX] = 1;
    f_p->c[AY] = 2;
    f_p->c[AN] = 3;
    f_p->c[AS] = 4;
    f_p->c[AW] = 5;
    f_p->c[AE] = 6;
    f_p->top = new BLOCKHEAD{};
    f_p->top->height = 0.5f;

    // Clefs and keys with a pseudo bar.
    m_p = add(S_CLEFSIG, 0);
    CLEFSIG *cs_p = m_p->u.clefsig_p;
    cs_p->west = 1.5f;
    cs_p->prtimesig = 1;
    // The arrays are indexed by staff number, so element 1 is reported as "staff 1: prclef 1, 2
    // sharps, 0 naturals".
    cs_p->prclef[1] = 1;
    cs_p->sharps[1] = 2;
    // The pseudo bar hangs off the clef record and is not a list record of its own, so it takes no
    // mainll number. Its two lines have the same form as those of the real S_BAR record.
    cs_p->bar_p = new BAR{};
    cs_p->bar_p->bartype = SINGLEBAR;
    cs_p->bar_p->mnum = 1;

    // A print command at _page.x + 0.5, sqrt(4).
    m_p = add(S_PRHEAD, 4);
    PRINTDATA *pd_p = new PRINTDATA{};
    pd_p->justifytype = J_CENTER;
    pd_p->width = 1.25f;
    pd_p->string = istr("hello");
    // The stored position and the expression trees are separate data, and both are dumped. The
    // numbers are set by hand here, as no evaluation takes place in this test.
    pd_p->location.hor = 1.0f;
    pd_p->location.vert = 2.0f;
    // The trees print operands first and the operator last: c[AX], 0.500000, OP_ADD. An array such
    // as _Page is shown by name, "(Page)", unlike Curve_coords below.
    pd_p->location.hexpr_p = node(OP_ADD, tagref(_Page, AX), number(0.5));
    pd_p->location.vexpr_p = node(OP_SQRT, number(4.0));
    m_p->u.prhead_p->printdata_p = pd_p;

    // The chord list and the staff of one measure.
    GRPSYL *g_p = new_group(GROUP);
    // This one group is shared by the chord and the staff record. Under the chord it takes a
    // single line, "GROUP, staff 1, vno 1"; under the staff it is written out in full.
    g_p->stemdir = UP;
    // Counts and arrays have to agree: nwith with withlist, nnotes with notelist and nslurto with
    // slurtolist.
    g_p->nwith = 1;
    g_p->withlist = new char *[1]{istr(">")};
    g_p->nnotes = 1;
    g_p->notelist = new NOTE[1]{};
    NOTE *n_p = &g_p->notelist[0];
    n_p->letter = 'c';
    const char accs[8] = {117, 56, 117, 57, 0, 0, 0, 0};
    // All eight bytes are copied. They give the "# &" after the note letter, and the zeros at the
    // end add nothing to it.
    std::copy(accs, accs + 8, n_p->acclist);
    n_p->octave = 4;
    n_p->tie = 1;
    n_p->headchar = 38;
    n_p->headfont = 117;
    n_p->nslurto = 2;
    // The first entry has no letter, only the special octave IN_UPWARD, which is shown by name.
    // The expected text has d4 before IN_UPWARD, the reverse of their places in the array.
    n_p->slurtolist = new SLURTO[2]{};
    n_p->slurtolist[0].octave = IN_UPWARD;
    n_p->slurtolist[1].letter = 'd';
    n_p->slurtolist[1].octave = 4;

    m_p = add(S_CHHEAD, 0);
    CHORD *ch_p = new CHORD{};
    ch_p->c[AX] = 1.5f;
    ch_p->width = 0.5f;
    ch_p->fullwidth = 1.0f;
    ch_p->c[RW] = -0.25f;
    ch_p->c[RE] = 0.25f;
    ch_p->starttime = Zero;
    ch_p->duration = One_fourth;
    ch_p->pseudodur = 0.3f;
    ch_p->gs_p = g_p;
    m_p->u.chhead_p->ch_p = ch_p;

    m_p = add(S_STAFF, 5);
    STAFF *s_p = m_p->u.staff_p;
    s_p->staffno = 1;
    // Gives "visible = y"; the tablature test leaves the field at zero and expects "n".
    s_p->visible = 1;
    s_p->c[RN] = 0.5f;
    s_p->c[RS] = -0.25f;
    s_p->betweenheight = 0.125f;
    s_p->c[AN] = 9.5f;
    s_p->c[AY] = 9.25f;
    s_p->c[AS] = 9.0f;
    s_p->groups_p[0] = g_p;
    GRPSYL *syl_p = new_group(SYLLABLE);
    syl_p->syllable = istr("la");
    s_p->nsyllists = 1;
    // sylplace and syls_p run in parallel, one entry per syllable list, so nsyllists must be the
    // length of both.
    s_p->sylplace = new short[1]{PL_BELOW};
    s_p->syls_p = new GRPSYL *[1]{syl_p};
    STUFF *st_p = new STUFF{};
    st_p->stuff_type = ST_ROM;
    st_p->place = PL_ABOVE;
    st_p->start.count = 1.0f;
    // With -1 no aligntag line appears for this item, while the phrase below has tag 3 and gets
    // "aligntag = 3".
    st_p->aligntag = -1;
    st_p->string = istr("hi");
    STUFF *ph_p = new STUFF{};
    ph_p->stuff_type = ST_PHRASE;
    ph_p->modifier = LINE_DASHED;
    ph_p->place = PL_UNKNOWN;
    ph_p->start.count = 2.0f;
    // The end is measured in bars plus counts, so 1 and 1.5 come out as "1m+1.500000".
    ph_p->end.bars = 1;
    ph_p->end.count = 1.5f;
    ph_p->aligntag = 3;
    st_p->next = ph_p;
    s_p->stuff_p = st_p;

    // A dashed line and a curve through a registered bar.
    m_p = add(S_LINE, 6);
    LINE *l_p = m_p->u.line_p;
    l_p->linetype = LINE_DASHED;
    l_p->start.hor = 1;
    l_p->start.vert = 2;
    l_p->end.hor = 3;
    l_p->end.vert = 4;
    // Only the horizontal start has an expression, so just one parse tree is expected; the null
    // ones leave no heading behind.
    l_p->start.hexpr_p = number(1.0);

    // Registers the array, so that the dump can find page 2 and score 1 for the curve point whose
    // hor_p holds the same address. The point's vert_p stays null, and no page line follows its
    // vert.
    COORD_INFO *info_p = add_coord(Curve_coords, CT_BAR);
    info_p->page = 2;
    info_p->score = 1;
    m_p = add(S_CURVE, 7);
    CURVE *cv_p = m_p->u.curve_p;
    cv_p->ncoord = 1;
    cv_p->coordlist = new INPCOORD[1]{};
    cv_p->coordlist[0].hor = 1.5f;
    cv_p->coordlist[0].hor_p = Curve_coords;
    cv_p->coordlist[0].hexpr_p = tagref(Curve_coords, AX);
    cv_p->coordlist[0].vert = 0.5f;

    // A bar with a rehearsal mark and a mid-measure change.
    m_p = add(S_BAR, 8);
    BAR *b_p = m_p->u.bar_p;
    b_p->bartype = DOUBLEBAR;
    b_p->endingloc = STARTITEM;
    b_p->c[AX] = 7.5f;
    b_p->c[AY] = 3.0f;
    b_p->mnum = 2;
    b_p->reh_string = istr("A");
    // The change takes effect half a whole note into the measure, and the offset is kept as a
    // fraction, shown as 1/2.
    TIMEDSSV *t_p = new TIMEDSSV{};
    t_p->time_off = One_half;
    t_p->ssv.context = C_STAFF;
    t_p->ssv.staffno = 1;
    b_p->timedssv = t_p;

    // A block of the music, and a header.
    m_p = add(S_BLOCKHEAD, 9);
    m_p->u.blockhead_p->height = 2.0f;
    // A fresh PRINTDATA, because the S_PRHEAD record still owns the earlier one through its
    // pointer.
    pd_p = new PRINTDATA{};
    pd_p->justifytype = J_LEFT;
    pd_p->string = istr("block", 5, 10);
    m_p->u.blockhead_p->printdata_p = pd_p;

    // Header is a global and not a list record, so its text comes after the last record and has no
    // mainll number. The other three blocks stay cleared and print nothing.
    Header.height = 0.75f;
    Header.printdata_p = new PRINTDATA{};
    Header.printdata_p->justifytype = J_RIGHT;
    Header.printdata_p->string = istr("head");
}

TEST_F(DumpTest, EveryRecordTypeInTheFixedWording)
{
    build_list();
    const std::string expected =
        "\n\t\t==== Contents of main linked list ====\n\n"
        "\nmainll 0: type S_SSV\n"
        "from file test.qev inputlineno 1\n"
        "\tcontext = score\n"
        "\tstaffno = 0\n"
        "\tvoiceno = 0\n"
        "\tmarkorder above: \t\t1 \t\t2 \t\t3 \t\t3 \t\t3 \t\t4 \t\t5 \t\t6 \t\t7 \n"
        "time sig 3/4 vis 1\n"
        "\nmainll 1: type S_SSV\n"
        "from file test.qev inputlineno 2\n"
        "\tcontext = staff\n"
        "\tstaffno = 2\n"
        "\tvoiceno = 0\n"
        "\t\ttab string 0: e  nticks=0, oct=4\n"
        "\t\ttab string 1: b& nticks=1, oct=3\n"
        "\nmainll 2: type S_SSV\n"
        "from file test.qev inputlineno 3\n"
        "\tcontext = control\n"
        "\tsaved_ssv_index = 5\n\n"
        "\nmainll 3: type S_FEED\n"
        "\tfeed at (1.000000, 2.000000) with pagefeed\n"
        "\tnorth 3.000000, south 4.000000, west 5.000000, east 6.000000\n"
        "\tleftmargin -1.000000 rightmargin -1.000000\n"
        "\ttop block: height 0.500000\n"
        "\nmainll 4: type S_CLEFSIG\n"
        "\twest at 1.500000, prtimesig 1, hide 0\n"
        " clefsig includes pseudo bar:\n"
        "\tbartype = 1 (SINGLEBAR), endingloc=0\n"
        "\tx = 0.000000, y = 0.000000, mnum = 1\n"
        "  staff 1: prclef 1, 2 sharps, 0 naturals\n"
        "\nmainll 5: type S_PRHEAD\n"
        "from file test.qev inputlineno 4\n"
        "\tprint (isPostScript 0, x 1.000000, y 2.000000, justify center, width 1.25, font 1, size 12)\n"
        "\t\t'hello'\n"
        "\tparse tree of hexpr:\n"
        "\t\t\tc[AX] where c is at (Page)\n"
        "\t\t\t0.500000\n"
        "\t\t\tOP_ADD\n"
        "\tparse tree of vexpr:\n"
        "\t\t\t4.000000\n"
        "\t\t\tOP_SQRT\n"
        "\nmainll 6: type S_CHHEAD\n"
        "\tchord at (1.500000, 0.000000), width 0.500000, fullwidth 1.000000\n"
        "\tc[RW] = -0.250000, c[RE] = 0.250000, expandable 0\n"
        "\tstarttime 0/1, duration 1/4, pseudodur 0.300000\n"
        "\t\tGROUP, staff 1, vno 1\n"
        "\nmainll 7: type S_STAFF\n"
        "from file test.qev inputlineno 5\n"
        "\tstaffno = 1, visible = y\n"
        "\tc[RN] = 0.500000, c[RY] = 0.000000, c[RS] = -0.250000, betweenheight = 0.125000\n"
        "\tstaff c[AN] = 9.500000, c[AY] = 9.250000, c[AS] = 9.000000\n"
        "\tgrpsyl = GROUP, vno = 1\n"
        "\n\t\tbasictime = 4, dots = 0, fulltime = 1/4\n"
        "\t\tc[AN] = 0.000000, c[RN] = 0.000000\n"
        "\t\tc[AY] = 0.000000, c[RY] = 0.000000\n"
        "\t\tc[AS] = 0.000000, c[RS] = 0.000000\n"
        "\t\tc[AW] = 0.000000, c[AX] = 0.000000, c[AE] = 0.000000\n"
        "\t\tc[RW] = 0.000000, c[RX] = 0.000000, c[RE] = 0.000000\n"
        "\t\tclef = -99, xdotr = 0.000000, stemx = 0.000000\n"
        "\t\tgrpvalue = NORMAL, grpsize = NORMAL, headshape = 0,\n"
        "\t\tgrpcont = NOTES, beamloc = NOITEM, beamslope=90.000000\n"
        "\t\tis_meas=0, uncompressible=0\n"
        "\t\tstemlen=-1.000000, stemdir=UP\n"
        "\t\ttie=0, slash_alt=0\n"
        "\t\t1 items in 'with' list (normwith=1):\n"
        "\t\t\t\">\"\n"
        "\t\tnnotes = 1, beamto = 0, stemto = 0, stemto_idx = 0\n"
        "\t\t\tc# & 4 steps 0 tie (style 0, dir 0, to_voice 0)"
        "   (headshape 0, headchar 38, headfont 117)"
        "    slurred to: d4 (to_voice 0) IN_UPWARD\n"
        "\n\tsylplace = below\n"
        "\tgrpsyl = SYLLABLE, vno = 1\n"
        "\n\t\tbasictime = 4, dots = 0, fulltime = 1/4\n"
        "\t\tc[AN] = 0.000000, c[RN] = 0.000000\n"
        "\t\tc[AY] = 0.000000, c[RY] = 0.000000\n"
        "\t\tc[AS] = 0.000000, c[RS] = 0.000000\n"
        "\t\tc[AW] = 0.000000, c[AX] = 0.000000, c[AE] = 0.000000\n"
        "\t\tc[RW] = 0.000000, c[RX] = 0.000000, c[RE] = 0.000000\n"
        "\t\tsyllable = 'la', font 1, size 12\n"
        "\nSTUFF: rom (no modifier) above: start=1.000000 (0) [0.000000], "
        "end=0m+0.000000(0)[0.000000], all=0, x=0.000000, y=0.000000\n"
        "\tstring = \"hi\"\n"
        "\nSTUFF: phrase dashed unknown: start=2.000000 (0) [0.000000], "
        "end=1m+1.500000(0)[0.000000], all=0, x=0.000000, y=0.000000\n"
        "\taligntag = 3\n\n"
        "\nmainll 8: type S_LINE\n"
        "from file test.qev inputlineno 6\n"
        "\tdashed (1.000000, 2.000000) to (3.000000, 4.000000)\n\n"
        "\tparse tree of hexpr (start):\n"
        "\t\t\t1.000000\n"
        "\nmainll 9: type S_CURVE\n"
        "from file test.qev inputlineno 7\n"
        "\thor = 1.500000\n"
        "\t\tpage = 2, score = 1\n"
        "\t\thexpr_p parse tree:\n"
        "\t\t\tc[AX] where c is at\n"
        "\tvert = 0.500000\n"
        "\nmainll 10: type S_BAR\n"
        "from file test.qev inputlineno 8\n"
        "\tbartype = 2 (DOUBLEBAR), endingloc=1\n"
        "\tx = 7.500000, y = 3.000000, mnum = 2\n"
        "\treh_string = 'A'\n"
        "\tTimed SSV, time_off 1/2\n\n"
        "\tcontext = staff\n"
        "\tstaffno = 1\n"
        "\tvoiceno = 0\n"
        "\nmainll 11: type S_BLOCKHEAD\n"
        "from file test.qev inputlineno 9\n"
        "height 2.000000\n\n"
        "\tprint (isPostScript 0, x 0.000000, y 0.000000, justify left, width 0.00, font 5, size 10)\n"
        "\t\t'block'\n"
        "\nHEADER: height 0.750000\n"
        "\tprint (isPostScript 0, x 0.000000, y 0.000000, justify right, width 0.00, font 1, size 12)\n"
        "\t\t'head'\n";
    // The whole text is compared, so a changed tab, blank line or number of decimals fails the
    // test as well as a changed word.
    EXPECT_EQ(dump(), expected);
}

TEST_F(DumpTest, NothingWithoutDebugBit128)
{
    build_list();
    // 127 | 256 turns on the seven bits below 128 and the one above it, leaving out just the bit
    // the dump needs.
    Debuglevel = 127 | 256;
    EXPECT_EQ(dump(), "");
}

TEST_F(DumpTest, TablatureNoteShowsStringFretAndBend)
{
    SSV tab;
    tab.context = C_STAFF;
    tab.staffno = 1;
    // The entries can stay zero because the checked lines show a string's number and not its name.
    static STRINGINFO strings[6] = {};
    tab.stafflines = 6;
    tab.strinfo = strings;
    tab.used[STAFFLINES] = 1;
    // Has to come before dump(): once staff 1 has tablature strings, its notes are shown as string
    // and fret. In build_list's dump a note on the same staff appears as letter and octave.
    asgnssv(&tab);

    MAINLL *m_p = add(S_STAFF, 0);
    m_p->u.staff_p->staffno = 1;
    GRPSYL *g_p = new_group(GROUP);
    g_p->nnotes = 1;
    g_p->notelist = new NOTE[1]{};
    // On a tablature staff the note fields change meaning: letter holds the string number,
    // acclist[0] the fret and octave the packed bend.
    g_p->notelist[0].letter = 2;
    g_p->notelist[0].acclist[0] = 5;
    // A bend of 1 1/2 steps.
    g_p->notelist[0].octave = 1 * 4096 + 1 * 64 + 2;
    g_p->notelist[0].acc_paren = 1;
    m_p->u.staff_p->groups_p[0] = g_p;
    // A bend of more whole steps than 16 bits can pack keeps its value.
    GRPSYL *g2_p = new_group(GROUP);
    g2_p->nnotes = 1;
    g2_p->notelist = new NOTE[1]{};
    g2_p->notelist[0].letter = 0;
    // NOFRET goes through as an ordinary number and is expected as "fret 100".
    g2_p->notelist[0].acclist[0] = NOFRET;
    // The bend is packed as whole steps times 4096, plus numerator times 64, plus denominator.
    // Here that is 81920 + 192 + 4 = 82116, above the 65535 that 16 bits can hold, and it must
    // still read back as 20 3/4.
    g2_p->notelist[0].octave = 20 * 4096 + 3 * 64 + 4;
    g_p->next = g2_p;
    g2_p->prev = g_p;
    std::string out = dump();
    // Only the lines of interest are searched for, so changes elsewhere in the dump do not affect
    // this test.
    EXPECT_NE(out.find("\tstaffno = 1, visible = n\n"), std::string::npos);
    EXPECT_NE(out.find("\t\t\tstring 2, fret 5, bend 1 1/2, fret_paren 1, steps 0\n"), std::string::npos);
    EXPECT_NE(out.find("\t\t\tstring 0, fret 100, bend 20 3/4, fret_paren 0, steps 0\n"), std::string::npos);
}

TEST(StypeName, NamesRecordCodes)
{
    EXPECT_STREQ(stype_name(S_SSV), "S_SSV");
    EXPECT_STREQ(stype_name(S_BLOCKHEAD), "S_BLOCKHEAD");
    EXPECT_STREQ(stype_name(S_CHHEAD), "S_CHHEAD");
    // Codes that match no record type, negative ones included, must give a printable name and not
    // a null pointer.
    EXPECT_STREQ(stype_name(10), "unknown");
    EXPECT_STREQ(stype_name(-1), "unknown");
}

}  // namespace
