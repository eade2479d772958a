// Voice combining: where the voices a staff's `vcombine` parameter names
// have groups of the same rhythm with compatible attributes, the notes of
// the higher-numbered voice move into the lower-numbered one and the
// higher-numbered voice holds a space there, so one group with one stem is
// drawn.
#pragma once

// The pass; makechords calls it at its end when vcombine was set anywhere
// (Vcombused), after the chords of every measure exist.
void combine_voices();
