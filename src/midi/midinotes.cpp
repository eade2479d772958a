// MIDI key numbers of notes and the accidental state of a track.
#include "midi/midinotes.h"

#include <cstring>

#include "core/accidentals.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/range.h"
#include "core/ssv.h"
#include "midi/miditune.h"
#include "music/transpose.h"

// These three tables are one state, indexed by raw key. init_tie_table must run before the first
// init_accidental_map of a track, since the latter chooses between the map and the deferred list
// by looking at Tie_table. After that xlate_note reads and updates the map, and
// end_note_accidental moves a deferred list into it.
short Tie_table[NUM_MIDI_KEYS];
char Accidental_map[NUM_MIDI_KEYS][8];
char Deferred_acc[NUM_MIDI_KEYS][8];

namespace {

constexpr int NO_DEFERRED = -100;

// Semitones of the letters a..g above c.
int letter_semitone(int letter)
{
    // Indexed from 'a', so a and b come first with 9 and 11, and c is 0. The letter must already
    // be known to lie in a..g.
    static const int Semis[7] = {9, 11, 0, 2, 4, 5, 7};
    return Semis[letter - 'a'];
}

// The offset -2..2 of a standard accidental list; 0 for none.
int list_offset(const char *acclist)
{
    int letter = standard_acc(acclist);
    if (letter == 0) {
        return 0;
    }
    // The position in Acclets is the offset plus 2: index 0 stands for -2, index 2 for 0 and index
    // 4 for 2. set_offset_list goes the other way and so needs an offset in -2..2.
    const char *pos_p = std::strchr(Acclets, letter);
    return pos_p == nullptr ? 0 : static_cast<int>(pos_p - Acclets) - 2;
}

void set_offset_list(char *acclist, int offset)
{
    standard_to_acclist(Acclets[offset + 2], acclist);
}

int checked_key(int key)
{
    if (key < 0 || key >= NUM_MIDI_KEYS) {
        pfatal("MIDI key %d out of range", key);
    }
    return key;
}

// Writes the accidental of `offset` for every octave of the semitone; keys
// held by a tie get it when their note ends.
void mark_accidental(int semitone, int offset)
{
    // Semitone 5, for example, reaches keys 5, 17, 29 and so on up to 125.
    for (int k = semitone; k < NUM_MIDI_KEYS; k += 12) {
        set_offset_list(Tie_table[k] != 0 ? Deferred_acc[k] : Accidental_map[k], offset);
    }
}

// Start of the next group of the list after gs_p (start time t of gs_p)
// with a note of the letter and octave that has its own accidental, or the
// end of the measure.
RATIONAL find_acc_end_time(const GRPSYL *gs_p, RATIONAL t, const NOTE *note_p)
{
    // Times count from the start of the measure, and the search begins where gs_p ends. Groups
    // without notes only add their duration.
    RATIONAL time = radd(t, gs_p->fulltime);
    for (const GRPSYL *g_p = gs_p->next; g_p != nullptr; g_p = g_p->next) {
        for (int n = 0; n < g_p->nnotes && g_p->grpcont == NOTES; n++) {
            const NOTE *other_p = &g_p->notelist[n];
            if (other_p->letter == note_p->letter && other_p->octave == note_p->octave &&
                standard_acc(other_p->acclist) != 0) {
                return time;
            }
        }
        time = radd(time, g_p->fulltime);
    }
    return time;
}

// Gives the first note of the letter and octave of the list that starts in
// [t, e) a copy of the accidental, unless it has one of its own.
void propogate_accidental(GRPSYL *gs_p, RATIONAL t, RATIONAL e, const NOTE *note_p)
{
    RATIONAL time = Zero;
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        if (GE(time, e)) {
            return;
        }
        // A group that began before t is passed over, even if it still sounds at t.
        if (GE(time, t) && gs_p->grpcont == NOTES) {
            for (int n = 0; n < gs_p->nnotes; n++) {
                NOTE *other_p = &gs_p->notelist[n];
                if (other_p->letter == note_p->letter && other_p->octave == note_p->octave) {
                    // The first note of that letter and octave ends the search whether or not it
                    // takes the copy, so at most one note is changed per call.
                    if (!has_accs(other_p->acclist)) {
                        std::memcpy(other_p->acclist, note_p->acclist, sizeof(other_p->acclist));
                    }
                    return;
                }
            }
        }
        time = radd(time, gs_p->fulltime);
    }
}

