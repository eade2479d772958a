// Transposition of notes, rests, slur targets and chord symbols, the
// transposed key, and the explicit accidentals that `useaccs` asks for.
#include "music/transpose.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/accidentals.h"
#include "core/acctable.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/options.h"
#include "core/range.h"
#include "core/rational.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "text/chordstr.h"
#include "text/fonts.h"

namespace {

// Interval types, by their names in messages.
constexpr int DIMINISHED = 0;
// The types are numbered symmetrically around perfect, so 4 - type gives the type of an inverted
// interval. The numbers also index Inttab, Delshtab and inths, which must keep the same order.
constexpr int PERFECT = 2;
constexpr int AUGMENTED = 4;
const char *const Inttab[] = {"diminished", "minor", "perfect", "major", "augmented"};

// Marks an interval that does not exist.
constexpr int NOINT = 99;

// Change in the number of sharps of a key (or of a letter's place on the
// circle of fifths) when moving by [type][number 1..7].
constexpr int Delshtab[5][8] = {
    {0, -7, -12, -10, -8, -6, -11, -9},
    {0, NOINT, -5, -3, NOINT, NOINT, -4, -2},
    {0, 0, NOINT, NOINT, -1, 1, NOINT, NOINT},
    {0, NOINT, 2, 4, NOINT, NOINT, 3, 5},
    {0, 7, 9, 11, 6, 8, 10, 12},
};

// Size in half steps of [type][number 1..7].
constexpr int inths[5][8] = {
    {0, -1, 0, 2, 4, 6, 7, 9},
    {0, NOINT, 1, 3, NOINT, NOINT, 8, 10},
    {0, 0, NOINT, NOINT, 5, 7, NOINT, NOINT},
    {0, NOINT, 2, 4, NOINT, NOINT, 9, 11},
    {0, 1, 3, 5, 6, 8, 10, 12},
};

// Letters on the circle of fifths: note letters and chord letters.
constexpr const char Circle[] = "fcgdaeb";
// Same order as Circle in capitals, so a chord letter and a note letter of the same name have the
// same place and can both use the Delshtab steps.
constexpr const char circle[] = "FCGDAEB";
// Printable accidentals by accidental value + 2 (a natural prints as nothing).
const char *const Acctostr[] = {"&&", "&", "", "#", "x"};
// Steps of a letter above c.
constexpr int Letshift[7] = {5, 6, 0, 1, 2, 3, 4};   // a .. g

// The simple interval in force per staff (0: the score), as last recorded.
struct INTERVAL_STATE {
    // Type, number 1..7 and signed octaves in the upward form that simptrans gives. A drop of a
    // major second is held as minor, 7, -1.
    int inttype[MAXSTAFFS + 1];
    int intnum[MAXSTAFFS + 1];
    int octint[MAXSTAFFS + 1];
};

// A zeroed state would read as diminished with number 0, which delsh refuses, so each entry is set
// to a perfect unison.
constexpr INTERVAL_STATE unison_state()
{
    INTERVAL_STATE st{};
    for (int s = 0; s <= MAXSTAFFS; s++) {
        st.inttype[s] = PERFECT;
        st.intnum[s] = 1;
        st.octint[s] = 0;
    }
    return st;
}

// Written as the pass meets new parameters and read by the note, rest, slur and chord routines. It
// keeps the last recorded values after the pass, and tranchnote answers from them.
INTERVAL_STATE Intervals = unison_state();
char newchord[3];
// Not cleared by transgroups, so the warning comes at most once per run of the program.
bool Midi_acc_warned = false;

// Expects 'a'..'g', since the value indexes Letshift unchecked. Octaves begin at c, so a and b
// count as the highest steps, 5 and 6.
int letshift(int letter)
{
    return Letshift[letter - 'a'];
}

// Place of a letter on a circle of fifths; internal error for a non-letter.
int circle_place(const char *table, int letter)
{
    // strchr would match the terminating NUL for a letter of 0 and yield place 7, so 0 is sorted
    // out first.
    const char *at = letter != 0 ? std::strchr(table, letter) : nullptr;
    if (at == nullptr) {
        pfatal("letter %d is not a pitch letter", letter);
    }
    return static_cast<int>(at - table);
}

// Refuses pairs such as a perfect third before NOINT could enter the circle arithmetic. The range
// tests stand first because they protect the table lookup.
int delsh(int type, int number)
{
    if (type < 0 || type > 4 || number < 1 || number > 7 || Delshtab[type][number] == NOINT) {
        pfatal("no interval of type %d and number %d", type, number);
    }
    return Delshtab[type][number];
}

// Half steps of an interval given with any number (negative downward).
int half_steps(int type, int num)
{
    // Whole octaves are peeled off until the number fits the table. A major ninth up goes from 9
    // to 2 with 12 half steps set aside, then adds 2 to make 14; a major ninth down gives -14. The
    // number must not be 0.
    int h = 0;
    if (num > 0) {
        while (num > 7) {
            num -= 7;
            h += 12;
        }
        return h + inths[type][num];
    }
    while (num < -7) {
        num += 7;
        h -= 12;
    }
    return h - inths[type][-num];
}

// Staff 0, the score, is valid, as the interval arrays have MAXSTAFFS + 1 entries.
void check_staff(int staff)
{
    if (staff < 0 || staff > MAXSTAFFS) {
        pfatal("staff %d out of range for transposition", staff);
    }
}

// A letter moved up `number` steps, and the octave it lands in.
int moved_letter(int letter, int number)
{
    // Number 1 is a unison, so the move is number - 1 steps; subtracting 'b' rather than 'a' takes
    // care of that 1. With 'g' and number 3, 5 + 3 = 8, and 8 % 7 = 1 gives 'b'. The number must
    // be at least 1, or 'a' would produce a negative remainder.
    return (letter - 'b' + number) % 7 + 'a';
}

// `letter` is the letter before the move. From a, a third reaches 3 + 5 - 1 = 7, past the b at 6,
// so the octave goes up by one. With numbers up to 7 the sum is at most 12, so one carry is
// enough.
int moved_octave(int letter, int octave, int number, int octaves)
{
    return octave + octaves + (number + letshift(letter) - 1 > 6 ? 1 : 0);
}

// Slur targets of a note move like the note.
void translurto(const GRPSYL *gs_p, NOTE *note_p, int number, int octaves)
{
    for (int i = 0; i < note_p->nslurto; i++) {
        SLURTO *sl_p = &note_p->slurtolist[i];
        // Here the octave field can hold a direction code instead of an octave. Such targets, and
        // those with letter 'U', have no pitch to move.
        if ((sl_p->octave >= IN_UPWARD && sl_p->octave <= OUT_DOWNWARD) || sl_p->letter == 'U') {
            continue;
        }
        if (sl_p->letter < 'a' || sl_p->letter > 'g') {
            continue;
        }
        int letter = moved_letter(sl_p->letter, number);
        int octave = moved_octave(sl_p->letter, sl_p->octave, number, octaves);
        if (octave < 0 || octave > 9) {
            l_ufatal(gs_p->inputfile, gs_p->inputlineno,
                     "note in slurred-to list transposed to out of range octave (%c%d)", letter,
                     octave);
        }
        sl_p->letter = static_cast<char>(letter);
        sl_p->octave = static_cast<short>(octave);
    }
}

void transnote(const GRPSYL *gs_p, NOTE *note_p, int type, int number, int octaves)
{
    // The old pitch is kept because the octave carry depends on the old letter, and because the
    // messages name the note as it was before the move.
    const int old_letter = note_p->letter;
    const int old_octave = note_p->octave;
    if (old_letter < 'a' || old_letter > 'g') {
        pfatal("note letter %d cannot be transposed", old_letter);
    }
    const int letter = moved_letter(old_letter, number);

    const char *oldacc = "";
    // A note without an accidental stays without one: its letter moves here, and its inflection
    // follows from the key, which orig_eff_key shifts by the same interval.
    if (note_p->acclist[0] != 0) {
        int v = accs_offset(note_p->acclist);
        if (v < -2 || v > 2) {
            l_ufatal(gs_p->inputfile, gs_p->inputlineno,
                     "transposition is not allowed because note %c%d has nonstandard accidental(s), or multiple accidentals adding up to more than double sharp or flat",
                     old_letter, old_octave);
        }
        oldacc = Acctostr[v + 2];
        // Each wrap of seven places on the circle is worth one accidental. For b natural up a
        // major second, 6 + 2 = 8 wraps to 1, the place of c, and a goes from 2 to 3, a sharp: c
        // sharp. For f sharp, 0 + 2 needs no wrap, so g keeps the sharp.
        int p = circle_place(Circle, old_letter) + delsh(type, number);
        int a = v + 2;
        while (p < 0) {
            p += 7;
            a--;
        }
        while (p > 6) {
            p -= 7;
            a++;
        }
        if (a < 0 || a > 4) {
            l_ufatal(gs_p->inputfile, gs_p->inputlineno,
                     "note %c%s%d is transposed to have triple sharp or flat", old_letter,
                     oldacc, old_octave);
        }
        standard_to_acclist(Acclets[a], note_p->acclist);
    }

    // Computed from the old letter even when there was no accidental, and checked before the note
    // is changed. Octaves are single digits, 0 to 9.
    int octave = moved_octave(old_letter, old_octave, number, octaves);
    if (octave < 0 || octave > 9) {
        l_ufatal(gs_p->inputfile, gs_p->inputlineno, "note %c%s%d octave is transposed out of range",
                 old_letter, oldacc, old_octave);
    }
    note_p->letter = static_cast<char>(letter);
    note_p->octave = octave;
    translurto(gs_p, note_p, number, octaves);
}

// Slurs from the last groups of the measure before a change of
// transposition reach notes that move by the new interval: move their
// targets by the difference.
void fixslurto(int staff, MAINLL *mll_p, int n, int o)
{
    // The first loop backs over the entries between measures to the nearest staff; the second
    // searches that unbroken run of staffs for this one. If there is no earlier measure, or the
    // staff is not in it, nothing needs moving.
    MAINLL *m_p = mll_p->prev;
    while (m_p != nullptr && m_p->str != S_STAFF) {
        m_p = m_p->prev;
    }
    while (m_p != nullptr && m_p->str == S_STAFF && m_p->u.staff_p->staffno != staff) {
        m_p = m_p->prev;
    }
    if (m_p == nullptr || m_p->str != S_STAFF) {
        return;
    }
    // These targets already moved by the old interval, so only the difference is applied. From a
    // fifth to a second, d = 2 - 5 + 1 = -2, which becomes 5 with e = -1: up a fifth and down an
    // octave, a net fall of a fourth. translurto needs d in 1..7.
    int d = n - Intervals.intnum[staff] + 1;
    int e = o - Intervals.octint[staff];
    if (d <= 0) {
        d += 7;
        e -= 1;
    }
    for (GRPSYL *gs_p : m_p->u.staff_p->groups_p) {
        if (gs_p == nullptr) {
            continue;
        }
        // Only the last group of a voice can slur into the next measure, so the earlier groups are
        // passed over.
        while (gs_p->next != nullptr) {
            gs_p = gs_p->next;
        }
        if (gs_p->grpcont != NOTES) {
            continue;
        }
        for (int i = 0; i < gs_p->nnotes; i++) {
            translurto(gs_p, &gs_p->notelist[i], d, e);
        }
    }
}

// 1 when the score's accidentals table gives one of the five standard
// accidentals pitch ratios of its own.
int std_acc_redefined()
{
    // Without a named table the standard accidentals keep their usual pitches.
    const char *name = Score.acctable;
    if (name == nullptr) {
        return 0;
    }
    for (const ACC_TABLE *t_p = Acc_contexts_list_p; t_p != nullptr; t_p = t_p->next) {
        if (t_p->name == nullptr || std::strcmp(t_p->name, name) != 0) {
            continue;
        }
        for (int i = 0; i < t_p->count; i++) {
            if (t_p->info[i].font == FONT_MUSIC0 && t_p->info[i].code >= 55 &&
                t_p->info[i].code <= 59) {
                return 1;
            }
        }
        // The first context with the right name settles the answer; later ones are not searched.
        return 0;
    }
    pfatal("parameter acctable=%s but cannot find that accidentals context", name);
}

// Records the interval of every staff and of the score where the pass stands.
void record_intervals(MAINLL *mll_p)
{
    for (int s = 1; s <= Score.staffs && s <= MAXSTAFFS; s++) {
        int type, num, st, sn, so;
        totaltrans(s, &type, &num);
        simptrans(type, num, &st, &sn, &so);
        // Must run while Intervals still holds the old values, which fixslurto subtracts. The type
        // is not compared because slur targets store only a letter and an octave, and a change
        // from major to minor moves neither.
        if (sn != Intervals.intnum[s] || so != Intervals.octint[s]) {
            fixslurto(s, mll_p, sn, so);
        }
        Intervals.inttype[s] = st;
        Intervals.intnum[s] = sn;
        Intervals.octint[s] = so;
        // Moves by whole octaves are exempt, as they leave the accidentals alone. The table search
        // stands last, so it runs only when a warning is still possible.
        if (Doing_MIDI && !(st == PERFECT && sn == 1) && !Midi_acc_warned &&
            std_acc_redefined()) {
            Midi_acc_warned = true;
            warning("some pitches may be wrong because you redefined pitch offsets of standard accidentals and are transposing by other than octaves");
        }
    }
    // Entry 0 serves chord symbols marked `all`, which follow the score's interval rather than a
    // staff's.
    int type, num;
    totaltrans(0, &type, &num);
    simptrans(type, num, &Intervals.inttype[0], &Intervals.intnum[0], &Intervals.octint[0]);
}

// A rest's `dist` moves with the staff, staying on a line or a space as given.
void move_rest(GRPSYL *gs_p, int staff)
{
    // The move in staff steps. Down a second is held as number 7 with octaves -1, so -7 + 7 - 1 =
    // -1.
    const int d = 7 * Intervals.octint[staff] + Intervals.intnum[staff] - 1;
    const int given = gs_p->restdist;
    int r = given + d;
    // An even distance stays even by rounding away from zero: 4 moved by 1 gives 5, then 6, and -4
    // moved by -1 gives -6. An odd distance is not rounded; it takes whatever the move gives, with
    // a warning if that is odd.
    if (given % 2 == 0) {
        if (r % 2 != 0) {
            r += r > 0 ? 1 : -1;
        }
    } else if (r % 2 != 0) {
        l_warning(gs_p->inputfile, gs_p->inputlineno,
                  "'dist' on rest is an odd number, which may look bad");
    }
    gs_p->restdist = static_cast<short>(r);
}

bool is_text_stuff(const STUFF *st_p)
{
    return st_p->stuff_type == ST_ROM || st_p->stuff_type == ST_BOLD ||
           st_p->stuff_type == ST_ITAL || st_p->stuff_type == ST_BOLDITAL;
}

void trans_staff(STAFF *staff_p)
{
    const int s = staff_p->staffno;
    check_staff(s);
    // Chord symbols come before the early return, so they are handled on tablature and on staffs
    // without a normal clef too. With a unison, tranchnote gives back the same root.
    for (STUFF *st_p = staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
        if (st_p->string != nullptr && st_p->modifier == MOD_CHORD && is_text_stuff(st_p)) {
            st_p->string = tranchstr(st_p->string, st_p->all ? 0 : s, tranchnote);
        }
    }
    if ((Intervals.inttype[s] == PERFECT && Intervals.intnum[s] == 1 && Intervals.octint[s] == 0) ||
        is_tab_staff(s) || svpath(s, STAFFLINES)->showclef != 1) {
        return;
    }
    for (GRPSYL *list_p : staff_p->groups_p) {
        // The first empty voice ends the loop, so voices must fill the array from the start.
        if (list_p == nullptr) {
            break;
        }
        for (GRPSYL *gs_p = list_p; gs_p != nullptr; gs_p = gs_p->next) {
            if (gs_p->grpcont == NOTES) {
                for (int n = 0; n < gs_p->nnotes; n++) {
                    transnote(gs_p, &gs_p->notelist[n], Intervals.inttype[s],
                              Intervals.intnum[s], Intervals.octint[s]);
                }
            } else if (gs_p->grpcont == REST && gs_p->restdist != NOTSET) {
                move_rest(gs_p, s);
            }
        }
    }
}

// ---- useaccs ----

// The accidentals that one measure of one staff has shown so far, per
// letter a..g and octave 0..9; an empty list means none yet.
struct ACC_MEMORY {
    // The zero fill matters: a first byte of 0 is what marks a pitch as not yet shown.
    char acc[7][10][8] = {};
};

// Compares the full 8 bytes, so lists count as equal only if the bytes after their end agree as
// well.
bool same_acclist(const char *a, const char *b)
{
    return std::memcmp(a, b, 8) == 0;
}

// Guards the [letter][octave] index into ACC_MEMORY.
bool in_range_note(const NOTE *n_p)
{
    return n_p->letter >= 'a' && n_p->letter <= 'g' && n_p->octave >= 0 && n_p->octave <= 9;
}

// 1 when the previous group of the voice ties a note of this pitch into it.
bool tied_from_prev(GRPSYL *gs_p, MAINLL *mll_p, const NOTE *n_p)
{
    // mll_p is this function's own copy, so prevgrpsyl may step it back to an earlier measure
    // without disturbing the caller.
    GRPSYL *prev_p = prevgrpsyl(gs_p, &mll_p);
    if (prev_p == nullptr || prev_p->grpcont != NOTES) {
        return false;
    }
    for (int i = 0; i < prev_p->nnotes; i++) {
        const NOTE *p_p = &prev_p->notelist[i];
        if (p_p->tie && p_p->letter == n_p->letter && p_p->octave == n_p->octave) {
            return true;
        }
    }
    return false;
}

// 1 when the first group of the staff at this time already shows this
// pitch with accidentals of its own (the note shares that head).
bool shown_by_first_group(STAFF *staff_p, RATIONAL time, const NOTE *n_p)
{
    GRPSYL *first_p = stafftime2firstgrp(staff_p, time);
    if (first_p == nullptr || first_p->grpcont != NOTES) {
        return false;
    }
    for (int i = 0; i < first_p->nnotes; i++) {
        const NOTE *f_p = &first_p->notelist[i];
        if (f_p->letter == n_p->letter && f_p->octave == n_p->octave) {
            // If the first group is the note's own, the match is the note itself, whose list is
            // empty here, so the answer is false and the note is still considered.
            return f_p->acclist[0] != 0;
        }
    }
    return false;
}

// The order of tests matters. An accidental already written is kept and remembered, and a tied
// note gets none. Otherwise the sounding accidental comes from the memory or, failing that, from
// the key, and `useaccs` then decides whether to write it.
void useaccs_note(STAFF *staff_p, MAINLL *mll_p, GRPSYL *gs_p, RATIONAL time, NOTE *n_p,
                  int key, int useaccs, int carryaccs, ACC_MEMORY &mem)
{
    if (!in_range_note(n_p)) {
        return;
    }
    char *entry = mem.acc[n_p->letter - 'a'][n_p->octave];
    if (n_p->acclist[0] != 0) {
        // With `carryaccs` off the memory stays empty, so each note is judged by the key alone.
        if (carryaccs == 1) {
            std::memcpy(entry, n_p->acclist, 8);
        }
        return;
    }
    if (tied_from_prev(gs_p, mll_p, n_p)) {
        return;
    }
    const bool have_entry = entry[0] != 0;
    char c[8];
    if (have_entry) {
        std::memcpy(c, entry, 8);
    } else {
        int p = circle_place(Circle, n_p->letter);
        // Works out what the key does to the letter. With 2 sharps, f gives 0 - 2 = -2, a sharp,
        // and g gives 2 - 2 = 0, a natural. With 1 flat, b gives 6 + 1 = 7, a flat, and e gives 6,
        // a natural.
        standard_to_acclist(p - key < 0 ? '#' : p - key > 6 ? '&' : 'n', c);
    }
    // Grace groups, with a value of ZERO, skip this test and are judged on their own.
    if (gs_p->grpvalue != ZERO && shown_by_first_group(staff_p, time, n_p)) {
        return;
    }
    const bool natural = static_cast<unsigned char>(c[0]) == FONT_MUSIC0 && c[1] == 55 && c[2] == 0;
    switch (useaccs) {
    case 1:
        // Mode 1 marks a pitch the first time it departs from natural. In 2 sharps the first f
        // gets a sharp and is remembered; the next f of that octave in the measure matches the
        // entry and stays bare, provided `carryaccs` is 1.
        if (same_acclist(c, entry) || (natural && !have_entry)) {
            return;
        }
        std::memcpy(n_p->acclist, c, 8);
        if (carryaccs == 1) {
            std::memcpy(entry, c, 8);
        }
        break;
    case 2:
        // Mode 2 repeats a sharp, flat or other non-natural accidental on each such note, even if
        // the measure has shown it before.
        if (!natural) {
            std::memcpy(n_p->acclist, c, 8);
            if (carryaccs == 1) {
                std::memcpy(entry, c, 8);
            }
        } else if (have_entry && !same_acclist(c, entry)) {
            std::memcpy(n_p->acclist, c, 8);
        }
        break;
    case 3:
        // Mode 3 writes naturals too. Nothing need be remembered, because the key would give the
        // same accidental for the next such note.
        std::memcpy(n_p->acclist, c, 8);
        break;
    default:
        break;
    }
}

// Gives the notes of one measure of one staff the accidentals they sound
// with, visiting the voices' groups in time order.
void useaccs_sm(MAINLL *mll_p)
{
    STAFF *staff_p = mll_p->u.staff_p;
    const int s = staff_p->staffno;
    // eff_key would give 0 here because `useaccs` is on; the real key is needed to know which
    // letters are inflected.
    const int key = orig_eff_key(s);
    const int useaccs = svpath(s, USEACCS)->useaccs;
    const int carryaccs = svpath(s, CARRYACCS)->carryaccs;
    // A fresh memory for each call makes accidentals lapse at the end of the measure, separately
    // for each staff.
    ACC_MEMORY mem;
    GRPSYL *next_p[MAXVOICES];
    RATIONAL time[MAXVOICES];
    for (int v = 0; v < MAXVOICES; v++) {
        next_p[v] = staff_p->groups_p[v];
        time[v] = Zero;
    }
    for (;;) {
        int v = -1;
        for (int i = 0; i < MAXVOICES; i++) {
            // Picks the voice whose next group starts earliest. LT is strict, so at equal times
            // the lower voice goes first and its accidentals are in the memory when the others are
            // judged.
            if (next_p[i] != nullptr && (v < 0 || LT(time[i], time[v]))) {
                v = i;
            }
        }
        if (v < 0) {
            break;
        }
        GRPSYL *gs_p = next_p[v];
        if (gs_p->grpcont == NOTES) {
            for (int n = 0; n < gs_p->nnotes; n++) {
                useaccs_note(staff_p, mll_p, gs_p, time[v], &gs_p->notelist[n], key, useaccs,
                             carryaccs, mem);
            }
        }
        // Advanced only after the notes are done, since useaccs_note needs the start time of the
        // group.
        time[v] = radd(time[v], gs_p->fulltime);
        next_p[v] = gs_p->next;
    }
}

void apply_useaccs()
{
    // The first walk left the parameters as they stand at the end of the piece, so they are reset
    // and replayed. By now the notes have moved, which is what makes them agree with the
    // transposed key.
    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str != S_STAFF) {
            continue;
        }
        const int s = mll_p->u.staff_p->staffno;
        check_staff(s);
        if (svpath(s, USEACCS)->useaccs != 0 && !is_tab_staff(s) &&
            svpath(s, STAFFLINES)->showclef == 1 && mll_p->u.staff_p->visible != 0) {
            useaccs_sm(mll_p);
        }
    }
}

}  // namespace

