// Tuning maps: when a4freq, tuning or acctable is used, or a note has a
// non-standard accidental, every note is given its key from a map of the
// pitches in use, and the maps go out as MIDI Tuning Standard messages.
#pragma once

struct NOTE;

// Builds all maps; ntracks entries of staff and voice index per track.
void gen_tuning_maps(int ntracks, const short *staffs, const short *vindexes);
// The MIDI key of the note in the map in use.
int find_note_number(int staffno, NOTE *note_p, int raw);
// Selects the map in use.
void set_map_index(int index);
// Selects the map and writes its tuning message; returns bytes written.
int out_notemap(int mfd, int index);
