// Clefs, key signatures and time signatures printed at bar lines and at
// the start of every score: making the CLEFSIG records and their widths.
#pragma once

struct MAINLL;
struct CLEFSIG;
struct CHHEAD;

// Puts a CLEFSIG record after every bar at which a printed clef, key or
// time changes, and after every restart bar.  Walks the main list once with
// its own replay of the parameter store; the layout calls it first.
void barclefsigs();

// 1 when the first record after the bar entry that is not a FEED or a
// BLOCKHEAD is an SSV; 0 otherwise (also at the end of the list).
int barwithssv(MAINLL *mll_p);

// Sets widestclef and effwidth of a record made at a bar: a small clef
// stands in the room of the measure the bar ends (chhead_p), and only the
// part that would collide with its last notes counts.
void setclefsigwid(MAINLL *mll_p, CHHEAD *chhead_p);

// Fills the record that starts a score, from the parameters in force, for
// the score that begins after start_mll_p (normally its FEED).  A record
// whose pseudo bar is already set only has that bar's type brought up to
// date (line breaking measures trial scores that way).
void fillclefsig(CLEFSIG *clefsig_p, MAINLL *start_mll_p);

// Measures of the multirest that the first STAFF from mll_p onwards
// starts with, 0 when it starts with none or no STAFF follows.
int getmultinum(MAINLL *mll_p);

// Accidentals of the old key to cancel when a staff goes from key old_key
// to new_key (sharps > 0, flats < 0); cancelkey is that parameter's value.
int cancel_naturals(int old_key, int new_key, int cancelkey);
