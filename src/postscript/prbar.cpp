// Not built yet: the owner replaces this file.
#include "postscript/prbar.h"

void pr_bar(MAINLL *, double, int) {}  // not built yet
void pr_reh(MAINLL *) {}               // not built yet
