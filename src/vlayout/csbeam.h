// Beams across two staffs: a run of groups on the upper staff beamed "with
// staff below" and the run starting at the same time on the lower staff
// beamed "with staff above" form one beam, whose line can be chosen only
// once both staffs have their page y.  Here the line is chosen, every stem
// of both runs is made to reach it, and the groups' extents follow.
#pragma once

struct GRPSYL;

// The whole pass; runs only when some beam crosses staffs.
void set_csb_stems();
// One beam: upper_p and lower_p are the first groups of the two runs.
void onecsb(GRPSYL *upper_p, GRPSYL *lower_p);
// The next group of notes of gs_p's run (grace groups, rests and spaces
// passed over), or none after the run's last group.
GRPSYL *nextcsb(GRPSYL *gs_p);
