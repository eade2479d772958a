// Accidental and parenthesis stacking on the rectangle table.
#include "hlayout/accstack.h"

#include <algorithm>
#include <cmath>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/numutil.h"
#include "core/rectab.h"
#include "core/stems.h"
#include "hlayout/procbunch.h"
#include "music/bar.h"
#include "text/fonts.h"

namespace {

// Two edges closer than this do not count as touching.
constexpr double TOL = 0.01;
// How far a note carrying the cross-staff mark lies from its own staff.
constexpr double CSS_OFFSET = 140.0 / 24.0;
// Room of a roll west of its group.
constexpr double ROLLROOM = 5.0 / 36.0;
// Absolute steps 7 * octave + letter cover octaves 0..9.
constexpr int NUMSTEPS = 70;

// Edges that meet, or cross by less than TOL, do not count as an overlap. A rectangle from 1.00 to
// 1.20 and an item whose north is 1.005 stay apart, because 1.00 + 0.01 is not <= 1.005.
bool overlaps_vert(const RECTAB &r, double north, double south)
{
    return r.s + TOL <= north && south + TOL <= r.n;
}

// With the same tolerance sideways, a box whose east edge lies exactly on a rectangle's west edge
// is free. The placing loops rely on this when they move an item flush against a rectangle.
bool collides(const RECTAB &r, double west, double east)
{
    return east >= r.w + TOL && r.e >= west + TOL;
}

// Fills the next entry and counts it.  The table exists from init_rectab
// on; a stacking used outside a pass starts one.
void add_rect(double n, double s, double e, double w)
{
    // The table holds no entry for index Reclim. At Reclim 0 it simply has not been started; at a
    // later index it is an inconsistency that ends in the fatal error.
    if (Rectab.size() <= static_cast<size_t>(Reclim)) {
        if (Reclim != 0) {
            pfatal("rectangle table entry %d missing", Reclim);
        }
        init_rectab();
    }
    RECTAB &r = Rectab[static_cast<size_t>(Reclim)];
    r.n = (float)n;
    r.s = (float)s;
    r.e = (float)e;
    r.w = (float)w;
    r.relevant = 0;
    r.tried = 0;
    inc_reclim();
}

// Marks the rectangles that overlap an item from south to north and clears
// `tried` on them.
void mark_relevant(double north, double south)
{
    // `relevant` is written afresh on each rectangle, so marks of the previous item cannot linger.
    // `tried` may stay stale on the others because the searches test `relevant` first.
    for (int i = 0; i < Reclim; i++) {
        RECTAB &r = Rectab[static_cast<size_t>(i)];
        r.relevant = overlaps_vert(r, north, south) ? 1 : 0;
        if (r.relevant) {
            r.tried = 0;
        }
    }
}

// Tests only the horizontal direction. It needs a preceding mark_relevant with the item's vertical
// extent, and the marks stay valid as long as the item moves sideways only.
bool hits_relevant(double west, double east)
{
    for (int i = 0; i < Reclim; i++) {
        const RECTAB &r = Rectab[static_cast<size_t>(i)];
        if (r.relevant && collides(r, west, east)) {
            return true;
        }
    }
    return false;
}

// Whether any rectangle at all touches the box.
bool box_taken(double north, double south, double west, double east)
{
    // Works from the coordinates, not from the `relevant` marks, since the box asked about may be
    // lower than the item those marks were set for.
    for (int i = 0; i < Reclim; i++) {
        const RECTAB &r = Rectab[static_cast<size_t>(i)];
        if (overlaps_vert(r, north, south) && collides(r, west, east)) {
            return true;
        }
    }
    return false;
}

// Point size at which the text font parentheses are measured, so that a small note gets a small
// parenthesis.
int notesize_pts(const NOTE *note_p)
{
    return note_p->notesize == SMALL ? 7 : 12;
}

// The note of a row that decides for it: the first group's, else the
// second's.
NOTE *row_note(const NOTEROW &row)
{
    return row.first != nullptr ? row.first : row.second;
}

// Bit 1 of `mode` asks for accidentals, bit 2 for note parentheses; 3 accepts either. Only the
// note chosen by row_note is looked at, so an item found solely on the second group's note of a
// shared row does not count.
bool row_has_item(const NOTEROW &row, int mode)
{
    const NOTE *note_p = row_note(row);
    if (note_p == nullptr) {
        return false;
    }
    return ((mode & 1) && has_accs(note_p->acclist) == YES) || ((mode & 2) && note_p->note_paren);
}

// Step of a note counted from c of octave 0, or -1 outside the range the
// step table covers.
int abs_step(const NOTE *note_p)
{
    int letter = note_p->letter - 'a';
    if (letter < 0 || letter > 6 || note_p->octave < 0) {
        return -1;
    }
    // Octave 9 ends at step 69, the last slot of the table; octave 10 starts at 70 and yields -1.
    int step = 7 * note_p->octave + Letshift[letter];
    return step < NUMSTEPS ? step : -1;
}

}  // namespace

