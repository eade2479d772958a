// Stem and beam measures of single groups and the room for ties and slurs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "text/charnames.h"
#include "text/fontdata.h"
#include "text/fonts.h"

namespace {

// One staff; the voice parameters that the stem measures read.
void setup(float stemlen = 7, float maxprotrude = 2, int beg = 1, int end = 6)
{
    initstructs();
    Score.staffs = 1;
    Score.stemlen = stemlen;
    Score.maxprotrude = maxprotrude;
    Score.begprotrude = (short)beg;
    Score.endprotrude = (short)end;
    Staff[0].strinfo = nullptr;
    // Staff 0 selects scale 1, which makes a step 1/24 inch; the expected values below are worked
    // out in that unit.
    set_staffscale(0);
}

// Owns the notes and coordinates that a group built by note_group points into, so it must outlive
// the group. A copied Notes would still have its c pointers aimed at the coordinates of the
// source.
struct Notes {
    std::vector<NOTE> notes;
    std::vector<std::vector<float>> coords;
};

// A quarter-note group on staff 1, voice 1, with notes at these steps.
GRPSYL note_group(Notes &store, std::vector<int> steps, int stemdir, int basictime = 4)
{
    // Filling the store replaces what it held, so a second group made from the same store takes
    // over the notes of the first. Callers give the highest step first, which makes notelist[0]
    // the top note.
    store.notes.assign(steps.size(), NOTE{});
    store.coords.assign(steps.size(), std::vector<float>(NUMCTYPE, 0.0f));
    for (size_t i = 0; i < steps.size(); i++) {
        store.notes[i].stepsup = (short)steps[i];
        store.notes[i].c = store.coords[i].data();
        store.notes[i].c[RY] = steps[i] / 24.0f;
    }
    GRPSYL g;
    g.grpcont = NOTES;
    g.staffno = 1;
    g.vno = 1;
    g.basictime = (short)basictime;
    // The full time is simply one over basictime; a test that sets dots afterwards leaves it
    // unchanged.
    g.fulltime = RATIONAL{1, basictime};
    g.stemdir = (short)stemdir;
    // A negative length means that none was given. The stem measures then start from
    // Score.stemlen, or from nothing in finalstemadjust.
    g.stemlen = -1;
    g.notelist = store.notes.data();
    g.nnotes = (short)steps.size();
    return g;
}

void init_fonts()
{
    // The metrics are loaded once per process, with the name of the first font as the mark that
    // this was done. Tests that need the width of a dot or the size of an accidental call this
    // first.
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
}

} // namespace

TEST(Stems, NumbeamsTable)
{
    // An eighth has one beam and each doubling up to 256 adds one. Values below 8, including 0 and
    // -1, and a value such as 12 that is no power of two give 0.
    struct { int basictime, want; } cases[] = {
        {4, 0}, {8, 1}, {16, 2}, {32, 3}, {64, 4}, {128, 5}, {256, 6}, {12, 0}, {2, 0}, {0, 0}, {-1, 0}};
    for (auto c : cases) {
        EXPECT_EQ(numbeams(c.basictime), c.want) << c.basictime;
    }
}

TEST(Stems, BeamOffset)
{
    setup();
    // The third beam lies two spacings of 5/72 inch from the first, hence 10/72; with YES the
    // spacing is 4/72. The sign points from the first beam back toward the notes: positive for
    // stems down, negative for stems up.
    EXPECT_NEAR(beam_offset(3, NO, DOWN), 10.0 / 72, 1e-9);
    EXPECT_NEAR(beam_offset(3, NO, UP), -10.0 / 72, 1e-9);
    EXPECT_NEAR(beam_offset(2, YES, DOWN), 4.0 / 72, 1e-9);
    EXPECT_EQ(beam_offset(1, NO, UP), 0.0);
}

