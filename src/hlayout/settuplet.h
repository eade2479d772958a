// Tuplet brackets: the straight line along which a tuplet's bracket and
// number go, recorded on each of its groups as tupextend.
#pragma once

struct GRPSYL;
struct STAFF;

// Sets tupextend of every group of the tuplet starting at gs_p (leading
// grace groups are passed over).  In the first stem pass every tuplet is
// placed on staff-relative edges; with CSSpass set only a tuplet with a
// cross-staff stem towards its bracket, on absolute edges.
void settuplet(GRPSYL *gs_p, STAFF *staff_p);
// 1 when the straight line through the edges (coordinate index `edge`: RN,
// RS, AN or AS) of first_p and last_p is outside the edge of every group
// met from first_p to last_p with `next`; its slope then goes to *slope_p.
// count is the number of those groups.
int tupconcave(double *slope_p, int edge, int count, GRPSYL *first_p, GRPSYL *last_p,
               GRPSYL *(*next)(GRPSYL *));
