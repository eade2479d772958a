// Curve evaluation and cross-staff tests: the height of a phrase, tie,
// slur or bend curve at a given x, the cubic of one curve segment, a
// bracketed cubic root, and whether cross-staff stems decide a stem tip or
// a phrase mark (so that it must wait for the staffs' vertical places).
#pragma once

struct CRVLIST;
struct GRPSYL;
struct STUFF;
struct MAINLL;

// y of the curve starting at first_p at x; the first point's y at or left
// of it, the last point's right of the last.
double curve_y_at_x(const CRVLIST *first_p, double x);
// Cubic a3 t^3 + a2 t^2 + a1 t of the segment from p_p to its next point in
// the segment's own frame (P at the origin, the chord along t); returns the
// rotation that brings the chord onto the t axis.  Two equal points give a
// flat segment (all 0, rotation 0).
double findcubic(const CRVLIST *p_p, const CRVLIST *q_p, double *a3_p, double *a2_p,
                 double *a1_p);
// A root of a3 t^3 + a2 t^2 + a1 t + a0 between low and high by false
// position, at most 20 steps; an end whose value is within the tolerance of
// 0 when the ends do not bracket a root, else a fatal internal error.
double solvecubic(double a3, double a2, double a1, double a0, double low, double high,
                  double tolerance);
// YES when cross-staff stems affect the group's stem tip.
int css_affects_stemtip(const GRPSYL *gs_p);
// YES when a cross-staff stem among the phrase's groups decides its place;
// mll_p is the S_STAFF node of the phrase's first group.
int css_affects_phrase(const STUFF *stuff_p, MAINLL *mll_p);
