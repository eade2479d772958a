// The printer's measuring entry for clef, key and time groups.  The layout
// may include this header: in measuring mode nothing is printed.
#pragma once

#include "core/defines.h"
#include "core/mainll.h"

// Width in inches of the clefs, key signatures and time signature of the
// record as printed; really_print NO only measures.  A hidden record gives 0.
double pr_clefsig(MAINLL *mll_p, CLEFSIG *clefsig_p, int really_print);

// The width of the record as the printer would draw it, measured without
// printing; a hidden record measures 0.
inline double width_clefsig(MAINLL *mll_p, CLEFSIG *clefsig_p)
{
    if (clefsig_p == nullptr || clefsig_p->hide == YES) {
        return 0.0;
    }
    return pr_clefsig(mll_p, clefsig_p, NO);
}
