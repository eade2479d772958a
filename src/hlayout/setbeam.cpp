// The beam of one beamed set and the stem lengths it gives.
#include "hlayout/setbeam.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/curve.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "hlayout/beamembed.h"
#include "hlayout/beamstem.h"

namespace {

constexpr double USER_SLOPE_NONE = 90.0;  // beamslope when none was given

// Notes are listed from the top down, so of three notes all are above when the index is 2 and all
// below when it is 0.
bool all_notes_elsewhere(const GRPSYL *gs_p)
{
    return (gs_p->stemto == CS_ABOVE && gs_p->stemto_idx == gs_p->nnotes - 1) ||
           (gs_p->stemto == CS_BELOW && gs_p->stemto_idx == 0);
}

// The note nearest the stem's end.
NOTE *tip_note(GRPSYL *gs_p)
{
    return gs_p->stemdir == UP ? &gs_p->notelist[0] : &gs_p->notelist[gs_p->nnotes - 1];
}

// The groups of the set, in order.
std::vector<GRPSYL *> set_groups(GRPSYL *first_p, GRPSYL *after_p)
{
    std::vector<GRPSYL *> groups;
    for (GRPSYL *g_p = first_p; g_p != nullptr && g_p != after_p; g_p = nextsimilar(g_p)) {
        // Groups without notes have no stem end to measure and are left out of every later count
        // and average.
        if (g_p->nnotes > 0 && g_p->notelist != nullptr) {
            groups.push_back(g_p);
        }
    }
    return groups;
}

// Least-squares slope of the points; 0 when fewer than two distinct x.
double fit_slope(const std::vector<double> &x, const std::vector<double> &y)
{
    size_t n = x.size();
    if (n < 2) {
        return 0.0;
    }
    double mx = 0.0, my = 0.0;
    for (size_t i = 0; i < n; i++) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double num = 0.0, den = 0.0;
    for (size_t i = 0; i < n; i++) {
        num += (x[i] - mx) * (y[i] - my);
        den += (x[i] - mx) * (x[i] - mx);
    }
    // Groups all at one x make the divisor 0, which is treated as flat.
    if (den <= 0.0 || !std::isfinite(num / den)) {
        return 0.0;
    }
    return num / den;
}

// The line through two ends; groups at one x get a flat line at the outer
// of the two heights.
void line_through(double x1, double y1, double x2, double y2, bool up, double *slope_p, double *b_p)
{
    if (x2 - x1 == 0.0) {
        *slope_p = 0.0;
        *b_p = up ? std::max(y1, y2) : std::min(y1, y2);
        return;
    }
    *slope_p = (y2 - y1) / (x2 - x1);
    *b_p = y1 - *slope_p * x1;
}

// Whether a repeating or one-sided pattern of tip steps keeps the beam flat.
bool flat_pattern(const std::vector<int> &a, bool up)
{
    size_t n = a.size();
    // Looks for a group of steps that repeats through the whole set, such as 1, 3, 1, 3 with a
    // length of 2. The length must divide the number of groups. Callers pass at least three
    // groups, since a[1] and the last entry are read below.
    for (size_t p = n / 2; p >= 2; p--) {
        if (n % p != 0) {
            continue;
        }
        bool repeats = true;
        for (size_t i = 0; i < p && repeats; i++) {
            for (size_t k = 1; i + k * p < n; k++) {
                if (a[i] != a[i + k * p]) {
                    repeats = false;
                    break;
                }
            }
        }
        if (repeats) {
            return true;
        }
    }
    for (size_t i = 2; i + 1 < n; i++) {
        if (a[i] != a[1]) {
            return false;
        }
    }
    // Only an outer note moving away from the beam: it does not tilt it.
    if (up) {
        // With stems up, steps 0, 2, 2 stay flat because the odd note is farther from the beam; 4,
        // 2, 2 may tilt, as the outer note is nearer to it.
        return (a[0] < a[1] && a[n - 1] == a[1]) || (a[0] == a[1] && a[n - 1] < a[1]);
    }
    return (a[1] < a[0] && a[n - 1] == a[1]) || (a[0] == a[1] && a[1] < a[n - 1]);
}

// Stem lengths of every group from the line, the negative check, and the
// final adjustment.
void stems_from_line(const std::vector<GRPSYL *> &groups, double slope, double b, double shift)
{
    for (GRPSYL *g_p : groups) {
        double tip = tip_note(g_p)->c[RY];
        // Measured at the stem's x, not the group's, from the note nearest the beam. The sign is
        // turned for stems down so that a proper length is positive or zero for both directions.
        double len = slope * (g_p->c[AX] + shift) + b - tip;
        if (g_p->stemdir != UP) {
            len = -len;
        }
        if (len < 0.0) {
            l_ufatal(g_p->inputfile, g_p->inputlineno, "stem length was forced negative");
        }
        g_p->stemlen = (float)len;
        finalstemadjust(g_p);
    }
}

void all_stems_zero(const std::vector<GRPSYL *> &groups)
{
    for (GRPSYL *g_p : groups) {
        g_p->stemlen = 0.0f;
    }
}

}  // namespace

