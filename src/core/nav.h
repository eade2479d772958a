// Group navigation: neighbours of a group within its measure, and the
// next or previous group of the same staff and voice across bar lines.
#pragma once

#include "core/rational.h"

struct GRPSYL;
struct MAINLL;
struct CHORD;
struct STAFF;

// Within one measure's list of a voice.
GRPSYL *nextnongrace(GRPSYL *gs_p);
GRPSYL *prevnongrace(GRPSYL *gs_p);
GRPSYL *nextsimilar(GRPSYL *gs_p);   // same grace flag and content
GRPSYL *prevsimilar(GRPSYL *gs_p);
GRPSYL *nextsamecont(GRPSYL *gs_p);  // same content kind
GRPSYL *nextnonspace(GRPSYL *gs_p);

// Returns the next group of the same staff and voice, crossing into the
// following measure if needed; *mll_p_p (the group's S_STAFF node) moves to
// that group's STAFF.
GRPSYL *nextgrpsyl(GRPSYL *gs_p, MAINLL **mll_p_p);
// The previous group, back into the measure before the first ending from
// the start of an ending.
GRPSYL *prevgrpsyl(GRPSYL *gs_p, MAINLL **mll_p_p);
// nextgrpsyl / prevgrpsyl repeated past grace groups.
GRPSYL *nextglobnongrace(GRPSYL *gs_p, MAINLL **mll_p_p);
GRPSYL *prevglobnongrace(GRPSYL *gs_p, MAINLL **mll_p_p);

// The S_STAFF node from mll_p on whose voice lists hold gs_p.
MAINLL *chmgrp2staffm(MAINLL *mll_p, GRPSYL *gs_p);
// The CHORD of the measure (mll_p: the group's S_STAFF node) holding gs_p.
CHORD *gs2ch(MAINLL *mll_p, GRPSYL *gs_p);
// First non-grace group of voices 1, 2, 3 starting exactly at `time`.
GRPSYL *stafftime2firstgrp(STAFF *staff_p, RATIONAL time);
