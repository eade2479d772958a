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


// ---- grammar: families whose services are not built yet ----
struct GRPSYL;


// ---- pages ----
