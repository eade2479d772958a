// The shape search of phrase marks, ties and slurs.
#include "vlayout/curveshape.h"

#include <algorithm>
#include <cmath>

#include "core/curve.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "vlayout/curvepts.h"

namespace {

// Points closer than this are one point of the finished curve.
constexpr double MERGEDIST = 0.01;
// A curve steeper than this is reshaped or has its ends moved one at a time.
constexpr double STEEP = 0.4;
// Least horizontal gap kept between neighbouring points of a finished list.
constexpr double MINGAP = 0.001;

// The new point has no neighbours yet; the caller links both next and prev, because sane_crvlist
// walks by one and compares by the other.
CRVLIST *new_point(double x, double y)
{
    auto *p_p = new (std::nothrow) CRVLIST{};
    if (p_p == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    p_p->x = static_cast<float>(x);
    p_p->y = static_cast<float>(y);
    return p_p;
}

// The middle point of a bulge lies square to the chord; on a steep chord a
// big bulge would put it left of the first point or right of the last, and
// the curve could no longer be read as a height over x.  Keep it inside.
void keep_middle_inside(CURVETRY *ct_p)
{
    CRVLIST *mid_p = ct_p->first_p->next;
    double x1 = ct_p->first_p->x;
    double x2 = ct_p->last_p->x;
    double span = x2 - x1;
    // Written negated so that a NaN span also returns here.
    if (!(span > 0.0)) {
        return;
    }
    // The middle stays at least a twentieth of the span from either end: with ends at x 1.0 and
    // 2.0 it is held between 1.05 and 1.95. The negated test below also sends a NaN to the lower
    // limit.
    double lo = x1 + 0.05 * span;
    double hi = x2 - 0.05 * span;
    if (!(mid_p->x >= lo)) {
        mid_p->x = static_cast<float>(lo);
    } else if (mid_p->x > hi) {
        mid_p->x = static_cast<float>(hi);
    }
}

// Remembers the shape when it protrudes least of all tried so far.
void note_best(CURVETRY *ct_p, double protrusion)
{
    // A negative best_protrusion means that nothing is stored yet, so the first shape is taken
    // whatever it is. On a tie the earlier shape stays.
    if (ct_p->best_protrusion >= 0.0 && protrusion >= ct_p->best_protrusion) {
        return;
    }
    ct_p->best_protrusion = std::max(protrusion, 0.0);
    const CRVLIST *mid_p = ct_p->first_p->next;
    float *b = ct_p->best;
    b[0] = ct_p->first_p->x;
    b[1] = ct_p->first_p->y;
    b[2] = mid_p->x;
    b[3] = mid_p->y;
    b[4] = ct_p->last_p->x;
    b[5] = ct_p->last_p->y;
}

// Needs at least one earlier note_best call, or best holds no shape. The ends may have moved
// since, so the slope and length are computed again from the restored points.
void restore_best(CURVETRY *ct_p)
{
    CRVLIST *mid_p = ct_p->first_p->next;
    const float *b = ct_p->best;
    ct_p->first_p->x = b[0];
    ct_p->first_p->y = b[1];
    mid_p->x = b[2];
    mid_p->y = b[3];
    ct_p->last_p->x = b[4];
    ct_p->last_p->y = b[5];
    set_values(ct_p);
}

// The groups strictly between the first and the last group of the voice,
// crossing measure ends; fn gets each group and its STAFF.
template <typename Fn>
void each_group_between(CURVETRY *ct_p, Fn fn)
{
    GRPSYL *first_p = ct_p->begin_p;
    GRPSYL *last_p = ct_p->end_p;
    MAINLL *mll_p = ct_p->mll_p;
    if (first_p->vno < 1 || first_p->vno > MAXVOICES) {
        pfatal("fell off end of list while doing phrase marks");
    }
    GRPSYL *g_p = first_p->next;
    for (;;) {
        // A loop and not a single test, because the voice may have no groups in a measure and then
        // the next staff node is needed as well.
        while (g_p == nullptr) {
            mll_p = mll_p == nullptr ? nullptr : next_staff(first_p->staffno, mll_p->next);
            if (mll_p == nullptr) {
                pfatal("fell off end of list while doing phrase marks");
            }
            g_p = mll_p->u.staff_p->groups_p[first_p->vno - 1];
        }
        // Tested before fn is called, so the last group is left out, and neighbouring groups give
        // no call at all. last_p must lie after the first group in the same voice, or the walk
        // runs to the end of the list and stops the program.
        if (g_p == last_p) {
            return;
        }
        fn(g_p, mll_p->u.staff_p);
        g_p = g_p->next;
    }
}

// The stem of the group is long and nothing of its with list sits at its end.
bool long_free_stem(const GRPSYL *g_p)
{
    return g_p->stemlen > 3.0 * Stepsize && (g_p->nwith == 0 || g_p->normwith == 1);
}

// The curve's sign moves the end outward; search_curve passes it negated to draw the ends back in.
void move_end(CRVLIST *p_p, double sign, double amount)
{
    p_p->y = static_cast<float>(p_p->y + sign * amount);
}

// One move of the ends outward, chosen by the chord's slope, where the
// groups stick through and which ends are on their stem's side.
void move_ends(CURVETRY *ct_p)
{
    double sign = ct_p->sign;
    bool above = ct_p->place == PL_ABOVE;
    double s = ct_p->sine;
    int phase = ct_p->tries % 3;
    bool first_side = is_stemside(ct_p->begin_p, ct_p->place) != 0;
    bool last_side = is_stemside(ct_p->end_p, ct_p->place) != 0;
    // On a steep chord the end that lags behind moves outward, which flattens the chord. Above the
    // notes with a sine of 0.5 the first end is the lower one, so it goes up; below the notes the
    // same slope moves the last end down.
    if ((above && s > STEEP) || (!above && s < -STEEP)) {
        move_end(ct_p->first_p, sign, Stepsize);
    } else if ((above && s < -STEEP) || (!above && s > STEEP)) {
        // In two tries out of three the ends follow the protrusions left by the latest stick_out,
        // if the sides differ by more than two Stepsizes. The third try skips this test, so that
        // the other end gets moved as well.
        move_end(ct_p->last_p, sign, Stepsize);
    } else if (phase <= 1 && ct_p->left_protrusion - ct_p->right_protrusion > 2.0 * Stepsize) {
        move_end(ct_p->first_p, sign, Stepsize);
    } else if (phase <= 1 && ct_p->right_protrusion - ct_p->left_protrusion > 2.0 * Stepsize) {
        // In the early tries an end on its stem's side takes the full step and the other a quarter
        // of it. After that, or when both ends are alike, they move together and the slope stays
        // as it is.
        move_end(ct_p->last_p, sign, Stepsize);
    } else if (ct_p->tries <= 2 && first_side && !last_side) {
        move_end(ct_p->first_p, sign, Stepsize);
        move_end(ct_p->last_p, sign, 0.25 * Stepsize);
    } else if (ct_p->tries <= 2 && last_side && !first_side) {
        move_end(ct_p->last_p, sign, Stepsize);
        move_end(ct_p->first_p, sign, 0.25 * Stepsize);
    } else {
        move_end(ct_p->first_p, sign, Stepsize);
        move_end(ct_p->last_p, sign, Stepsize);
    }
}

} // namespace

void free_crvlist(CRVLIST *first_p)
{
    while (first_p != nullptr) {
        CRVLIST *next_p = first_p->next;
        delete first_p;
        first_p = next_p;
    }
}

// Makes x strictly increasing and all values finite, which reading the curve as a height over x
// depends on. Each point is compared with its already repaired neighbour: x values 1.0, 1.0,
// 1.0005 become 1.0, 1.001, 1.002. The prev links must be right.
CRVLIST *sane_crvlist(CRVLIST *first_p)
{
    for (CRVLIST *p_p = first_p; p_p != nullptr; p_p = p_p->next) {
        const CRVLIST *prev_p = p_p->prev;
        if (!std::isfinite(p_p->x)) {
            p_p->x = prev_p != nullptr ? prev_p->x + static_cast<float>(MINGAP) : 0.0f;
        }
        if (!std::isfinite(p_p->y)) {
            p_p->y = prev_p != nullptr ? prev_p->y : 0.0f;
        }
        if (prev_p != nullptr && !(p_p->x > prev_p->x)) {
            p_p->x = static_cast<float>(prev_p->x + MINGAP);
        }
    }
    return first_p;
}

// Has to run again after an end moves, unless both ends shift by the same amount, since the bulge
// and protrusion formulas use these values. A chord 3 across and 4 up gets length 5, sine 0.8 and
// cosine 0.6.
void set_values(CURVETRY *ct_p)
{
    double dx = (double)ct_p->last_p->x - ct_p->first_p->x;
    double dy = (double)ct_p->last_p->y - ct_p->first_p->y;
    double length = std::hypot(dx, dy);
    if (length > 0.0 && std::isfinite(length)) {
        ct_p->length = length;
        ct_p->sine = dy / length;
        ct_p->cosine = dx / length;
    } else {
        // A chord of no length: no slope to follow, call it level.
        ct_p->length = 0.0;
        ct_p->sine = 0.0;
        ct_p->cosine = 1.0;
    }
    ct_p->half = ct_p->length / 2.0;
}

void set_try_params(CURVETRY *ct_p)
{
    set_values(ct_p);
    // Moving an end off its stem changes the chord, so its values are computed a second time
    // before the bulge range is derived from them.
    if (move_side2end(ct_p)) {
        set_values(ct_p);
    }
    double s = std::fabs(ct_p->sine);
    double len = ct_p->length;
    // The range widens as tries add up. For a level chord of up to 12 Stepsizes it is 1 to 1.8
    // Stepsizes at first, 1.5 to 2.5 up to try 15, then 2 to 3. Beyond 36 Stepsizes the first
    // range is 3 to 7, and a steeper chord adds its sine to both limits.
    if (ct_p->tries <= 2) {
        ct_p->minbulge = bulge_value(len, 12, s + 1, 36, s + 3);
        ct_p->maxbulge = bulge_value(len, 12, s + 1.8, 36, s + 7);
    } else if (ct_p->tries <= 15) {
        ct_p->minbulge = bulge_value(len, 12, s + 1.5, 36, s + 4);
        ct_p->maxbulge = bulge_value(len, 12, s + 2.5, 36, s + 10);
    } else {
        ct_p->minbulge = bulge_value(len, 12, s + 2, 60, s + 12);
        ct_p->maxbulge = bulge_value(len, 12, s + 3, 60, s + 24);
    }
}

// Linear between the points (x1, y1) and (x2, y2), flat outside them, all four in Stepsizes. With
// 12, 1, 36, 3 a length of 24 Stepsizes gives 2 Stepsizes. Equal x1 and x2 return y1 or y2 before
// the division.
double bulge_value(double length, double x1, double y1, double x2, double y2)
{
    if (length > x2 * Stepsize) {
        return y2 * Stepsize;
    }
    if (length < x1 * Stepsize || x2 == x1) {
        return y1 * Stepsize;
    }
    return length * (y2 - y1) / (x2 - x1) + Stepsize * (x2 * y1 - x1 * y2) / (x2 - x1);
}

// Tries the flattest bulge first and stops at the first that clears the notes. The steps are
// quarters of the range and leave out its upper limit: 1 to 1.8 is tried at 1, 1.2, 1.4 and 1.6.
// The chord values and the range must be current; on failure the middle point stays at the last
// bulge tried.
int try_bulge(CURVETRY *ct_p)
{
    CRVLIST *mid_p = ct_p->first_p->next;
    double step = (ct_p->maxbulge - ct_p->minbulge) / 4.0;
    for (int i = 0; i < 4; i++) {
        double b = ct_p->minbulge + i * step;
        // Goes half the chord along its direction, then b square to it. On a level chord this is
        // the centre, raised or lowered by b.
        mid_p->x = static_cast<float>(ct_p->first_p->x + ct_p->half * ct_p->cosine -
                                      b * ct_p->sign * ct_p->sine);
        mid_p->y = static_cast<float>(ct_p->first_p->y + b * ct_p->sign * ct_p->cosine +
                                      ct_p->half * ct_p->sine);
        // Must come before the measuring, which reads the curve's height at given x values.
        keep_middle_inside(ct_p);
        double out = stick_out(ct_p);
        note_best(ct_p, out);
        if (out <= 0.0) {
            return 1;
        }
    }
    return 0;
}

// Returns the largest amount by which a group between the ends reaches past the curve, or 0 if
// none does. The two side values are cleared even when there is nothing to check, because
// move_ends reads them. Ends in different voices or on the same group count as clear, so the first
// bulge is accepted.
double stick_out(CURVETRY *ct_p)
{
    if (ct_p->begin_p == nullptr || ct_p->end_p == nullptr) {
        pfatal("got null pointer when checking phrase marks");
    }
    ct_p->left_protrusion = 0.0;
    ct_p->right_protrusion = 0.0;
    if (ct_p->begin_p->vno != ct_p->end_p->vno || ct_p->begin_p == ct_p->end_p) {
        return 0.0;
    }
    double most = 0.0;
    const CRVLIST *crv_p = ct_p->first_p;
    bool above = ct_p->place == PL_ABOVE;
    each_group_between(ct_p, [&](GRPSYL *g_p, STAFF *staff_p) {
        // The curve is measured this many Stepsizes left and right of the group. Where a long free
        // stem points at the curve the span is narrower, so the curve may come down closer beside
        // the stem.
        double l = 1.5, r = 1.5;
        if (above && g_p->stemdir == UP && long_free_stem(g_p)) {
            l = 0.5;
            r = g_p->basictime > 7 ? 1.5 : 0.5;
        } else if (!above && g_p->stemdir == DOWN && long_free_stem(g_p) &&
                   (g_p->basictime <= 7 || g_p->beamloc == ENDITEM)) {
            r = 0.3;
        }
        double yl = curve_y_at_x(crv_p, g_p->c[AX] - l * Stepsize);
        double yr = curve_y_at_x(crv_p, g_p->c[AX] + r * Stepsize);
        double tup = eff_tupext(g_p, staff_p, ct_p->place);
        double out;
        if (above) {
            double pad = tup > 0.001 ? Stdpad : 3.0 * Stdpad;
            // AN includes the room final_touches recorded for an earlier curve over this group, so
            // curves nest instead of crossing. A tuplet extent brings its own distance and gets a
            // single pad in place of three.
            double top = g_p->c[RN] + pad + tup + g_p->c[AN];
            if (yl > top && yr > top) {
                return;
            }
            out = top - std::min(yl, yr);
        } else {
            double pad = tup < -0.001 ? Stdpad : 3.0 * Stdpad;
            // The tuplet extent and AS are negative on this side, so adding them moves the limit
            // further down.
            double bottom = g_p->c[RS] - pad + tup + g_p->c[AS];
            if (yl < bottom && yr < bottom) {
                return;
            }
            out = std::max(yl, yr) - bottom;
        }
        set_protrusion(ct_p, g_p->c[AX], out);
        most = std::max(most, out);
    });
    return most;
}

// Credits the protrusion to the nearer end, by distance along the chord from the first group. On a
// level chord of length 1.0 a group at 0.3 counts left, one at 0.7 right and one at 0.5 for
// neither, since moving one end would not help it much.
void set_protrusion(CURVETRY *ct_p, double x, double amount)
{
    double dx = x - ct_p->begin_p->c[AX];
    double along = ct_p->cosine != 0.0 ? dx / ct_p->cosine : dx;
    if (along <= 0.4 * ct_p->length) {
        ct_p->left_protrusion = std::max(ct_p->left_protrusion, amount);
    } else if (along >= 0.6 * ct_p->length) {
        ct_p->right_protrusion = std::max(ct_p->right_protrusion, amount);
    }
}

// An end placed beside a stem goes beyond the stem's tip once the curve has passed the tip or the
// chord leaves too steeply on the stem's side. Clearing the flag makes this happen once per end;
// otherwise x would shift again with each try. The result tells the caller to compute the chord
// values anew.
int move_side2end(CURVETRY *ct_p)
{
    int moved = 0;
    double back = Stepsize - 0.75 * Stdpad;
    if (ct_p->beg_on_stem) {
        CRVLIST *p_p = ct_p->first_p;
        bool up = ct_p->begin_p->stemdir == UP;
        if ((up && (p_p->y > ct_p->beg_stemend || ct_p->sine > STEEP)) ||
            (!up && (p_p->y < ct_p->beg_stemend || ct_p->sine < -STEEP))) {
            p_p->y = static_cast<float>(ct_p->beg_stemend + (up ? 3.0 : -3.0) * Stepsize);
            p_p->x = static_cast<float>(p_p->x - back);
            ct_p->beg_on_stem = 0;
            moved = 1;
        }
    }
    if (ct_p->end_on_stem) {
        CRVLIST *p_p = ct_p->last_p;
        bool up = ct_p->end_p->stemdir == UP;
        // Seen from the right end the slope has the opposite sense, so the steepness tests swap
        // signs, and x moves right instead of left.
        if ((up && (p_p->y > ct_p->end_stemend || ct_p->sine < -STEEP)) ||
            (!up && (p_p->y < ct_p->end_stemend || ct_p->sine > STEEP))) {
            p_p->y = static_cast<float>(ct_p->end_stemend + (up ? 3.0 : -3.0) * Stepsize);
            p_p->x = static_cast<float>(p_p->x + back);
            ct_p->end_on_stem = 0;
            moved = 1;
        }
    }
    return moved;
}

int is_stemside(const GRPSYL *gs_p, int place)
{
    return (place == PL_ABOVE && gs_p->stemdir == UP) ||
           (place == PL_BELOW && gs_p->stemdir == DOWN);
}

// redo_steep changes nothing but the middle point, so saving that point is enough to undo it. The
// result is 1 whenever the shape clears the notes, even if redo_steep left it alone.
int try_redo_steep(CURVETRY *ct_p)
{
    CRVLIST *mid_p = ct_p->first_p->next;
    float sx = mid_p->x, sy = mid_p->y;
    redo_steep(ct_p->first_p, ct_p->last_p, ct_p->place);
    if (stick_out(ct_p) <= 0.0) {
        return 1;
    }
    mid_p->x = sx;
    mid_p->y = sy;
    return 0;
}

void redo_steep(CRVLIST *first_p, CRVLIST *last_p, int place)
{
    double x1 = first_p->x, y1 = first_p->y;
    double x2 = last_p->x, y2 = last_p->y;
    double span = x2 - x1;
    if (!(span > 0.0)) {
        return;
    }
    // The curve is probed two Stepsizes inside each end, or a quarter of the span in when that is
    // shorter; both rules agree at 8 Stepsizes.
    double d = span > 8.0 * Stepsize ? 2.0 * Stepsize : span / 4.0;
    double yin = curve_y_at_x(first_p, x1 + d);
    double yout = curve_y_at_x(first_p, x2 - d);
    // If the curve leaves both ends toward its own side, the bow is good and stays. Otherwise it
    // dips past an end before bending, and the middle point is set anew.
    if (place == PL_ABOVE ? (yin >= y1 && yout >= y2) : (yin <= y1 && yout <= y2)) {
        return;
    }
    double w = span / 2.0;
    double h = std::fabs(y1 - y2);
    // 4t^3 - 3h t^2 - 4w^2 t + w^2 h is w^2 h >= 0 at 0 and -h^3/4 - w^2 h
    // <= 0 at h/2, so the interval always holds the root.
    double t = solvecubic(4.0, -3.0 * h, -4.0 * w * w, w * w * h, 0.0, h / 2.0, 1.0 / 144.0);
    CRVLIST *mid_p = first_p->next;
    mid_p->x = static_cast<float>(x1 + w);
    mid_p->y = static_cast<float>(place == PL_ABOVE ? std::max(y1, y2) - t : std::min(y1, y2) + t);
}

// Turns about the origin, not about the first point, so the positions shift too. Turning back with
// the negated sine undoes that, up to rounding.
void rotate_curve(CRVLIST *first_p, double cosine, double sine)
{
    for (CRVLIST *p_p = first_p; p_p != nullptr; p_p = p_p->next) {
        double x = p_p->x, y = p_p->y;
        p_p->x = static_cast<float>(x * cosine - y * sine);
        p_p->y = static_cast<float>(x * sine + y * cosine);
    }
}

// Replaces a long, fairly level arc by five points with a flatter middle, if that still clears the
// notes. One of the two lists is freed and ct_p points to the survivor, so the caller must go on
// with the returned list.
CRVLIST *flatten_long_curve(CURVETRY *ct_p)
{
    CRVLIST *old_p = ct_p->first_p;
    if (std::fabs(ct_p->sine) > STEEP) {
        return old_p;
    }
    // A fifth of the chord must reach 5 Stepsizes, so chords under 25 are left alone. From 60
    // Stepsizes on the inset stays at 12.
    double inset = ct_p->length / 5.0;
    if (inset < 5.0 * Stepsize) {
        return old_p;
    }
    inset = std::min(inset, 12.0 * Stepsize);

    // The curve turned so its chord is level.
    CRVLIST *copy_p = nullptr, *tail_p = nullptr;
    // Works on a copy, since the old curve is still needed if the new one fails.
    for (const CRVLIST *p_p = old_p; p_p != nullptr; p_p = p_p->next) {
        CRVLIST *n_p = new_point(p_p->x, p_p->y);
        n_p->prev = tail_p;
        (tail_p != nullptr ? tail_p->next : copy_p) = n_p;
        tail_p = n_p;
    }
    rotate_curve(copy_p, ct_p->cosine, -ct_p->sine);
    double fx = copy_p->x, fy = copy_p->y;
    double lx = tail_p->x, ly = tail_p->y;
    double mx = copy_p->next->x, my = copy_p->next->y;
    double yq = curve_y_at_x(copy_p, fx + inset);
    free_crvlist(copy_p);

    double xs[5] = {fx, fx + inset, mx, lx - inset, lx};
    // Both shoulders get the height read at the left inset, and the middle drops a quarter of the
    // way toward them: with the middle at 4 and the shoulders at 3 it becomes 3.75.
    double ys[5] = {fy, yq, (3.0 * my + yq) / 4.0, yq, ly};
    CRVLIST *new_p = nullptr;
    CRVLIST *prev_p = nullptr;
    for (int i = 0; i < 5; i++) {
        CRVLIST *n_p = new_point(xs[i], ys[i]);
        n_p->prev = prev_p;
        (prev_p != nullptr ? prev_p->next : new_p) = n_p;
        prev_p = n_p;
    }
    rotate_curve(new_p, ct_p->cosine, ct_p->sine);
    // Turning back leaves the ends a rounding away from where they were.
    new_p->x = old_p->x;
    new_p->y = old_p->y;
    prev_p->x = ct_p->last_p->x;
    prev_p->y = ct_p->last_p->y;
    sane_crvlist(new_p);

    CRVLIST *old_last_p = ct_p->last_p;
    // stick_out reads the list through ct_p, so the new one is put in before the test and taken
    // out again if it fails.
    ct_p->first_p = new_p;
    ct_p->last_p = prev_p;
    if (stick_out(ct_p) <= 0.0) {
        free_crvlist(old_p);
        return new_p;
    }
    free_crvlist(new_p);
    ct_p->first_p = old_p;
    ct_p->last_p = old_last_p;
    return old_p;
}

void final_touches(MAINLL *mll_p, GRPSYL *first_p, GRPSYL *last_p, CRVLIST *crv_p, int place)
{
    if (mll_p == nullptr || first_p == nullptr || last_p == nullptr || crv_p == nullptr) {
        pfatal("null pointer in final_touches()");
    }
    // Ends in different voices have no common run of groups to mark, so nothing is merged or
    // recorded for them.
    if (first_p->vno != last_p->vno || first_p->vno < 1 || first_p->vno > MAXVOICES) {
        return;
    }
    // The drawing needs three points, so merging stops there.
    int count = 0;
    for (const CRVLIST *p_p = crv_p; p_p != nullptr; p_p = p_p->next) {
        count++;
    }
    // A merged pair becomes its mean and the walk moves on to the next point. The last point can
    // be the one deleted, so a pointer to it kept from before, such as last_p, must not be used
    // afterwards.
    for (CRVLIST *p_p = crv_p; p_p != nullptr && p_p->next != nullptr && count > 3;) {
        CRVLIST *q_p = p_p->next;
        if (std::hypot((double)q_p->x - p_p->x, (double)q_p->y - p_p->y) < MERGEDIST) {
            p_p->x = (p_p->x + q_p->x) / 2.0f;
            p_p->y = (p_p->y + q_p->y) / 2.0f;
            p_p->next = q_p->next;
            if (q_p->next != nullptr) {
                q_p->next->prev = p_p;
            }
            delete q_p;
            count--;
            p_p = p_p->next;
        } else {
            p_p = q_p;
        }
    }
    sane_crvlist(crv_p);

    MAINLL *m_p = mll_p;
    GRPSYL *g_p = first_p;
    for (;;) {
        while (g_p == nullptr) {
            m_p = next_staff(first_p->staffno, m_p->next);
            if (m_p == nullptr) {
                pfatal("fell off end of list while doing phrase marks");
            }
            g_p = m_p->u.staff_p->groups_p[first_p->vno - 1];
        }
        double y = curve_y_at_x(crv_p, g_p->c[AX]);
        if (place == PL_ABOVE) {
            // Records how far the curve, plus one Stepsize, lies beyond the group, for later
            // curves to clear. With RN 0.20 and the curve at 0.30, AN is 0.10 plus a Stepsize. A
            // group that reaches past the curve gets 0. AS works the same way downward and is
            // negative.
            g_p->c[AN] = g_p->c[RN] > y ? 0.0f : static_cast<float>(y - g_p->c[RN] + Stepsize);
        } else {
            g_p->c[AS] = y > g_p->c[RS] ? 0.0f : static_cast<float>(-(g_p->c[RS] - y + Stepsize));
        }
        // Unlike the walk in stick_out, this one includes both end groups. The first group gets
        // flag 1, the last 2, those between 3, and a single group both. The flags are added to
        // those of earlier curves.
        if (g_p == last_p) {
            g_p->curveflags |= 2;
            if (g_p == first_p) {
                g_p->curveflags |= 1;
            }
            return;
        }
        g_p->curveflags |= g_p == first_p ? 1 : 3;
        g_p = g_p->next;
    }
}

// The given node itself is tested too, so callers pass its next to move on to the following
// measure.
MAINLL *next_staff(int staffno, MAINLL *mll_p)
{
    for (; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_STAFF && mll_p->u.staff_p->staffno == staffno) {
            return mll_p;
        }
    }
    return nullptr;
}

