// Not built yet: the owner replaces this file.
#include "vlayout/posscores.h"

void posscores() {}  // not built yet