TEST(Stems, StemextstepsShortensFarNotes)
{
    setup();
    // The cut grows evenly from 0 at step begprotrude - 1 to maxprotrude at endprotrude, then
    // stays there. With 1, 6 and 2, step 3 loses 2 * 3/6 = 1 and keeps 6 of 7 steps. It applies
    // when the stem points away from the middle line, so step 3 with its stem down keeps all 7.
    struct { int step, stemdir; double want; } cases[] = {
        {3, UP, 7 - 2 * 3.0 / 6},   // 6
        {8, UP, 5},                 // beyond the end step
        {6, UP, 5},
        {0, UP, 7},                 // at begprotrude - 1
        {-3, DOWN, 6},
        {-8, DOWN, 5},
        {3, DOWN, 7},
    };
    for (auto c : cases) {
        Notes n;
        GRPSYL g = note_group(n, {c.step}, c.stemdir);
        EXPECT_NEAR(stemextsteps(&g), c.want, 1e-6) << c.step << " " << c.stemdir;
    }
    // Never below a tenth of the stem length.
    setup(7, 10, 1, 6);
    Notes n;
    // Step 12 is past the end step, so the whole cut of 10 would apply: 7 - 10 = -3. The floor of
    // a tenth gives 0.7 instead.
    GRPSYL g = note_group(n, {12}, UP);
    EXPECT_NEAR(stemextsteps(&g), 0.7, 1e-6);
}

TEST(Stems, StemroomTable)
{
    setup();
    // Results are in steps, so a given length of 0.25 inch counts as 0.25 * 24 = 6. Flags and
    // slashes beyond two add 1.6 steps apiece, which is Flagsep, 1/15 inch: e = 5 gives 3 * 1.6 =
    // 4.8, three flags give 1.6. A dot costs an unbeamed eighth 1 step and a sixteenth 2, one less
    // when the top note sits on a space.
    struct Case {
        int basictime, slash_alt, dots, step, beamloc;
        float stemlen;
        double want;
        const char *what;
    } cases[] = {
        {4, 0, 0, 0, NOITEM, -1, 7, "plain quarter"},
        {4, 0, 0, 0, NOITEM, 0.25f, 6, "stem length given"},
        {8, 0, 0, 0, STARTITEM, -1, 7, "beamed"},
        {1, 0, 0, 0, NOITEM, -1, 0, "whole note"},
        {16, 2, 0, 0, NOITEM, -1, 7 + 4.8, "sixteenth, two slashes: e = 5"},
        {32, 0, 0, 0, NOITEM, -1, 7 + 1.6, "three flags"},
        {8, 0, 1, 0, NOITEM, -1, 8, "dotted eighth, top note on a line"},
        {16, 0, 1, 0, NOITEM, -1, 9, "dotted sixteenth on a line"},
        {8, 0, 1, -1, NOITEM, -1, 7, "dotted eighth on a space"},
        {16, 0, 1, -1, NOITEM, -1, 8, "dotted sixteenth on a space"},
    };
    for (auto &c : cases) {
        Notes n;
        GRPSYL g = note_group(n, {c.step}, UP, c.basictime);
        g.slash_alt = (short)c.slash_alt;
        g.dots = (short)c.dots;
        g.beamloc = (short)c.beamloc;
        g.stemlen = c.stemlen;
        EXPECT_NEAR(stemroom(&g), c.want, 1e-6) << c.what;
    }
    // Cue-size notes: five sevenths.
    Notes n;
    GRPSYL g = note_group(n, {0}, UP);
    g.grpsize = SMALL;
    n.notes[0].notesize = SMALL;
    EXPECT_NEAR(stemroom(&g), 5.0, 1e-6);
    // A voice without stems.
    setup(0);
    GRPSYL h = note_group(n, {0}, UP);
    EXPECT_EQ(stemroom(&h), 0.0);
}

TEST(Stems, FinalStemAdjust)
{
    setup();
    // The notes lie 4 steps apart, which adds 4/24 inch to the stem. A given length also loses a
    // small amount at the note head, 1/48 inch at normal size and 13/960 at small size; without a
    // given length that part is skipped.
    struct { float stemlen; int size; double want; } cases[] = {
        {-1, NORMAL, 4.0 / 24},               // only the spread
        {0.5f, NORMAL, 0.5 + 4.0 / 24 - 1.0 / 48},
        {0.5f, SMALL, 0.5 + 4.0 / 24 - 13.0 / 960},
    };
    for (auto c : cases) {
        Notes n;
        GRPSYL g = note_group(n, {2, -2}, UP);
        g.stemlen = c.stemlen;
        g.grpsize = (short)c.size;
        finalstemadjust(&g);
        EXPECT_NEAR(g.stemlen, c.want, 1e-6) << c.stemlen;
    }
}

