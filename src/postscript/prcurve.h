// Curves drawn: phrase marks, ties, slurs, bends and the user's curves as a
// smooth piecewise cubic Bezier path through their points, stroked with the
// line type in force or filled as a tapered shape (thick in the middle, thin
// at the ends); tablature bends and slides as straight lines.  Coordinates
// are inches from the lower-left page corner.
#pragma once

struct CRVLIST;

// Work record of one point of a curve while its control points are found.
struct CURVEINFO {
    float x = 0, y = 0;
    float len = 0;          // to the next point
    float bendang = 0;      // radians between the chords to the neighbours
    int bendsign = 1;       // side the curve turns to at the point
    float ctlang = 0;       // slope of the tangent relative to the chord
    float c1x = 0, c1y = 0, c2x = 0, c2y = 0;  // control points to the next point
};

// A phrase, tie or slur: filled YES the tapered shape, at most 1.5 points
// thick times the staff's scale; NO stroked in `linetype`.
void pr_phrase(const CRVLIST *crv_p, int linetype, int filled, int staffno);
// The curve through the num points; cwid (inches) is the thickness when
// filled.  Coordinates that are not finite draw nothing.
void pr_allcurve(float *x, float *y, int num, double cwid, int filled);
// Segment lengths, bend angles and sides, tangents and control points of
// the num points.
void calccurve(CURVEINFO *info, int num);
// The two control points of segment i.
void findcontrol(CURVEINFO *info, int i);
// A tablature bend: two straight lines through its three points.
void pr_bend(const CRVLIST *crv_p);
// A tablature slur or slide: a straight line between its first two points.
void pr_tabslur(const CRVLIST *crv_p, int linetype);
// The small bend mark of a note at (x, y).
void pr_sm_bend(double x, double y);
