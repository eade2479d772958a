// Gradual changes of MIDI values (tempo, velocities, controllers ...)
// spread over the til clause of a midi item.
#pragma once

struct STUFF;

// The whole of a gradual change of the item, after its first value has
// been written.
void process_to_list(STUFF *stuff_p, const char *keyword, int usec_per_quarter, int min,
                     int max);
// Adds the steps of continuing gradual changes that fall in the measure
// being loaded; called at the start of every prepmidi_stuff.
void do_pending_gradual_midi();