TEST(Stems, StemPlaces)
{
    setup();
    Notes n;
    GRPSYL g = note_group(n, {2, -2}, UP);
    g.c[AX] = 1.0f;
    g.stemx = 0.05f;
    g.stemlen = 0.3f;
    n.notes[0].c[AY] = 2.2f;
    n.notes[1].c[AY] = 2.0f;
    // The x of the stem is the group's AX plus stemx, moved 7/1440 inch back toward the group for
    // a stem up and the other way for a stem down.
    EXPECT_NEAR(find_x_stem(&g), 1.0 + 0.05 - 7.0 / 1440, 1e-6);
    // The length counts from the note farthest from the stem's end: up from the bottom note, 2.0 +
    // 0.3 = 2.3, and down from the top note, 2.2 - 0.3 = 1.9.
    EXPECT_NEAR(find_y_stem(&g), 2.3, 1e-6);
    g.stemdir = DOWN;
    EXPECT_NEAR(find_x_stem(&g), 1.0 + 0.05 + 7.0 / 1440, 1e-6);
    EXPECT_NEAR(find_y_stem(&g), 1.9, 1e-6);
    // A whole note has no stem, so the answer falls back to the group's own x and stemx is
    // ignored.
    g.basictime = 1;
    EXPECT_NEAR(find_x_stem(&g), 1.0, 1e-6);

    GRPSYL rest;
    rest.grpcont = REST;
    rest.staffno = 1;
    rest.stemdir = UP;
    rest.c[AN] = 3.0f;
    rest.c[AS] = 2.5f;
    rest.c[RE] = 0.1f;
    // A rest has no notes to measure from. With stem direction up its north edge serves as the
    // stem's end, and its relative east edge as the shift; a space gives a shift of 0.
    EXPECT_NEAR(find_y_stem(&rest), 3.0, 1e-6);
    EXPECT_NEAR(getstemshift(&rest), 0.1, 1e-6);
    GRPSYL space;
    space.grpcont = SPACE;
    EXPECT_EQ(getstemshift(&space), 0.0);
}

TEST(StemsDeath, BadGroups)
{
    setup();
    EXPECT_DEATH(find_x_stem(nullptr), "bad group passed to find_x_stem");
    EXPECT_DEATH(find_y_stem(nullptr), "null group passed to find_y_stem");
    GRPSYL g;
    g.grpcont = NOTES;
    g.inputlineno = 12;
    // The expected text is matched as a regular expression, so the parentheses are escaped. The
    // input line set above and the group's content, where NOTES prints as 0, are part of the
    // message.
    EXPECT_DEATH(find_y_stem(&g), "group with no notes passed to find_y_stem \\(from line 12, grpcont 0\\)");
}

TEST(Stems, AdjslopeLimitsTheAngle)
{
    setup();
    Score.beamfact = 1.0f;
    Score.beammax = 20.0f;
    const double deg = M_PI / 180;
    // The factor multiplies the angle, not the slope, and does so before the limit: 0.5 * 30 = 15
    // stays under 20, while limiting first would give 10. The limit holds for both signs, and YES
    // widens it by 8 degrees, to 28.
    struct { float fact; double angle; int wider; double want; } cases[] = {
        {1.0f, 10, NO, 10},
        {1.0f, 30, NO, 20},
        {1.0f, -30, NO, -20},
        {1.0f, 30, YES, 28},
        {0.5f, 30, NO, 15},
    };
    Notes n;
    GRPSYL g = note_group(n, {0}, UP);
    for (auto c : cases) {
        Score.beamfact = c.fact;
        EXPECT_NEAR(adjslope(&g, std::tan(c.angle * deg), c.wider), std::tan(c.want * deg), 1e-6)
            << c.angle;
    }
}

