// Ending brackets and pedal marks.  Both run across bar lines and scores,
// so their drawing keeps state from one call to the next: the ending being
// collected, and per staff where the pending pedal line starts.  Every walk
// of the main list starts that state afresh at the first FEED.
#pragma once

struct BAR;
struct MAINLL;
struct STUFF;

// Draws every ending bracket of the score that starts at the FEED mll_p.
void pr_endings(MAINLL *mll_p);
// One pedal stuff item of the staff: its mark and the line from the
// previous mark.
void pr_ped_char(STUFF *stuff_p, int staffno);
// At a bar line: extends the pending pedal lines to the bar, then saveped.
void pr_ped_bar(MAINLL *mll_p, BAR *bar_p);
// At the bars that begin and end endings (and a score's pseudo bar): saves
// the pedal state when the first ending starts, restores it when a later
// one starts.
void saveped(MAINLL *mll_p, BAR *bar_p);
// No pedal down, no ending being collected, no pedal snapshot.
void init_endped();
