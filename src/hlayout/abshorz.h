// Breaking the music into scores: each stretch between two FEEDs (a chunk)
// is cut so that its spacing is as wide as possible without needing more
// scores than the start spacing needs, the last three scores of a chunk are
// balanced, and every score gets its FEED and score-start CLEFSIG before it
// is handed to staff hiding and justification.  Widths are inches of the
// unscaled page.
#pragma once

#include <vector>

struct MAINLL;
struct CHORD;

// The whole horizontal pass: clefs at bars, the chunks, the after-passes.
void abshorz();
// Breaks one chunk (its FEED, the entry after it) into scores.
void abschunk(MAINLL *start_p, MAINLL *end_p);
// Width of the measure at or after mll_p at `scale`, what its bar gives
// back when it ends a score, and whether it applied parameter changes;
// returns the entry after the measure.
MAINLL *trymeasure(MAINLL *mll_p, double scale, double *width_p, double *eos_p, int *ssv_p);
// 1 when, past SSV, PRHEAD, LINE and CURVE entries, the list ends or a FEED
// comes.
int endchunk(MAINLL *mll_p);
// 1 when the next bar after mll_p is a RESTART.
int this_is_restart(MAINLL *mll_p);
// 1 when the nearest bar at or before mll_p is a RESTART.
int prev_is_restart(MAINLL *mll_p);
// 0 after an invisible bar or for a pickup measure starting the piece.
int countable_measure(MAINLL *mll_p);
// The measure's width widened for measure repeats (the first chord grows).
double adjust_measwid4mrpt(double oldwid, CHORD *ch_p);
// Sets the automatic right margin of the FEED that ends the chunk.
void set_right_margin(MAINLL *mll_p, double leftover);
// Builds the scores of a chunk from the measures-per-score counts.
void setabs(MAINLL *start_p, int scores, const std::vector<short> &measinscore);
// Turns RESTART bars at a score's two ends into invisible bars.
void chkrestart(MAINLL *start_p, MAINLL *end_p);
