// Beaming while parsing: continuing hand-made beams, checking them, automatic
// beaming by the beamstyle parameter, alternation pairs and the checks of
// cross-staff beams.
#pragma once

struct GRPSYL;
struct MAINLL;

// At a group's ";" when the input did not mark it: continues a beam from last_p.
void setbeamloc(GRPSYL *gs_p, GRPSYL *last_p);
// 1 when any non-grace group of the list is beamed by hand; checks and repairs.
int has_cust_beaming(GRPSYL *first_p);
// Automatic beaming of the groups of size grpsize by the voice's beamstyle.
void do_beaming(GRPSYL *first_p, int grpsize, int staffno, int vno);
// Turns each "alt" pair into a two-group beam.
void set_alt_beams(GRPSYL *first_p);
// gs_p starts a beam toward the staff below (vno holds the voice index 0..2),
// mll_p is its STAFF node: the staff number below, or -1.
int chk_crossbeam(GRPSYL *gs_p, MAINLL *mll_p);
// "can't specify both end stem lengths and slope for %s".
void slopelencheck(GRPSYL *first_p, GRPSYL *last_p, const char *name);