namespace {

// One measure of staff 1: voice 1 and, when given, voice 2.
struct Measure {
    // The node points to the staff member, the staff to the first groups and the groups to one
    // another. Once finish has run, a Measure must therefore not be copied or moved, nor its group
    // vectors resized.
    STAFF staff;
    MAINLL node;
    std::vector<GRPSYL> v1, v2;
    std::vector<Notes> n1, n2;
};

NOTE &first(GRPSYL &g) { return g.notelist[0]; }

void link_voice(std::vector<GRPSYL> &gs, int vno)
{
    for (size_t i = 0; i < gs.size(); i++) {
        gs[i].prev = i > 0 ? &gs[i - 1] : nullptr;
        gs[i].next = i + 1 < gs.size() ? &gs[i + 1] : nullptr;
        gs[i].vno = (short)vno;
    }
}

// Call this last, when both voices have all their groups, since it takes the addresses of vector
// elements. An empty voice 2 is left unlinked.
void finish(Measure &m)
{
    link_voice(m.v1, 1);
    m.staff.staffno = 1;
    m.staff.groups_p[0] = m.v1.empty() ? nullptr : &m.v1[0];
    if (!m.v2.empty()) {
        link_voice(m.v2, 2);
        m.staff.groups_p[1] = &m.v2[0];
    }
    m.node.str = S_STAFF;
    m.node.u.staff_p = &m.staff;
}

// Two single notes, c4 then `to` in octave `oct`, in voice 1.
void two_notes(Measure &m, int stem1, int stem2, char to = 'c', int oct = 4, int basictime = 4)
{
    m.n1.resize(2);
    // The given basictime goes to the first group alone; the second stays a quarter. Both notes
    // sit at step 0 whatever their pitch, so intervals and tied notes are found from letter and
    // octave.
    m.v1 = {note_group(m.n1[0], {0}, stem1, basictime), note_group(m.n1[1], {0}, stem2)};
    first(m.v1[0]).letter = 'c';
    first(m.v1[0]).octave = 4;
    first(m.v1[1]).letter = to;
    first(m.v1[1]).octave = oct;
}

} // namespace

TEST(Tieslurpad, TiesTable)
{
    setup();
    struct Case {
        int stem1, stem2;
        bool crowd;   // voice 2 holds a half note under the first group
        double want;
        const char *what;
    } cases[] = {
        {UP, UP, false, 0.0, "both stems up, single notes"},
        {UP, DOWN, false, 0.12, "tied-to stem down"},
        {DOWN, DOWN, false, 0.0, "both stems down"},
        {UP, UP, true, 0.12, "crowded bottom note of voice 1"},
    };
    for (auto &c : cases) {
        Measure m;
        two_notes(m, c.stem1, c.stem2, 'c', 4, 2);
        first(m.v1[0]).tie = YES;
        if (c.crowd) {
            m.n2.resize(1);
            // This half note starts with the first group and lasts as long, so it crowds the
            // bottom note without another group beginning under it. Two quarters here would bring
            // the result down to 0, as NoRoom shows.
            m.v2 = {note_group(m.n2[0], {-4}, DOWN, 2)};
            first(m.v2[0]).letter = 'a';
            first(m.v2[0]).octave = 3;
        }
        finish(m);
        EXPECT_NEAR(tieslurpad(&m.node, &m.staff, &m.v1[0]), c.want, 1e-9) << c.what;
    }
}

TEST(Tieslurpad, SlursTable)
{
    setup();
    // An interval of up to 3 steps needs no extra length; beyond that it adds 1/48 inch per step.
    // From c4 to c5 is 7 steps, (7 - 3)/48 = 4/48, and to e5 9 steps, 6/48. A curve that must
    // clear a stem adds 0.12 on top.
    struct Case {
        char to;
        int oct, stem2;
        double want;
        const char *what;
    } cases[] = {
        {'c', 5, UP, 4.0 / 48, "c4 to c5, around the ends"},
        {'c', 5, DOWN, 4.0 / 48 + 0.12, "c4 to c5, must clear"},
        {'e', 4, UP, 0.0, "c4 to e4, short and around"},
        {'f', 4, DOWN, 0.12, "c4 to f4, short, must clear"},
        {'g', 3, UP, 0.0, "c4 down to g3"},
        {'a', 3, UP, 0.0, "c4 down to a3, 2 steps"},
        {'e', 5, UP, 6.0 / 48, "c4 to e5, 9 steps"},
    };
    for (auto &c : cases) {
        Measure m;
        two_notes(m, UP, c.stem2, c.to, c.oct);
        SLURTO sl;
        sl.letter = c.to;
        sl.octave = (short)c.oct;
        first(m.v1[0]).slurtolist = &sl;
        first(m.v1[0]).nslurto = 1;
        finish(m);
        EXPECT_NEAR(tieslurpad(&m.node, &m.staff, &m.v1[0]), c.want, 1e-9) << c.what;
    }
}

