// Drawers of items that span horizontal room: multi-measure rests with
// their numbers, crescendo and decrescendo hairpins, the extender line
// after a stuff's text, and the dashes or underscore after a syllable.
#pragma once

struct GRPSYL;
struct STAFF;
struct STUFF;

// A multirest of the staff's measure: rest symbols or the bar, and the
// number of measures when printmultnum is set.
void pr_multirest(GRPSYL *gs_p, STAFF *staff_p);
// A crescendo or decrescendo hairpin.
void pr_cresc(STUFF *stuff_p);
// The line after a stuff's text up to the end of its til clause: a wavy
// line, an underline, an octave mark's dashed line and hook, or dashes;
// nothing without room for one.
void extend(STUFF *stuff_p);
// A lyric extender: dashes ('-') or an underscore line ('_') from west to
// east at y, in the font and size of the extender character.
void pr_extender(int kind, double west, double east, double y, int font, int size);
