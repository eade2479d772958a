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
