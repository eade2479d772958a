// Transposition: the `transpose` and `addtranspose` parameters of a staff
// add up to one interval.  The pass rewrites the notes (and their slur
// targets), the rests with a `dist` and the chord symbols of transposed
// staffs, then turns `useaccs` into explicit accidentals.  Key signatures
// are not stored transposed: eff_key gives them on demand.
#pragma once

// The pass over the whole main list; the first pass of the layout phase.
void transgroups();

// The combined interval of `transpose` and `addtranspose` in force for
// `staff` (0: the score): its type (0 diminished, 1 minor, 2 perfect,
// 3 major, 4 augmented) and its signed number (1 unison, 2 second ...;
// negative downward).  An interval that does not exist is a fatal user error.
void totaltrans(int staff, int *type_p, int *num_p);

// The upward simple form of an interval: type, number 1..7 and a signed
// count of octaves (down a major second is up a minor seventh, octaves -1).
void simptrans(int type, int number, int *simptype_p, int *simpnum_p, int *octaves_p);

// Transposes one chord-symbol root by the interval that the pass last
// recorded for `staff` (0: the score).  `letter` is 'A'..'G' or 'a'..'g',
// `accidental` one of Acclets or 0 (natural).  Returns the new letter in
// the same case, its accidental or 0, and a NUL, in a buffer that the next
// call overwrites.
const char *tranchnote(int letter, int accidental, int staff);

// The key signature to print and play for `staff` (0: the score), sharps
// positive and flats negative: 0 while `useaccs` is on, else orig_eff_key.
int eff_key(int staff);
// The transposed key regardless of `useaccs`; 0 for a staff whose clef is
// not the normal one (no clef, tablature, one-line or drum staffs).  A key
// beyond 7 sharps or flats is a fatal user error.
int orig_eff_key(int staff);
