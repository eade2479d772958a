// Empty call points of the MIDI passes that are not built yet.  Each block
// stands alone; delete it when the real function exists.
#include "midi/midi.h"
#include "midi/midiadjust.h"
#include "midi/midigrad.h"
#include "midi/midisqueeze.h"
#include "midi/midistuff.h"
#include "midi/miditune.h"
#include "core/errors.h"

// ---- timing adjustments ----
void midi_adjust() {}  // not built yet

// ---- squeezed spaces ----
void midi_squeeze() {}           // not built yet
void adj4squeeze(RATIONAL) {}    // not built yet
