// The group that a tie or slur goes to, in the same voice or in another
// voice of the staff.  `what` ("tie", "slur") names the mark in messages;
// NULL is silent.  `mll_p` is the S_STAFF main-list node whose lists hold
// the group.
#pragma once

struct GRPSYL;
struct MAINLL;

// The group a tie or slur from `gs_p` goes to; voice 0 the same voice.
GRPSYL *find_to_group(MAINLL *mll_p, GRPSYL *gs_p, int voice, const char *what);
// The next group of the voice, across the bar; NULL at the end of the piece
// or where a new ending begins.
GRPSYL *find_next_group(MAINLL *mll_p, GRPSYL *gs_p, const char *what);
