// MIDI key numbers of notes: the raw key of a note's letter and octave,
// the accidental in force on each key through a measure of a track and
// across ties (with accidentals held back until a tied note ends), the
// preparation of accidentals before writing (several on one note combined,
// accidentals carried between the voices of a staff) and guitar music
// lowered by an octave.  accs_offset and parse_octave live with the other
// accidental and octave services in core/accidentals.h.
#pragma once

struct NOTE;
struct GRPSYL;
struct MAINLL;
struct STAFF;

// A raw key has no accidental: letter semitone + 12 * octave + 12 (c4 is 60).
constexpr int NUM_MIDI_KEYS = 128;

// Per raw key 0..127, 1 while a note tied forward on it is sounding in the
// current track: the next note-on of the key is then not written.
extern short Tie_table[NUM_MIDI_KEYS];
// Per raw key, the accidental list in force in the current measure of the
// track; and one held back until the tied note sounding on the key ends
// (first byte -100: none).
extern char Accidental_map[NUM_MIDI_KEYS][8];
extern char Deferred_acc[NUM_MIDI_KEYS][8];

// The raw key of a note.  A letter outside a..g is an internal error; an
// octave outside 0..9 or a key outside 0..127 the fatal user error "note is
// out of range" at file and line.
int get_raw_notenum(const NOTE *note_p, const char *file, int line, int staffno);
// The key to write for the note, with the accidental in force; *raw_p gets
// the raw key.  Updates the track's accidental state.
int xlate_note(NOTE *note_p, const char *file, int line, int staffno, int *raw_p);
// Clears Tie_table.
void init_tie_table();
// Resets the accidental state for a new measure of the staff from its key
// signature; keys held by a tie get the new state when their note ends.
void init_accidental_map(int staffno);
// A note-off on raw key `raw` ended: an accidental held back for the key
// takes effect now.
void end_note_accidental(int raw);
// Replaces every list of several standard accidentals by the one of the
// same total offset (run when tuning is not used).
void comb_all_accs();
// The same for one list.
void comb_accs(char *acclist, const char *file, int line);
// With carryaccs on, gives notes of the other voices of the measure the
// accidentals that a voice's notes set, while those are in force.
void other_voice_accidentals(STAFF *staff_p);
// Lowers by an octave the notes of a staff whose next staff is a guitar
// tablature staff (standard guitar music sounds an octave lower).
void guitar_transpose();
// Lowers every note of the list by an octave.
void guitar_grpsyl_transpose(GRPSYL *gs_p);
