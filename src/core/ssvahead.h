// Parameters given just after a place in the main list (after a bar, a
// newscore or a block) that are already in force for what is printed
// there: applied for a moment and then undone.
#pragma once

#include <memory>

struct MAINLL;
struct STORE_COPY;

// The parameter store (Score, Staff, Voice and the alternating time
// signature in force) as it was before apply_ssvs_ahead.
class SSV_AHEAD {
public:
    // Applies the SSV records found after mll_p while only SSV, FEED,
    // BLOCKHEAD and CLEFSIG records follow; the store is copied first, and
    // only when there is something to apply.
    explicit SSV_AHEAD(MAINLL *mll_p);
    // Puts the store back as it was.
    ~SSV_AHEAD();
    SSV_AHEAD(const SSV_AHEAD &) = delete;
    SSV_AHEAD &operator=(const SSV_AHEAD &) = delete;
    // YES when some record was applied.
    int applied() const;

private:
    std::unique_ptr<STORE_COPY> copy_p;
};
