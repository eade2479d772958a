// Stems and beams: the pass that gives every note group its stem length
// (GRPSYL.stemlen, inches from the note farthest from the tip), places the
// beams and tuplet brackets, and widens each group's vertical extent by its
// stem, beams and "with" items.  It runs once after absolute x is known,
// and again from the vertical layout with CSSpass set, then handling only
// the groups whose stem tips depend on another staff.
#pragma once

struct GRPSYL;
struct MAINLL;

// The current voice's stemlen parameter in steps, loaded before each voice.
extern double Defstemsteps;

// The pass (both runs; CSSpass tells which).
void beamstem();
// Stems, beams and tuplets of voice index v (0..2) of the S_STAFF entry.
void proclist(MAINLL *mll_p, int v);
// The same for a tablature staff: stems only where slashes were given.
void proctablist(MAINLL *mll_p, int v);
// 1 when the group's stem direction is forced by the other voice (so the
// stem must not be stretched to the middle line); otherv_p is the other
// voice's first group or none.
int stemforced(const GRPSYL *gs_p, const GRPSYL *otherv_p);
// Widens the vertical extent of the note groups of one family (grace 1 or
// normal 0) of the voice starting at gs_p by their stems.
void setgroupvert(int grace, GRPSYL *gs_p);
// Adds the height of the group's "with" items to its extent.
void applywith(GRPSYL *gs_p);