double desired_vert_stemoffset(const GRPSYL *gs_p)
{
    // The result is signed towards the stem's end. Small groups use 5/7 of the length, so 7 steps
    // become 5.
    double off = stemextsteps(gs_p) * Stepsize;
    if (allsmall(gs_p, gs_p) == YES) {
        off *= 5.0 / 7.0;
    }
    return gs_p->stemdir == UP ? off : -off;
}

void restore_ry(GRPSYL *first_p, GRPSYL *after_p)
{
    // Only the first run of a cross-staff score has heights to put back. Each return of setbeam
    // after the swap has to pass through here, or the temporary heights would stay in the notes.
    if (!CSSused || CSSpass) {
        return;
    }
    for (GRPSYL *g_p : set_groups(first_p, after_p)) {
        if (all_notes_elsewhere(g_p)) {
            NOTE *n_p = tip_note(g_p);
            n_p->c[RY] = n_p->c[AY];
        }
    }
}

void setbeam(GRPSYL *first_p, GRPSYL *after_p, GRPSYL *otherv_p)
{
    if (first_p->beam_done) {
        return;
    }
    std::vector<GRPSYL *> groups = set_groups(first_p, after_p);
    if (groups.empty()) {
        return;
    }
    // A set is handled in just one run: the cross-staff run when another staff affects its stem
    // tips or all its groups have their notes elsewhere, else the first. The other run returns
    // before beam_done is set, so the set is still open for its own run.
    bool allcross = false;
    if (CSSused) {
        allcross = true;
        for (GRPSYL *g_p : groups) {
            if (!all_notes_elsewhere(g_p)) {
                allcross = false;
                break;
            }
        }
    }
    int pass = (css_affects_stemtip(first_p) == YES || allcross) ? 1 : 0;
    if (pass != CSSpass) {
        return;
    }
    first_p->beam_done = 1;

    GRPSYL *last_p = groups.back();
    size_t n = groups.size();
    bool up = first_p->stemdir == UP;
    double shift = getstemshift(first_p);
    // Stems stand right of the group's x when up and left of it when down.
    if (!up) {
        shift = -shift;
    }
    double x1 = first_p->c[AX] + shift;
    double x2 = last_p->c[AX] + shift;

    // Notes all on another staff are placed later; for now the stem
    // reaches as if the note were 7 steps beyond the middle line.
    if (CSSused && !CSSpass) {
        for (GRPSYL *g_p : groups) {
            if (all_notes_elsewhere(g_p)) {
                // AY keeps the real height until restore_ry brings it back.
                NOTE *n_p = tip_note(g_p);
                n_p->c[AY] = n_p->c[RY];
                n_p->c[RY] = (float)(g_p->stemdir == UP ? -7.0 * Stepsize : 7.0 * Stepsize);
            }
        }
    }

    // A negative stemlen means no length was given. A set of one group counts only as first, so
    // that its length is not taken twice.
    bool firstlen = first_p->stemlen >= 0.0f;
    bool lastlen = last_p->stemlen >= 0.0f && n > 1;
    double slope, b, y1, y2;

    if (firstlen && lastlen) {
        if (first_p->stemlen == 0.0f && last_p->stemlen == 0.0f) {
            all_stems_zero(groups);
            restore_ry(first_p, after_p);
            return;
        }
        // Given lengths are scaled to the staff. With both ends given the line is fixed, and
        // neither the slope rules nor the least lengths below apply.
        double len1 = first_p->stemlen * Staffscale;
        double len2 = last_p->stemlen * Staffscale;
        y1 = tip_note(first_p)->c[RY] + (up ? len1 : -len1);
        y2 = tip_note(last_p)->c[RY] + (up ? len2 : -len2);
        line_through(x1, y1, x2, y2, up, &slope, &b);
        stems_from_line(groups, slope, b, shift);
        embedrest(first_p, first_p, nullptr, slope, b);
        restore_ry(first_p, after_p);
        return;
    }

    bool userslope = std::fabs(first_p->beamslope - USER_SLOPE_NONE) >= 0.001;
    double uslope = userslope ? std::tan(first_p->beamslope * M_PI / 180.0) : 0.0;
    bool onelen = firstlen != lastlen;
    double givenlen = firstlen ? first_p->stemlen : (lastlen ? last_p->stemlen : 0.0);
    // A default length of zero means no stems at all, unless a slope or a nonzero length for one
    // end was given.
    if (Defstemsteps == 0.0 && !userslope && !(onelen && givenlen != 0.0)) {
        all_stems_zero(groups);
        restore_ry(first_p, after_p);
        return;
    }

    std::vector<double> xs, ys;
    std::vector<int> steps;
    for (GRPSYL *g_p : groups) {
        xs.push_back(g_p->c[AX]);
        ys.push_back(tip_note(g_p)->c[RY] + desired_vert_stemoffset(g_p));
        steps.push_back(tip_note(g_p)->stepsup);
    }
    slope = fit_slope(xs, ys);
    // Ends at the same step make the beam flat, whatever the notes between them do. A slope given
    // by the user replaces all of this and does not pass through adjslope.
    if (steps.front() == steps.back()) {
        slope = 0.0;
    }
    if (slope != 0.0 && n > 2 && flat_pattern(steps, up)) {
        slope = 0.0;
    }
    slope = userslope ? uslope : adjslope(first_p, slope, 0);

    b = 0.0;
    for (GRPSYL *g_p : groups) {
        double len = stemextsteps(g_p);
        if (allsmall(g_p, g_p) == YES) {
            len *= 5.0 / 7.0;
        }
        len *= Stepsize;
        // Sums the height at x 0 that each group would like; the mean balances the stems. For a
        // flat beam, tips at 0 and 2 steps with 7 step stems want 7 and 9, so the beam goes to 8.
        b += tip_note(g_p)->c[RY] + (up ? len : -len) - slope * g_p->c[AX];
    }
    b /= n;

    // Every stem long enough for its beams.
    SSV *ssv_p = vvpath(first_p->staffno, first_p->vno, BEAMSHORTEN);
    double least = Defstemsteps;
    if (allsmall(first_p, last_p) == YES) {
        least *= 5.0 / 7.0;
    }
    least -= ssv_p->beamshorten;
    // However much beamshorten takes off, a tenth of the default length remains.
    least = std::max(least, 0.1 * Defstemsteps);
    for (GRPSYL *g_p : groups) {
        int f = numbeams(g_p->basictime);
        int k = g_p->grpvalue == ZERO ? f : f + std::abs(g_p->slash_alt);
        // Steps needed for k beams, alternation strokes included: 5 for one, 6.6 for two, 8.6 for
        // three. Grace groups count their own beams only.
        double needed = k > 2 ? 7.0 + 1.6 * (k - 2) : 5.0 + 1.6 * (k - 1);
        double len = std::max(needed, least) * Stepsize;
        if (allsmall(g_p, g_p) == YES) {
            len *= 5.0 / 7.0;
        }
        double tip = tip_note(g_p)->c[RY];
        // The line only ever moves away from the notes here, so a group already satisfied stays so
        // while later ones are checked.
        if (up) {
            b = std::max(b, tip + len - slope * g_p->c[AX]);
        } else {
            b = std::min(b, tip - len - slope * g_p->c[AX]);
        }
        if (g_p != first_p) {
            int beams = f + (g_p->slash_alt < 0 ? -g_p->slash_alt : 0);
            b = acc_beam(g_p, slope, b, RY, beams);
        }
    }

    y1 = b + slope * x1;
    y2 = b + slope * x2;

    if (first_p->basictime > 1 && first_p->grpsize == NORMAL && !stemforced(first_p, otherv_p) &&
        first_p->vno != 3 && !allcross) {
        // The beam reaches at least the middle line.
        if (userslope) {
            // Both ends move by the same amount to keep the given slope: up stems with ends at -3
            // and -1 go to 0 and 2. Without a given slope each end is clamped on its own, giving 0
            // and 0.
            double worst = up ? std::min(y1, y2) : std::max(y1, y2);
            if ((up && worst < 0.0) || (!up && worst > 0.0)) {
                y1 -= worst;
                y2 -= worst;
            }
        } else if (up) {
            y1 = std::max(y1, 0.0);
            y2 = std::max(y2, 0.0);
        } else {
            y1 = std::min(y1, 0.0);
            y2 = std::min(y2, 0.0);
        }
    }

    if (!userslope) {
        if (std::fabs(y1) < Stdpad && std::fabs(y2) < Stdpad && slope != 0.0) {
            // A beam on the middle line still shows which way it goes.
            if (up) {
                (slope > 0.0 ? y2 : y1) = Stepsize;
            } else {
                (slope > 0.0 ? y1 : y2) = -Stepsize;
            }
        }
        // Ends that differ by less than this are levelled at the outer height: about half a step
        // for two groups, a full step for more.
        double least_diff = (n == 2 ? 0.4666667 * Stepsize : Stepsize) - 0.001;
        if (std::fabs(y1 - y2) < least_diff) {
            y1 = y2 = up ? std::max(y1, y2) : std::min(y1, y2);
        }
    }

    // The ends were changed one by one above, so slope and height are worked out from them again.
    line_through(x1, y1, x2, y2, up, &slope, &b);
    if (x2 - x1 == 0.0) {
        y1 = y2 = b;
    }

    if (first_p->grpvalue == NORMAL) {
        // The calls below may shift the line but not tilt it. The difference from b0 is added to
        // both ends, because the branch for one given length starts from y1 and y2.
        double b0 = b;
        if (first_p->slash_alt >= 0) {
            b = embedgrace(first_p, slope, b);
        }
        b = embedclef(first_p, slope, b);
        embedrest(first_p, first_p, nullptr, slope, b);
        b = avoidothervoice(first_p, last_p, slope, b, otherv_p);
        y1 += b - b0;
        y2 += b - b0;
    }

    restore_ry(first_p, after_p);

    // The given stem fixes its end of the beam exactly. With a user slope the other end moves
    // along by the same amount; otherwise it stays and the beam tilts. The rests are then fitted
    // to the new line.
    if (onelen) {
        GRPSYL *g_p = firstlen ? first_p : last_p;
        double len = g_p->stemlen * Staffscale;
        double y = tip_note(g_p)->c[RY] + (up ? len : -len);
        double *end_p = firstlen ? &y1 : &y2;
        double *other_p = firstlen ? &y2 : &y1;
        double moved = y - *end_p;
        *end_p = y;
        if (userslope) {
            *other_p += moved;
        }
        line_through(x1, y1, x2, y2, up, &slope, &b);
        embedrest(first_p, first_p, nullptr, slope, b);
    }

    stems_from_line(groups, slope, b, shift);
}

