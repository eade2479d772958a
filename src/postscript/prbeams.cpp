// Not built yet: the owner replaces this file.
#include "postscript/prbeams.h"

void pr_beams(GRPSYL *, int, int) {}  // not built yet
int draw_beams(GRPSYL *, GRPSYL *, int, int, int) { return 0; }  // not built yet
void pr_tupnums(GRPSYL *, STAFF *) {}  // not built yet
