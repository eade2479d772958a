// TEMPORARY: only the combined-interval lookup that the tie pass needs,
// until the transposition pass lands with its own version of this file
// (the header is already the real one); take that version on merge.
#include "music/transpose.h"

#include <cstdio>
#include <cstdlib>

#include "core/defines.h"
#include "core/errors.h"
#include "core/ssv.h"

namespace {

const char *const Inttab[] = {"diminished", "minor", "perfect", "major", "augmented"};

// Half steps of each interval by [type][number 1..7]; 99 does not exist.
const int inths[5][8] = {
    {0, -1, 0, 2, 4, 6, 7, 9},
    {0, 99, 1, 3, 99, 99, 8, 10},
    {0, 0, 99, 99, 5, 7, 99, 99},
    {0, 99, 2, 4, 99, 99, 9, 11},
    {0, 1, 3, 5, 6, 8, 10, 12},
};

int half_steps(int type, int num)
{
    int h = 0;
    if (type < 0 || type > 4) {
        return 0;
    }
    if (num > 0) {
        while (num > 7) {
            num -= 7;
            h += 12;
        }
        return h + inths[type][num];
    }
    while (num < -7) {
        num += 7;
        h -= 12;
    }
    return h - inths[type][-num];
}

}  // namespace

void totaltrans(int staff, int *type_p, int *num_p)
{
    SSV *t_p = svpath(staff, TRANSPOSE);
    int ttype = t_p->transtype, tnum = t_p->transnum;
    SSV *a_p = svpath(staff, ADDTRANSPOSE);
    int atype = a_p->addtranstype, anum = a_p->addtransnum;

    int t = tnum > 0 ? tnum - 1 : tnum + 1;
    int n = anum > 0 ? t + anum - 1 : t + anum + 1;
    int number = n >= 0 ? n + 1 : n - 1;
    int h = half_steps(ttype, tnum) + half_steps(atype, anum);
    if (n < 0) {
        n = -n;
        h = -h;
    }
    h -= 12 * (n / 7);
    n %= 7;
    if (h < inths[0][n + 1] || h > inths[4][n + 1]) {
        char where[16] = "score";
        if (staff != 0) {
            std::snprintf(where, sizeof(where), "staff %d", staff);
        }
        ufatal("on %s, 'transpose' %s %s %d and 'addtranspose' %s %s %d add up to an invalid interval",
               where, tnum > 0 ? "up" : "down", Inttab[ttype], std::abs(tnum),
               anum > 0 ? "up" : "down", Inttab[atype], std::abs(anum));
    }
    int type = 0;
    while (type < 4 && inths[type][n + 1] != h) {
        type++;
    }
    *type_p = type;
    *num_p = number;
}
