// Groups and notes while parsing: construction, copies from the group
// before, notes, slur targets, time values, additive values and filling.
#include "music/grpsyl.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/place.h"
#include "core/rangecheck.h"
#include "input/gram_state.h"
#include "core/parmstate.h"
#include "core/symtbl.h"
#include "core/ssv.h"
#include "input/assign.h"
#include "input/lex.h"
#include "input/noteopts.h"
#include "input/timedssv.h"
#include "music/lyrics.h"
#include "music/map.h"
#include "music/tuplet.h"
#include "text/fonts.h"

// Head of the list being built. link_notegroup sets it when a group has no predecessor;
// free_grpsyls does not reset it, so it goes stale once that list is freed.
GRPSYL *Curr_gs_list_p = nullptr;
// Index of the first slur of a note that set_slurdir will change. begin_slur stores it before new
// slurs are added.
int Slur_begin = 0;

namespace {

constexpr int NCOORD = 13;

// An internal string copied with its own font and size bytes.
char *dup_string(const char *string)
{
    if (string == nullptr) {
        return nullptr;
    }
    // The first two bytes hold font and size. If either is zero there is no text to skip to, so
    // the copy becomes an empty string in font 1, size 12.
    if (string[0] == 0 || string[1] == 0) {
        return copy_string("", 1, 12);
    }
    // The casts keep a byte above 127 from turning negative where char is signed.
    return copy_string(string + 2, (unsigned char)string[0], (unsigned char)string[1]);
}

// Each note owns one such zeroed array, which free_notelist deletes, so two notes must not share
// one.
float *new_coords()
{
    return new float[NCOORD]{};
}

bool is_pitch(int letter)
{
    return letter >= 'a' && letter <= 'g';
}

// The undotted value of a basictime code.
RATIONAL base_value(int basictime)
{
    // The codes run 0 for 2/1, -1 for 4/1 and n for 1/n, so 8 gives 1/8; any other negative code
    // counts as a whole. reconstruct_basictime produces the same codes.
    if (basictime == 0) {
        return Two;
    }
    if (basictime == -1) {
        return Four;
    }
    if (basictime <= 0) {
        return One;
    }
    return RATIONAL{1, basictime};
}

// A copy of a note array; slurs copied only when with_slurs.
NOTE *clone_notes(const NOTE *src_p, int nnotes, bool with_slurs)
{
    if (nnotes <= 0 || src_p == nullptr) {
        return nullptr;
    }
    // The array has exactly nnotes slots, with no spare room as add_note leaves.
    NOTE *notes_p = new NOTE[nnotes];
    for (int n = 0; n < nnotes; n++) {
        notes_p[n] = src_p[n];
        // The struct copy brings over the source's pointers, so both owned arrays must be replaced
        // or they would be deleted twice. The coordinates start from zero instead of being copied.
        notes_p[n].c = new_coords();
        if (with_slurs && src_p[n].nslurto > 0 && src_p[n].slurtolist != nullptr) {
            notes_p[n].slurtolist = new SLURTO[src_p[n].nslurto];
            for (int s = 0; s < src_p[n].nslurto; s++) {
                notes_p[n].slurtolist[s] = src_p[n].slurtolist[s];
            }
        } else {
            notes_p[n].slurtolist = nullptr;
            // The count goes to zero along with the pointer, because loops over the slurs trust
            // nslurto without testing the list.
            notes_p[n].nslurto = 0;
        }
    }
    return notes_p;
}

// One group copied field by field; deep also copies notes and withs.
GRPSYL *clone_group(const GRPSYL *gs_p, int deep)
{
    // Without deep, the copy still points at the source's notelist and withlist, so only one of
    // the two groups may free them. The prev link is also the source's until the caller relinks
    // it.
    GRPSYL *new_p = new GRPSYL(*gs_p);
    new_p->next = nullptr;
    new_p->gs_p = nullptr;
    // restc is an array that free_grpsyls deletes, so the copy must not keep the source's pointer.
    new_p->restc = nullptr;
    if (deep) {
        new_p->notelist = clone_notes(gs_p->notelist, gs_p->nnotes, true);
        new_p->withlist = nullptr;
        if (gs_p->nwith > 0 && gs_p->withlist != nullptr) {
            new_p->withlist = new char *[gs_p->nwith];
            for (int w = 0; w < gs_p->nwith; w++) {
                new_p->withlist[w] = dup_string(gs_p->withlist[w]);
            }
        }
    }
    return new_p;
}

// Puts new_p right after gs_p in its list.
void insert_after(GRPSYL *gs_p, GRPSYL *new_p)
{
    // The old successor has to be read before gs_p->next is overwritten below, or the tail of the
    // list would be lost.
    new_p->next = gs_p->next;
    new_p->prev = gs_p;
    if (gs_p->next != nullptr) {
        gs_p->next->prev = new_p;
    }
    gs_p->next = new_p;
}

// Returns true if some note is a rest or space letter, and sets *real_p if some note is anything
// else. A mixed chord gives both, and a group without notes gives neither.
bool has_pseudo(const GRPSYL *gs_p, bool *real_p)
{
    bool pseudo = false;
    *real_p = false;
    for (int n = 0; n < gs_p->nnotes; n++) {
        int letter = gs_p->notelist[n].letter;
        if (letter == 'r' || letter == 's') {
            pseudo = true;
        } else {
            *real_p = true;
        }
    }
    return pseudo;
}

// A group without notes counts as space only when grpcont says so; otherwise every note must have
// the letter s.
bool is_space_group(const GRPSYL *gs_p)
{
    if (gs_p->grpcont == SPACE) {
        return true;
    }
    if (gs_p->nnotes == 0) {
        return false;
    }
    for (int n = 0; n < gs_p->nnotes; n++) {
        if (gs_p->notelist[n].letter != 's') {
            return false;
        }
    }
    return true;
}

// Ties every group of the run but the last, and drops repeated accidentals.
void tie_run(GRPSYL *first_p, GRPSYL *last_p)
{
    if (first_p->grpcont == REST || first_p->grpcont == SPACE) {
        return;
    }
    // A tie leads to the following group, so last_p gets none. The group's own tie flag is set
    // only if it has notes and all of them could be tied.
    for (GRPSYL *g_p = first_p; g_p != last_p && g_p != nullptr; g_p = g_p->next) {
        bool all = g_p->nnotes > 0;
        for (int n = 0; n < g_p->nnotes; n++) {
            NOTE *note_p = &g_p->notelist[n];
            if (note_p->letter != 'r' && note_p->letter != 's') {
                note_p->tie = 1;
            } else {
                all = false;
            }
        }
        if (all) {
            g_p->tie = 1;
        }
    }
    // Notes are matched by index, which works because the groups of a run are clones of the first.
    // An accidental shown on the first group is cleared on the later ones, last_p included.
    for (GRPSYL *g_p = first_p->next; g_p != nullptr; g_p = g_p->next) {
        for (int n = 0; n < g_p->nnotes && n < first_p->nnotes; n++) {
            if (first_p->notelist[n].acclist[0] != 0) {
                std::memset(g_p->notelist[n].acclist, 0, sizeof g_p->notelist[n].acclist);
            }
        }
        if (g_p == last_p) {
            break;
        }
    }
}

// True when a + b or a - b, before reduction, has numerator and denominator
// of 32 bits: a time that fits no plain note value (a tuplet of a large
// odd number) must not overflow while a measure's filler is worked out.
bool sum_fits(RATIONAL a, RATIONAL b)
{
    int64_t g = std::gcd(static_cast<int64_t>(a.d), static_cast<int64_t>(b.d));
    if (g == 0) {
        return false;
    }
    // This is the least common multiple of the denominators, computed in 64 bits. For 1/3 and 1/4
    // it is 12.
    int64_t den = a.d / g * static_cast<int64_t>(b.d);
    if (den > INT32_MAX || den < -static_cast<int64_t>(INT32_MAX)) {
        return false;
    }
    // Absolute values bound the sum and the difference at once: 1/3 and 1/4 give 4 + 3 = 7 over
    // 12.
    int64_t num = std::llabs(a.n) * (den / a.d) + std::llabs(b.n) * (den / b.d);
    return num <= INT32_MAX;
}

}  // namespace