// YES when the tablature staff's strings are the standard guitar ones.
bool is_guitar_staff(int staffno)
{
    const SSV *ssv_p = svpath(staffno, STAFFLINES);
    // The line count is tested before the loop, which reads six strings. A difference in one field
    // of one string is enough to reject the staff.
    if (ssv_p->strinfo == nullptr || ssv_p->stafflines != 6) {
        return false;
    }
    for (int i = 0; i < 6; i++) {
        const STRINGINFO &a = ssv_p->strinfo[i];
        const STRINGINFO &b = Guitar[i];
        if (a.letter != b.letter || a.accidental != b.accidental || a.nticks != b.nticks ||
            a.octave != b.octave) {
            return false;
        }
    }
    return true;
}

}  // namespace

int get_raw_notenum(const NOTE *note_p, const char *file, int line, int)
{
    if (note_p->letter < 'a' || note_p->letter > 'g') {
        pfatal("invalid note");
    }
    if (note_p->octave < 0 || note_p->octave > 9) {
        l_ufatal(file, line, "note is out of range");
    }
    // With the octave limited to 0..9 the result is at least 12. The highest key that passes is
    // g9, 7 + 108 + 12 = 127; a9 would be 129 and is refused below.
    int raw = letter_semitone(note_p->letter) + 12 * note_p->octave + 12;
    if (raw > NUM_MIDI_KEYS - 1) {
        l_ufatal(file, line, "note is out of range");
    }
    return raw;
}

int xlate_note(NOTE *note_p, const char *file, int line, int staffno, int *raw_p)
{
    int raw = get_raw_notenum(note_p, file, line, staffno);
    *raw_p = raw;
    // With tuning in use the key comes from find_note_number, and the accidental map is neither
    // read nor changed.
    if (Tuning_used) {
        int key = find_note_number(staffno, note_p, raw);
        if (key < 0 || key >= NUM_MIDI_KEYS) {
            l_ufatal(file, line, "note out of range");
        }
        return key;
    }
    int offset;
    // The note's own accidental wins, then the one in force on its raw key, then none. With one
    // sharp in the key signature, a plain f4 has raw key 65 and offset 1, which gives 66.
    if (standard_acc(note_p->acclist) != 0) {
        offset = list_offset(note_p->acclist);
    } else if (has_accs(Accidental_map[raw])) {
        offset = list_offset(Accidental_map[raw]);
    } else {
        offset = 0;
    }
    // A tied note is recorded even when accidentals are not carried. init_accidental_map leaves
    // the map entry of a held key alone, so the note that continues the tie finds the same offset.
    if (svpath(staffno, CARRYACCS)->carryaccs == 1 || note_p->tie) {
        set_offset_list(Accidental_map[raw], offset);
    }
    // Only the upper end needs a test: raw is at least 12 and the offset at least -2, so the sum
    // cannot fall below 10.
    if (raw + offset > NUM_MIDI_KEYS - 1) {
        l_ufatal(file, line, "note out of range");
    }
    return raw + offset;
}

// Also resets both accidental tables, so nothing is left over from an earlier track.
void init_tie_table()
{
    for (int k = 0; k < NUM_MIDI_KEYS; k++) {
        Tie_table[k] = 0;
        set_offset_list(Accidental_map[k], 0);
        std::memset(Deferred_acc[k], 0, sizeof(Deferred_acc[k]));
        // The marker means "nothing held back", which differs from a held-back list of offset 0:
        // that one must still overwrite the map when the note ends.
        Deferred_acc[k][0] = static_cast<char>(NO_DEFERRED);
    }
}

void init_accidental_map(int staffno)
{
    for (int k = 0; k < NUM_MIDI_KEYS; k++) {
        // The map entry of a held key stays as it is for the rest of the tie. The new measure's
        // state goes to the deferred list instead, first as offset 0 and then, if the key
        // signature touches it, through mark_accidental.
        if (Tie_table[k] != 0) {
            set_offset_list(Deferred_acc[k], 0);
        } else {
            set_offset_list(Accidental_map[k], 0);
            std::memset(Deferred_acc[k], 0, sizeof(Deferred_acc[k]));
            Deferred_acc[k][0] = static_cast<char>(NO_DEFERRED);
        }
    }
    int key = eff_key(staffno);
    if (key < -7 || key > 7) {
        pfatal("unknown key signature");
    }
    // Semitones in the order in which signatures add them. Key 2 marks 5 and 0 (f and c) with
    // offset 1, key -1 marks 11 (b) with -1. At most one of the two loops runs, since the other
    // has a bound of zero or less.
    static const int Sharps[7] = {5, 0, 7, 2, 9, 4, 11};
    static const int Flats[7] = {11, 4, 9, 2, 7, 0, 5};
    for (int i = 0; i < key; i++) {
        mark_accidental(Sharps[i], 1);
    }
    for (int i = 0; i < -key; i++) {
        mark_accidental(Flats[i], -1);
    }
}

