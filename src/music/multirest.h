// Multirest combining: runs of measures in which every visible voice holds
// only a measure rest or space become one multirest measure; also trims
// alternating time signatures ahead of ordinary measures and gives every
// rest the coordinate array of its symbol.
#pragma once

struct MAINLL;
struct STAFF;

// The pass.  min_meas: the -c number, or -1 when -c was not given (then the
// restcombine parameter decides, as it stands at each point of the piece).
void combine_rests(int min_meas);
// 1 when this staff's measure may be measure count + 1 of a run (count:
// measures already in it), with the parameters in force where it stands.
int check_all_rests(STAFF *staff_p, int count);
// Replaces the measures after start_p (NULL: the head) up to, not
// including, end_p with one multirest of count measures, when count reaches
// min_meas (-1: never).  The other records that stood among them are kept,
// in order, right after end_p; returns the last of those, or end_p.
MAINLL *do_combine(MAINLL *start_p, MAINLL *end_p, int count, int min_meas);
