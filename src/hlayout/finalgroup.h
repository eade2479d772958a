// Final placement of each staff's groups at each chord (horizontal offsets,
// voice 3 beside or within voices 1 and 2, accidentals left for the whole
// staff, mid-measure clefs), the extent of lyric syllables, and the staff
// scale applied to everything relative.  Steps of the restsyl pass.
#pragma once

struct CHORD;
struct GRPSYL;

// The groups of one staff at one chord: gs_p is the staff's first member,
// prevch_p the chord before (NULL for the first).  Returns the first
// member after the staff's groups.
GRPSYL *finalgroupproc(GRPSYL *gs_p, CHORD *prevch_p);
// How voice 3 (the last of the groups) packs against the others: 0 just
// left of them, 1 just right, 2 at the same x, 3 beside them.
int v3pack(GRPSYL *groups[], int count);
// A clef in mid-measure at this chord: which group carries it, and whether
// its room is taken east of the previous chord or west of the group.
void fixclef(GRPSYL *gs_p, CHORD *prevch_p);
// West and east of every syllable of one lyric list of one measure.
void procsyls(GRPSYL *syl_p);
// Clears Ignore_staffscale and multiplies every relative coordinate of
// every staff by that staff's scale.
void apply_staffscale();
