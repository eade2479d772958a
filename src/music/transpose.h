// TEMPORARY: only the combined-interval lookup that the tie pass needs,
// until the transposition pass with its own header lands; take that one
// on merge.
#pragma once

// The combined interval of `transpose` and `addtranspose` in force for
// `staff` (0: the score): its type (0 diminished .. 4 augmented) and its
// signed number.  An impossible sum is a fatal user error.
void totaltrans(int staff, int *type_p, int *num_p);