// Value initialization zeroes everything, and the assignments then put in defaults that mean "not
// set" where zero would be a real value. link_notegroup, for one, tests restdist against NOTSET.
GRPSYL *newGRPSYL(int grp_or_syl)
{
    GRPSYL *gs_p = new GRPSYL{};
    gs_p->grpsyl = grp_or_syl;
    gs_p->normwith = 1;
    gs_p->stemlen = -1.0;
    gs_p->beamslope = 90.0;
    gs_p->restdist = NOTSET;
    gs_p->sylposition = NOTSET;
    gs_p->clef = NOCLEF;
    gs_p->headshape = 0;
    // The pointer to the file name is shared, not copied. Together with the line number it lets
    // later errors point at the group's own input.
    gs_p->inputfile = const_cast<char *>(Curr_filename);
    gs_p->inputlineno = yylineno;
    return gs_p;
}

// Without a previous group there is nothing to repeat, so an error is reported and the new group
// stays as it was. Time values and notes are not handled here; copy_timeunit and copy_notes do
// that.
void copy_attributes(GRPSYL *newgrp_p, const GRPSYL *oldgrp_p)
{
    if (oldgrp_p == nullptr) {
        yyerror("empty [] not allowed on the first chord of a measure");
        return;
    }
    newgrp_p->grpvalue = oldgrp_p->grpvalue;
    newgrp_p->grpsize = oldgrp_p->grpsize;
    newgrp_p->headshape = oldgrp_p->headshape;
    newgrp_p->stemdir = oldgrp_p->stemdir;
    newgrp_p->stemlen = oldgrp_p->stemlen;
    newgrp_p->ho_usage = oldgrp_p->ho_usage;
    newgrp_p->ho_value = oldgrp_p->ho_value;
    newgrp_p->padding = oldgrp_p->padding;
    newgrp_p->restdist = oldgrp_p->restdist;
    clone_withlist(newgrp_p, oldgrp_p);
    // Slashes carry over; an alternation belongs to its own pair only.
    if (oldgrp_p->slash_alt > 0) {
        newgrp_p->slash_alt = oldgrp_p->slash_alt;
    }
}

