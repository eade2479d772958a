// Repeats in MIDI output: every track is written with its repeated
// passages played out twice and first endings left out the second time.
#pragma once

struct MAINLL;

// Acts on the bar at *mll_p_p for a walk that writes a track: may move the
// walk back to the start of the passage or forward over a first ending (the
// walk goes on after *mll_p_p).  *rpt_state_p: 0 first, 1 second time
// through; *rpt_start_p: the BAR (or first STAFF of the piece) where the
// passage begins; the two map indexes keep the tuning maps in step.
int repeats(MAINLL **mll_p_p, int *rpt_state_p, MAINLL **rpt_start_p, int mfd,
            int *map_index_p, int *saved_map_index_p);
// Tuning maps at repeat signs; writes only while tuning is used.
int adj_map_for_repeat_if_needed(int mfd, int bartype, int rpt_state, int *map_index_p,
                                 int *saved_map_index_p);
// Reshapes the main list at repeat ends followed by grace notes and at
// repeat starts that begin an ending, before any other MIDI pass.
void fix_grace_after_repeatend();
// Gives the last measure before the repeat-end bar mll_p a copy for the
// second time through.
void split_end(MAINLL *mll_p);
