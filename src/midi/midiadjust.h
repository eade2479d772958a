// Timing adjustments made to the group lists before MIDI is written:
// grace notes, slashes and alternation, rolls, the release of notes,
// staccato and legato, tempo; also settles Division and the two user flags
// of midi/midi.h.
#pragma once

// The pass.
void midi_adjust();
