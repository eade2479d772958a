// State of the page being drawn, shared by the page walk and the drawers of
// the items on the page.
#pragma once

#include "core/defines.h"

struct STAFF;

// Pages started in the current walk; 1 on the first page.
extern int Feednumber;
// Pages (panels) written so far in the run.
extern int Pagesprinted;
// Side of the current page: 1 left, 2 right.
extern int Curr_pageside;
// The staff record drawn last.
extern STAFF *Last_staff;
// The coordinates of the FEED of the score being drawn (its x, y and right
// edge), for the bar and clef drawers; set at every score start.
extern float *Score_location_p;
// Absolute y of the middle line of each staff of the score being drawn,
// by staff number; 0 for staffs not present.
extern float Staffs_y[MAXSTAFFS + 1];
