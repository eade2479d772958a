// Location tags resolved to page coordinates, the last layout pass: where
// every tagged item landed, the coordinates of lines, curves and prints
// worked out, points past a score's end moved to the next score, lines and
// curves cut where they cross scores, and every such item moved to the page
// it is drawn on.
#pragma once

struct MAINLL;
struct COORD_INFO;
struct EXPR;
struct TAGREF;

// The whole pass, after the vertical layout has placed every score on its
// page: gather_coord_info, eval_all_exprs, move2pseudo,
// split_lines_and_curves, move2correct_page.
void fix_locvars();
// Records the page, score, staff and score start of every registered
// coordinate array of the main list, and counts the pages in Total_pages.
void gather_coord_info();
// Stores where a tagged item landed; not visible marks it invisible.
void save_coord_info(COORD_INFO *info_p, int coordtype, int page, int score, int staffno,
                     MAINLL *feed_p, int visible);
// Coordinates given from a bar that ends a score but lying past its right
// end are counted from the next score's pseudo bar instead.
void move2pseudo();
// Cuts every line and curve that runs from one score into another.
void split_lines_and_curves();
// Moves every line, curve and print to the page its tags are on.
void move2correct_page();
// Takes the entry out of the list and puts it after insert_p, the place of
// page `page`; page 0 leaves it out (not drawn).  No place yet: the tag
// lies on a later page, a fatal user error.
void move_it(MAINLL *mll_p, MAINLL *insert_p, int page);
// The first tag reference of the tree to coordlist_p, depth first, left
// before right; NULL if none.
TAGREF *find_tag_ref(EXPR *expr_p, const float *coordlist_p);
