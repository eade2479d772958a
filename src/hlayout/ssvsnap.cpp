#include "hlayout/ssvsnap.h"

#include "core/mainll.h"
#include "core/ssv.h"

struct SSVSNAP {
    SSV score;
    SSV staff[MAXSTAFFS];
    SSV voice[MAXSTAFFS][MAXVOICES];
};

std::shared_ptr<SSVSNAP> take_ssvsnap()
{
    auto snap_p = std::make_shared<SSVSNAP>();
    snap_p->score = Score;
    for (int s = 0; s < MAXSTAFFS; s++) {
        snap_p->staff[s] = Staff[s];
        for (int v = 0; v < MAXVOICES; v++) {
            snap_p->voice[s][v] = Voice[s][v];
        }
    }
    return snap_p;
}

void put_ssvsnap(const std::shared_ptr<SSVSNAP> &snap_p)
{
    Score = snap_p->score;
    for (int s = 0; s < MAXSTAFFS; s++) {
        Staff[s] = snap_p->staff[s];
        for (int v = 0; v < MAXVOICES; v++) {
            Voice[s][v] = snap_p->voice[s][v];
        }
    }
    // The store no longer matches the copy savessvstate may hold.
    Ssvs_equal = 0;
}

void apply_entry(const MAINLL *mll_p)
{
    if (mll_p->str == S_SSV) {
        asgnssv(mll_p->u.ssv_p);
    } else if (mll_p->str == S_BAR) {
        for (TIMEDSSV *t_p = mll_p->u.bar_p->timedssv; t_p != nullptr; t_p = t_p->next) {
            asgnssv(&t_p->ssv);
        }
    }
}

MAINLL *apply_following_ssvs(MAINLL *mll_p)
{
    while (mll_p->next != nullptr && mll_p->next->str == S_SSV) {
        mll_p = mll_p->next;
        asgnssv(mll_p->u.ssv_p);
    }
    return mll_p;
}

const char *mll_file(const MAINLL *mll_p)
{
    if (mll_p == nullptr || mll_p->inputfile == nullptr) {
        return "(none)";
    }
    return mll_p->inputfile;
}
