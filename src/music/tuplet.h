// Tuplets while parsing: marking the groups of a run between braces and
// scaling their durations to the time the tuplet stands for.
#pragma once
#include "core/rational.h"

struct GRPSYL;

extern int Tuplet_state;       // 0 outside, 1 begun with no group yet, 2 inside
extern GRPSYL *Tuplet_list_p;  // first group of the open run

// At "{": opens a run ("nested tuplets not allowed" when one is open).
void begin_tuplet();
// After the closing "} n [side] [y|n|num] [, time]": marks and scales the run.
// tuptime is 0/1 when not given.  Does nothing when no run is open.
void end_tuplet(int tupcont, RATIONAL tuptime, int printtup, int tupside);
// Called by link_notegroup for each new group: its tuploc from the state.
void tuplet_mark(GRPSYL *gs_p);
// Forgets an open run (a bar line, or a line dropped after a syntax error).
void tuplet_reset();
