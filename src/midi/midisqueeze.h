// Squeezed spaces: a chord of width 0 that holds only spaces takes no time
// in MIDI output.
#pragma once

#include "core/rational.h"

struct CHORD;
struct GRPSYL;
struct MAINLL;

// The pass: marks the spaces of every chord of width 0 (SPACE groups with
// grpvalue ZERO).
void midi_squeeze();
// Squeezes the chord ch_p of the CHHEAD record mll_p: cuts the spaces of
// every voice of the measure so that the span where all of them hold
// spaces is one marked space in each.
void fix_spacechord(MAINLL *mll_p, CHORD *ch_p);
// Splits a space in two at `first`; the second part is linked after it and
// returned.  A space of any staff, visible or not, may be split.
GRPSYL *splitspace(GRPSYL *gs_p, RATIONAL first);
// Adds a group to a chord's chain at its place by staff, then voice (no
// chord: nothing).
void splicechord(GRPSYL *gs_p, CHORD *ch_p);
// Moves every pending item earlier by the duration, no earlier than 0; the
// writer calls it at each marked space.
void adj4squeeze(RATIONAL duration);