// The caller must have set up a three-point list and run set_try_params, because the first search
// uses its bulge range at once. touch_end_p, when given, replaces the last group in the final
// marking only.
CRVLIST *search_curve(CURVETRY *ct_p, int lineno, GRPSYL *touch_end_p)
{
    int fits = try_bulge(ct_p);
    if (fits) {
        // The result can be ignored, as a reshaped middle that sticks out is put back by the call
        // itself.
        try_redo_steep(ct_p);
    } else {
        while (ct_p->tries < MAXCURVETRIES) {
            // The ends move first, since the slope, length and bulge range for the next search
            // depend on them.
            move_ends(ct_p);
            set_try_params(ct_p);
            if (try_bulge(ct_p)) {
                fits = 1;
                break;
            }
            ct_p->tries++;
        }
        if (!fits) {
            // Better a curve that touches a note than none at all.
            restore_best(ct_p);
            debug(32, "curve at line %d clears the notes in no shape tried; using the one that "
                      "sticks out least (%.4f inch)",
                  lineno, ct_p->best_protrusion);
        } else if (try_redo_steep(ct_p)) {
            // The ends may have moved further out than needed, so one step back is tried. Both
            // shift alike, so the slope, length and bulge range stay valid. If nothing fits there,
            // the ends return and the search runs again to rebuild the middle point for them.
            move_end(ct_p->first_p, -ct_p->sign, Stepsize);
            move_end(ct_p->last_p, -ct_p->sign, Stepsize);
            if (!try_bulge(ct_p)) {
                move_end(ct_p->first_p, ct_p->sign, Stepsize);
                move_end(ct_p->last_p, ct_p->sign, Stepsize);
                try_bulge(ct_p);
            }
        }
    }
    CRVLIST *crv_p = flatten_long_curve(ct_p);
    final_touches(ct_p->mll_p, ct_p->begin_p, touch_end_p != nullptr ? touch_end_p : ct_p->end_p,
                  crv_p, ct_p->place);
    // final_touches returns early for ends in different voices without cleaning the list, so it is
    // done here for that case.
    return sane_crvlist(crv_p);
}
