// Writing the prolog.
#include "postscript/prolog.h"

#include <cstdio>

bool ps_prolog()
{
    return std::fputs(prolog_text, stdout) >= 0;
}