// Works on the rectangle added last, so it has to follow the add_rect for the same note directly;
// another add_rect in between would shift the wrong entry. A stepsup of 70 or more moves it up,
// -70 or less moves it down, and anything between leaves it alone.
void css_alter_vert(const NOTE *note_p)
{
    if (Reclim <= 0) {
        return;
    }
    RECTAB &r = Rectab[static_cast<size_t>(Reclim - 1)];
    if (note_p->stepsup >= 70) {
        r.n += (float)CSS_OFFSET;
        r.s += (float)CSS_OFFSET;
    } else if (note_p->stepsup <= -70) {
        r.n -= (float)CSS_OFFSET;
        r.s -= (float)CSS_OFFSET;
    }
}

// Gives the stacking order: topmost row, bottommost row, then the rows between from the top down.
// With items in rows 0, 2, 3 and 5, counts 0 to 4 return 0, 5, 2, 3 and -1. No state is kept
// between calls, so the rows' accidentals and parentheses must not change while a caller counts
// up.
int nextaccparen(const NOTETABLE &rows, int mode, int count)
{
    int nrows = rows_used(rows);
    int top = -1, bottom = -1;
    for (int r = 0; r < nrows; r++) {
        if (row_has_item(rows[static_cast<size_t>(r)], mode)) {
            if (top < 0) {
                top = r;
            }
            bottom = r;
        }
    }
    if (top < 0) {
        return -1;
    }
    if (count == 0) {
        return top;
    }
    if (count == 1) {
        // With a single row the top is also the bottom; returning -1 ends the caller's loop
        // instead of placing that row twice.
        return bottom != top ? bottom : -1;
    }
    // The rows between, top down: the (count - 1)th of them.
    int seen = 1;
    for (int r = top + 1; r < bottom; r++) {
        if (row_has_item(rows[static_cast<size_t>(r)], mode)) {
            seen++;
            if (seen == count) {
                return r;
            }
        }
    }
    return -1;
}

