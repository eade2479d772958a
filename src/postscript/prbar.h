// Bar lines, repeat signs and rehearsal marks.
#pragma once

struct MAINLL;
struct BAR;

// The whole bar; is_pseudobar YES for the pseudo bar of a CLEFSIG record.
void pr_bar(MAINLL *mll_p, double x, int is_pseudobar);
void pr_bar_range(BAR *bar_p, int topstaff, int botstaff, double x, int next_is_restart,
                  MAINLL *mll_p);
void draw_bar(int bartype, int linetype, double x, double top, double bottom);
void pr_repeat_dots(int bartype, int staffno, double x);
void do_rdots(double x, double y, double topoff, double botoff);
void draw_bracketrepeats(double x, double y1, double y2, int facing_right);
// The rehearsal mark of a bar or of a CLEFSIG's pseudo bar.
void pr_reh(MAINLL *mll_p);
