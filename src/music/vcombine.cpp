// Voice combining, in three walks over the chords: mark the pairs of
// voices that can be combined at each chord, check their neighbours along
// beams, ties and slurs and choose the pairs, merge.
#include "music/vcombine.h"

#include <cstring>
#include <vector>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/range.h"
#include "core/ssv.h"
#include "music/tagmove.h"

namespace {

// While the walks run, every group of a staff within one chord carries the
// same mark word in pvno: bit 1 << (j + k) when voices j and k can be
// combined here (8: 1 and 2, 16: 1 and 3, 32: 2 and 3); bits 6-7 and 8-9
// the higher- and lower-numbered voice of the first chosen pair; bits 10-11
// and 12-13 those of a second pair.
constexpr int PAIR_BITS = 8 | 16 | 32;

// Voice 1 is normally the top one, then voice 3, then voice 2.
int height_rank(int vno)
{
    return vno == 1 ? 3 : vno == 3 ? 2 : 1;
}

// Position of a letter within its octave, 0 for c up to 6 for b, so that a and b rank above g as
// they do on the staff. An unknown letter gives 0, the same as c.
int letshift(int letter)
{
    static const char letters[] = "cdefgab";
    const char *p = std::strchr(letters, letter);
    // strchr finds the terminating null when asked for 0 and would yield 7, so a zero letter needs
    // its own test.
    return p == nullptr || letter == 0 ? 0 : (int)(p - letters);
}

// Note order of a chord, top down: octave, then letter.
bool note_above(const NOTE &a, const NOTE &b)
{
    if (a.octave != b.octave) {
        return a.octave > b.octave;
    }
    return letshift(a.letter) > letshift(b.letter);
}

// The groups of the staff of gs_p in this chord, by voice number.
void setgrpptrs(GRPSYL *gs_p, GRPSYL *grps[MAXVOICES + 1])
{
    // The walk below starts at gs_p and stops at another staff or a syllable, so gs_p has to be
    // the staff's first group in the chord. Voices not found stay null, and so does entry 0, which
    // has no voice.
    for (int v = 0; v <= MAXVOICES; v++) {
        grps[v] = nullptr;
    }
    for (GRPSYL *g_p = gs_p; g_p != nullptr && g_p->staffno == gs_p->staffno &&
                             g_p->grpsyl == GROUP;
         g_p = g_p->gs_p) {
        if (g_p->vno >= 1 && g_p->vno <= MAXVOICES) {
            grps[g_p->vno] = g_p;
        }
    }
}

// Gives the voices of the chord one common word, so that a later walk can read it from whichever
// group it holds.
void set_marks(GRPSYL *grps[MAXVOICES + 1], int word)
{
    for (int v = 1; v <= MAXVOICES; v++) {
        if (grps[v] != nullptr) {
            // The highest bits used are 12-13, which hold at most voice 2, so the word fits a
            // 16-bit short without reaching its sign.
            grps[v]->pvno = (short)word;
        }
    }
}

// True when a tie or slur enters the group from another voice or leaves it for one. chk2groups
// refuses such a group, since the link depends on which voice the notes are in.
bool tieslur_othervoice(const GRPSYL *g_p)
{
    for (int n = 0; n < g_p->nnotes; n++) {
        const NOTE *note_p = &g_p->notelist[n];
        if (note_p->tied_from_other || note_p->slurred_from_other || note_p->tied_to_voice) {
            return true;
        }
        for (int k = 0; k < note_p->nslurto; k++) {
            if (note_p->slurtolist[k].slurred_to_voice) {
                return true;
            }
        }
    }
    return false;
}

// Whether the group itself, or one of its notes, is tied or slurred onward. Null counts as no,
// because chk2neighbors passes the result of a backward step that may have found nothing.
bool hastieslur(const GRPSYL *g_p)
{
    if (g_p == nullptr) {
        return false;
    }
    if (g_p->tie) {
        return true;
    }
    for (int n = 0; n < g_p->nnotes; n++) {
        if (g_p->notelist[n].tie || g_p->notelist[n].nslurto > 0) {
            return true;
        }
    }
    return false;
}

// Whether two notes of the same pitch can be drawn as one. Slurs are compared in list order, so
// the same slurs listed in another order count as different. Parentheses are not compared here;
// addsrc2dest settles them when it merges.
bool same_notes_attrs(const NOTE *a_p, const NOTE *b_p)
{
    if (a_p->nslurto != b_p->nslurto) {
        return false;
    }
    for (int k = 0; k < a_p->nslurto; k++) {
        const SLURTO &x = a_p->slurtolist[k];
        const SLURTO &y = b_p->slurtolist[k];
        if (x.letter != y.letter || x.octave != y.octave || x.slurstyle != y.slurstyle ||
            x.slurdir != y.slurdir) {
            return false;
        }
    }
    return eq_accs(a_p->acclist, b_p->acclist) && a_p->headshape == b_p->headshape &&
           a_p->notesize == b_p->notesize && a_p->tie == b_p->tie &&
           a_p->tiestyle == b_p->tiestyle && a_p->tiedir == b_p->tiedir &&
           a_p->is_bend == b_p->is_bend && a_p->smallbend == b_p->smallbend;
}

// For voices 1 and 2 a roll has to run through both: it starts in or passes through voice 1, and
// passes through or ends in voice 2, in one direction. Start in 1 with end in 2 fits, end in 1
// with start in 2 does not. Other pairs need a roll on both or on neither.
bool rolls_fit(const GRPSYL *g1_p, const GRPSYL *g2_p)
{
    if (g1_p->vno == 1 && g2_p->vno == 2) {
        int r1 = g1_p->roll, r2 = g2_p->roll;
        if (r1 == NOITEM && r2 == NOITEM) {
            return true;
        }
        bool pair = (r1 == STARTITEM && (r2 == INITEM || r2 == ENDITEM)) ||
                    (r1 == INITEM && (r2 == INITEM || r2 == ENDITEM));
        return pair && g1_p->rolldir == g2_p->rolldir;
    }
    return (g1_p->roll == NOITEM) == (g2_p->roll == NOITEM);
}

// 1 when g1 (the normally upper group) and g2 may be drawn as one group.
int chk2groups(GRPSYL *g1_p, GRPSYL *g2_p, int qual, MAINLL *mll_p)
{
    // The rhythm tests come before the test for spaces, so even a space has to match the other
    // group's time value, dots and tuplet position.
    if (NE(g1_p->fulltime, g2_p->fulltime) || g1_p->basictime != g2_p->basictime ||
        g1_p->dots != g2_p->dots || g1_p->is_meas != g2_p->is_meas ||
        g1_p->tuploc != g2_p->tuploc || g1_p->tupcont != g2_p->tupcont) {
        return 0;
    }
    // A value left at its default clashes with nothing; two values that are both set must agree.
    // The tests of tuplet side, beam slope, stem length and stem direction follow the same
    // pattern, and addsrc2dest relies on it when it copies set values.
    if (g1_p->printtup != PRINTTUP_DEFAULT && g2_p->printtup != PRINTTUP_DEFAULT &&
        g1_p->printtup != g2_p->printtup) {
        return 0;
    }
    if (g1_p->tupside != PL_UNKNOWN && g2_p->tupside != PL_UNKNOWN &&
        g1_p->tupside != g2_p->tupside) {
        return 0;
    }
    if (g1_p->beamto != CS_SAME || g1_p->stemto != CS_SAME || g2_p->beamto != CS_SAME ||
        g2_p->stemto != CS_SAME) {
        return 0;
    }
    if (tieslur_othervoice(g1_p) || tieslur_othervoice(g2_p)) {
        return 0;
    }
    // A space has nothing to draw that could clash, so it fits whatever the qualifier says, and
    // the grace groups before it are not compared.
    if (g1_p->grpcont == SPACE || g2_p->grpcont == SPACE) {
        return 1;
    }
    if (g1_p->grpsize != g2_p->grpsize) {
        return 0;
    }
    // Two rests of one size combine; a rest against notes does not. From here on both groups have
    // notes.
    if (g1_p->grpcont == REST || g2_p->grpcont == REST) {
        return g1_p->grpcont == g2_p->grpcont ? 1 : 0;
    }
    if (qual == VC_RESTSONLY) {
        return 0;
    }
    if (g1_p->headshape != g2_p->headshape) {
        return 0;
    }
    // Grace groups may differ in beam position, because the two voices may have different numbers
    // of them; comb2groups sets the beam ends again when it moves some over.
    if (g1_p->beamloc != g2_p->beamloc && g1_p->grpvalue != ZERO) {
        return 0;
    }
    if (g1_p->breakbeam != g2_p->breakbeam) {
        return 0;
    }
    // 90 and -1 are the values make_space writes for a slope and a stem length that are not set.
    if (g1_p->beamslope != 90.0f && g2_p->beamslope != 90.0f &&
        g1_p->beamslope != g2_p->beamslope) {
        return 0;
    }
    if (g1_p->stemlen != -1.0f && g2_p->stemlen != -1.0f && g1_p->stemlen != g2_p->stemlen) {
        return 0;
    }
    if (g1_p->stemdir != UNKNOWN && g2_p->stemdir != UNKNOWN && g1_p->stemdir != g2_p->stemdir) {
        return 0;
    }
    if (g1_p->tie != g2_p->tie) {
        return 0;
    }
    // Each backward step may move its main list pointer to an earlier measure, so the two voices
    // get separate copies. A tie into this chord must come from both previous groups or from
    // neither.
    MAINLL *m1_p = mll_p, *m2_p = mll_p;
    GRPSYL *p1_p = prevgrpsyl(g1_p, &m1_p);
    GRPSYL *p2_p = prevgrpsyl(g2_p, &m2_p);
    if (p1_p != nullptr && p2_p != nullptr && p1_p->tie != p2_p->tie) {
        return 0;
    }
    if (g1_p->slash_alt != g2_p->slash_alt || g1_p->ho_usage != HO_NONE ||
        g2_p->ho_usage != HO_NONE || g1_p->nwith != g2_p->nwith) {
        return 0;
    }
    for (int w = 0; w < g1_p->nwith; w++) {
        const char *a = g1_p->withlist[w], *b = g2_p->withlist[w];
        if (a == nullptr || b == nullptr ? a != b : std::strcmp(a, b) != 0) {
            return 0;
        }
    }
    if (!rolls_fit(g1_p, g2_p)) {
        return 0;
    }
    // Compares grace groups in pairs from the main groups leftward, one pair per recursive call,
    // until one voice runs out. With three graces against one, a single pair is compared and the
    // other two are left for comb2groups to move.
    GRPSYL *gr1_p = g1_p->prev, *gr2_p = g2_p->prev;
    if (gr1_p != nullptr && gr2_p != nullptr && gr1_p->grpvalue == ZERO &&
        gr2_p->grpvalue == ZERO && !chk2groups(gr1_p, gr2_p, qual, mll_p)) {
        return 0;
    }
    if (g1_p->is_meas) {
        return 1;
    }
    // Keeps the indexing below in range: with no notes, nnotes - 1 would be -1.
    if (g1_p->nnotes == 0 || g2_p->nnotes == 0) {
        return 0;
    }
    // Notes are listed top down, so these are the lowest of the upper group and the highest of the
    // lower one. Their heights are counted in staff steps: g of octave 4 is 4 + 28 = 32, and c of
    // octave 5 is 0 + 35 = 35.
    const NOTE *low_p = &g1_p->notelist[g1_p->nnotes - 1];
    const NOTE *high_p = &g2_p->notelist[0];
    int b = letshift(low_p->letter) + 7 * low_p->octave;
    int t = letshift(high_p->letter) + 7 * high_p->octave;
    if (b > t) {
        return 1;
    }
    // A shared pitch where the voices meet is refused under VC_NOOVERLAP, and voices that cross
    // need VC_OVERLAP.
    if (b == t && qual == VC_NOOVERLAP) {
        return 0;
    }
    if (b < t && qual != VC_OVERLAP) {
        return 0;
    }
    // With the voices touching or crossing, a pitch found in both has to look the same in both,
    // because one notehead will stand for the two.
    for (int i = 0; i < g1_p->nnotes; i++) {
        const NOTE *a_p = &g1_p->notelist[i];
        for (int j = 0; j < g2_p->nnotes; j++) {
            const NOTE *c_p = &g2_p->notelist[j];
            if (a_p->letter == c_p->letter && a_p->octave == c_p->octave &&
                !same_notes_attrs(a_p, c_p)) {
                return 0;
            }
        }
    }
    return 1;
}

// Phase 1: mark the pairs of voices that can be combined at this chord.
void chkhand1(GRPSYL *gs_p, MAINLL *mll_p)
{
    GRPSYL *grps[MAXVOICES + 1];
    setgrpptrs(gs_p, grps);
    int count = 0;
    for (int v = 1; v <= MAXVOICES; v++) {
        count += grps[v] != nullptr ? 1 : 0;
    }
    if (count <= 1) {
        return;
    }
    // combine_voices replays the parameter changes as it walks, so this is the value in force at
    // this chord. The list ends at a 0 or after MAXVOICES entries.
    const SSV *ssv_p = svpath(gs_p->staffno, VCOMBINE);
    const short *list = ssv_p->vcombine;
    int word = 0;
    for (int i = 0; i < MAXVOICES && list[i] != 0; i++) {
        for (int j = i + 1; j < MAXVOICES && list[j] != 0; j++) {
            GRPSYL *a_p = grps[list[i]], *b_p = grps[list[j]];
            if (a_p == nullptr || b_p == nullptr) {
                continue;
            }
            // chk2groups needs the normally upper group first, whatever order the list has. For a
            // list of 2 3, voice 3 has rank 2 and voice 2 rank 1, so voice 3 is passed first.
            bool a_upper = height_rank(list[i]) > height_rank(list[j]);
            if (chk2groups(a_upper ? a_p : b_p, a_upper ? b_p : a_p, ssv_p->vcombinequal,
                           mll_p)) {
                word |= 1 << (list[i] + list[j]);
            }
        }
    }
    set_marks(grps, word);
}

// Phase 2: a pair inside a beam, tie or slur run combines only when every
// pair of the run can.  Records the pair; 1 when a second may follow.
int chk2neighbors(GRPSYL *a_p, GRPSYL *b_p, GRPSYL *grps[MAXVOICES + 1], MAINLL *mll_p)
{
    // The bit of this pair in the mark word. Both walks below look for it in each chord they
    // visit, beginning with this chord itself, so a pair not marked here is refused at once.
    int m = 1 << (a_p->vno + b_p->vno);
    GRPSYL *x_p = a_p, *y_p = b_p;
    MAINLL *mx_p = mll_p, *my_p = mll_p;
    while (x_p != nullptr && y_p != nullptr) {
        if (!(x_p->pvno & m)) {
            // A refusal records nothing and returns 1, so that chkhand2 goes on to the next pair
            // in the list.
            return 1;
        }
        // The run is followed along the higher-numbered voice, whose music will move. Its beams,
        // ties and slurs decide how far the pair has to hold together, even where the other voice
        // has a space.
        if (y_p->beamloc == STARTITEM || y_p->beamloc == INITEM || y_p->beamloc == LONEITEM ||
            hastieslur(y_p) || tieslur_othervoice(y_p)) {
            x_p = nextglobnongrace(x_p, &mx_p);
            y_p = nextglobnongrace(y_p, &my_p);
        } else {
            break;
        }
    }
    x_p = a_p;
    y_p = b_p;
    mx_p = my_p = mll_p;
    while (x_p != nullptr && y_p != nullptr) {
        if (!(x_p->pvno & m)) {
            return 1;
        }
        // A tie or slur is stored on the group it leaves, so the previous group is needed before
        // the walk can tell whether to go back to it. The step uses a copy of the list pointer,
        // which is kept only if the walk does go on.
        MAINLL *mp_p = my_p;
        GRPSYL *yprev_p = prevglobnongrace(y_p, &mp_p);
        if (y_p->beamloc == INITEM || y_p->beamloc == ENDITEM || y_p->beamloc == LONEITEM ||
            hastieslur(yprev_p) || tieslur_othervoice(y_p)) {
            x_p = prevglobnongrace(x_p, &mx_p);
            y_p = yprev_p;
            my_p = mp_p;
        } else {
            break;
        }
    }
    // The first pair goes into bits 6-9. For voices 1 and 2 that adds 2 << 6 = 128 and 1 << 8 =
    // 256. A second pair may follow only if all three pairs are marked, since all three voices
    // then end up in one group.
    int w = a_p->pvno;
    int r;
    if (((w >> 6) & 3) == 0) {
        w |= (b_p->vno << 6) | (a_p->vno << 8);
        r = (w & PAIR_BITS) == PAIR_BITS ? 1 : 0;
    } else {
        w |= (b_p->vno << 10) | (a_p->vno << 12);
        r = 0;
    }
    int pair = a_p->vno + b_p->vno;
    // Once two voices are joined, the third has to fit both. With 1 and 2 joined and 2 and 3 not
    // combinable, the mark of 1 and 3 is dropped too. Phase 3 does not read these bits, but later
    // chords see them when they walk back along a beam, tie or slur.
    if (pair == 3 && !(w & 32)) {
        w &= ~16;
    } else if (pair == 4 && !(w & 32)) {
        w &= ~8;
    } else if (pair == 5 && !(w & 16)) {
        w &= ~8;
    }
    set_marks(grps, w);
    return r;
}

// Tries the pairs in the order of the vcombine list, so voices named earlier are preferred, and
// stops as soon as chk2neighbors says that no further pair may follow.
void chkhand2(GRPSYL *gs_p, MAINLL *mll_p)
{
    if (gs_p->pvno == 0) {
        return;
    }
    GRPSYL *grps[MAXVOICES + 1];
    setgrpptrs(gs_p, grps);
    const short *list = svpath(gs_p->staffno, VCOMBINE)->vcombine;
    for (int i = 0; i < MAXVOICES && list[i] != 0; i++) {
        for (int j = i + 1; j < MAXVOICES && list[j] != 0; j++) {
            GRPSYL *g1_p = grps[list[i]], *g2_p = grps[list[j]];
            if (g1_p == nullptr || g2_p == nullptr) {
                continue;
            }
            // chk2neighbors records its first argument as the voice that keeps the music, so the
            // lower number goes first even if the list names it later.
            GRPSYL *a_p = list[i] < list[j] ? g1_p : g2_p;
            GRPSYL *b_p = a_p == g1_p ? g2_p : g1_p;
            if (!chk2neighbors(a_p, b_p, grps, mll_p)) {
                return;
            }
        }
    }
}

// dest, a space, takes everything the user wrote on src: notes or rest,
// beams, size, head shape, stems, "with" items, rolls, a measure repeat.
void take_content(GRPSYL *dest_p, GRPSYL *src_p)
{
    dest_p->grpcont = src_p->grpcont;
    dest_p->grpsize = src_p->grpsize;
    dest_p->headshape = src_p->headshape;
    dest_p->beamloc = src_p->beamloc;
    dest_p->beamslope = src_p->beamslope;
    dest_p->stemlen = src_p->stemlen;
    dest_p->stemdir = src_p->stemdir;
    dest_p->breakbeam = src_p->breakbeam;
    dest_p->tie = src_p->tie;
    dest_p->slash_alt = src_p->slash_alt;
    dest_p->restdist = src_p->restdist;
    dest_p->nwith = src_p->nwith;
    // The lists are handed over by pointer, not copied; make_space later sets nwith to 0 on src,
    // so dest is the one left using them.
    dest_p->withlist = src_p->withlist;
    dest_p->normwith = src_p->normwith;
    dest_p->roll = src_p->roll;
    dest_p->rolldir = src_p->rolldir;
    dest_p->printtup = src_p->printtup;
    dest_p->tupside = src_p->tupside;
    dest_p->uncompressible = src_p->uncompressible;
    if (src_p->padding > dest_p->padding) {
        dest_p->padding = src_p->padding;
    }
    if (src_p->grpcont == REST) {
        // A rest has a coordinate array of its own beside the group's. dest gets a new one filled
        // with zeros, and tags on src's rest are redirected to it.
        dest_p->restc = new float[NUMCTYPE]{};
        move_coord_tags(src_p->restc, dest_p->restc, CT_GRPSYL);
    }
    // The notes move over whole, each with its own coordinate array; src
    // gives up its array when it becomes a space.
    delete[] dest_p->notelist;
    // Stays null when src is a rest without notes, so the freed array is not left behind in the
    // field.
    dest_p->notelist = nullptr;
    dest_p->nnotes = src_p->nnotes;
    if (src_p->nnotes > 0) {
        dest_p->notelist = new NOTE[src_p->nnotes];
        for (int n = 0; n < src_p->nnotes; n++) {
            dest_p->notelist[n] = src_p->notelist[n];
        }
    }
}

// Merges src into dest and leaves src's own content for the caller to clear. There are three
// cases: src is a space and adds almost nothing, dest is a space and takes all of src, or both
// have content and are joined field by field.
void addsrc2dest(GRPSYL *dest_p, GRPSYL *src_p)
{
    if (src_p == nullptr) {
        return;
    }
    // Done before the early returns, so that tags on a space also follow to the group that stays.
    move_coord_tags(src_p->c, dest_p->c, CT_GRPSYL);
    if (src_p->grpcont == SPACE) {
        if (dest_p->grpcont == SPACE && src_p->uncompressible) {
            dest_p->uncompressible = 1;
        }
        return;
    }
    if (dest_p->grpcont == SPACE) {
        take_content(dest_p, src_p);
        return;
    }
    if (src_p->padding > dest_p->padding) {
        dest_p->padding = src_p->padding;
    }
    // A value set on src replaces dest's. For note groups chk2groups has refused two set values
    // that differ, so nothing the user asked for is lost.
    if (src_p->printtup != PRINTTUP_DEFAULT) {
        dest_p->printtup = src_p->printtup;
    }
    if (src_p->tupside != PL_UNKNOWN) {
        dest_p->tupside = src_p->tupside;
    }
    if (src_p->beamslope != 90.0f) {
        dest_p->beamslope = src_p->beamslope;
    }
    if (src_p->stemlen != -1.0f) {
        dest_p->stemlen = src_p->stemlen;
    }
    if (src_p->stemdir != UNKNOWN) {
        dest_p->stemdir = src_p->stemdir;
    }
    // A roll that ended in voice 2 now has to end in voice 1: one that started there becomes a
    // roll on a single group, and one that passed through ends there. If it goes on below voice 2,
    // voice 1 needs no change.
    if (dest_p->vno == 1 && src_p->vno == 2 && src_p->roll == ENDITEM) {
        if (dest_p->roll == STARTITEM) {
            dest_p->roll = LONEITEM;
        } else if (dest_p->roll == INITEM) {
            dest_p->roll = ENDITEM;
        }
    }
    if (dest_p->grpcont == REST) {
        dest_p->restdist = 0;
        return;
    }
    if (dest_p->is_meas) {
        return;
    }
    dest_p->grpcont = NOTES;
    std::vector<NOTE> notes(dest_p->notelist, dest_p->notelist + dest_p->nnotes);
    for (int n = 0; n < src_p->nnotes; n++) {
        const NOTE *s_p = &src_p->notelist[n];
        bool shared = false;
        for (NOTE &d : notes) {
            if (d.letter == s_p->letter && d.octave == s_p->octave) {
                shared = true;
                // Parentheses stay only if both notes had them.
                if (d.note_paren != s_p->note_paren) {
                    d.note_paren = 0;
                }
                if (d.acc_paren != s_p->acc_paren) {
                    d.acc_paren = 0;
                }
                // Tags on the absorbed note follow the note that is drawn.
                move_coord_tags(s_p->c, d.c, CT_NOTE);
            }
        }
        if (!shared) {
            notes.push_back(*s_p);
        }
    }
    // A stable insertion sort, top down.
    for (size_t k = 1; k < notes.size(); k++) {
        // Appending src's notes can break the order when the voices overlap: g e in dest and f c
        // in src give g e f c, and f has to move above e. chk2groups reads the highest and lowest
        // notes from the ends of the list, so the order must be restored.
        NOTE moving = notes[k];
        size_t j = k;
        while (j > 0 && note_above(moving, notes[j - 1])) {
            notes[j] = notes[j - 1];
            j--;
        }
        notes[j] = moving;
    }
    // The old array can go now, as its notes were copied into the vector.
    delete[] dest_p->notelist;
    dest_p->nnotes = (short)notes.size();
    dest_p->notelist = new NOTE[notes.empty() ? 1 : notes.size()];
    for (size_t k = 0; k < notes.size(); k++) {
        dest_p->notelist[k] = notes[k];
    }
}

// Turns a merged group into a space. Its time value, dots and tuplet fields are left alone, so the
// voice still fills its measure.
void make_space(GRPSYL *g_p)
{
    g_p->grpcont = SPACE;
    g_p->grpvalue = NORMAL;
    g_p->grpsize = NORMAL;
    g_p->headshape = 0;
    g_p->beamloc = NOITEM;
    g_p->beamslope = 90.0f;
    g_p->stemlen = -1.0f;
    g_p->stemdir = UNKNOWN;
    g_p->breakbeam = 0;
    g_p->notelist = nullptr;
    g_p->nnotes = 0;
    g_p->tie = 0;
    g_p->slash_alt = 0;
    g_p->restdist = NOTSET;
    g_p->nwith = 0;
    g_p->roll = NOITEM;
}

// Joins the two main groups, then the grace groups before them, and finally relinks src's voice so
// that it no longer contains those graces. staff_p is needed because its groups_p entries are the
// heads of the voices' lists and may have to change.
void comb2groups(GRPSYL *dest_p, GRPSYL *src_p, STAFF *staff_p)
{
    addsrc2dest(dest_p, src_p);
    if (src_p->grpcont != SPACE) {
        make_space(src_p);
    }
    GRPSYL *sp = src_p->prev;
    if (sp == nullptr || sp->grpvalue != ZERO) {
        return;
    }
    GRPSYL *dp = dest_p->prev;
    GRPSYL *d = dest_p;
    // Pairs the graces from the main groups leftward. Afterwards d is dest's leftmost paired
    // grace, or dest itself if there was none, and sp and dp are the groups before the pairs.
    while (sp != nullptr && sp->grpvalue == ZERO && dp != nullptr && dp->grpvalue == ZERO) {
        addsrc2dest(dp, sp);
        d = dp;
        sp = sp->prev;
        dp = dp->prev;
    }
    // Voices are numbered from 1, the lists from 0.
    int src_v = src_p->vno - 1, dest_v = dest_p->vno - 1;
    if (sp != nullptr && sp->grpvalue == ZERO) {
        // Grace groups of src with no partner move over to dest's voice.
        GRPSYL *f = sp;
        while (f->prev != nullptr && f->prev->grpvalue == ZERO) {
            f = f->prev;
        }
        GRPSYL *before_p = f->prev;
        // With nothing before src's graces, src becomes the head of its voice; otherwise it is
        // linked to the group before them.
        if (before_p == nullptr) {
            staff_p->groups_p[src_v] = src_p;
            src_p->prev = nullptr;
        } else {
            before_p->next = src_p;
            src_p->prev = before_p;
        }
        if (dp == nullptr) {
            staff_p->groups_p[dest_v] = f;
            f->prev = nullptr;
        } else {
            dp->next = f;
            f->prev = dp;
        }
        sp->next = d;
        d->prev = sp;
        // The moved graces and dest's own now form one beam, unless there is just a single grace.
        // With two moved in front of one of dest's, that one is set to INITEM and then, being
        // last, to ENDITEM, so the order of the two assignments matters.
        if (!(f == sp && d == dest_p)) {
            if (d != dest_p) {
                d->beamloc = INITEM;
            }
            dest_p->prev->beamloc = ENDITEM;
        }
        for (GRPSYL *g_p = f; g_p != d; g_p = g_p->next) {
            g_p->vno = dest_p->vno;
        }
    } else if (sp == nullptr) {
        // All of src's graces were paired, so src's voice now starts at src, or in the branch
        // below continues from the group before them.
        staff_p->groups_p[src_v] = src_p;
        src_p->prev = nullptr;
    } else {
        sp->next = src_p;
        src_p->prev = sp;
    }
}

// Phase 3: merge the chosen pairs; the lower-numbered voice keeps the music.
void dohand(GRPSYL *gs_p, MAINLL *mll_p)
{
    // The word has to be read before set_marks clears it in every group of the chord, since pvno
    // is used for marks just during the walks.
    int w = gs_p->pvno;
    GRPSYL *grps[MAXVOICES + 1];
    setgrpptrs(gs_p, grps);
    set_marks(grps, 0);
    if (w == 0 || ((w >> 6) & 3) == 0) {
        return;
    }
    STAFF *staff_p = mll_p->u.staff_p;
    GRPSYL *dest_p = grps[(w >> 8) & 3], *src_p = grps[(w >> 6) & 3];
    if (dest_p != nullptr && src_p != nullptr) {
        comb2groups(dest_p, src_p, staff_p);
    }
    // The second pair is merged after the first: with 1 and 2 then 1 and 3 chosen, voice 3 joins a
    // group that already holds voice 2's notes.
    if (((w >> 10) & 3) != 0) {
        dest_p = grps[(w >> 12) & 3];
        src_p = grps[(w >> 10) & 3];
        if (dest_p != nullptr && src_p != nullptr) {
            comb2groups(dest_p, src_p, staff_p);
        }
    }
}

}  // namespace

