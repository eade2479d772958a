// Finding include and font files as named or along QEVPATH.
#pragma once
#include <cstdio>
#include <string>

// Opens name as written, then along QEVPATH (directories separated by ';');
// on a QEVPATH hit name becomes the full path.  NULL when none opens.
FILE *find_file(std::string &name);
