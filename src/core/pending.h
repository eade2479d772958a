// Call points of passes and services that are not built yet.  Each one is a
// small self-contained block; whoever builds the real function deletes its
// block here and in pending.cpp in the same step.
#pragma once

struct SSV;

// ---- parameter store: needs of the store from other services ----

// ---- services that bars and measure completion call ----
struct MAINLL;
struct BAR;





// ---- horizontal layout ----

// ---- vertical layout ----

// ---- stems and beams ----
struct GRPSYL;
// Stem length in steps that the group's stem needs.

// ---- PostScript output ----
void print_music();         // not built yet
void trailer();             // not built yet
extern short Pagenum;       // not built yet
extern int Last_pagenum;    // not built yet


// ---- grammar: families whose services are not built yet ----
struct GRPSYL;


// ---- pages ----

// ---- psstuff ----
// not built yet: the start of a score or page (pr_feed (mll_p)), called by
// the chord grids at the end when they begin another page.
void pr_feed(MAINLL *mll_p);
