// The page walk: one pass over the main list per range of the page list,
// starting and ending pages and handing every record to its drawer.
#pragma once

struct MAINLL;
struct PRINTDATA;
struct EXPR;

// One walk of the whole main list and its pages.
void print_music();
// Ends the current page and starts the next one at mll.
void newpage(MAINLL *mll_p);
// Starts a page whose first feed is at or after mll.
void to_next_page(MAINLL *mll_p);
// Prints the page's header and footer and ends the page.
void pr_headfoot(MAINLL *mll_p);
// Prints a list of print commands.
void pr_print(PRINTDATA *list_p);
// YES when a coordinate expression refers to an invisible item.
int expr_has_invis(EXPR *expr_p);
// Records the staffs' y for the score that starts at mll.
void set_staff_y(MAINLL *mll_p);
// Shows a sheet whose first panel was written but whose second never came
// (the page list ended there); for the trailer.
void finish_last_sheet();
