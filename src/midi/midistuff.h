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

// ---- pieces of a directive (splitting and matching: midi/midikeyword.h) ----
// Reads "number, number" of a parameter item into *num_p and *val_p; 1 when
// both are there and in range 0..127 (each failure has its message).
int get_param(const char *value, const char *file, int line, int *num_p, int *val_p);
// Writes the bytes typed in hexadecimal (with their delta); "illegal hex
// character" and "odd number of hex digits" are fatal user errors.
int midihex(int mfd, const char *text, const char *file, int line);
// Value 0..15 of a hexadecimal digit of either case; -1 for anything else.
int hexdig(int ch);
// A delta, FF, the meta type and the text as typed.
int wr_meta(int mfd, int type, const char *text);
// A delta and the sustain pedal controller: down 127, up 0.
int pedswitch(int mfd, int down);
