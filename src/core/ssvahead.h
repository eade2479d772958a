// Parameters given just after a place in the main list (after a bar, a
// newscore or a block) that are already in force for what is printed
// there: applied for a moment and then undone.
#pragma once

#include <memory>

struct MAINLL;
struct STORE_COPY;

// The parameter store (Score, Staff, Voice and the alternating time
// signature in force) as it was before apply_ssvs_ahead; empty when
// nothing was applied.
struct SSV_AHEAD {
    std::shared_ptr<STORE_COPY> copy_p;
};

// Applies the SSV records found after mll_p while only SSV, FEED,
// BLOCKHEAD and CLEFSIG records follow; the store is copied into *ahead_p
// first, and only when there is something to apply.  YES when some record
// was applied.
int apply_ssvs_ahead(MAINLL *mll_p, SSV_AHEAD *ahead_p);
// Puts the store back as it was before apply_ssvs_ahead.
void undo_ssvs_ahead(SSV_AHEAD *ahead_p);
