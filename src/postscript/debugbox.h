// Aids for people and tools reading the output: the input file and line
// behind each drawn item, written as calls of the prolog's inputfile and
// linenum procedures (which only record them), and the boxes of selected
// kinds of items drawn in colour at the end of each page when QEV_BB asks
// for them.
#pragma once

struct MAINLL;

// Bit set of the box classes QEV_BB asks for: 1 bars, 2 chords, 4 scores,
// 8 groups and syllables, 16 headers, footers and blocks, 32 notes,
// 64 staffs, 128 stuff items.  Bits are only ever added.
extern short Do_bbox;

// Writes the input position of the item about to be drawn: the file only
// when it differs from the last one written.
void pr_linenum(const char *fname, int lineno);
// At the start of every walk: reads QEV_BB into Do_bbox and forgets the
// last file name written, so the walk's first position names its file.
void prep_bbox();
// One box of the class `bit` around the absolute coordinates c.
void show_coord(const float *c, int bit);
// Every requested box of the page whose last record is mll (a FEED: the
// record before it), walking back to the page's first feed.
void show_bounding_boxes(MAINLL *mll_p);
// Forgets the last file name written (tests, several runs in one process).
void reset_linenum();
