// Chord notes at the bar: with-list texts, octaves, tablature strings,
// sorting and duplicates, cross-staff stem checks and bend checks, run by
// fix_grpsyl_list when a bar completes the measure.
#pragma once

struct GRPSYL;
struct NOTE;
struct MAINLL;
struct STRINGINFO;

// With-list texts to internal strings in the voice's with-font.
void fix_strlist(GRPSYL *gs_p, const char *file, int line);
// Octave codes to octaves, against the voice's default octave.
void resolve_octaves(GRPSYL *gs_p, int defoct);
// Tablature string letters to string numbers.
void fix_frets(GRPSYL *gs_p);
// Index of the string with that letter, accidental and tick count; 0 and
// "no %s string" when none matches.
int string_number(const STRINGINFO *strinfo_p, int nstrings, int letter,
                  int accidental, int nticks);
// Printable name of string `stringno` of `staffno`.
const char *stringname(int stringno, int staffno);
// Letter, accidental and ticks as text (static buffer, overwritten by the
// next call).
const char *format_string_name(int letter, int accidental, int nticks);
// Cross-staff stem checks, sorting top-down, duplicate notes.
void sort_notes(GRPSYL *gs_p, const char *file, int line);
// Sort order of two notes (-1, 0, 1); highest first.
int notecomp(const NOTE *a_p, const NOTE *b_p);
// Folds note index+1 into note index.
void merge_dup_notes(GRPSYL *gs_p, int index);
// Bend checks of one tablature voice list of the S_STAFF node `mll_p`.
void check_bends(GRPSYL *gs_p, MAINLL *mll_p);
