// Groups and notes while a music or lyrics line is parsed: the group
// constructor, copies of attributes, time values and pitches from the group
// before, notes and slur targets, time-value arithmetic, additive time values
// and the splitting of a duration into plain note values.
#pragma once
#include "core/rational.h"

struct GRPSYL;
struct NOTE;
struct TIMELIST;

extern GRPSYL *Curr_gs_list_p;  // head of the group list of the line being parsed
extern int Slur_begin;          // slur-target count of the note when its "<" list began

// A new zeroed group of kind GROUP or SYLLABLE with the "not given" defaults
// and the current input file and line.
GRPSYL *newGRPSYL(int grp_or_syl);
// Empty "[]": takes the bracket attributes of oldgrp_p (NULL: error).
void copy_attributes(GRPSYL *newgrp_p, const GRPSYL *oldgrp_p);
// Copies nwith, attrcopied and each with-list string (current font and size).
void clone_withlist(GRPSYL *dest_p, const GRPSYL *src_p);
// Omitted time value: from prev_p, else from the timeunit in force; returns
// the additive list that still applies to the group.
TIMELIST *copy_timeunit(GRPSYL *gs_p, const GRPSYL *prev_p, TIMELIST *timelist_p);
// Omitted pitches: copies of prev_p's notes, else one placeholder 'h' note.
void copy_notes(GRPSYL *gs_p, const GRPSYL *prev_p);
// Appends gs_p after prev_p (or starts Curr_gs_list_p), marks its tuplet place
// and checks "1/4" on notes and "dist" on non-rests.
void link_notegroup(GRPSYL *gs_p, GRPSYL *prev_p);
// Copies the list from list_p to its end; deep also copies notes, slurs, withs.
GRPSYL *clone_gs_list(const GRPSYL *list_p, int deep);
// Appends one note; octave is an octave code, or the fret on a tab staff;
// acclist is 8 bytes (NULL: none); bendstring an internal string or NULL.
GRPSYL *add_note(GRPSYL *gs_p, int letter, const char *acclist, int octave,
                 int ticks, int acc_paren, const char *bendstring);
// Trims the note array to exactly nnotes entries.
void resize_notelist(GRPSYL *gs_p);
// Appends a slur target to note noteindex (negative: "no note to slur from").
void add_slurto(GRPSYL *gs_p, int letter, int octave, int noteindex, int slurstyle);
// Remembers note noteindex's current slur-target count in Slur_begin.
void begin_slur(GRPSYL *gs_p, int noteindex);
// Direction and to-voice of the new slur targets; noteindex -1: every note's last.
void set_slurdir(GRPSYL *gs_p, int noteindex, int direction, int voice);
// Duration of a base value with dots: 2b - b/2^dots.
RATIONAL calcfulltime(RATIONAL basic, int dots);
// The undotted note value (1, 2, 4 ... 256; 0 double whole; -1 quad whole).
int reconstruct_basictime(RATIONAL fulltime);
// Number of dots that make basictime's value reach fulltime.
int recalc_dots(RATIONAL fulltime, int basictime);
// Applies an additive time list: returns the last of the resulting groups.
GRPSYL *expandgrp(GRPSYL *gs_p, const TIMELIST *timelist_p);
// Sets or splits gs_p so that it fills duration with plain values.
void filltime(GRPSYL *gs_p, RATIONAL duration);
// Releases a group list (notes, slur lists, with lists) from its head.
void free_grpsyls(GRPSYL *gs_p);
// Releases one group's notes with their coordinate arrays and slur lists.
void free_notelist(GRPSYL *gs_p);
// Packs a bend text ("full", "1/2", "1 1/2", "2") as int*4096 + num*64 + den.
int parse_bend_string(const char *bendstring);
