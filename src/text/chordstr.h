// Chord-symbol, analysis and figured-bass strings: their compact notation
// (letters with accidentals typed as ASCII, ':' to stack parts, 'o', "o/"
// and '^' for diminished, half-diminished and major-seventh signs, '/' to
// slash a figure) rewritten into piles before conversion and into music
// characters after it, chord roots transposed on the way.
#pragma once

// Transposes one chord root: `letter` 'A'..'G' or 'a'..'g', `accidental`
// '#', '&', 'B' (double flat), 'x' or 'n', or 0 for none; returns the new
// letter, its accidental or 0, and a NUL.  The transposition pass supplies
// it (its tranchnote), since the interval in force is its knowledge.
using CHORD_TRANSPOSER = const char *(*)(int letter, int accidental, int staff);

// Pile rewriting of a raw string (header bytes, then the text as typed)
// for `modifier` MOD_CHORD, MOD_ANALYSIS or MOD_FIGBASS: stacking colons
// (and figured-bass slashes) become escapes.  Returns `string` itself when
// nothing changes, else a new string, and `string` is freed.
char *modify_chstr(char *string, int modifier);

// Accidentals and signs of a converted analysis or figured-bass string as
// music characters.  Returns a new string with the same header; `string`
// stays as it was.  A result longer than 120 bytes is a fatal user error.
char *acc_trans(char *string);

// Accidentals and signs of a converted chord string as music characters,
// with its roots transposed by `transpose` for `staff` (staff -1 or no
// transposer: not transposed).  Returns a new string; `string` is freed.
// A result longer than 120 bytes is a fatal user error.
char *tranchstr(char *chordstring, int staff, CHORD_TRANSPOSER transpose = nullptr);

// Size of an accidental drawn beside text of `size` points: 60%, at least 1.
int accsize(int size);
