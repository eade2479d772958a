// Chord grids printed at the end of the piece: collected, sorted by chord
// name and arranged in rows, under the last page of music or on pages of
// their own.  The arrangement goes into Atend_info (core/atend.h).
#pragma once

#include "core/atend.h"

struct MAINLL;

// Arranges the grids; vertavail is the height still free on the last page
// of music (less one minimum scorepad), firstpageno the number of the page
// after it, lastpage_feed_p the first FEED of the last page of music and
// gridsfeed_p the FEED that would begin a page of grids.  Returns the
// height the grids take on the last page of music, 0 when they go on pages
// of their own (then gridsfeed_p gets pagefeed set).
double grids_atend(double vertavail, int firstpageno, MAINLL *lastpage_feed_p,
                   MAINLL *gridsfeed_p);
// qsort order of two GRID pointers: by letter, then accidental, then the
// rest of the name without and with regard to case.
int compgrids(const void *g1_p, const void *g2_p);
