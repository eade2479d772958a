// Timing adjustments made to the group lists before MIDI is written:
// grace notes, slashes and alternation, rolls, the release of notes,
// staccato and legato, tempo; also settles Division and the two user flags
// of midi/midi.h.
#pragma once

#include "core/rational.h"

struct GRPSYL;
struct MAINLL;

// The pass.
void midi_adjust();

// ---- the arithmetic of the pass (each reads the tempo in force,
// Usec_per_quarter_note, where it says so) ----

// The share of group gs_p that each of `ngrace` grace notes after it may
// take: 1/(2n) of a note group, 3/(4n) of a rest or space.
RATIONAL calc_graceadj(const GRPSYL *gs_p, int ngrace);
// The length of each grace note taken from a group of duration `full` at
// the share `adj`: full * adj, at most 100 milliseconds at the tempo, in
// multiples of 1/2048 of a whole note.
RATIONAL grace_length(RATIONAL full, RATIONAL adj);
// The time a note of duration `full` is shortened by for a release of
// `release` milliseconds at the tempo: release in multiples of 1/1024 of a
// whole note, at most a quarter of the note; 0 for none.
RATIONAL release_length(int release, RATIONAL full);
// The step between the entries of a roll of `nnotes` notes over a group of
// duration `dur`: half of it spread over the entries, at most 50
// milliseconds at the tempo; 0 for fewer than two notes.
RATIONAL roll_time(RATIONAL dur, int nnotes);
// The number of notes a slashed group stands for (basictime, dots and the
// number of slashes of the group).
int slash_factor(int basictime, int dots, int slashes);
// The power of two by which an alternation of `beams` beams divides its
// two groups of basictime `basictime` (never below 0).
int alt_exponent(int basictime, int beams);

// Inserts after gs_p a new rest of the duration; linked into the list.
GRPSYL *add_rest(GRPSYL *gs_p, RATIONAL duration);