void end_note_accidental(int raw)
{
    raw = checked_key(raw);
    // Plain char may be unsigned, in which case the stored -100 would read back as 156; the cast
    // makes the comparison hold either way.
    if (static_cast<signed char>(Deferred_acc[raw][0]) == NO_DEFERRED) {
        return;
    }
    std::memcpy(Accidental_map[raw], Deferred_acc[raw], sizeof(Accidental_map[raw]));
    // Putting the marker back makes a second call for the same key do nothing.
    std::memset(Deferred_acc[raw], 0, sizeof(Deferred_acc[raw]));
    Deferred_acc[raw][0] = static_cast<char>(NO_DEFERRED);
}

void comb_accs(char *acclist, const char *file, int line)
{
    int pairs = 0;
    // Each accidental takes two bytes. The list ends at a zero byte or after four pairs, when it
    // fills all eight bytes and has no terminator.
    for (int i = 0; i < 8 && acclist[i] != 0; i += 2) {
        pairs++;
    }
    if (pairs < 2) {
        return;
    }
    // Two accidentals of offset 1 add up to 2 and become a single one. A total beyond -2..2 has no
    // single accidental to stand for it.
    int offset = accs_offset(acclist);
    if (offset < -2 || offset > 2) {
        l_pfatal(file, line, "comb_accs got an invalid effective offset (%d)", offset);
    }
    set_offset_list(acclist, offset);
}

void comb_all_accs()
{
    // The settings are replayed from the start of the list, so that is_tab_staff answers for the
    // point the walk has reached.
    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str != S_STAFF) {
            continue;
        }
        STAFF *staff_p = mll_p->u.staff_p;
        // On a tablature staff the accidental bytes hold the fret.
        if (is_tab_staff(staff_p->staffno)) {
            continue;
        }
        for (int v = 0; v < MAXVOICES; v++) {
            for (GRPSYL *gs_p = staff_p->groups_p[v]; gs_p != nullptr; gs_p = gs_p->next) {
                for (int n = 0; n < gs_p->nnotes && gs_p->grpcont == NOTES; n++) {
                    comb_accs(gs_p->notelist[n].acclist, gs_p->inputfile, gs_p->inputlineno);
                }
            }
        }
    }
}

void other_voice_accidentals(STAFF *staff_p)
{
    if (svpath(staff_p->staffno, CARRYACCS)->carryaccs == 0) {
        return;
    }
    int real = 0;
    // Counting stops at the first missing voice. Measure rests and the like (is_meas) are left
    // out, as the work below needs two voices with groups of their own.
    for (int v = 0; v < MAXVOICES && staff_p->groups_p[v] != nullptr; v++) {
        if (!staff_p->groups_p[v]->is_meas) {
            real++;
        }
    }
    if (real < 2) {
        return;
    }
    // Voices are handled in order and changed in place, so an accidental copied into a later voice
    // counts as that voice's own when its turn comes. It then sets off a search from there too.
    for (int j = 0; j < MAXVOICES; j++) {
        RATIONAL t = Zero;
        for (GRPSYL *gs_p = staff_p->groups_p[j]; gs_p != nullptr; gs_p = gs_p->next) {
            for (int n = 0; n < gs_p->nnotes && gs_p->grpcont == NOTES; n++) {
                const NOTE *note_p = &gs_p->notelist[n];
                if (standard_acc(note_p->acclist) == 0) {
                    continue;
                }
                // The accidental reaches notes that start from t up to but not including e, where
                // this voice sets a new one on the same letter and octave.
                RATIONAL e = find_acc_end_time(gs_p, t, note_p);
                for (int o = 0; o < MAXVOICES; o++) {
                    if (o != j && staff_p->groups_p[o] != nullptr) {
                        propogate_accidental(staff_p->groups_p[o], t, e, note_p);
                    }
                }
            }
            t = radd(t, gs_p->fulltime);
        }
    }
}

void guitar_grpsyl_transpose(GRPSYL *gs_p)
{
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        for (int n = 0; n < gs_p->nnotes && gs_p->grpcont == NOTES; n++) {
            NOTE *note_p = &gs_p->notelist[n];
            // Tested before the octave is lowered, so a note in octave 0 stops the run instead of
            // becoming negative.
            if (note_p->octave <= 0) {
                pfatal("guitar transposition results in note below octave 0");
            }
            note_p->octave--;
        }
    }
}

void guitar_transpose()
{
    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str != S_STAFF) {
            continue;
        }
        STAFF *staff_p = mll_p->u.staff_p;
        int s = staff_p->staffno;
        // The staff looked at is the one after s: staff 2 is lowered when staff 3 is a guitar
        // tablature staff. The two bounds come first so that s + 1 is a staff of the score.
        if (s < Score.staffs && s < MAXSTAFFS && is_tab_staff(s + 1) && is_guitar_staff(s + 1)) {
            guitar_grpsyl_transpose(staff_p->groups_p[0]);
        }
    }
}