void clone_withlist(GRPSYL *dest_p, const GRPSYL *src_p)
{
    dest_p->nwith = src_p->nwith;
    dest_p->attrcopied = src_p->attrcopied;
    dest_p->withlist = nullptr;
    if (src_p->nwith > 0 && src_p->withlist != nullptr) {
        dest_p->withlist = new char *[src_p->nwith];
        for (int w = 0; w < src_p->nwith; w++) {
            const char *text = src_p->withlist[w];
            // Unlike dup_string, this skips the source's font and size bytes and gives the text
            // the font and size now in force.
            dest_p->withlist[w] = copy_string(text != nullptr ? text + 2 : "",
                                              Curr_font, Curr_size);
        }
    }
}

// Returns the additive time values that go with the chosen time. With a previous group these are
// the caller's own; otherwise timelist_p is dropped and the default time unit's extra list, or
// null, takes its place.
TIMELIST *copy_timeunit(GRPSYL *gs_p, const GRPSYL *prev_p, TIMELIST *timelist_p)
{
    if (prev_p != nullptr) {
        gs_p->basictime = prev_p->basictime;
        gs_p->dots = prev_p->dots;
        // The time is worked out from the code and dots, not taken from prev_p->fulltime. Code 4
        // with one dot gives 3/8.
        gs_p->fulltime = calcfulltime(base_value(prev_p->basictime), prev_p->dots);
        return timelist_p;
    }
    SSV *ssv_p = (gs_p->grpsyl == SYLLABLE) ? get_lyr_dflt_timeunit_ssv()
                                            : get_dflt_timeunit_ssv();
    if (ssv_p == nullptr) {
        gs_p->fulltime = One_fourth;
        gs_p->basictime = 4;
        gs_p->dots = 0;
        return nullptr;
    }
    gs_p->fulltime = ssv_p->timeunit;
    // The base code must come first, since the dots are counted from it: 3/8 gives code 4, then
    // one dot.
    gs_p->basictime = reconstruct_basictime(ssv_p->timeunit);
    gs_p->dots = recalc_dots(ssv_p->timeunit, gs_p->basictime);
    return ssv_p->extra_time_p;
}