void totaltrans(int staff, int *type_p, int *num_p)
{
    check_staff(staff);
    const SSV *t_p = svpath(staff, TRANSPOSE);
    const int ttype = t_p->transtype, tnum = t_p->transnum;
    const SSV *a_p = svpath(staff, ADDTRANSPOSE);
    const int atype = a_p->addtranstype, anum = a_p->addtransnum;
    if (ttype < 0 || ttype > 4 || atype < 0 || atype > 4 || tnum == 0 || anum == 0) {
        pfatal("transposition interval type %d/%d number %d/%d", ttype, atype, tnum, anum);
    }

    // Interval numbers count from 1, so they are turned into signed steps before adding. Down a
    // major second and up a minor third: -1 + 2 = 1 step and -2 + 3 = 1 half step, a minor second
    // up. A sum of no steps comes out as number 1, not -1.
    const int t = tnum > 0 ? tnum - 1 : tnum + 1;
    int n = anum > 0 ? t + anum - 1 : t + anum + 1;
    const int number = n >= 0 ? n + 1 : n - 1;
    int h = half_steps(ttype, tnum) + half_steps(atype, anum);
    // A downward total is mirrored so that the tables, which hold upward sizes, can be used for
    // it. The sign survives in `number`, set beforehand.
    if (n < 0) {
        n = -n;
        h = -h;
    }
    h -= 12 * (n / 7);
    n %= 7;
    // This test also guarantees that the search below ends: for each number, the sizes in inths
    // run without gaps from diminished to augmented.
    if (h < inths[DIMINISHED][n + 1] || h > inths[AUGMENTED][n + 1]) {
        std::string where = staff == 0 ? std::string("score") : "staff " + std::to_string(staff);
        ufatal("on %s, 'transpose' %s %s %d and 'addtranspose' %s %s %d add up to an invalid interval",
               where.c_str(), tnum > 0 ? "up" : "down", Inttab[ttype], std::abs(tnum),
               anum > 0 ? "up" : "down", Inttab[atype], std::abs(anum));
    }
    int type = DIMINISHED;
    while (inths[type][n + 1] != h) {
        type++;
    }
    *type_p = type;
    *num_p = number;
}

