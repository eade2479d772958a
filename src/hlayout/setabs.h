// Justifying one score: every chord gets at least its own width, the space
// left over goes to the chords that may widen in proportion to their
// spacing durations, and every record of the score gets its absolute x.
// Measure-long rests, spaces and repeats are centred in their measures.
#pragma once

struct MAINLL;
struct CHORD;
struct CLEFSIG;

// Justifies the score from its FEED to end_p (the entry after it, or NULL).
// The store must hold the values in force at the FEED; it does again on
// return.
void setabsscore(MAINLL *start_p, MAINLL *end_p);
// Places a chord at x, and its groups, grace groups, notes and syllables.
void setabschord(CHORD *ch_p, double nomx);
// Least distance from the chord's x to the next chord's x.
float effwidth(CHORD *ch_p);
// Width a repeat bar gives up when it ends the score.
double bardiff(MAINLL *mll_p, MAINLL *end_p);
// Centres measure rests, spaces, repeats and multirests about x; mll_p
// (the measure's bar, or NULL) names the place in debug output.
void fixfullmeas(CHORD *ch_p, double x, const MAINLL *mll_p = nullptr);

// The one rule by which line breaking and justification both count the
// clef, key and time record that follows a bar: its width in the measure
// sequence and the gap after it.
double clefsig_width(MAINLL *mll_p, CLEFSIG *clefsig_p);
double clefsig_gap(const CLEFSIG *clefsig_p);
// What a bar gives back of the width counted for it in mid-score when it
// ends a score: its end-of-score allowance, unless the record after it
// shows a key or a time, and the gap after that record (its whole width
// too when the bar hides changes).  clefsig_mll_p is the record's entry or
// NULL; counted is the width counted for the record.
double score_end_giveback(MAINLL *bar_mll_p, MAINLL *clefsig_mll_p, double counted);
// The right margin in force for a score that ends at end_p.
double score_rightmargin(MAINLL *end_p);
