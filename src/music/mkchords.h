// Chord lists: for every measure an S_CHHEAD record ahead of its first
// STAFF, holding one CHORD for every time at which a group or syllable of a
// visible staff starts.  Layout spaces the music by these chords and the
// MIDI writer reads them.
#pragma once

// The pass.  It replaces the lists of invisible voices by a measure space
// (for good), swings the durations first when MIDI is written, and ends
// with voice combining when vcombine was used.
void makechords();