// A downward interval becomes its complement within the octave, with one octave more taken off.
// Down a major ninth, -9, has magnitude 9, so octaves 1 and num 2; these become octaves -2, num 7
// and type 4 - 3 = 1, a minor seventh.
void simptrans(int type, int number, int *simptype_p, int *simpnum_p, int *octaves_p)
{
    const int mag = number > 0 ? number : -number;
    int octaves = (mag - 1) / 7;
    int num = mag - 7 * octaves;
    if (number < 0) {
        // A downward unison or whole octave needs no complement; 9 - 1 = 8 would leave the range
        // 1..7.
        if (num == 1) {
            octaves = -octaves;
        } else {
            octaves = -1 - octaves;
            num = 9 - num;
        }
        type = 4 - type;
    }
    *simptype_p = type;
    *simpnum_p = num;
    *octaves_p = octaves;
}

const char *tranchnote(int letter, int accidental, int staff)
{
    debug(32, "tranchnote letter=%c acc=%c s=%d", letter, accidental != 0 ? accidental : ' ',
          staff);
    check_staff(staff);
    const bool lower = letter >= 'a' && letter <= 'g';
    const int upper = lower ? letter - 'a' + 'A' : letter;
    // Must come before the strchr, which would otherwise match a 0 with the end of Acclets.
    if (accidental == 0) {
        accidental = 'n';
    }
    const char *at = std::strchr(Acclets, accidental);
    if (at == nullptr) {
        pfatal("illegal accidental on transposed chord");
    }
    const int old_a = static_cast<int>(at - Acclets);
    const int number = Intervals.intnum[staff];
    int newletter = (upper - 'B' + number) % 7 + 'A';
    // The same circle arithmetic as in transnote. For B flat up a major second, 6 + 2 = 8 wraps to
    // 1 and a goes from 1 to 2, so the root becomes C with no accidental.
    int p = circle_place(circle, upper) + delsh(Intervals.inttype[staff], number);
    int a = old_a;
    while (p < 0) {
        p += 7;
        a--;
    }
    while (p > 6) {
        p -= 7;
        a++;
    }
    if (a < 0 || a > 4) {
        ufatal("chord note %c%s is transposed to have triple sharp or flat", upper,
               Acctostr[old_a]);
    }
    if (lower) {
        newletter = newletter - 'A' + 'a';
    }
    newchord[0] = static_cast<char>(newletter);
    newchord[1] = Acclets[a] == 'n' ? '\0' : Acclets[a];
    newchord[2] = '\0';
    return newchord;
}

