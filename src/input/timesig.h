// Time signatures: the byte string a `time` statement is encoded into, its
// decoding into the measure length and the displayed numerator and
// denominator, the cycling of alternating signatures, and the other
// time-valued parameters timeunit and swingunit.
#pragma once
#include "core/defines.h"
#include "core/rational.h"

struct MAINLL;
struct TIMELIST;

// The bytes of the string besides the numbers (TSR_*) are in core/defines.h.
// Longest string, its terminating 0 included.
constexpr int MAXTSLEN = 39;

extern char Timerep[MAXTSLEN];    // the string of the `time` statement being read
extern int Tsig_offset;           // bytes in Timerep; 0 after each statement

// Appends one byte to Timerep; a string too long ends the run.
void tsig_item(int item);
// Appends a numerator term, reported and clamped to 1..99.
void tsig_numerator(int num);
// Appends TSR_SLASH and a denominator, reported and brought to a power of
// two within 1..64.
void tsig_denominator(int den);
// Ends the statement: appends the final 0 and, when `mll_p` is a record,
// gives it a copy of the string and assigns it with `visibility` (1 none,
// 2 y, 0 n); sets Tsig_visibility and Alt_timesig_list; Tsig_offset = 0.
void end_tsig(int visibility, MAINLL *mll_p);
// Stores the time signature of the record's `timerep` into its fields and
// applies the record; *next_alt_p = the start of the second alternative, or
// NULL.
void assign_timesig(MAINLL *mll_p, int visibility, char **next_alt_p);
// The alternation step at a bar line: gives the new score record `mll_p`
// the next alternative of Alt_timesig_list and assigns it.  The caller
// made the record and applies and links it.
void alt_timesig_step(MAINLL *mll_p);
// Moves the alternation `measures` - 1 alternatives on after a multirest.
void alt_timesig_multirest(int measures);

// timeunit = first [+ extra ...]: `extra_p` is the list of added values
// (ownership passes to the record), NULL when none.
void assign_timeunit(RATIONAL first, TIMELIST *extra_p, MAINLL *mll_p);
// swingunit; 0/1 when set to nothing.
void assign_swingunit(RATIONAL value, MAINLL *mll_p);
