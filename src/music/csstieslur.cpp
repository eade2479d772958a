// Whether cross-staff stems affect a tie, slur or bend.
#include "music/csstieslur.h"

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/stuff.h"
#include "music/tielookup.h"

namespace {

// Index of note_p in the group's notes, -1 none.
int note_index(const GRPSYL *gs_p, const NOTE *note_p)
{
    for (int n = 0; n < gs_p->nnotes; n++) {
        // Compares addresses, not pitches, so a copy of a note gives -1 even when its letter and
        // octave match.
        if (&gs_p->notelist[n] == note_p) {
            return n;
        }
    }
    return -1;
}

// Note n stands on the other staff of the group's cross-staff stem.
bool on_other_staff(const GRPSYL *gs_p, int n)
{
    // The note at stemto_idx itself counts in both directions: with index 1, CS_ABOVE takes notes
    // 0 and 1, CS_BELOW takes note 1 and those after it.
    return (gs_p->stemto == CS_ABOVE && n <= gs_p->stemto_idx) ||
           (gs_p->stemto == CS_BELOW && n >= gs_p->stemto_idx);
}

} // namespace

int css_affects_tieslurbend(const STUFF *stuff_p, MAINLL **mll_p_p)
{
    if (!CSSused || stuff_p->carryin) {
        return NO;
    }
    GRPSYL *gs_p = stuff_p->beggrp_p;
    const NOTE *note_p = stuff_p->begnote_p;
    int n = gs_p != nullptr && note_p != nullptr ? note_index(gs_p, note_p) : -1;
    if (n < 0) {
        pfatal("can't find tied/slurred/bent note in group");
    }
    // Tested before the walk, so *mll_p_p stays where it was when the start note alone decides.
    if (on_other_staff(gs_p, n)) {
        return YES;
    }

    GRPSYL *next_p = nextgrpsyl(gs_p, mll_p_p);
    if (next_p == nullptr) {
        return NO;
    }
    int letter = note_p->letter;
    int octave = note_p->octave;
    // A negative curveno keeps the start note's own pitch as the target; otherwise it indexes
    // slurtolist, so curveno 1 with nslurto 1 returns NO before reading past the list.
    if (stuff_p->curveno >= 0) {
        if (stuff_p->curveno >= note_p->nslurto) {
            return NO;
        }
        letter = note_p->slurtolist[stuff_p->curveno].letter;
        octave = note_p->slurtolist[stuff_p->curveno].octave;
    }
    // Needs *mll_p_p as nextgrpsyl left it, matching next_p.
    NOTE *end_p = find_matching_note(next_p, *mll_p_p, letter, -1, octave, nullptr);
    if (end_p == nullptr) {
        return NO;
    }
    int e = note_index(next_p, end_p);
    if (e < 0) {
        pfatal("can't find tied/slurred/bent-to note in group");
    }
    return on_other_staff(next_p, e) ? YES : NO;
}