void copy_notes(GRPSYL *gs_p, const GRPSYL *prev_p)
{
    if (prev_p == nullptr) {
        // The letter h is not a pitch to is_pitch, so add_note takes its plain branch even on a
        // tab staff and stores 4 as the octave.
        add_note(gs_p, 'h', nullptr, 4, 0, 0, nullptr);
        return;
    }
    gs_p->grpcont = prev_p->grpcont;
    gs_p->is_meas = prev_p->is_meas;
    gs_p->uncompressible = prev_p->uncompressible;
    // This has to precede the new count, because free_notelist resets nnotes to zero. It also
    // means prev_p must be a different group, or its notes would be gone before they are copied.
    if (gs_p->notelist != nullptr) {
        free_notelist(gs_p);
    }
    gs_p->nnotes = prev_p->nnotes;
    gs_p->stemto = prev_p->stemto;
    gs_p->stemto_idx = prev_p->stemto_idx;
    // Slurs stay behind with the previous chord, and the loop below also drops ties and bend
    // flags. Accidentals are repeated only on tab staffs.
    gs_p->notelist = clone_notes(prev_p->notelist, prev_p->nnotes, false);
    for (int n = 0; n < gs_p->nnotes; n++) {
        NOTE *note_p = &gs_p->notelist[n];
        note_p->is_bend = 0;
        note_p->smallbend = 0;
        note_p->tie = 0;
        if (!Doing_tab_staff) {
            std::memset(note_p->acclist, 0, sizeof note_p->acclist);
            note_p->acc_paren = 0;
        }
    }
    if (prev_p->nnotes == 0 && gs_p->grpsyl == GROUP && gs_p->grpcont == NOTES
            && !gs_p->is_meas) {
        yyerror("tried to use previous chord for defaults, but it had no notes");
    }
}

// Appends the group after prev_p, or starts a new list when prev_p is null. Whatever prev_p->next
// pointed to is replaced, so prev_p should be the last group.
void link_notegroup(GRPSYL *gs_p, GRPSYL *prev_p)
{
    debug(4, "link_notegroup file=%s line=%d", gs_p->inputfile, gs_p->inputlineno);
    gs_p->prev = prev_p;
    gs_p->next = nullptr;
    if (prev_p != nullptr) {
        prev_p->next = gs_p;
    } else {
        Curr_gs_list_p = gs_p;
    }
    tuplet_mark(gs_p);
    // Only the letters a to g are refused, so rests and spaces may last four wholes. The break
    // limits the error to one for each chord.
    if (EQ(gs_p->fulltime, Four)) {
        for (int n = 0; n < gs_p->nnotes; n++) {
            if (is_pitch(gs_p->notelist[n].letter)) {
                yyerror("1/4 not allowed on notes");
                break;
            }
        }
    }
    if (gs_p->restdist != NOTSET) {
        for (int n = 0; n < gs_p->nnotes; n++) {
            if (gs_p->notelist[n].letter != 'r') {
                yyerror("dist only allowed on rests");
            }
        }
    }
}

// Returns null for an empty list. The deep flag is passed to clone_group, so a shallow copy shares
// note and with arrays with the original.
GRPSYL *clone_gs_list(const GRPSYL *list_p, int deep)
{
    GRPSYL *first_p = nullptr;
    GRPSYL *last_p = nullptr;
    for (const GRPSYL *g_p = list_p; g_p != nullptr; g_p = g_p->next) {
        GRPSYL *new_p = clone_group(g_p, deep);
        if (last_p == nullptr) {
            first_p = new_p;  // keeps the original's prev; callers relink it
        } else {
            last_p->next = new_p;
            new_p->prev = last_p;
        }
        last_p = new_p;
    }
    return first_p;
}

