// Empty call points of the MIDI passes that are not built yet.  Each block
// stands alone; delete it when the real function exists.
#include "midi/midi.h"
#include "midi/midiadjust.h"
#include "midi/midigrad.h"
#include "midi/midisqueeze.h"
#include "midi/midistuff.h"
#include "midi/miditune.h"
#include "core/errors.h"

// ---- directives ----
void prepmidi_stuff(STAFF *, int, int) { Midistufflist_p = nullptr; }  // not built yet
void insert_midistufflist(STUFF *) {}                                 // not built yet
int midi_item(STUFF *, int, int) { return 0; }                        // not built yet
void free_midistuff(MIDISTUFF *) {}                                   // not built yet

// ---- gradual changes ----
void process_to_list(STUFF *, const char *, int, int, int) {}  // not built yet
void do_pending_gradual_midi() {}                              // not built yet

// ---- tuning maps ----
void gen_tuning_maps(int, const short *, const short *) {}    // not built yet
int find_note_number(int, NOTE *, int raw) { return raw; }     // not built yet
void set_map_index(int) {}                                     // not built yet
int out_notemap(int, int) { return 0; }                        // not built yet


