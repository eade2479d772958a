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
// Chord grids printed at the end: the fields page counting reads.
struct ATEND_INFO {              // not built yet
    int grids_used = 0;
    int separate_page = 0;
    int grids_per_row = 0;
    int rows_per_leftpage = 0;
    int rows_per_rightpage = 0;
};
extern ATEND_INFO Atend_info;    // not built yet

// ---- stems and beams ----
struct GRPSYL;
// Stem length in steps that the group's stem needs.

// ---- PostScript output ----


// ---- grammar: families whose services are not built yet ----
struct GRPSYL;


// ---- pages ----
// not built yet: lays out the chord grids printed at the end of the piece;
// the height they take on the last page of music, 0 when they go on pages
// of their own.
double grids_atend(double vertavail, int firstpageno, MAINLL *lastpage_feed_p,
                   MAINLL *gridsfeed_p);

// ---- psdoc ----
struct MAINLL;
// Ending brackets of the score whose FEED is mll_p.
void pr_endings(MAINLL *mll_p);                          // not built yet
// Chord grids printed after the music.
void pr_atend();                                         // not built yet

// ---- psnotes ----
struct STAFF;
// A multirest and its number.
void pr_multirest(GRPSYL *gs_p, STAFF *staff_p);  // not built yet
// ---- psgroups ----
struct STUFF;
// A lyric extender: dashes ('-') or an underscore line ('_') from west to
// east at y, in the font and size of the extender character.
void pr_extender(int kind, double west, double east, double y, int font, int size);  // not built yet
// A stuff's extender line; a hairpin; one pedal mark.
void extend(STUFF *stuff_p);                // not built yet
void pr_cresc(STUFF *stuff_p);              // not built yet
void pr_ped_char(STUFF *stuff_p, int staffno);  // not built yet

// ---- psbars ----
struct MAINLL;
struct BAR;
// Pedal marks at a bar line: extends the pedal lines pending on each staff
// to the bar, then saves or restores the pedal state at endings.
void pr_ped_bar(MAINLL *mll_p, BAR *bar_p);  // not built yet
// Saves or restores the pedal state at a bar that begins or ends an
// ending; also given a CLEFSIG's pseudo bar at the start of a score.
void saveped(MAINLL *mll_p, BAR *bar_p);     // not built yet
