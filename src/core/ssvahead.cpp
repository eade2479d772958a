// Applying, for a moment, the parameters given just after a place.
#include "core/ssvahead.h"

#include "core/defines.h"
#include "core/mainll.h"
#include "core/ssv.h"

// Applies to the live store the parameter records that stand just after a place, and later puts
// the store back as it was. The whole store is copied aside before the first record is applied, so
// an undo with an empty holder changes nothing. Each apply starts by dropping the copy its holder
// already has, so an earlier apply on the same holder must be undone first or its old state is
// lost.
struct STORE_COPY {
    SSV score;
    SSV staff[MAXSTAFFS];
    SSV voice[MAXSTAFFS][MAXVOICES];
    char *alt_timesig_list = nullptr;
    char *next_alt_timesig = nullptr;
    short tsig_visibility = 0;
    int ssvs_equal = 0;
};

int apply_ssvs_ahead(MAINLL *mll_p, SSV_AHEAD *ahead_p)
{
    std::shared_ptr<STORE_COPY> &copy_p = ahead_p->copy_p;
    copy_p.reset();
    for (MAINLL *m_p = mll_p == nullptr ? nullptr : mll_p->next; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_FEED || m_p->str == S_BLOCKHEAD || m_p->str == S_CLEFSIG) {
            continue;
        }
        if (m_p->str != S_SSV) {
            break;
        }
        if (copy_p == nullptr) {
            copy_p = std::make_shared<STORE_COPY>();
            copy_p->score = Score;
            for (int s = 0; s < MAXSTAFFS; s++) {
                copy_p->staff[s] = Staff[s];
                for (int v = 0; v < MAXVOICES; v++) {
                    copy_p->voice[s][v] = Voice[s][v];
                }
            }
            copy_p->alt_timesig_list = Alt_timesig_list;
            copy_p->next_alt_timesig = Next_alt_timesig;
            copy_p->tsig_visibility = Tsig_visibility;
            // The flag goes with the values it describes, so the undo brings both back together.
            copy_p->ssvs_equal = Ssvs_equal;
        }
        asgnssv(m_p->u.ssv_p);
    }
    return copy_p != nullptr ? YES : NO;
}

void undo_ssvs_ahead(SSV_AHEAD *ahead_p)
{
    std::shared_ptr<STORE_COPY> copy_p = ahead_p->copy_p;
    // Emptying the holder before restoring makes a second undo return early instead of overwriting
    // later changes to the store.
    ahead_p->copy_p.reset();
    if (copy_p == nullptr) {
        return;
    }
    Score = copy_p->score;
    for (int s = 0; s < MAXSTAFFS; s++) {
        Staff[s] = copy_p->staff[s];
        for (int v = 0; v < MAXVOICES; v++) {
            Voice[s][v] = copy_p->voice[s][v];
        }
    }
    Alt_timesig_list = copy_p->alt_timesig_list;
    Next_alt_timesig = copy_p->next_alt_timesig;
    Tsig_visibility = copy_p->tsig_visibility;
    Ssvs_equal = copy_p->ssvs_equal;
}
