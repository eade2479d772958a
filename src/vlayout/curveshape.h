// The shape search of phrase marks, ties and slurs: given the two end points
// and a middle point, find a bulge that clears every group under the curve,
// moving the ends outward a step at a time when none does; then reshape
// steep curves, flatten long shallow ones into five points, merge points
// that fall together and leave on each group the clearance later, outer
// curves must respect.  y is inches from the staff's middle line, up.
#pragma once

struct CRVLIST;
struct GRPSYL;
struct MAINLL;

// Tries after the first one before the search gives up.
constexpr int MAXCURVETRIES = 200;

// The working record of one curve while it is shaped.
struct CURVETRY {
    MAINLL *mll_p = nullptr;        // S_STAFF node of the first group
    GRPSYL *begin_p = nullptr;      // first group under the curve
    GRPSYL *end_p = nullptr;        // last group under the curve
    int place = 0;                  // PL_ABOVE or PL_BELOW
    CRVLIST *first_p = nullptr;     // first point; its next is the middle one
    CRVLIST *last_p = nullptr;
    double half = 0.0;              // half the chord's length
    double length = 0.0;            // of the chord from first to last point
    double sine = 0.0;
    double cosine = 1.0;
    double sign = 1.0;              // +1 above, -1 below
    double minbulge = 0.0;
    double maxbulge = 0.0;
    int beg_on_stem = 0;            // first point beside a long free stem
    int end_on_stem = 0;
    double beg_stemend = 0.0;       // y of that stem's end
    double end_stemend = 0.0;
    double left_protrusion = 0.0;   // in the first 40 percent of the curve
    double right_protrusion = 0.0;  // in the last 40 percent
    int tries = 0;
    // The least protruding shape met so far, used when none clears.
    double best_protrusion = -1.0;  // < 0: none recorded yet
    float best[6] = {};             // first x, y, middle x, y, last x, y
};

// Length, half length, sine and cosine of the chord; a chord of no length
// counts as level.
void set_values(CURVETRY *ct_p);
// set_values, ends moved off long stems, and the bulge range for the try.
void set_try_params(CURVETRY *ct_p);
// Bulge in inches for a chord of `length` inches, from two (x, y) points
// given in steps: y1 below x1 steps of length, y2 above x2, a line between.
double bulge_value(double length, double x1, double y1, double x2, double y2);
// Tries four bulges; 1 when one clears the groups (its middle point stays).
int try_bulge(CURVETRY *ct_p);
// The most any group sticks through the curve (<= 0: it clears them all).
double stick_out(CURVETRY *ct_p);
// Records a protrusion at x as left or right.
void set_protrusion(CURVETRY *ct_p, double x, double amount);
// 1 when an end beside a long stem was moved to the stem's end.
int move_side2end(CURVETRY *ct_p);
// 1 when `place` is on the group's stem side.
int is_stemside(const GRPSYL *gs_p, int place);
// Reshapes a steep curve; 1 when the new shape clears and is kept.
int try_redo_steep(CURVETRY *ct_p);
// Moves the middle point of a steep three-point curve so both ends leave
// the notes outward.
void redo_steep(CRVLIST *first_p, CRVLIST *last_p, int place);
// A long shallow curve as five points when that still clears, else the
// unchanged list; the first point of the result.
CRVLIST *flatten_long_curve(CURVETRY *ct_p);
// Rotates every point of the list about the origin.
void rotate_curve(CRVLIST *first_p, double cosine, double sine);
// Merges points that fall together and records the curve's clearance and
// flags on the groups from first_p to last_p.
void final_touches(MAINLL *mll_p, GRPSYL *first_p, GRPSYL *last_p, CRVLIST *crv_p, int place);
// The next S_STAFF node of staff `staffno` from mll_p on, or NULL.
MAINLL *next_staff(int staffno, MAINLL *mll_p);
// The search and finish for a curve whose record is filled (the end points
// and the middle point linked, the try parameters set): returns the final
// list.  When no shape clears within the bound on tries, the least
// protruding one found is used, with a debug note (lineno names the item).
// touch_end_p, when given, ends the groups that receive the clearances
// instead of the record's last group.
CRVLIST *search_curve(CURVETRY *ct_p, int lineno, GRPSYL *touch_end_p);
// Frees every point of a list.
void free_crvlist(CRVLIST *first_p);
// Puts the list's x values strictly left to right and every coordinate
// finite, so the curve can be evaluated and drawn; returns the list.
CRVLIST *sane_crvlist(CRVLIST *first_p);
