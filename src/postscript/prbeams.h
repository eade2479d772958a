// Beams, partial beams and tuplet numbers and brackets.
#pragma once

struct GRPSYL;
struct STAFF;

// Every beam of the list whose groups have that grpvalue and grpsize.
void pr_beams(GRPSYL *gs_p, int grpvalue, int grpsize);
// All beam pieces of one level from first to last; how many groups carry it.
int draw_beams(GRPSYL *first_p, GRPSYL *last_p, int basictime, int grpsize, int grpvalue);
void pr_tupnums(GRPSYL *gs_p, STAFF *staff_p);
