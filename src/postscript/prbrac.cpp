// Not built yet: the owner replaces this file.
#include "core/defines.h"
#include "postscript/prbrac.h"

int pr_brac(int, double, MAINLL *) { return NO; }  // not built yet