TEST(Tieslurpad, NoRoom)
{
    setup();
    // The last group of its list, a rest and a grace group need nothing.
    Measure m;
    two_notes(m, UP, DOWN);
    first(m.v1[0]).tie = YES;
    first(m.v1[1]).tie = YES;
    finish(m);
    EXPECT_EQ(tieslurpad(&m.node, &m.staff, &m.v1[1]), 0.0);
    m.v1[0].grpvalue = ZERO;
    EXPECT_EQ(tieslurpad(&m.node, &m.staff, &m.v1[0]), 0.0);
    // The value is put back before the content is changed, so that the next check sees zero
    // because of the rest alone.
    m.v1[0].grpvalue = NORMAL;
    m.v1[0].grpcont = REST;
    EXPECT_EQ(tieslurpad(&m.node, &m.staff, &m.v1[0]), 0.0);

    // A note of the other voice beginning under the group leaves no room.
    Measure o;
    // The first group is a half note, so the second quarter of voice 2 begins in the middle of it.
    two_notes(o, UP, DOWN, 'c', 4, 2);
    first(o.v1[0]).tie = YES;
    o.n2.resize(2);
    o.v2 = {note_group(o.n2[0], {-4}, DOWN), note_group(o.n2[1], {-4}, DOWN)};
    finish(o);
    EXPECT_EQ(tieslurpad(&o.node, &o.staff, &o.v1[0]), 0.0);
    // A compressible space there does not count; a space is not crowding.
    o.v2[1].grpcont = SPACE;
    // With both groups of voice 2 turned into spaces, the 0.12 for the tied-to stem down comes
    // back. Marking the second one uncompressible makes it count like a note again.
    o.v2[0].grpcont = SPACE;
    EXPECT_NEAR(tieslurpad(&o.node, &o.staff, &o.v1[0]), 0.12, 1e-9);
    o.v2[1].uncompressible = YES;
    EXPECT_EQ(tieslurpad(&o.node, &o.staff, &o.v1[0]), 0.0);
}

TEST(TieslurpadDeath, MissingTiedToNote)
{
    setup();
    Measure m;
    // The second note is d4, so the search for c4 in the next group fails even though both notes
    // have the same step.
    two_notes(m, UP, UP, 'd');
    first(m.v1[0]).tie = YES;
    finish(m);
    EXPECT_DEATH(tieslurpad(&m.node, &m.staff, &m.v1[0]), "tied_to_nidx: can't find note tied to");
}