// Draws the line through the stem ends of two groups and sets the rests between them by it, so
// both stem lengths must be final. Only the side facing the beam is set, one Stdpad beyond the
// line: north for stems up, south for stems down.
void restbeam(GRPSYL *first_p, GRPSYL *last_p)
{
    if (first_p->nnotes <= 0 || last_p->nnotes <= 0) {
        return;
    }
    auto tip = [](const GRPSYL *g_p) {
        if (g_p->stemdir == UP) {
            return (double)g_p->notelist[g_p->nnotes - 1].c[RY] + g_p->stemlen;
        }
        return (double)g_p->notelist[0].c[RY] - g_p->stemlen;
    };
    double x1 = first_p->c[AX], x2 = last_p->c[AX];
    double y1 = tip(first_p), y2 = tip(last_p);
    bool up = first_p->stemdir == UP;
    double slope, b;
    line_through(x1, y1, x2, y2, up, &slope, &b);
    for (GRPSYL *g_p = first_p->next; g_p != nullptr && g_p != last_p; g_p = g_p->next) {
        if (g_p->grpcont != REST) {
            continue;
        }
        double y = slope * g_p->c[AX] + b;
        if (up) {
            g_p->c[RN] = (float)(y + Stdpad);
        } else {
            g_p->c[RS] = (float)(y - Stdpad);
        }
    }
}