// Places one item, an accidental (flag 1), a left parenthesis (flag 2) or both side by side, as
// far east as it fits without passing xlimit. It returns the item's west edge and records the item
// in the table, so later calls stack around it. The obstacles must be in the table beforehand.
double stackleft(NOTE *note_p, double xlimit, double *parenwidth_p, int flags)
{
    float above = 0, below = 0, accwidth = 0;
    if (flags & 1) {
        accdimen(note_p, &above, &below, &accwidth);
    }
    int size = notesize_pts(note_p);
    double pw = 0, ph = 0;
    if (flags & 2) {
        pw = width(FONT_TR, size, '(');
        ph = height(FONT_TR, size, '(') / 2.0;
    }
    if (parenwidth_p != nullptr) {
        *parenwidth_p = pw;
    }
    // Accidental and parenthesis are placed as one box, so the taller of the two decides on each
    // side of the note's height.
    double north = note_p->c[RY] + std::max<double>(above, ph);
    double south = note_p->c[RY] - std::max<double>(below, ph);
    // The same shift that css_alter_vert gives to head rectangles; without it a cross-staff note's
    // item would be compared with obstacles at the wrong height.
    if (note_p->stepsup >= 70) {
        north += CSS_OFFSET;
        south += CSS_OFFSET;
    } else if (note_p->stepsup <= -70) {
        north -= CSS_OFFSET;
        south -= CSS_OFFSET;
    }
    double total = accwidth + pw;

    mark_relevant(north, south);
    double x = xlimit;
    double west = x - total;
    // x is the item's east edge and only moves west, from one rectangle's west edge to the next.
    // With xlimit -0.10, a total of 0.10 and a rectangle from -0.25 to -0.15, the box -0.20 to
    // -0.10 collides, x becomes -0.25, and the box -0.35 to -0.25 is free of it.
    while (hits_relevant(west, x)) {
        int best = -1;
        for (int i = 0; i < Reclim; i++) {
            const RECTAB &r = Rectab[static_cast<size_t>(i)];
            // Of the untried rectangles that can still push the item west, the one with the
            // easternmost west edge is taken. The nearest gap is thus tested before farther ones,
            // and each rectangle is used at most once, which bounds the loop.
            if (r.relevant && !r.tried && r.w <= x &&
                (best < 0 || r.w > Rectab[static_cast<size_t>(best)].w)) {
                best = i;
            }
        }
        // A collision needs a west edge that lies west of x, while the edges already tried lie at
        // or east of x. A candidate should therefore remain whenever the loop runs.
        if (best < 0) {
            pfatal("bug in stackleft()");
        }
        Rectab[static_cast<size_t>(best)].tried = 1;
        x = Rectab[static_cast<size_t>(best)].w;
        west = x - total;
    }

    // A flat or a natural may tuck its lower part under what stands to its
    // right, as far as that part is free.
    int acc = (flags & 1) ? standard_acc(note_p->acclist) : 0;
    double tw = 0, th = 0;
    if (acc == '&' || acc == 'B') {
        tw = 0.0625;
        th = 7.0 / 60.0;
    } else if (acc == 'n') {
        tw = 7.0 / 120.0;
        th = 1.0 / 15.0;
    }
    if (tw > 0) {
        if (note_p->notesize == SMALL) {
            tw *= 0.65;
            th *= 0.65;
        }
        if (note_p->acc_paren) {
            tw += width(FONT_TR, size, ')');
        }
    }
    // Keeps the full notch width, because tw is cut down below while the free corner recorded for
    // a natural does not depend on how far the item was tucked.
    double tw0 = tw;
    // The item can win back no more than it was pushed, so it never passes xlimit. A flat pushed
    // from -0.10 to -0.14 may return by 0.04 rather than 0.0625; one that was not pushed gets 0
    // and skips the tuck.
    tw = std::min(tw, xlimit - x);
    if (tw > 0) {
        // Only the part below north - th must be free in the strip the item moves into; the top th
        // may reach under a neighbour.
        if (!box_taken(north - th, south, x, x + tw)) {
            x += tw;
            west += tw;
        } else {
            // When the full distance is blocked, half of it is tried once; if that fails too, the
            // item stays where the loop left it.
            tw /= 2.0;
            if (!box_taken(north - th, south, x, x + tw)) {
                x += tw;
                west += tw;
            }
        }
    }

    // A natural is recorded as two overlapping rectangles: the full width above south + th, and
    // the full height starting tw0 farther east. At normal size without a parenthesis this leaves
    // a corner about 0.058 wide and 0.067 high for items stacked later.
    if (acc == 'n') {
        // The lower left corner of a natural stays free.
        add_rect(north, south + th, x, west);
        add_rect(north, south, x, west + tw0);
    } else {
        add_rect(north, south, x, west);
    }
    return west;
}