// On a tab staff a pitch letter names a string: octave carries the fret, ticks the prime marks,
// and bendstring the bend. Elsewhere octave is an octave and ticks must be zero.
GRPSYL *add_note(GRPSYL *gs_p, int letter, const char *acclist, int octave,
                 int ticks, int acc_paren, const char *bendstring)
{
    // Room is added four notes at a time, and only when the count is a multiple of four. A list
    // trimmed by resize_notelist or made by clone_notes may have no spare slot, so notes must not
    // be added to it unless its count is such a multiple.
    if (gs_p->nnotes % 4 == 0) {
        NOTE *grown_p = new NOTE[gs_p->nnotes + 4]{};
        for (int n = 0; n < gs_p->nnotes; n++) {
            grown_p[n] = gs_p->notelist[n];
        }
        delete[] gs_p->notelist;
        gs_p->notelist = grown_p;
    }
    NOTE *note_p = &gs_p->notelist[gs_p->nnotes];
    *note_p = NOTE{};
    note_p->c = new_coords();
    note_p->letter = static_cast<char>(letter);
    if (acclist != nullptr) {
        // The whole fixed-size array is copied, so acclist must point to a full one, not to a
        // shorter string.
        std::memcpy(note_p->acclist, acclist, sizeof note_p->acclist);
    }
    note_p->acc_paren = acc_paren ? 1 : 0;

    if (Doing_tab_staff && is_pitch(letter)) {
        if (note_p->acclist[0] != 0
                && !((unsigned char)note_p->acclist[0] == FONT_MUSIC0
                     && (note_p->acclist[1] == 56 || note_p->acclist[1] == 57))) {
            yyerror("accidental on tab staff can only be # or &");
        }
        // An accidental takes two bytes, font and character, so anything in the third byte is a
        // second accidental.
        if (note_p->acclist[2] != 0) {
            yyerror("tab staff can only have a single accidental");
        }
        // NOFRET is acceptable only along with a bend, and the last test lets it through. Each
        // rejected fret becomes 0, so that a usable number is packed below.
        int fret = octave;
        if (fret == NOFRET && bendstring == nullptr) {
            yyerror("a fret number and/or bend must be specified");
            fret = 0;
        } else if (fret < 0) {
            l_yyerror(gs_p->inputfile, gs_p->inputlineno, "cannot use - on tablature");
            fret = 0;
        } else if (fret > 105) {
            l_yyerror(gs_p->inputfile, gs_p->inputlineno, "cannot use + on tablature");
            fret = 0;
        } else if (fret > 99 && fret != NOFRET) {
            l_yyerror(gs_p->inputfile, gs_p->inputlineno,
                      "invalid fret number %d, must be %d-%d or have a bend", fret, 0, 99);
            fret = 0;
        }
        // The fret fills the low byte and the tick count the four bits above it: two ticks and
        // fret 5 give 2 * 256 + 5 = 517.
        note_p->stepsup = static_cast<short>((ticks & 15) * 256 + (fret & 255));
        // On a tab staff the octave field holds the packed bend, or 0 when there is none.
        note_p->octave = parse_bend_string(bendstring);
    } else {
        if (ticks > 0) {
            yyerror("' not allowed on non-tablature staff");
        }
        note_p->octave = octave;
    }
    note_p->slurtolist = nullptr;
    note_p->nslurto = 0;
    note_p->tie = 0;
    note_p->tiestyle = 0;
    note_p->tiedir = 0;
    note_p->notesize = NORMAL;
    note_p->tied_to_voice = 0;
    note_p->tied_from_other = 0;
    note_p->slurred_from_other = 0;
    gs_p->nnotes++;
    return gs_p;
}

// Trims the spare slots add_note leaves; a count that is a multiple of four already fits. The
// notes' own arrays move along with the structs, so only the old outer array is deleted.
void resize_notelist(GRPSYL *gs_p)
{
    if (gs_p->nnotes <= 0 || gs_p->nnotes % 4 == 0) {
        return;
    }
    NOTE *exact_p = new NOTE[gs_p->nnotes];
    for (int n = 0; n < gs_p->nnotes; n++) {
        exact_p[n] = gs_p->notelist[n];
    }
    delete[] gs_p->notelist;
    gs_p->notelist = exact_p;
}

// The list grows by exactly one entry per call. The new slur has no direction and voice 0 until
// set_slurdir fills them in.
void add_slurto(GRPSYL *gs_p, int letter, int octave, int noteindex, int slurstyle)
{
    if (noteindex < 0 || gs_p == nullptr || noteindex >= gs_p->nnotes) {
        yyerror("no note to slur from");
        return;
    }
    NOTE *note_p = &gs_p->notelist[noteindex];
    SLURTO *list_p = new SLURTO[note_p->nslurto + 1]{};
    for (int s = 0; s < note_p->nslurto; s++) {
        list_p[s] = note_p->slurtolist[s];
    }
    SLURTO *new_p = &list_p[note_p->nslurto];
    new_p->letter = static_cast<char>(letter);
    new_p->octave = static_cast<short>(octave);
    new_p->slurstyle = static_cast<short>(slurstyle);
    new_p->slurdir = UNKNOWN;
    new_p->slurred_to_voice = 0;
    delete[] note_p->slurtolist;
    note_p->slurtolist = list_p;
    note_p->nslurto++;
}

// Must run before the add_slurto calls it covers. If the note has two slurs and three are added,
// Slur_begin is 2 and set_slurdir changes entries 2 to 4. An invalid index leaves the earlier
// value standing.
void begin_slur(GRPSYL *gs_p, int noteindex)
{
    if (gs_p != nullptr && noteindex >= 0 && noteindex < gs_p->nnotes) {
        Slur_begin = gs_p->notelist[noteindex].nslurto;
    }
}

