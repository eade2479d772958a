// Tuning maps: when a4freq, tuning or acctable is used, or a note has a
// non-standard accidental, every note is given its key from a map of the
// pitches in use, and the maps go out as MIDI Tuning Standard messages.
//
// The piece is cut into sections where those three parameters change; each
// section has a map of up to 128 distinct notes (octave, letter and
// accidentals), each with its exact frequency and a key of its own.
#pragma once

struct ACC_ENTRY;
struct GRPSYL;
struct NOTE;

// Most maps (sections) of one piece.
constexpr int MAXMAPS = 128;
// Most entries of one map: one per MIDI key.
constexpr int MAXMAPENTRIES = 128;

// Builds all maps; ntracks entries of staff and voice index per track.
void gen_tuning_maps(int ntracks, const short *staffs, const short *vindexes);
// The MIDI key of the note in the map in use.
int find_note_number(int staffno, NOTE *note_p, int raw);
// Selects the map in use; an index that is not one of the maps built is an
// internal error.
void set_map_index(int index);
// Selects the map and writes its tuning message; returns bytes written.
// A map of 128 entries, one more than the message's count byte can hold,
// goes out as two messages, the second at a delta of 0.
int out_notemap(int mfd, int index);

// ---- the arithmetic, also for tests ----
// Number of entries of map index; the key and frequency of one entry.
int notemap_size(int index);
int notefreq(int index, int entry, float *freq_p);
// Sets the frequencies of a..g in octave 0 from a4freq and tuning.
void set_white_freq();
// Frequency of c, d, ... in octave 0 as set_white_freq left them, by
// letter index 0 (a) .. 6 (g).
float white_freq(int letteridx);
// The five standard accidentals with their ratios under the tuning in force.
void set_up_def_accs(ACC_ENTRY *def_accs);
// Frequency of the note with the accidental list; the context accidentals
// come before the defaults.  Out of range or undefined accidentals are
// fatal user errors at file and line.
float get_freq(const NOTE *note_p, const char *acclist, const ACC_ENTRY *ctx_accs, int nctx,
               const ACC_ENTRY *def_accs, const char *file, int line);
// The three data bytes of the frequency in the Tuning Standard's form: the
// key below it and the fraction above it in 1/16384 semitones, each byte
// below 128 (the top of the range is held at 7F 7F 7F).
void freq2tuningval(float freq, unsigned char *bytes);
