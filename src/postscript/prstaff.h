// One staff's groups, syllables and stuff.
#pragma once

struct MAINLL;
struct GRPSYL;
struct STUFF;

void pr_staff(MAINLL *mll_p);
// The joins of one printed syllable whose west edge is x and baseline y.
void do_syl_joins(GRPSYL *syl_p, double x, double y);
void pr_stuff(STUFF *stuff_p, int staffno, MAINLL *mll_p);
// A chord symbol as a guitar grid with its name; YES when it was drawn.
int pr_grid(STUFF *stuff_p, int staffno);
void pr_tieslur(STUFF *stuff_p, MAINLL *mll_p, int staffno);
int get_ts_style(STUFF *stuff_p, MAINLL *mll_p);