void set_slurdir(GRPSYL *gs_p, int noteindex, int direction, int voice)
{
    if (gs_p == nullptr) {
        return;
    }
    // Index -1 means the whole chord: the newest slur of each note is changed, and Slur_begin
    // plays no part.
    if (noteindex == -1) {
        for (int n = 0; n < gs_p->nnotes; n++) {
            NOTE *note_p = &gs_p->notelist[n];
            if (note_p->nslurto > 0) {
                note_p->slurtolist[note_p->nslurto - 1].slurdir = static_cast<short>(direction);
                note_p->slurtolist[note_p->nslurto - 1].slurred_to_voice = static_cast<short>(voice);
            }
        }
        return;
    }
    if (noteindex < 0 || noteindex >= gs_p->nnotes) {
        return;
    }
    NOTE *note_p = &gs_p->notelist[noteindex];
    for (int s = Slur_begin < 0 ? 0 : Slur_begin; s < note_p->nslurto; s++) {
        note_p->slurtolist[s].slurdir = static_cast<short>(direction);
        note_p->slurtolist[s].slurred_to_voice = static_cast<short>(voice);
    }
}

RATIONAL calcfulltime(RATIONAL basic, int dots)
{
    // 2b - b/2^dots, exactly; so many dots that the value would not fit in
    // 32 bits add nothing more (they are reported by the time-value action).
    if (dots < 0) {
        dots = 0;
    }
    int64_t n = basic.n;
    int64_t d = basic.d;
    int64_t pow = 1;
    for (int i = 0; i < dots; i++) {
        // Tests the next doubling before making it: the denominator would become d * pow * 2, and
        // the numerator stays below n * pow * 4.
        if (d * pow * 2 > INT32_MAX || n * (pow * 4) > INT32_MAX) {
            break;
        }
        pow *= 2;
    }
    // b * (2*pow - 1) / pow
    RATIONAL r{static_cast<int32_t>(n * (2 * pow - 1)), static_cast<int32_t>(d * pow)};
    rred(&r);
    return r;
}

// Strips the dots by cutting the numerator down to the largest power of two within it. For 7/16
// that is 4, and 4/16 reduces to 1/4, so the code is 4.
int reconstruct_basictime(RATIONAL fulltime)
{
    if (fulltime.n < 0) {
        pfatal("negative fulltime numerator");
    }
    int p = 256;
    while (p > 0 && p > fulltime.n) {
        p /= 2;
    }
    RATIONAL r{p, fulltime.d};
    rred(&r);
    if (r.d == 1 && r.n == 2) {
        return 0;
    }
    if (r.d == 1 && r.n == 4) {
        return -1;
    }
    return r.d;
}

// Adds ever smaller halves until the total is no longer below fulltime. For 7/16 with code 4 the
// total goes 1/4, 3/8, 7/16, giving two dots. A time that lies between two dotted values gets the
// count of the larger one.
int recalc_dots(RATIONAL fulltime, int basictime)
{
    RATIONAL total = base_value(basictime);
    RATIONAL step = total;
    int dots = 0;
    // The step halves each time; stop before its denominator would overflow
    // (a value of two base values or more is never reached).
    while (step.d < (1 << 29)) {
        step = rmul(step, One_half);
        if (!GT(fulltime, total)) {
            break;
        }
        total = radd(total, step);
        dots++;
    }
    return dots;
}

