// Space tests over voice lists and the time spans of stuff items.
#pragma once

#include "core/rational.h"

struct GRPSYL;
struct MAINLL;
struct STUFF;

// YES when the list has nothing but space from start to end (NULL: YES).
int hasspace(const GRPSYL *gs_p, RATIONAL start, RATIONAL end);
// The same, but an uncompressible space counts as something.
int has_collapseable_space(const GRPSYL *gs_p, RATIONAL start, RATIONAL end);
// gs_p all space, and other_p all space counting only groups of gs_p's pvno.
int has_space_pvno(const GRPSYL *gs_p, const GRPSYL *other_p, RATIONAL start,
                   RATIONAL end);
// YES when the stuff item has a "til" clause.
int has_til(const STUFF *stuff_p);
// The non-grace group whose start is nearest to the count.
GRPSYL *closestgroup(double count, GRPSYL *gs_p, int timeden);
// The S_STAFF node of the same staff where the item ends, or NULL; the
// time-signature denominator there goes to *timeden_p.
MAINLL *getendstuff(MAINLL *mll_p, STUFF *stuff_p, int *timeden_p);
// YES when voice index `v` is all space over the item's span.
int chkallspace(MAINLL *mll_p, STUFF *stuff_p, int v);
// YES when voice index `v` is all space from start in first_p's measure to
// end in last_p's.
int allspace(int v, MAINLL *first_p, RATIONAL start, MAINLL *last_p,
             RATIONAL end);
// Time from the start of the list at list_p to gs_p (the groups before it).
RATIONAL start_offset(const GRPSYL *list_p, const GRPSYL *gs_p);
