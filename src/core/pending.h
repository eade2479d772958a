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

// ---- psdoc ----
struct MAINLL;
struct USERFONT;
// Bit set of the debug boxes requested by QEV_BB (0: none).
extern short Do_bbox;                                    // not built yet
// Reads QEV_BB into Do_bbox.
void prep_bbox();                                        // not built yet
// The debug boxes of the page ending at mll_p.
void show_bounding_boxes(MAINLL *mll_p);                 // not built yet
// The input file and line of the item about to be drawn, as comments.
void pr_linenum(const char *fname, int lineno);          // not built yet
// The Type 3 fonts of user symbols and overridden music characters.
void user_overrides(int fontoff, USERFONT *ufont_p);     // not built yet
void user_symbols(int fontoff, USERFONT *ufont_p);       // not built yet

// ---- psgroups ----
struct STUFF;
// Tablature: the groups of one tablature voice in one measure.
void pr_tab_groups(GRPSYL *gs_p, MAINLL *mll_p);  // not built yet

// ---- psbars ----
struct MAINLL;
struct BAR;
// The vertical "TAB" standing for the clef of a tablature staff at x;
// returns its width.  The clef drawer keeps the width it measures itself,
// so this stub draws nothing and returns 0.
double pr_tabclef(int staffno, double x, int really_print, int size);  // not built yet