// Each phase is a full walk of the score. Phase 2 looks ahead along beams, ties and slurs, so
// later chords must already be marked, and merging must wait until the choices are made, because
// it changes the groups and clears the marks.
void combine_voices()
{
    for (int phase = 1; phase <= 3; phase++) {
        // Resets the parameters for each walk, so that replaying the changes gives svpath the same
        // values at the same chords every time.
        initstructs();
        for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
            if (mll_p->str == S_SSV) {
                asgnssv(mll_p->u.ssv_p);
                continue;
            }
            if (mll_p->str != S_CHHEAD) {
                continue;
            }
            for (CHORD *ch_p = mll_p->u.chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
                GRPSYL *gs_p = ch_p->gs_p;
                while (gs_p != nullptr) {
                    GRPSYL *first_p = gs_p;
                    int staffno = first_p->staffno;
                    // Moves gs_p past the whole staff before any work is done, so the continue
                    // below cannot loop on the same staff.
                    while (gs_p != nullptr && gs_p->staffno == staffno) {
                        gs_p = gs_p->gs_p;
                    }
                    // One voice by the scheme, one line or tablature: nothing
                    // to draw together.
                    if (is_tab_staff(staffno) || svpath(staffno, STAFFLINES)->stafflines == 1 ||
                        first_p->grpsyl == SYLLABLE || svpath(staffno, VSCHEME)->vscheme == V_1) {
                        continue;
                    }
                    // The neighbour walks start from this staff's entry in the main list, and
                    // dohand reaches the voices' list heads through it.
                    MAINLL *staff_mll_p = chmgrp2staffm(mll_p, first_p);
                    if (phase == 1) {
                        chkhand1(first_p, staff_mll_p);
                    } else if (phase == 2) {
                        chkhand2(first_p, staff_mll_p);
                    } else {
                        dohand(first_p, staff_mll_p);
                    }
                }
            }
        }
    }
    end_tag_moves();
}
