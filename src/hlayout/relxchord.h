// Chord extents: every CHORD's relative west and east around its x and its
// width, the least room line breaking and justification give it; groups may
// reach into a neighbouring chord where nothing of that chord on their staff
// stands at their height, syllables may spill over chords without a syllable
// of their line, the last groups of a measure get the voice's pad, and mid-
// measure clefs and adjacent pedal marks widen the chord before.  Also which
// chords justification may widen.  Final inches (staff scales applied).
#pragma once

struct CHORD;
struct GRPSYL;
struct MAINLL;

// The chord extents of the whole piece, then pedalroom and fixspace.
void relxchord();
// The west the group claims for its chord; mll_p is the measure's S_CHHEAD.
float effwest(MAINLL *mll_p, CHORD *ch_p, GRPSYL *gs_p);
// The east the group claims for its chord.
float effeast(CHORD *ch_p, GRPSYL *gs_p);
// 1 when two groups of one staff, left_p in an earlier chord than right_p,
// may collide.
int collision_danger(GRPSYL *left_p, GRPSYL *right_p);
// The chord before ch_p in its measure, or NULL.
CHORD *prevchord(MAINLL *mll_p, CHORD *ch_p);
// The member of the chord after ch_p that is syl_p's next syllable with
// text, or NULL.
GRPSYL *nextchsyl(GRPSYL *syl_p, CHORD *ch_p);
// The first member of ch_p that is syl_p's previous syllable, or the one
// before that, with text; NULL when none (or for no chord).
GRPSYL *prevchsyl(GRPSYL *syl_p, CHORD *ch_p);
// Room between adjacent pedal marks in the pedstar styles.
void pedalroom();
// The chord of the measure (first_p its first) nearest to a beat count.
CHORD *closestchord(double count, CHORD *first_p);
// Extent of a pedal mark right and left of its x, at the mark's own size.
double rightped(int pedstyle, int c);
double leftped(int pedstyle, int c);
// Sets every chord's expandable flag.
void fixspace();
