// Walking the groups of one beam, the side of an inner group's partial
// beams, and the offset of a beam level at the end of a cross-staff beam.
// Nothing here prints: the stem and beam passes and the cross-staff beam
// placement ask the same questions as the printer, so they share these.
#pragma once

struct GRPSYL;

// One beam level of one group in a cross-staff beam.  The eighth-level
// entries form the mesh's list, one per group in beam order; deeper levels
// hang above or below them in columns.
struct CSBINFO {
    CSBINFO *next = nullptr;   // next entry to the right on the same level
    CSBINFO *up = nullptr;     // entry of the level above, or none
    CSBINFO *down = nullptr;   // entry of the level below, or none
    GRPSYL *gs_p = nullptr;    // the group (eighth-level entries)
    int basictime = 0;         // level: 8, 16, 32 ...
};

// The next note group of the beam that starts at first_p, after gs_p;
// endval_p when the beam has no further group.  Rests are skipped, grace
// groups inside a beam of normal groups (and the reverse) are not part of it.
GRPSYL *nextbmgrp(GRPSYL *gs_p, GRPSYL *first_p, GRPSYL *endval_p);
// The same, counting a rest under the beam as a group.
GRPSYL *next_bm_grp_w_rests(GRPSYL *gs_p, GRPSYL *first_p, GRPSYL *endval_p);
// The previous group of the beam, without and with rests.
GRPSYL *prevbmgrp(GRPSYL *gs_p, GRPSYL *first_p);
GRPSYL *prev_bm_grp_w_rests(GRPSYL *gs_p, GRPSYL *first_p);
// The shared bodies of the four above (with_rests 0 or 1).
GRPSYL *comm_next_beam_group(GRPSYL *gs_p, GRPSYL *first_p, GRPSYL *endval_p, int with_rests);
GRPSYL *comm_prev_beam_group(GRPSYL *gs_p, GRPSYL *first_p, int with_rests);
// The nearest group of the beam from gs_p on, walking back (backward 1)
// or forward (0); the spaces of a cross-staff beam lead to the notes they
// stand for on the other staff.
GRPSYL *neighboring_note_beam_group(GRPSYL *gs_p, GRPSYL *first_p, int backward, int with_rests);
// 1 when the partial beams of the group go right, -1 when they go left.
int pbeamside(GRPSYL *gs_p, GRPSYL *first_p);
// YES, with the side in *side_p, when the metre decides on which side the
// partial beam of the group goes; NO otherwise.
int chkgroupings(int *side_p, const GRPSYL *gs_p);
// Vertical offset in inches from the stem end of end_p to the beam of level
// `basictime` in the cross-staff beam that starts at first_p.  The mesh of
// the last beam asked about is kept: ask about one beam at a time, always
// with the same end group for one first group.
double end_bm_offset(GRPSYL *first_p, GRPSYL *end_p, int basictime);