// Stacks the items on the west side of up to two groups sharing the rows: obstacles first, then
// the items in nextaccparen order, then the results converted to each group's frame. Coordinates
// are relative to a group's centre, so the heads' c[] values must be set before the call.
void doaccparen(NOTETABLE &rows, double halfwide, double halfhigh, int touch, int accs_here)
{
    Reclim = 0;
    int nrows = rows_used(rows);
    for (int r = 0; r < nrows; r++) {
        NOTE *note_p = row_note(rows[static_cast<size_t>(r)]);
        // Only heads shifted west are needed as obstacles here, since the starting limit of
        // -halfwide - ONE_POINT already clears a head centred at 0.
        if (note_p->c[RX] < 0) {
            add_rect(note_p->c[RY] + halfhigh + ONE_POINT, note_p->c[RY] - halfhigh - ONE_POINT,
                     note_p->c[RE] + ONE_POINT, note_p->c[RW] - ONE_POINT);
            css_alter_vert(note_p);
        }
    }
    if (touch) {
        // The first group's heads where they will stand beside the second
        // group, in whose frame the stacking is done.
        for (int r = 0; r < nrows; r++) {
            NOTE *note_p = rows[static_cast<size_t>(r)].first;
            if (note_p != nullptr && note_p->c[RX] == 0) {
                add_rect(note_p->c[RY] + halfhigh + ONE_POINT, note_p->c[RY] - halfhigh - ONE_POINT,
                         ADJ - halfwide + ONE_POINT, ADJ - 3.0 * halfwide - ONE_POINT);
            }
        }
    }
    int mode = accs_here ? 3 : 2;
    for (int count = 0;; count++) {
        int r = nextaccparen(rows, mode, count);
        if (r < 0) {
            break;
        }
        NOTEROW &row = rows[static_cast<size_t>(r)];
        NOTE *note_p = row_note(row);
        int flags = note_p->note_paren ? 2 : 0;
        if ((mode & 1) && has_accs(note_p->acclist) == YES) {
            flags |= 1;
        }
        double pw = 0;
        // The left parenthesis is the westernmost part, so it starts at x and the accidental
        // follows at x + pw. Without a parenthesis pw is 0 and the accidental itself starts at x.
        double x = stackleft(note_p, -halfwide - ONE_POINT, &pw, flags);
        for (NOTE *n_p : {row.first, row.second}) {
            if (n_p == nullptr) {
                continue;
            }
            if (n_p->note_paren) {
                n_p->lparenwest = (float)x;
            }
            if (flags & 1) {
                n_p->accwest = (float)(x + pw);
            }
        }
    }
    // The first group's centre was taken as ADJ - 2 * halfwide in the second group's frame, so its
    // results need the opposite amount added. The second group's values are already in their own
    // frame.
    if (touch) {
        // Back into the first group's own frame.
        double back = 2.0 * halfwide - ADJ;
        for (int r = 0; r < nrows; r++) {
            NOTE *note_p = rows[static_cast<size_t>(r)].first;
            if (note_p == nullptr) {
                continue;
            }
            if (note_p->note_paren) {
                note_p->lparenwest += (float)back;
            }
            if (accs_here && has_accs(note_p->acclist) == YES) {
                note_p->accwest += (float)back;
            }
        }
    }
}

