// Page breaking and vertical justification: scores onto pages, and every
// relative y of a page made absolute.
#pragma once

struct MAINLL;

// After every score has its height: places the scores on pages.
void posscores();
// Makes the y of one visible staff and of everything hung on it absolute,
// from the feed's c[AY].
void absstaff(MAINLL *feed_p, MAINLL *staff_p);
