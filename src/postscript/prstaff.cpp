// Not built yet: the owner replaces this file.
#include "postscript/prstaff.h"

void pr_staff(MAINLL *) {}  // not built yet
