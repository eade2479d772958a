// Rests, measure repeats, dots, parentheses, accidentals and leger lines.
#pragma once

// Drawing calls for one group or one note: rests and measure repeats take a whole group, while a
// note gets its accidental, dots, any parentheses and leger lines in that order.
struct GRPSYL;
struct NOTE;
struct STAFF;

void pr_rest(GRPSYL *gs_p, STAFF *staff_p);
void pr_mrpt(GRPSYL *gs_p, STAFF *staff_p);
double mr_y_loc(int staffno);
void pr_note_dots(NOTE *note_p, int numdots, double xdotr, double x, double y, int size);
void pr_parens(NOTE *note_p, GRPSYL *gs_p);
void pr_accidental(NOTE *note_p, GRPSYL *gs_p);
void pr_leger(NOTE *note_p, GRPSYL *gs_p, int staffno);
int numlegers(NOTE *note_p);
double leger_length(NOTE *note_p, GRPSYL *othergs_p, int n, int left, int inner);
