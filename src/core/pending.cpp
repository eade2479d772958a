// Empty call points of passes and services that are not built yet.  Each
// block stands alone; delete it when the real function exists.
#include "core/pending.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/stuff.h"

// ---- parameter store: needs of the store from other services ----


// ---- grammar ----

// ---- services that bars and measure completion call ----





// ---- horizontal layout ----

// ---- vertical layout ----

// ---- stems and beams ----

// ---- PostScript output ----


// ---- grammar: families whose services are not built yet ----

// ---- pages ----


// ---- psdoc ----
short Do_bbox = 0;                          // not built yet
void prep_bbox() {}                         // not built yet
void show_bounding_boxes(MAINLL *) {}       // not built yet
void pr_linenum(const char *, int) {}       // not built yet
void user_overrides(int, USERFONT *) {}     // not built yet
void user_symbols(int, USERFONT *) {}       // not built yet

// ---- psgroups ----
#include "core/errors.h"
void pr_tab_groups(GRPSYL *, MAINLL *) { debug(512, "pr_tab_groups: tablature not drawn yet"); }  // not built yet

// ---- psbars ----
double pr_tabclef(int, double, int, int) { return 0.0; }  // not built yet
