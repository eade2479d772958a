// Squeezed spaces: a chord of width 0 that holds only spaces takes no time
// in MIDI output.
#pragma once

#include "core/rational.h"

// The pass: marks the spaces of every chord of width 0 (SPACE groups with
// grpvalue ZERO).
void midi_squeeze();
// Moves every pending item earlier by the duration, no earlier than 0; the
// writer calls it at each marked space.
void adj4squeeze(RATIONAL duration);
