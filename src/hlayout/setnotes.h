// Note steps, stem directions and note heads: the first pass of the
// horizontal layout.
#pragma once

struct GRPSYL;
struct MAINLL;

// The pass: locnotes, setstems, setheads and fixoneline, in that order.
void setnotes();
// Every note gets its staff step, every group the clef of a mid-measure clef
// change in front of it; two voices on one tablature string are refused.
void locnotes();
// The steps of voice index vidx (0..2) of one S_STAFF entry; bar_mll_p is
// the S_BAR entry that ends the measure, whose timed changes it applies.
void locllnotes(MAINLL *mll_p, int vidx, MAINLL *bar_mll_p);
// Fatal user error when two voices of the tablature staff of gs_p use one
// string in the chord that gs_p begins.
void chktabcollision(GRPSYL *gs_p);