// Turns one group into a tied run and returns the run's last group, from which the caller can go
// on linking. Without subtraction each listed value gets its own group, so 1/4 + 1/8 stays two
// tied groups. With subtraction only the total matters: 1/2 - 1/8 becomes a single dotted quarter.
GRPSYL *expandgrp(GRPSYL *gs_p, const TIMELIST *timelist_p)
{
    if (timelist_p == nullptr) {
        return gs_p;
    }
    if (gs_p->grpvalue == ZERO) {
        yyerror("can't use additive time values on grace notes");
        return gs_p;
    }
    if (gs_p->slash_alt < 0) {
        yyerror("can't use additive time values and alt on same chord");
        return gs_p;
    }
    RATIONAL total = gs_p->fulltime;
    bool negative = false;
    for (const TIMELIST *t_p = timelist_p; t_p != nullptr; t_p = t_p->next) {
        total = radd(total, t_p->fulltime);
        if (t_p->fulltime.n < 0) {
            negative = true;
        }
    }
    GRPSYL *last_p = gs_p;
    if (negative) {
        // A total of zero or less cannot be written as notes, so the group is returned unchanged.
        if (total.n <= 0) {
            return gs_p;
        }
        filltime(gs_p, total);
        // Finds the end of what filltime inserted by walking to the end of the list, so gs_p must
        // have been the last group, or later groups would be tied in as well.
        while (last_p->next != nullptr) {
            last_p = last_p->next;
        }
    } else {
        for (const TIMELIST *t_p = timelist_p; t_p != nullptr; t_p = t_p->next) {
            // Cloning the latest group, not the first, carries the beam and tuplet positions
            // forward: once a start has become INITEM, later clones keep it.
            GRPSYL *new_p = clone_group(last_p, 1);
            insert_after(last_p, new_p);
            new_p->fulltime = t_p->fulltime;
            new_p->basictime = static_cast<short>(reconstruct_basictime(t_p->fulltime));
            new_p->dots = static_cast<short>(recalc_dots(t_p->fulltime, new_p->basictime));
            if (last_p->beamloc == STARTITEM) {
                new_p->beamloc = INITEM;
            }
            if (last_p->tuploc == STARTITEM) {
                new_p->tuploc = INITEM;
            }
            last_p = new_p;
        }
    }
    tie_run(gs_p, last_p);
    return last_p;
}

// Takes the largest plain value that fits, adds dots while they fit, then clones the group for
// what is left. For 5/8 the first group gets 1/2; a dot of 1/4 exceeds the remaining 1/8, so a
// second group takes 1/8. A duration of zero or less changes nothing.
void filltime(GRPSYL *gs_p, RATIONAL duration)
{
    // Chords of pitches start from 2/1 at most, since link_notegroup refuses 4/1 on them; a
    // duration of 5/1 becomes 2/1 and a dotted 2/1.
    RATIONAL v = Two;
    bool real = false;
    if (GE(duration, Four) && has_pseudo(gs_p, &real)) {
        v = Four;
        if (real) {
            yyerror("unable to deduce time value for mixed note/non-note chord-at-a-time input, when quad whole or longer; try simplifying or use voice-at-a-time");
        }
    }
    RATIONAL remaining = duration;
    GRPSYL *cur_p = gs_p;
    bool first = true;
    while (GT(remaining, Zero)) {
        while (GT(v, remaining)) {
            v = rmul(v, One_half);
            if (v.d > 4000) {
                // No note value is that short: a space simply takes the
                // rest; for anything else the input asks the impossible.
                if (!is_space_group(cur_p)) {
                    l_yyerror(cur_p->inputfile, cur_p->inputlineno,
                              "unable to split additive time value %d/%d into note values; try a simpler one",
                              duration.n, duration.d);
                }
                // Taking the whole remainder ends this loop and leaves nothing for another group.
                v = remaining;
            }
        }
        // Subtracting v could overflow here, so a space takes the entire remainder at once.
        if (!sum_fits(remaining, v) && is_space_group(cur_p)) {
            v = remaining;
        }
        if (!first) {
            GRPSYL *new_p = clone_group(cur_p, 1);
            insert_after(cur_p, new_p);
            if (cur_p->beamloc == STARTITEM) {
                new_p->beamloc = INITEM;
            }
            if (cur_p->tuploc == STARTITEM) {
                new_p->tuploc = INITEM;
            }
            cur_p = new_p;
        }
        first = false;
        cur_p->fulltime = v;
        // A clone arrives with the dots of the group before, so they are cleared, and basictime is
        // set from the undotted v before new dots are counted.
        cur_p->dots = 0;
        cur_p->basictime = static_cast<short>(reconstruct_basictime(v));
        remaining = rsub(remaining, v);
        // When at least v remains, another full group of v comes next instead of a dot.
        if (GT(v, remaining)) {
            while (v.d < (1 << 28)) {
                // v keeps its halved size for the next group. That suffices, because the remainder
                // only shrinks and the search above only goes downward.
                v = rmul(v, One_half);
                if (GT(v, remaining) || ZE(remaining) || !sum_fits(remaining, v) ||
                    !sum_fits(cur_p->fulltime, v)) {
                    break;
                }
                cur_p->fulltime = radd(cur_p->fulltime, v);
                remaining = rsub(remaining, v);
                cur_p->dots++;
            }
        }
    }
}

