// The start of a score: staff lines, restarts, braces, measure numbers and
// the blocks at the top and bottom of a page.
#pragma once

struct MAINLL;
struct BLOCKHEAD;

void pr_feed(MAINLL *mll_p);
// A top or bottom block whose top is at y.
void pr_topbot(BLOCKHEAD *block_p, double y);
void pr_restarts(MAINLL *mll_p, double top, double bottom, int left_line_drawn);
// One brace (which is the brace parameter's index) or bracket.
void do_pr_brac(double x, double y1, double y2, int which);
// The measure number at the start of the score above one staff.
void pr_meas_num(int staffno, double x);
