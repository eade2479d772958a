// The MIDI file writer: gives every staff voice that holds music a track,
// runs the MIDI-only passes over the main list and writes a format-1
// Standard MIDI File: the header chunk, track 0 (score-wide events) and one
// track per voice.
//
// Times inside the writer are exact RATIONALs in whole notes from the start
// of the piece; they become ticks only when a delta time is written, each
// event at the tick nearest its exact time, so rounding never accumulates.
//
// Every writing function takes the file being written (`mfd`) and returns
// the number of bytes it wrote.  The bytes of a track are collected in
// memory while the track is made and reach the file, behind a chunk header
// whose length is counted from them, when the track is complete; the file
// itself is a temporary one beside the target, renamed over the target
// only once the whole file is written.
#pragma once

#include <cstddef>

#include "core/defines.h"
#include "core/rational.h"

struct GRPSYL;
struct MAINLL;
struct STAFF;
struct STUFF;

constexpr int MAXMIDINOTES = 70;     // notes of a group: every letter of octaves 0..9
constexpr int MAXMIDITRACKS = 120;   // voice tracks of one file
constexpr int DFLT_DIVISION = 192;   // ticks per quarter note unless `division` says
constexpr long long MAXVARLENGTH = 0x0FFFFFFF;  // largest variable-length quantity

// ---- writer state (one writer per run) ----
// Track number (from 1) of each staff 1..40 and voice index 0..2; 0: none.
extern short Voice2track_map[MAXSTAFFS + 1][MAXVOICES];
// Ticks per quarter note; the adjust pass sets it from `division`.
extern int Division;
// Tempo in force; 500000 when the header is written, tempo items change it.
extern unsigned int Usec_per_quarter_note;
// The writer's position in the current track, whole notes from its start.
extern RATIONAL Absolute_time;
// The ticks of the delta times written so far in the track.
extern long long Sum_of_ticks;
// Status byte written last in the track (running status); 0 none.
extern int Status;
// Channel 0..15 of the track's channel messages.
extern short Channel;
// Note-on and note-off velocity of the note in position i of a group,
// counted from the top; 64 and 0 at the start of each track.
extern unsigned char Onvelocity[MAXMIDINOTES];
extern unsigned char Offvelocity[MAXMIDINOTES];
// Set by the adjust pass when the score context before the first measure
// sets key (or transpose or addtranspose), or time: track 0 then writes no
// key (time) signature of its own at time 0.
extern short Key_specified_by_user;
extern short Time_specified_by_user;
// A pedal mark asked to press the pedal again one tick after its release.
// The writer presses it at that time, in time order with the other events,
// and clears the flag at the start of each track.
extern short Pedbounce;

// The pending MIDI items of the current measure of a track, ascending by
// time; items of equal time in the order they were inserted.
struct MIDISTUFF {
    RATIONAL time;                  // whole notes on the track's time line
    STUFF *stuff_p = nullptr;
    MIDISTUFF *next = nullptr;
};
extern MIDISTUFF *Midistufflist_p;

// ---- the whole output ----
// Writes the MIDI file of the piece to `filename` (see the file comment).
// "no note data found" and "can't open MIDI file '%s'" are fatal user
// errors; no partial file is ever left behind.
void gen_midi(const char *filename);

// ---- bytes ----
// Writes all of the bytes to the open file, going on after a short write;
// a write that fails is the fatal user error "write of midi file failed".
void write_file_bytes(int fd, const unsigned char *bytes, size_t count);
// Adds `count` bytes to the track being built.  Every byte of the file
// goes through here.
int midiwrite(int mfd, const void *bytes, int count);
// A variable-length quantity; above 0x0FFFFFFF the fatal user error
// "midi value too large".
int wr_varlength(int mfd, long long value);
// Length and characters of a meta event's text; with internal YES the text
// is an internal string, written as plain text.
int midi_wrstring(int mfd, const char *text, int internal);
// The delta time from the last event to Absolute_time, in ticks.
int write_delta(int mfd);
// Key signature (with its own delta): sharps (negative for flats), minor.
int midi_keysig(int mfd, int sharps, int minor);
// The score's time signature (with its own delta); nothing when the
// numerator is above 127.
int midi_timesig(int mfd);
// MIDI clocks per metronome click for a time-signature denominator.
int clocks(int denominator);

// ---- tracks ----
// The events of one voice in one measure, from its first group.
int write_midi_data(int mfd, GRPSYL *gs_p);
// A multirest of nmeas measures for the voice (staff_p may be NULL: no
// items to load).
int midi_multirest(int mfd, STAFF *staff_p, int staffno, int vindex, int nmeas);
// Moves the writer forward by `advance`, writing the pending items that
// fall due on the way (all YES while writing track 0).
int do_midi_stuff(RATIONAL advance, int mfd, int all);
// Duration of the measure that ends at the S_BAR node mll_p.
RATIONAL eff_meas_time(MAINLL *mll_p);
// YES when the staff is visible, or the staff below it is a visible
// tablature staff; the notes of other staffs are played as rests.
int staff_audible(int staffno);
