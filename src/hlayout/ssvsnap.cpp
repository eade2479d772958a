#include "hlayout/ssvsnap.h"

#include "core/mainll.h"
#include "core/ssv.h"

#include <vector>

struct SSVSNAP {
    SSV score;
    SSV staff[MAXSTAFFS];
    SSV voice[MAXSTAFFS][MAXVOICES];
};

namespace {

// Snapshots are taken per chunk and per score and are large, so released
// ones are kept for the next take instead of being made and cleared anew.
// The list lives until exit, so a snapshot released late still has it.
std::vector<SSVSNAP *> &free_snaps()
{
    static auto *list_p = new std::vector<SSVSNAP *>;
    return *list_p;
}

void release_snap(SSVSNAP *snap_p)
{
    free_snaps().push_back(snap_p);
}

}  // namespace

std::shared_ptr<SSVSNAP> take_ssvsnap()
{
    SSVSNAP *raw_p;
    if (free_snaps().empty()) {
        raw_p = new SSVSNAP;
    } else {
        raw_p = free_snaps().back();
        free_snaps().pop_back();
    }
    std::shared_ptr<SSVSNAP> snap_p(raw_p, release_snap);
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
