// Coordinate expressions: the trees that the input gives for the x and y of
// lines, curves and print items, evaluated in steps of 1/24 inch.
#pragma once

struct EXPR;
struct FEED;
struct INPCOORD;

// Sets the coordinate's hor and vert from its two trees, in inches.  Errors
// name file and line (line -1: none).
void eval_coord(INPCOORD *inpcoord_p, const char *file, int line);
// The value of a tree, in steps; angles in degrees.
double eval_expr(const EXPR *expr_p, const char *file, int line);
// Points "_win" at the music area of the page that the FEED begins.
void set_page_win(const FEED *feed_p);
// Walks the main list from its head, keeping the parameter store and "_win"
// (each page's music area) up to date, and hands every line, curve and print
// coordinate to fn; a curve's points go last to first with curves_backwards.
void for_each_coord(void (*fn)(INPCOORD *coord_p, const char *file, int line),
                    bool curves_backwards);
// Every line, curve and print coordinate of the main list, with "_win" set
// to each page's music area as the walk reaches the page.
void eval_all_exprs();
