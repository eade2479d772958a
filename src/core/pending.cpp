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
ATEND_INFO Atend_info;  // not built yet

// ---- stems and beams ----

// ---- PostScript output ----


// ---- grammar: families whose services are not built yet ----

// ---- pages ----
// not built yet
double grids_atend(double, int, MAINLL *, MAINLL *)
{
    debug(16, "grids_atend: chord grids at the end are not placed");
    return 0.0;
}

// ---- psdoc ----
void pr_endings(MAINLL *) {}                // not built yet
void pr_atend() {}                          // not built yet

// ---- psnotes ----
void pr_multirest(GRPSYL *, STAFF *) {}  // not built yet
// ---- psgroups ----
#include "core/errors.h"
void pr_extender(int, double, double, double, int, int) {}  // not built yet
void extend(STUFF *) {}                        // not built yet
void pr_cresc(STUFF *) {}                      // not built yet
void pr_ped_char(STUFF *, int) {}              // not built yet

// ---- psbars ----
void pr_ped_bar(MAINLL *, BAR *) {}                    // not built yet
void saveped(MAINLL *, BAR *) {}                       // not built yet
