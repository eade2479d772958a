// Accidentals, octave marks and tuning ratios: the standard accidentals as
// letters and as accidental lists, tests and measures on a note's list, the
// accidental in effect on a note, octave marks applied to the notes of a
// measure, and the pitch ratios of the standard accidentals.
//
// An accidental list (NOTE.acclist) is up to four (font, code) byte pairs in
// 8 bytes, ended early by a 0 font byte.  The five standard accidentals are
// codes 55 natural, 56 sharp, 57 flat, 58 double sharp and 59 double flat of
// music font 117, which most passes handle as the letters "n", "#", "&",
// "x" and "B".
#pragma once

#include "core/defines.h"
#include "core/rational.h"

struct GRPSYL;
struct NOTE;
struct MAINLL;
struct STAFF;

// One accidental symbol of an accidentals context: its font, its code in
// that font and its pitch ratio for each letter a..g (negative: not given).
struct ACC_ENTRY {
    int font = 0;
    int code = 0;
    float offsets[7] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
};

// "B&n#x": the accidental letter of a semitone offset -2..2, at offset + 2.
extern const char Acclets[];

// ---- conversions ----
// Code of a standard accidental letter ("#" 56, "&" 57, "B" 59, "n" 55,
// "x" 58); 0 for anything else.
int acc2char(int letter);
// Letter of a standard accidental code 55..59; 0 for anything else.
int char2acc(int code);
// Clears the 8 bytes of acclist; a non-zero letter becomes its only pair.
void standard_to_acclist(int letter, char *acclist);
// The standard accidental letter the list stands for, 0 when it holds none,
// more than one, or another accidental (zero-width ones are ignored, except
// while writing MIDI).
int standard_acc(const char *acclist);

// ---- tests and measures ----
// YES when the list holds an accidental; zero-width characters do not
// count, except while writing MIDI.
int has_accs(const char *acclist);
// YES when both lists hold the same accidentals (zero-width ones skipped,
// except while writing MIDI, when all 8 bytes must match).
int eq_accs(const char *acclist1, const char *acclist2);
// Extent of a note's accidentals at staff scale 1, in inches: the largest
// ascent and descent and the summed width, parentheses of acc_paren
// included.  Each output may be NULL.
void accdimen(const NOTE *note_p, float *ascent_p, float *descent_p, float *width_p);
// The tablature bend packed in a note's octave, in whole steps.
RATIONAL ratbend(const NOTE *note_p);
// Semitone sum of a list of standard accidentals, -2..2; -100 when a pair is
// not a standard accidental or the sum lies outside -2..2.  Empty gives 0.
int accs_offset(const char *acclist);

// ---- the accidental in effect ----
// What the key signature in force at mll_p gives `letter` on the staff:
// -1 flat, 0 none, 1 sharp.  A key the staff sets itself, anywhere earlier,
// wins over the score's.
int acc_from_keysig(int letter, int staffno, MAINLL *mll_p);
// The accidental in effect on a note of gs_p, as an offset -2..2 (see
// Acclets): its own standard accidental, else one earlier in the measure on
// the same letter and octave, carried back across bar lines only along
// ties, else the key signature's.  *mll_p_p is the group's S_STAFF node; it
// is left where it was.
int eff_acc(GRPSYL *gs_p, NOTE *note_p, MAINLL **mll_p_p);

// ---- octave marks ----
// State of the octave marks between measures, per staff number 1..40 and
// voice index 0..2, so that each voice of a staff follows the marks on its
// own: the shift in force, the bar lines still to cross of a mark that goes
// on into later measures, and the count where it ends in its last measure.
// Passes that call octave_transpose clear it before they begin.
extern int Octave_adjust[MAXSTAFFS + 1][MAXVOICES];
extern int Octave_bars[MAXSTAFFS + 1][MAXVOICES];
extern float Octave_count[MAXSTAFFS + 1][MAXVOICES];
// Clears the state of every voice of one staff (1..40).
void clear_octave_state(int staffno);
// Lowers the bar lines still to cross of every voice of the staff by
// `nbars` (for measures octave_transpose does not see); a voice whose count
// falls below 0 has its state cleared.
void skip_octave_bars(int staffno, int nbars);
// Number of octaves an octave mark's text shifts (8 gives 1, 15 and 16
// give 2, ...), negative for PL_BELOW.  Any other text is the fatal user
// error "invalid octave mark string" at file and line.
int parse_octave(const char *string, int place, const char *file, int line);
// Applies the octave marks of the staff to the notes of voice index vindex
// (0..2) of this measure; mll_p is the STAFF's node.  direction NO applies
// each mark with the opposite sign.  Called once per staff, voice and
// measure in order, with the parameters of the measure in force.
void octave_transpose(STAFF *staff_p, MAINLL *mll_p, int vindex, int direction);
// Adds shift to the octave of every note of the group, and to the bend
// targets (slur targets of is_bend notes) of the voice's previous group,
// which are this group's pitches.  mll_p: the group's S_STAFF node.
void grp_octave_adjust(GRPSYL *gs_p, int shift, MAINLL *mll_p);

// ---- tuning ----
// 2 to the power cents / 1200.
double cents2value(double cents);
// Fills the ratios not given (negative) of a standard accidental under the
// score's tuning and returns YES; any other accidental is left alone (NO).
int set_default_acc_offsets(ACC_ENTRY *acc_p);