// Mirror image of the left side: each right parenthesis starts just east of the heads and is
// pushed farther east. It restarts the rectangle table, discarding what was stacked there. Head
// positions and dot positions must be set before the call.
void noterparen(NOTETABLE &rows, GRPSYL *gs1_p, GRPSYL *gs2_p, double halfwide, double halfhigh,
                int touch)
{
    int nrows = rows_used(rows);
    bool any = false;
    for (int r = 0; r < nrows; r++) {
        if (row_note(rows[static_cast<size_t>(r)])->note_paren) {
            any = true;
        }
    }
    if (!any) {
        return;
    }
    Reclim = 0;
    double dotwidth = width(FONT_MUSIC0, 12, DOT_CODE) + 1.0 / 36.0;
    for (int r = 0; r < nrows; r++) {
        const NOTEROW &row = rows[static_cast<size_t>(r)];
        NOTE *note_p = row_note(row);
        GRPSYL *g_p = row.first != nullptr ? gs1_p : gs2_p;
        double n = note_p->c[RY] + halfhigh + ONE_POINT;
        double s = note_p->c[RY] - halfhigh - ONE_POINT;
        if (note_p->c[RX] > 0) {
            add_rect(n, s, note_p->c[RE] + ONE_POINT, note_p->c[RW] - ONE_POINT);
        }
        if (touch && row.second != nullptr && row.second->c[RX] == 0) {
            // The second group's heads in the first group's frame.
            add_rect(n, s, 3.0 * halfwide + ADJ + ONE_POINT, halfwide + ADJ - ONE_POINT);
        }
        // One rectangle covers everything from the group's centre to the end of the last dot, each
        // dot counted with its 1/36 gap. It is only one point high on either side of ydotr, so
        // dots push just the parentheses that reach their height.
        if (g_p != nullptr && g_p->dots > 0) {
            add_rect(note_p->ydotr + ONE_POINT, note_p->ydotr - ONE_POINT,
                     g_p->xdotr + g_p->dots * dotwidth, 0.0);
        }
    }
    for (int r = 0; r < nrows; r++) {
        NOTEROW &row = rows[static_cast<size_t>(r)];
        NOTE *note_p = row_note(row);
        if (!note_p->note_paren) {
            continue;
        }
        int size = notesize_pts(note_p);
        double pw = width(FONT_TR, size, ')');
        double ph = height(FONT_TR, size, ')') / 2.0;
        double north = note_p->c[RY] + ph;
        double south = note_p->c[RY] - ph;
        mark_relevant(north, south);
        double west = halfwide + ONE_POINT;
        double east = west + pw;
        while (hits_relevant(west, east)) {
            int best = -1;
            for (int i = 0; i < Reclim; i++) {
                const RECTAB &rc = Rectab[static_cast<size_t>(i)];
                // The nearest east edge not yet tried is the next place to start. With west at
                // 0.10, a width of 0.05 and a blocking rectangle ending at 0.20, the parenthesis
                // moves to 0.20 through 0.25.
                if (rc.relevant && !rc.tried && rc.e >= west &&
                    (best < 0 || rc.e < Rectab[static_cast<size_t>(best)].e)) {
                    best = i;
                }
            }
            if (best < 0) {
                pfatal("bug in noterparen()");
            }
            Rectab[static_cast<size_t>(best)].tried = 1;
            west = Rectab[static_cast<size_t>(best)].e;
            east = west + pw;
        }
        // The placed parenthesis becomes an obstacle itself, so that of a close row further down
        // moves outward instead of overlapping it.
        add_rect(north, south, east, west);
        for (NOTE *n_p : {row.first, row.second}) {
            if (n_p != nullptr) {
                n_p->rpareneast = (float)east;
            }
        }
    }
    if (touch) {
        for (int r = 0; r < nrows; r++) {
            NOTE *n_p = rows[static_cast<size_t>(r)].second;
            if (n_p != nullptr) {
                n_p->rpareneast -= (float)(2.0 * halfwide - ADJ);
            }
        }
    }
}

// The same outside-in order as nextaccparen, but over absolute steps, where a higher index is a
// higher pitch. Accidentals at steps 40, 35, 30 and 28 come out as 40, 28, 35, 30, then -1.
int nextacc(const std::vector<int> &hasacc, int count)
{
    int top = -1, bottom = -1;
    for (int s = (int)hasacc.size() - 1; s >= 0; s--) {
        if (hasacc[static_cast<size_t>(s)]) {
            if (top < 0) {
                top = s;
            }
            bottom = s;
        }
    }
    if (top < 0) {
        return -1;
    }
    if (count == 0) {
        return top;
    }
    if (count == 1) {
        return bottom != top ? bottom : -1;
    }
    int seen = 1;
    for (int s = top - 1; s > bottom; s--) {
        if (hasacc[static_cast<size_t>(s)]) {
            seen++;
            if (seen == count) {
                return s;
            }
        }
    }
    return -1;
}

