// The main-list entries of one score, by staff: gathered in one walk so that
// placing each staff of a score does not walk the whole score again.
#pragma once

#include <cstddef>
#include <vector>

#include "core/defines.h"
#include "core/mainll.h"

struct StaffEntry {
    MAINLL *mll_p;
    std::size_t ssvs_before;  // parameter changes of the score before it
};

struct ScoreIndex {
    MAINLL *feed_p = nullptr;
    MAINLL *end_p = nullptr;            // the next FEED, or NULL
    bool has_bar = false;
    std::vector<MAINLL *> ssvs;         // the score's S_SSV entries in order
    std::vector<StaffEntry> staffs[MAXSTAFFS + 1];   // by staff number
};

// The index of the score that starts at feed_p.  While held, the index of
// the score at hand is kept for all its staffs (the main list must not
// change meanwhile); otherwise every call walks the score afresh.
const ScoreIndex &score_index(MAINLL *feed_p);
void hold_score_index(bool hold);

// The STAFF entries of staff s in the score.
const std::vector<StaffEntry> &staff_entries(const ScoreIndex &index, int s);
