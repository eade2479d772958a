// The printer's measuring entry for clef, key and time groups.  The layout
// may include this header: in measuring mode nothing is printed.
#pragma once

#include "core/defines.h"
#include "core/mainll.h"

// Width in inches of the clefs, key signatures and time signature of the
// record as printed; really_print NO only measures.  A hidden record gives 0.
double pr_clefsig(MAINLL *mll_p, CLEFSIG *clefsig_p, int really_print);

// One staff's clef at x (its left edge), size 12 or 9 (small); its width.
double pr_clef(int staffno, double x, int really_print, int size);
// One staff's key signature at x: naturals cancelling the old key, then the
// new key's accidentals; its width.
double pr_keysig(int staffno, int sharps, int naturals, double x, int really_print);
// The time signature in force on one staff at x; its width.  With
// alternating signatures limited by a multirest, multinum counts them.
double pr_timesig(int staffno, double x, int multinum, int really_print);
// How far the two digits of a time-signature number are pulled together.
double tsjam(int n);

// The width of the record as the printer would draw it, measured without
// printing; a hidden record measures 0.
inline double width_clefsig(MAINLL *mll_p, CLEFSIG *clefsig_p)
{
    if (clefsig_p == nullptr || clefsig_p->hide == YES) {
        return 0.0;
    }
    return pr_clefsig(mll_p, clefsig_p, NO);
}