// While `useaccs` is on, the accidentals stand on the notes themselves, so a signature as well
// would state them twice.
int eff_key(int staff)
{
    check_staff(staff);
    if (svpath(staff, USEACCS)->useaccs != 0) {
        return 0;
    }
    return orig_eff_key(staff);
}

int orig_eff_key(int staff)
{
    check_staff(staff);
    if (svpath(staff, STAFFLINES)->showclef != 1) {
        return 0;
    }
    // Reads the parameters in force at the time of the call, not Intervals, so the answer depends
    // on how far the caller has replayed them. Octaves do not affect a key: 2 sharps up a minor
    // third is 2 - 3 = -1, one flat.
    const int k = svpath(staff, KEY)->sharps;
    int type, num, st, sn, so;
    totaltrans(staff, &type, &num);
    simptrans(type, num, &st, &sn, &so);
    const int newkey = k + delsh(st, sn);
    if (newkey >= -7 && newkey <= 7) {
        return newkey;
    }
    const char *kname = k >= 0 ? "sharps" : "flats";
    const char *nname = newkey >= 0 ? "sharps" : "flats";
    const int kmag = std::abs(k), nmag = std::abs(newkey);
    // totaltrans reduces any unison to number 1, so up an augmented 1 and down a diminished 1 look
    // alike here, and the message names both.
    if ((num == 1 && type == AUGMENTED) || (num == -1 && type == DIMINISHED)) {
        ufatal("staff %d: key of %d %s transposed up by augmented 1 or down diminished 1 results in %d %s",
               staff, kmag, kname, nmag, nname);
    }
    if ((num == -1 && type == AUGMENTED) || (num == 1 && type == DIMINISHED)) {
        ufatal("staff %d: key of %d %s transposed down by augmented 1 or up diminished 1 results in %d %s",
               staff, kmag, kname, nmag, nname);
    }
    ufatal("staff %d: key of %d %s transposed %s by %s %d results in %d %s", staff, kmag, kname,
           num > 0 ? "up" : "down", Inttab[type], std::abs(num), nmag, nname);
}

void transgroups()
{
    debug(16, "transgroups");
    initstructs();
    Intervals = unison_state();
    // Starts true so that intervals are recorded at the first staff even if no parameters come
    // before it.
    bool changed = true;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            // Recording waits for the next staff, so several parameter changes in a row count as
            // one, and fixslurto sees only their final result.
            changed = true;
            continue;
        }
        if (mll_p->str != S_STAFF) {
            continue;
        }
        if (changed) {
            // Runs once, at the first staff after a change, and covers the other staffs as well,
            // before any note of the new measure moves.
            record_intervals(mll_p);
            changed = false;
        }
        trans_staff(mll_p->u.staff_p);
    }
    apply_useaccs();
}
