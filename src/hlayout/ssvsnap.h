// A copy of the whole parameter store, taken where a walk stands, so that a
// pass can come back to the values in force there without replaying the
// main list from its head.
#pragma once

#include <memory>

struct MAINLL;
struct SSVSNAP;

// The store as it is now.
std::shared_ptr<SSVSNAP> take_ssvsnap();
// Puts the store back as it was when the snapshot was taken.
void put_ssvsnap(const std::shared_ptr<SSVSNAP> &snap_p);
// Applies one main-list entry to the store as a replay would: an SSV, or
// the mid-measure changes of a bar.  Other entries change nothing.
void apply_entry(const MAINLL *mll_p);
// Applies every SSV that directly follows mll_p; returns the last entry
// applied, or mll_p when none follows.
MAINLL *apply_following_ssvs(MAINLL *mll_p);
// The input file of an entry for messages and debug lines: the records
// the layout makes have none.
const char *mll_file(const MAINLL *mll_p);
