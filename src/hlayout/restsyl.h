// Rests and spaces: the third pass of the horizontal layout.  It places
// every rest vertically between the voices and horizontally around its
// chord line, gives spaces their width, finishes each staff's groups at
// each chord (finalgroup.h), sizes the syllables, applies the staff scales
// and ends with the chord extents (relxchord.h).  Lengths are inches at
// staff scale 1 until the scales are applied.
#pragma once

#include "core/rational.h"

struct CHORD;
struct GRPSYL;
struct STAFF;

// The pass.
void restsyl();
// Top of the lower voice over the measure (voice 2's list and voice 3's),
// and bottom of the upper voice (voice 1's and voice 3's), each on a line.
float highcoord(GRPSYL *gs_p, GRPSYL *gs3_p);
float lowcoord(GRPSYL *gs_p, GRPSYL *gs3_p);
// The rests of one staff at one chord; gs_p is the staff's first member.
void procrests(CHORD *ch_p, STAFF *staff_p, GRPSYL *gs_p, double limhigh, double limlow);
// 1 when no voice-3 group acting as pseudo voice `vno` has notes or a rest
// between start and end.
int hasspace_or_not_vno(GRPSYL *gs_p, RATIONAL start, RATIONAL end, int vno);
// Width, ascent and descent of a rest's symbol.
void restsize(GRPSYL *gs_p, float *wid_p, float *asc_p, float *des_p);
// The spaces of one voice of one measure.
void procspaces(GRPSYL *gs_p);
