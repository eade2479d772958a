// Measure extraction (-x): keeps only a stretch of measures of the piece,
// with the parameters, accidentals, octave marks, pedal and, for MIDI, the
// track settings that the measures left out put in force.
//
// Measures are counted as the printed measure numbers count them: a
// multirest counts its measures, any other measure one, except one closed
// by an invisible bar or a restart, which counts none.  In MIDI mode the
// leading measure of spaces ahead of the piece is not counted.
#pragma once

struct MAINLL;
struct STAFF;
struct STUFF;

// Moves the track settings of a removed STAFF record (first argument) onto
// the receiving measure's STAFF records (second: its top visible staff).
// It belongs to the MIDI writer, which music may not call: the driver
// hands it to extract.
using MIDI_ITEM_MOVER = void (*)(MAINLL *removed_p, MAINLL *receiver_p);

// Reads the -x argument "N[,M]" (decimal, 0x hexadecimal or leading-0
// octal, negative counting from the end): start = N, end = M; 1 and -1
// when not given.  A malformed argument is a counted error.
void chk_x_arg(const char *arg, int *start_p, int *end_p);
// The pass: keeps measures start..end as chk_x_arg left them (measure 0 is
// a pickup).  In MIDI mode each removed STAFF record goes through
// mv_midi, unless it is NULL.  Range faults are warnings or fatal errors.
void extract(int start, int end, MIDI_ITEM_MOVER mv_midi);

// Writes onto the notes of the first groups of a STAFF record the
// accidentals that earlier measures (ties, carried accidentals) put in
// force, where they differ from the key signature.
void mv_accs(MAINLL *mll_p);
// An octave mark of a removed measure that reaches into the kept part is
// copied onto its staff in the first kept measure (firstkept_p: its first
// STAFF record), from beat 1 to the same end.  bars_before: bar lines
// before the mark's measure, bars_skipped: before the first kept measure,
// both counted as "til" clauses count them.
void move_xoct(const STUFF *stuff_p, MAINLL *firstkept_p, int staffno, int bars_before,
               int bars_skipped);
// When the last pedal mark of the removed measures (NULL: none) left the
// pedal down, the staff's first kept measure starts with it down.
void addped(const STUFF *lastped_p, STAFF *staff_p);