// Places the accidentals of all voices sounding together in one shared stack, then widens the
// groups and shifts their grace groups to make room. Stacking runs in absolute coordinates;
// accwest is stored relative to each group's centre. Returns 1 when accidentals were placed, 0
// when there was nothing to do, in which case no group has been altered.
int applyaccs(GRPSYL *groups[], int count)
{
    Reclim = 0;
    std::vector<GRPSYL *> kept;
    for (int i = 0; i < count; i++) {
        GRPSYL *g_p = groups[i];
        if (g_p == nullptr) {
            continue;
        }
        // Only ordinary note groups take part in the stacking. A rest has no accidentals but still
        // occupies space, so its whole box becomes an obstacle; a measure repeat or other content
        // is passed over.
        if (g_p->grpcont == NOTES && !is_mrpt(g_p)) {
            kept.push_back(g_p);
        } else if (g_p->grpcont == REST) {
            add_rect(g_p->c[RN], g_p->c[RS], g_p->c[RE], g_p->c[RW]);
        }
    }
    // The first kept group's flag speaks for all of them; it is read here but not set.
    if (kept.empty() || kept[0]->accs_placed) {
        return 0;
    }

    // The notes of every group by absolute step, group by group.
    struct AT {
        size_t group;
        NOTE *note_p;
    };
    std::vector<std::vector<AT>> bystep(NUMSTEPS);
    std::vector<int> hasacc(NUMSTEPS, 0);
    bool any = false;
    for (size_t g = 0; g < kept.size(); g++) {
        for (int n = 0; n < kept[g]->nnotes; n++) {
            NOTE *note_p = &kept[g]->notelist[n];
            int step = abs_step(note_p);
            if (step < 0) {
                continue;
            }
            bystep[static_cast<size_t>(step)].push_back({g, note_p});
            if (has_accs(note_p->acclist) == YES) {
                hasacc[static_cast<size_t>(step)] = 1;
                any = true;
            }
        }
    }
    if (!any) {
        return 0;
    }

    // Heads and stems are obstacles; a group's west first goes back to the
    // east of its nearest grace group, which moves out of the way later.
    std::vector<float> graceeast(kept.size(), 0.0f);
    for (size_t g = 0; g < kept.size(); g++) {
        GRPSYL *g_p = kept[g];
        // The grace group's east edge is remembered because the final loop measures from it how
        // far the grace notes have to give way.
        if (g_p->prev != nullptr && g_p->prev->grpvalue == ZERO) {
            g_p->c[RW] = g_p->prev->c[RE];
            graceeast[g] = g_p->c[RW];
        }
        for (int n = 0; n < g_p->nnotes; n++) {
            NOTE *note_p = &g_p->notelist[n];
            double hh = head_height(note_p) / 2.0;
            add_rect(note_p->c[RY] + hh + ONE_POINT, note_p->c[RY] - hh - ONE_POINT,
                     g_p->c[RX] + notehorz(g_p, note_p, RE), g_p->c[RX] + notehorz(g_p, note_p, RW));
            css_alter_vert(note_p);
        }
        // The stem rectangle starts at the note farthest from the stem's end and runs on to 1000
        // or -1000, so no accidental is tucked in beyond the tip. Groups with a basictime of 1 or
        // less, or a stem length of 0, add none.
        if (g_p->basictime > 1 && g_p->stemlen != 0 && g_p->nnotes > 0) {
            double x = g_p->c[RX] + g_p->stemx;
            if (g_p->stemdir == UP) {
                add_rect(1000.0, g_p->notelist[g_p->nnotes - 1].c[RY], x + ADJ, x - ADJ);
            } else {
                add_rect(g_p->notelist[0].c[RY], -1000.0, x + ADJ, x - ADJ);
            }
        }
    }

    for (int done = 0;; done++) {
        int step = nextacc(hasacc, done);
        if (step < 0) {
            break;
        }
        std::vector<AT> &here = bystep[static_cast<size_t>(step)];
        const AT *from = nullptr;
        double xlimit = 0;
        // Of the notes on this step that carry an accidental, the one whose head reaches farthest
        // west sets the limit. Two heads with limits of 5.00 and 4.90 give 4.90, so the shared
        // accidental clears both.
        for (const AT &at : here) {
            if (has_accs(at.note_p->acclist) != YES) {
                continue;
            }
            double headwest = kept[at.group]->c[RX] + at.note_p->c[RW] - ONE_POINT;
            if (from == nullptr || headwest < xlimit) {
                from = &at;
                xlimit = headwest;
            }
        }
        // Copied before the lists are rewritten: the chosen note may be a cue note, whose own list
        // is cleared below before later notes receive the copy.
        char acclist[8];
        std::copy(from->note_p->acclist, from->note_p->acclist + 8, acclist);
        // One accidental serves every voice on the pitch; cue notes lose
        // theirs beside a normal one.
        NOTE *target_p = from->note_p;
        // The last normal-sized note on the pitch becomes the one measured and placed. If there
        // are only cue notes, the flag stays false, their lists are kept and the westernmost note
        // remains the target.
        bool normal = false;
        for (const AT &at : here) {
            if (at.note_p->notesize != SMALL) {
                normal = true;
                target_p = at.note_p;
            }
        }
        if (normal) {
            for (const AT &at : here) {
                if (at.note_p->notesize == SMALL) {
                    std::fill(at.note_p->acclist, at.note_p->acclist + 8, 0);
                } else {
                    std::copy(acclist, acclist + 8, at.note_p->acclist);
                }
            }
        }
        double x = stackleft(target_p, xlimit, nullptr, 1);
        for (const AT &at : here) {
            if (has_accs(at.note_p->acclist) == YES) {
                // One absolute position serves several voices; subtracting each group's own centre
                // gives the same spot on the page even when the centres differ.
                at.note_p->accwest = (float)(x - kept[at.group]->c[RX]);
            }
        }
        double y = target_p->c[RY];
        // A group whose vertical span encloses the accidental must reserve room for it, even if
        // the accidental belongs to another voice. With x at 4.80 a rolled group's west goes to
        // about 4.66, as 5/36 is added for the roll; min keeps a west edge that is already farther
        // out.
        for (GRPSYL *g_p : kept) {
            if (g_p->nnotes > 0 && g_p->notelist[0].c[RN] > y &&
                g_p->notelist[g_p->nnotes - 1].c[RS] < y) {
                double limit = x - (g_p->roll != NOITEM ? ROLLROOM : 0.0);
                g_p->c[RW] = std::min<float>(g_p->c[RW], (float)limit);
            }
        }
    }

    // Grace groups move left of whatever now stands west of their group.
    for (size_t g = 0; g < kept.size(); g++) {
        GRPSYL *g_p = kept[g];
        GRPSYL *grace_p = g_p->prev;
        if (grace_p == nullptr || grace_p->grpvalue != ZERO || grace_p->nnotes == 0) {
            continue;
        }
        double gtop = grace_p->notelist[0].c[RN];
        double gbot = grace_p->notelist[grace_p->nnotes - 1].c[RS];
        double smallest = graceeast[g];
        // Any group that shares height with the nearest grace group can push it, not just its own
        // main group. Since `smallest` starts at the old east edge, the move is never negative:
        // 5.00 against a west of 4.80 gives 0.20.
        for (GRPSYL *h_p : kept) {
            if (h_p->nnotes > 0 && h_p->notelist[0].c[RN] >= gbot &&
                h_p->notelist[h_p->nnotes - 1].c[RS] <= gtop) {
                smallest = std::min<double>(smallest, h_p->c[RW]);
            }
        }
        double move = graceeast[g] - smallest;
        GRPSYL *earliest_p = grace_p;
        // The whole run of preceding grace groups shifts by the same amount, which keeps the
        // spacing between them.
        for (GRPSYL *e_p = grace_p; e_p != nullptr && e_p->grpvalue == ZERO; e_p = e_p->prev) {
            e_p->c[RX] -= (float)move;
            e_p->c[RW] -= (float)move;
            e_p->c[RE] -= (float)move;
            earliest_p = e_p;
        }
        // The main group's west now takes in its grace groups, replacing the temporary value set
        // before stacking; this is needed even when nothing moved. Groups handled later in this
        // loop already see the widened edge.
        g_p->c[RW] = earliest_p->c[RW];
    }
    return 1;
}
