/*
 * Defines and initializes the page state that the page walk and drawers share.
 */
#include "postscript/pagestate.h"

int Feednumber = 0;
int Pagesprinted = 0;
int Curr_pageside = 1;
STAFF *Last_staff = nullptr;
float *Score_location_p = nullptr;
float Staffs_y[MAXSTAFFS + 1] = {};