// The arrays inside the notes go first, while they can still be reached. Afterwards the group is
// empty, so a second call does nothing harmful and add_note can start afresh.
void free_notelist(GRPSYL *gs_p)
{
    if (gs_p->notelist != nullptr) {
        for (int n = 0; n < gs_p->nnotes; n++) {
            delete[] gs_p->notelist[n].c;
            delete[] gs_p->notelist[n].slurtolist;
        }
        delete[] gs_p->notelist;
    }
    gs_p->notelist = nullptr;
    gs_p->nnotes = 0;
}

// Frees from gs_p to the end of the list. A group before gs_p keeps its next pointer, so the
// caller must cut that link.
void free_grpsyls(GRPSYL *gs_p)
{
    // A mid-measure change of the line may still point into the list.
    if (Timedssv_p != nullptr) {
        // Must run before the loop, while the groups can still be read.
        tssv_groups_freed(gs_p);
    }
    while (gs_p != nullptr) {
        GRPSYL *next_p = gs_p->next;
        if (gs_p->grpsyl == GROUP) {
            free_notelist(gs_p);
            // The with-list texts may be shared with other copies of the
            // list, so only the array goes.
            delete[] gs_p->withlist;
            delete[] gs_p->restc;
        }
        delete gs_p;
        gs_p = next_p;
    }
}

// Packs a bend as integer * 4096 + numerator * 64 + denominator, after skipping the font and size
// bytes. "1 1/2" gives 4096 + 64 + 2 = 4162. A null string gives 0, which no parsed string can, as
// the denominator is at least 1.
int parse_bend_string(const char *bendstring)
{
    if (bendstring == nullptr) {
        return 0;
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bendstring);
    if (p[0] == 0 || p[1] == 0) {
        p += std::strlen(bendstring);
    } else {
        p += 2;
    }
    while (*p != 0 && (*p < ' ' || *p > '~')) {
        p++;
    }
    if (std::strcmp(reinterpret_cast<const char *>(p), "full") == 0) {
        // A full bend is the integer 1 with the fraction 0/1, packed as 4097.
        return 1 * 4096 + 0 * 64 + 1;
    }
    // Digits saturate, so that a long number is reported by the range
    // checks below instead of wrapping around.
    constexpr int BIG = 1000000;
    int integer = 0, numerator = 0, denominator = 1;
    // State 1 reads the integer, 2 the numerator, 3 the denominator, and 4 stops after an error.
    // Only one blank may separate integer and numerator; a second one is reported as an invalid
    // character.
    int state = 1;
    auto add_digit = [](int value, int digit) {
        return value >= BIG ? BIG : value * 10 + digit;
    };
    for (; *p != 0 && state != 4; p++) {
        if (*p >= '0' && *p <= '9') {
            int digit = *p - '0';
            if (state == 1) {
                integer = add_digit(integer, digit);
            } else if (state == 2) {
                numerator = add_digit(numerator, digit);
            } else {
                denominator = add_digit(denominator, digit);
            }
        } else if ((*p == ' ' || *p == '\t') && state == 1) {
            state = 2;
        } else if (*p == '/') {
            // Clears the default of 1 so the digits build up from zero. If none follow, the 0
            // fails the range check below.
            denominator = 0;
            if (state == 1) {
                // With no blank before the slash, the number read so far was the numerator: "3/4"
                // gives 3 * 64 + 4 = 196.
                numerator = integer;
                integer = 0;
                state = 3;
            } else if (state == 2) {
                state = 3;
            } else {
                yyerror("more than one / in bend string");
                state = 4;
            }
        } else {
            yyerror("invalid character in bend string");
            state = 4;
        }
    }
    // A value out of range is reported and left out of the packed bend, so
    // that every field stays inside its bits.
    if (!rangecheck(integer, 0, 15, "integer part of bend")) {
        integer = 0;
    }
    if (!rangecheck(numerator, 0, 63, "numerator of bend fraction")) {
        numerator = 0;
    }
    if (!rangecheck(denominator, 1, 63, "denominator of bend fraction")) {
        denominator = 1;
    }
    // Numerator and denominator have six bits each and the integer four, so the largest result is
    // 65535.
    return integer * 4096 + numerator * 64 + denominator;
}
