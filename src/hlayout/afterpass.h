// Passes over the whole list once every score is justified: group west
// edges given back after mid-measure clefs, inches per whole note at every
// placed item, endings and rehearsal marks moved off the last bar of a
// score, and tablature frets shown again at the start of each score.
#pragma once

struct MAINLL;
struct GRPSYL;

void restore_grpsyl_west();
void setipw();
void setipwgrpsyl(MAINLL *mll_p, GRPSYL *gs_p);
void setipwchord(MAINLL *mll_p);
void fixendings();
void fixreh();
void clrinhprint();
