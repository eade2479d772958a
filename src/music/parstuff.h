// Stuff items while parsing: the header and item checks of a stuff
// statement, its templates copied onto every staff (and MIDI voice) it
// names, "til" clauses that end in a later measure, and the pedal state of
// each staff across measures and endings.
//
// A statement: set_stuff_type -> chk_stuff_header -> add_stuff_item per
// item -> attach_stuff.  finish_bar calls meas_stuff_chk at every bar; the
// driver calls reset_ped_state before parsing and chk4dangling_til_clauses
// after it.
#pragma once

struct STUFF;
struct STAFF;

extern int Curr_stuff_type;   // kind of the statement; -1 for a lyrics line
extern int Modifier;          // text modifier, or the line type of a phrase
extern int Stuff_size;        // size given in the header, -1 none
extern int Measnum;           // bars counted for "til" clauses, from 1

// Sets the kind of the statement being read (music context only).
void set_stuff_type(int stuff_type);
// The kind of the statement being read.
int get_stuff_type();
// Checks the header; sets Modifier, Stuff_size, Place; empties the templates.
void chk_stuff_header(int size, int modifier, int place, int dist_usage);
// The place an item of the current statement takes when none is given.
int dflt_place();
// Checks one item and queues its template (`string` is taken over).
void add_stuff_item(double start, double steps, int gracebackup, char *string, int til_bars,
                    double til_offset, double til_steps, int til_gracebackup, double dist,
                    int dist_usage, int aligntag);
// A text item's raw string with an open pile closed and one blank added,
// so that it keeps a little room after it (boxed or circled: unchanged);
// the old string is released.
char *pad_string(char *string, int modifier);
// Copies the templates onto the staffs of the statement and frees them.
void attach_stuff();
// Inserts the list `stuff_p` into the stuff list of `staff_p`.
void connect_stuff(STAFF *staff_p, STUFF *stuff_p);
// A zero-filled item with these values, horzscale 1.0.
STUFF *newSTUFF(char *string, double dist, int dist_usage, int aligntag, double start_count,
                double start_steps, int start_gracebackup, int end_bars, double end_count,
                double end_steps, int end_gracebackup, int stuff_type, int modifier, int place,
                const char *inputfile, int inputlineno);
// 1 when the internal string is exactly the one character `code` of `font`.
int string_is_sym(const char *string, int code, int font);
// Name of a text modifier for messages.
const char *stuff_modifier(int modifier);
// At every bar: checks and retires the "til" clauses ending in this measure.
void meas_stuff_chk();
// The measure being ended is a multirest of `nummeas` measures.
void multi_stuff(int nummeas);
// Warns about "til" clauses going past where the music stops (`reason`).
void chk4dangling_til_clauses(const char *reason);
// Pedal state across endings, at a bar's ending position.
void ped_endings(int endingloc);
// Every staff pedal up, no ending snapshot.
void reset_ped_state();
