// Empty call points of passes and services that are not built yet.  Each
// block stands alone; delete it when the real function exists.
#include "core/pending.h"
#include "core/defines.h"

// ---- parameter store: needs of the store from other services ----


// ---- grammar ----

// ---- services that bars and measure completion call ----





// ---- horizontal layout ----

// ---- vertical layout ----
void relvert() {}      // not built yet
void absvert() {}      // not built yet
void fix_locvars() {}  // not built yet
ATEND_INFO Atend_info;  // not built yet

// ---- stems and beams ----

// ---- PostScript output ----


// ---- grammar: families whose services are not built yet ----

// ---- curves drawn ----
void pr_allcurve(float *, float *, int, double, int) {}  // not built yet

// ---- psdoc ----
short Do_bbox = 0;                          // not built yet
void prep_bbox() {}                         // not built yet
void show_bounding_boxes(MAINLL *) {}       // not built yet
void pr_linenum(const char *, int) {}       // not built yet
void pr_endings(MAINLL *) {}                // not built yet
void pr_atend() {}                          // not built yet
void user_overrides(int, USERFONT *) {}     // not built yet
void user_symbols(int, USERFONT *) {}       // not built yet
