// MIDI directives: the midi items and pedal marks of a staff, loaded into
// the pending list (Midistufflist_p, midi/midi.h) for each measure of a
// track and written as their times fall due.
#pragma once

struct STAFF;
struct STUFF;
struct MIDISTUFF;

// Empties the pending list, lets the gradual changes add their steps for
// this measure, then inserts the staff's items for voice index vindex and
// the all flag.
void prepmidi_stuff(STAFF *staff_p, int vindex, int all);
// Computes the item's time from Absolute_time and inserts it in order.
void insert_midistufflist(STUFF *stuff_p);
// Writes one item; returns the bytes written.
int midi_item(STUFF *stuff_p, int mfd, int all);
// Frees the entries of a pending list (not the items).
void free_midistuff(MIDISTUFF *ms_p);