TEST(Stems, NotehorzTable)
{
    setup();
    init_fonts();
    const double pad = 1.0 / 72;
    const double dot = width(FONT_MUSIC0, 12, 54) + 2 * pad;
    const double slide = 5.0 / 36;
    // Dots are measured from xdotr, not from the note's edge: 0.2 plus 6 pads for the first, plus
    // one dot width with 2 pads for each further one. A parenthesis replaces the whole sum by its
    // own edge, so 0.3 and -0.25 come back without padding. Slides add 5/36 inch on their own
    // side.
    struct Case {
        int side, dots, paren, accs_placed, sharp, slide_oct;
        double want;
        const char *what;
    } cases[] = {
        {RE, 0, 0, 0, 0, 0, 0.05 + pad, "east, no dots"},
        {RE, 1, 0, 0, 0, 0, 0.2 + 6 * pad, "east, one dot"},
        {RE, 3, 0, 0, 0, 0, 0.2 + 6 * pad + 2 * dot, "east, three dots"},
        {RE, 1, 1, 0, 0, 0, 0.3, "east, parenthesised"},
        {RE, 0, 0, 0, 0, OUT_DOWNWARD, 0.05 + pad + slide, "east, slide out"},
        {RE, 0, 0, 0, 0, IN_UPWARD, 0.05 + pad, "east, slide in does not count"},
        {RW, 0, 0, 0, 0, 0, -0.05 - pad, "west, no accidental"},
        {RW, 0, 0, 1, 1, 0, -0.15, "west, accidental placed"},
        {RW, 0, 0, 0, 1, 0, -0.05 - pad, "west, accidental not placed yet"},
        {RW, 0, 1, 1, 1, 0, -0.25, "west, parenthesised"},
        {RW, 0, 0, 0, 0, IN_DOWNWARD, -0.05 - pad - slide, "west, slide in"},
    };
    for (auto &c : cases) {
        Notes n;
        GRPSYL g = note_group(n, {0}, UP);
        NOTE &note = n.notes[0];
        note.c[RE] = 0.05f;
        note.c[RW] = -0.05f;
        note.accwest = -0.15f;
        note.rpareneast = 0.3f;
        note.lparenwest = -0.25f;
        note.note_paren = (short)c.paren;
        g.xdotr = 0.2f;
        g.dots = (short)c.dots;
        g.accs_placed = (short)c.accs_placed;
        if (c.sharp) {
            // An accidental is stored as a font number followed by a character code. Its west edge
            // counts once accs_placed is set; until then the note's own edge is used.
            note.acclist[0] = (char)FONT_MUSIC0;
            note.acclist[1] = 56;
        }
        SLURTO sl;
        if (c.slide_oct) {
            // A slide is marked by a special value in the octave field in place of a real octave.
            // The list points at a local, which lives until notehorz has returned.
            sl.octave = (short)c.slide_oct;
            note.slurtolist = &sl;
            note.nslurto = 1;
        }
        EXPECT_NEAR(notehorz(&g, &note, c.side), c.want, 1e-6) << c.what;
    }
}

TEST(Stems, AccBeamClearsAccidentals)
{
    setup();
    init_fonts();
    Notes n;
    GRPSYL g = note_group(n, {0}, UP, 8);
    NOTE &note = n.notes[0];
    note.acclist[0] = (char)FONT_MUSIC0;
    note.acclist[1] = 56;
    note.c[AY] = 1.0f;
    note.accwest = -0.1f;
    g.c[AX] = 2.0f;
    float asc = 0, desc = 0, wid = 0;
    accdimen(&note, &asc, &desc, &wid);
    const double step = 1.0 / 24;

    // Level beam of one beam far above: nothing to do.
    EXPECT_NEAR(acc_beam(&g, 0.0, 5.0, AY, 1), 5.0, 1e-9);
    // A level beam just above the sharp is raised until the sharp's top is
    // one step below it; with two beams the inner one is 5/72 lower.
    double top = 1.0 + asc;
    // The second and third arguments are the beam's slope and its height at x = 0; the result is
    // the new height at x = 0.
    EXPECT_NEAR(acc_beam(&g, 0.0, 1.0, AY, 1), top + step, 1e-6);
    EXPECT_NEAR(acc_beam(&g, 0.0, 1.0, AY, 2), top + step + 5.0 / 72, 1e-6);
    // A falling beam comes nearest at the sharp's east side: x = 1.9 + width.
    double x = 2.0 - 0.1 + wid;
    // At x the beam's height is b - 0.5 * x. Setting that to top + step and solving for b gives
    // the extra 0.5 * x.
    EXPECT_NEAR(acc_beam(&g, -0.5, 1.0, AY, 1), top + step + 0.5 * x, 1e-6);

    // Stem down: the beam below is lowered under the sharp's bottom.
    g.stemdir = DOWN;
    double bottom = 1.0 - desc;
    EXPECT_NEAR(acc_beam(&g, 0.0, 1.0, AY, 1), bottom - step, 1e-6);
    // A beam at -5.0 is already more than a step below the sharp, so it comes back unchanged.
    EXPECT_NEAR(acc_beam(&g, 0.0, -5.0, AY, 1), -5.0, 1e-9);
}
