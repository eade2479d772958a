// Stacking of text, symbols, octave marks, dynamics, chord names and
// hairpins by mark order, with aligned items placed on one line.
#include "vlayout/stackstuff.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/parmstate.h"
#include "core/rectab.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "postscript/layoutqry.h"
#include "text/measure.h"
#include "vlayout/scoreindex.h"

namespace {

// Edges closer than this (inches) do not overlap.
constexpr double TOLERANCE = 0.001;

// One unscaled step, inches.
constexpr double STEPSIZE = 1.0 / 24.0;

// Hairpin heights by length (inches), as single-precision values.
constexpr float HP_SHORT = 8.0f / 72.0f;
constexpr float HP_MEDIUM = 10.01f / 72.0f;
constexpr float HP_LONG = 11.99f / 72.0f;

const char *file_of(const MAINLL *mll_p)
{
    return mll_p != nullptr && mll_p->inputfile != nullptr ? mll_p->inputfile : "";
}

const char *file_of(const STUFF *stuff_p)
{
    return stuff_p->inputfile != nullptr ? stuff_p->inputfile : "";
}

bool is_text(int type)
{
    return type == ST_ROM || type == ST_BOLD || type == ST_ITAL || type == ST_BOLDITAL;
}

bool is_chordlike(int modifier)
{
    return modifier == MOD_CHORD || modifier == MOD_ANALYSIS || modifier == MOD_FIGBASS;
}

RECTAB &entry(int i)
{
    return Rectab[static_cast<std::size_t>(i)];
}

// The items of staff s in the score, in main-list order, with the
// parameter changes met on the way applied before the items after them.
template <typename Visit>
void walk_score_stuff(MAINLL *feed_p, int s, bool replay, Visit visit)
{
    const ScoreIndex &index = score_index(feed_p);
    std::size_t applied = 0;
    for (const StaffEntry &entry : staff_entries(index, s)) {
        // The index counts changes of the whole score, so `applied` carries over from one staff
        // entry to the next and no change is applied twice. With replay false the parameter store
        // is not touched.
        for (; replay && applied < entry.ssvs_before; applied++) {
            asgnssv(index.ssvs[applied]->u.ssv_p);
        }
        for (STUFF *st_p = entry.mll_p->u.staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
            visit(st_p);
        }
    }
    // Changes after the staff's last entry are applied as well, which leaves the store as at the
    // end of the score. A caller that replays has to save the state first and restore it
    // afterwards.
    for (; replay && applied < index.ssvs.size(); applied++) {
        asgnssv(index.ssvs[applied]->u.ssv_p);
    }
}

void sort_by_x(std::vector<STUFF *> &items)
{
    // The sort is stable, so items at the same x keep their main-list order and the result does
    // not vary from run to run.
    std::stable_sort(items.begin(), items.end(), [](const STUFF *a, const STUFF *b) {
        return compstuffs(&a, &b) < 0;
    });
}

// Places the items of one tag, sorted by x, on one line.
void place_aligned(int s, int place, long do_which, const std::vector<STUFF *> &items);

}  // namespace

void add_stackrect(double n, double s, double w, double e)
{
    if (!std::isfinite(n) || !std::isfinite(s) || !std::isfinite(w) || !std::isfinite(e)) {
        pfatal("rectangle with an edge that is not a finite number (n %f, s %f, w %f, e %f)", n, s,
               w, e);
    }
    RECTAB &r = entry(Reclim);
    // The table holds single precision while the stacking computes in double. An edge rested
    // against can therefore differ by a rounding error, which the overlap tests absorb with
    // TOLERANCE.
    r.n = static_cast<float>(n);
    r.s = static_cast<float>(s);
    r.w = static_cast<float>(w);
    r.e = static_cast<float>(e);
    r.relevant = 0;
    r.tried = 0;
    inc_reclim();
}

int do_this_pass(const STUFF *stuff_p, int place, long do_which)
{
    if (stuff_p->place != place) {
        return 0;
    }
    int type = stuff_p->stuff_type;
    long need;
    // The order of the tests decides the level: a symbol or octave mark goes by its type even if
    // it has a modifier, and text counts as other text only after the dynamics and chord tests
    // fail. A hairpin gets its bit through its modifier alone. A need of 0 matches no mask, so
    // such an item is passed over.
    if (type == ST_MUSSYM) {
        need = 1L << MK_MUSSYM;
    } else if (type == ST_OCTAVE) {
        need = 1L << MK_OCTAVE;
    } else if (type != ST_PHRASE && stuff_p->modifier == MOD_DYN) {
        need = 1L << MK_DYN;
    } else if (type != ST_PHRASE && is_chordlike(stuff_p->modifier)) {
        need = 1L << MK_CHORD;
    } else if (is_text(type)) {
        need = 1L << MK_OTHERTEXT;
    } else {
        need = 0;
    }
    if ((need & do_which) == 0) {
        return 0;
    }
    // The mask is not enough by itself: a pedal, tie or bend whose modifier matches gets this far
    // and is turned away here. An unknown type is fatal only when its modifier matched the mask,
    // since otherwise the function has already returned.
    switch (type) {
    case ST_ROM:
    case ST_BOLD:
    case ST_ITAL:
    case ST_BOLDITAL:
    case ST_CRESC:
    case ST_DECRESC:
    case ST_MUSSYM:
    case ST_OCTAVE:
        return 1;
    case ST_PEDAL:
    case ST_TIESLUR:
    case ST_TABSLUR:
    case ST_BEND:
    case ST_PHRASE:
    case ST_MIDI:
        return 0;
    default:
        l_pfatal(file_of(stuff_p), stuff_p->inputlineno, "unknown stuff type (%d)", type);
    }
}

// Gives the item's height, the part of it below its reference y, and its least distance from the
// staff's middle line. The parameters are read as they stand, so the caller must have brought the
// store to the right point.
void get_misc_info(int s, const STUFF *stuff_p, int /*place*/, long /*do_which*/,
                   float *height_p, float *descent_p, float *dist_p)
{
    int type = stuff_p->stuff_type;
    float scale = stuff_p->all ? Score.staffscale : Staffscale;
    if (type == ST_CRESC || type == ST_DECRESC) {
        double length = stuff_p->c[AE] - stuff_p->c[AW];
        // A length of exactly 0.5 inch already takes the medium height and exactly 2.0 the long
        // one. The descent is half the height, so the y derived from it later runs through the
        // middle of the hairpin.
        float height = length < 0.5 ? HP_SHORT : length < 2.0 ? HP_MEDIUM : HP_LONG;
        *height_p = height * scale;
        *descent_p = *height_p / 2.0f;
    } else if (is_text(type) || type == ST_MUSSYM || type == ST_OCTAVE) {
        double height = strheight(stuff_p->string);
        double descent = strdescent(stuff_p->string);
        if (stuff_p->modifier == MOD_CHORD && svpath(s, GRIDSWHEREUSED)->gridswhereused == YES &&
            stuff_p->string != nullptr) {
            // The grid is drawn under the chord name.
            const GRID *grid_p = findgrid(stuff_p->string);
            if (grid_p != nullptr) {
                float north = 0.0f;
                float south = 0.0f;
                gridsize(grid_p, stuff_p->all ? 0 : s, &north, &south, nullptr, nullptr);
                // The grid's height goes into both values because it hangs below the name. A name
                // 0.2 high with descent 0.05 over a grid 0.5 high becomes 0.7 high with descent
                // 0.55, which lifts the name clear of the grid.
                height += north - south;
                descent += north - south;
            }
        }
        *height_p = static_cast<float>(height);
        *descent_p = static_cast<float>(descent);
    } else {
        l_pfatal(file_of(stuff_p), stuff_p->inputlineno, "wrong stuff type (%d) in get_misc_info",
                 type);
    }

    double dist;
    // A distance given on the mark itself comes before the parameters. The distances are counted
    // from the middle line, hence the half staff height in each case but the last.
    if (stuff_p->dist_usage != SD_NONE) {
        dist = halfstaffhi(s) + stuff_p->dist * (stuff_p->all ? STEPSIZE : Stepsize);
    } else if (stuff_p->modifier == MOD_DYN || type == ST_CRESC || type == ST_DECRESC) {
        const SSV *ssv_p = stuff_p->all ? &Score : svpath(s, DYNDIST);
        double step = stuff_p->all ? Score.staffscale * STEPSIZE : Stepsize;
        dist = halfstaffhi(s) + ssv_p->dyndist * step;
    } else if (is_text(type)) {
        const SSV *ssv_p;
        double step = stuff_p->all ? Score.staffscale * STEPSIZE : Stepsize;
        if (is_chordlike(stuff_p->modifier)) {
            ssv_p = stuff_p->all ? &Score : svpath(s, CHORDDIST);
            dist = halfstaffhi(s) + ssv_p->chorddist * step;
        } else {
            ssv_p = stuff_p->all ? &Score : svpath(s, DIST);
            dist = halfstaffhi(s) + ssv_p->dist * step;
        }
    } else {
        // Symbols and octave marks go as near as the table allows.
        dist = 0.0;
    }
    *dist_p = static_cast<float>(dist);
}

int compaligntags(const short *a_p, const short *b_p)
{
    return *a_p < *b_p ? -1 : *a_p > *b_p ? 1 : 0;
}

// Takes pointers to pointers, so the sort passes the addresses of its elements. The three-way
// result is what sort_by_x tests for being negative.
int compstuffs(const STUFF *const *a_p, const STUFF *const *b_p)
{
    float a = (*a_p)->c[AX];
    float b = (*b_p)->c[AX];
    return a < b ? -1 : a > b ? 1 : 0;
}

// Untagged items are placed during the walk, each against what the table holds by then, so
// main-list order decides which one stays nearer the staff. Tagged items wait until the walk is
// over and stack against the untagged ones.
void domiscstuff(MAINLL *feed_p, int s, int place, long do_which)
{
    debug(32, "domiscstuff file=%s line=%d s=%d place=%d do_which=%ld", file_of(feed_p),
          feed_p != nullptr ? feed_p->inputlineno : 0, s, place, do_which);
    if (feed_p == nullptr) {
        return;
    }
    std::vector<STUFF *> aligned;
    // The walk moves the store through the score's parameter changes so that each untagged item is
    // measured with the values in force at its place. The restore comes before the tagged items,
    // which are therefore measured with the values found on entry.
    savessvstate();
    walk_score_stuff(feed_p, s, true, [&](STUFF *st_p) {
        if (do_this_pass(st_p, place, do_which) == 0) {
            return;
        }
        if (st_p->aligntag != -1) {
            aligned.push_back(st_p);
            return;
        }
        float height = 0.0f;
        float descent = 0.0f;
        float dist = 0.0f;
        get_misc_info(s, st_p, place, do_which, &height, &descent, &dist);
        double south;
        if (st_p->dist_usage == SD_FORCE) {
            // Exactly where asked, overlapping or not; it still takes room.
            south = place == PL_BELOW ? -dist - height : dist;
            // Only this branch adds the rectangle itself; stackit has already added its own when
            // it returns. Below the staff, a dist of 0.5 and a height of 0.2 give a rectangle from
            // -0.7 to -0.5.
            add_stackrect(south + height, south, st_p->c[AW], st_p->c[AE]);
        } else {
            south = stackit(st_p->c[AW], st_p->c[AE], height, dist, place);
        }
        st_p->c[RS] = static_cast<float>(south);
        st_p->c[RN] = static_cast<float>(south + height);
        st_p->c[RY] = static_cast<float>(south + descent);
    });
    restoressvstate();

    // The tags in ascending order, each tag's items by x; gathered in the
    // one walk, so that many tags do not each walk the score again.
    sort_by_x(aligned);
    // Sorting by tag after sorting by x works because this sort is stable: tag 2 at x 1, tag 1 at
    // x 3 and tag 1 at x 2 come out as tag 1 at 2, tag 1 at 3, tag 2 at 1. The loop below relies
    // on equal tags lying side by side.
    std::stable_sort(aligned.begin(), aligned.end(), [](const STUFF *a, const STUFF *b) {
        return compaligntags(&a->aligntag, &b->aligntag) < 0;
    });
    for (std::size_t i = 0; i < aligned.size();) {
        std::size_t j = i;
        while (j < aligned.size() && aligned[j]->aligntag == aligned[i]->aligntag) {
            j++;
        }
        std::vector<STUFF *> group(aligned.begin() + static_cast<std::ptrdiff_t>(i),
                                   aligned.begin() + static_cast<std::ptrdiff_t>(j));
        place_aligned(s, place, do_which, group);
        i = j;
    }
}

// Does for one tag what domiscstuff does for each tag it meets, with the parameter store left as
// the caller set it. If nothing matches, the table stays unchanged.
void doaligned(MAINLL *feed_p, int s, int place, long do_which, int tag)
{
    std::vector<STUFF *> items;
    walk_score_stuff(feed_p, s, false, [&](STUFF *st_p) {
        if (st_p->aligntag == tag && do_this_pass(st_p, place, do_which) == 1) {
            items.push_back(st_p);
        }
    });
    sort_by_x(items);
    place_aligned(s, place, do_which, items);
}

namespace {

// Appends one table entry per item, so items[i] and entry(base + i) belong together throughout.
// Horizontal collisions are settled first, because the vertical search depends on the final west
// and east edges. The items must come sorted by x, as the next index is taken for the right
// neighbour.
void place_aligned(int s, int place, long do_which, const std::vector<STUFF *> &items)
{
    if (items.empty()) {
        return;
    }
    int count = static_cast<int>(items.size());
    int base = Reclim;
    // Starts far below real distances so that the first default replaces it. The largest default
    // is used, which keeps each item at least its own default distance away, but it counts only if
    // no item brings its own distance.
    double maxdefdist = -1000000.0;
    double forceddist = 0.0;
    bool had_own = false;
    int mode = SD_NONE;
    for (STUFF *st_p : items) {
        RECTAB &r = entry(Reclim);
        r.e = st_p->c[AE];
        r.w = st_p->c[AW];
        r.n = 0.0f;
        r.s = 0.0f;
        float height = 0.0f;
        float descent = 0.0f;
        float dist = 0.0f;
        get_misc_info(s, st_p, place, do_which, &height, &descent, &dist);
        // These slots serve as scratch space until the end of the function: the height in AY is
        // needed once the mode is known, and the descent in AN when the final y is set.
        st_p->c[AY] = height;
        st_p->c[AN] = descent;
        st_p->c[AS] = dist;
        if (st_p->dist_usage == SD_NONE) {
            maxdefdist = std::max(maxdefdist, static_cast<double>(dist));
        } else {
            // The last distance given wins for the whole group: 0.4 followed by 0.6 warns and
            // places the line at 0.6. Equal values pass without a warning.
            if (had_own && dist != forceddist) {
                l_warning(file_of(st_p), st_p->inputlineno, "%s",
                          "mark 'dist' overrides 'dist' used by earlier aligned mark");
            }
            had_own = true;
            forceddist = dist;
            // Once one item asks for SD_FORCE the mode stays there, so a single forced item forces
            // the whole line even if a later one has a weaker setting.
            if (mode != SD_FORCE) {
                mode = st_p->dist_usage;
            }
        }
        inc_reclim();
    }

    // Each item against its right neighbour as already adjusted.
    float minscale = svpath(s, MINALIGNSCALE)->minalignscale;
    // Going from right to left means the neighbour's west edge is final when it is read, since
    // shrinking an item can also move its west edge. The last item has no neighbour and keeps its
    // width.
    for (int i = count - 2; i >= 0; i--) {
        STUFF *st_p = items[static_cast<std::size_t>(i)];
        RECTAB &me = entry(base + i);
        const RECTAB &right = entry(base + i + 1);
        double overlap = static_cast<double>(me.e) - right.w;
        if (overlap > 0.0) {
            double ext = extwidth(st_p);
            if (ext > 0.0) {
                // The extwidth part is given up before anything is scaled. With an overlap of 0.3
                // and an ext of 0.2 the east edge moves back 0.2, and 0.1 is left for the scaling.
                // The cut is also stored in c[AE], from which the scaled edge is computed below.
                double cut = std::min(overlap, ext);
                me.e = static_cast<float>(me.e - cut);
                overlap -= cut;
                st_p->c[AE] = me.e;
            }
        }
        if (overlap > 0.0) {
            double x = st_p->c[AX];
            double reach = me.e - x;
            // An item with nothing right of its x cannot be shrunk clear:
            // it takes the least scale allowed.
            double scale = reach > 0.0 ? (right.w - x) / reach : -1.0;
            if (!(scale >= minscale)) {
                scale = minscale;
                l_warning(file_of(st_p), st_p->inputlineno,
                          "cannot shrink aligned mark enough (%.3f) to avoid collision with the "
                          "next one; you can set parameter minalignscale to avoid this",
                          scale);
            }
            st_p->horzscale = static_cast<float>(scale);
            me.e = static_cast<float>(x + (st_p->c[AE] - x) * scale);
            me.w = static_cast<float>(x + (st_p->c[AW] - x) * scale);
            st_p->c[AE] = me.e;
            st_p->c[AW] = me.w;
        }
    }

    // A forced line skips the overlap search, yet its entries remain in the table, so later marks
    // still stack around it. The items share the edge nearest the staff and differ at the outer
    // one.
    if (mode == SD_FORCE) {
        for (int i = 0; i < count; i++) {
            RECTAB &r = entry(base + i);
            double height = items[static_cast<std::size_t>(i)]->c[AY];
            if (place == PL_BELOW) {
                r.n = static_cast<float>(-forceddist);
                r.s = static_cast<float>(-forceddist - height);
            } else {
                // Between staffs as above: up from the floor.
                r.n = static_cast<float>(forceddist + height);
                r.s = static_cast<float>(forceddist);
            }
        }
    } else {
        for (int i = 0; i < count; i++) {
            // multistackit expects the bare height in n and turns it into a position itself, so
            // this has to be done just before the call.
            entry(base + i).n = items[static_cast<std::size_t>(i)]->c[AY];
        }
        multistackit(count, had_own ? forceddist : maxdefdist, place);
    }

    for (int i = 0; i < count; i++) {
        STUFF *st_p = items[static_cast<std::size_t>(i)];
        const RECTAB &r = entry(base + i);
        if (!std::isfinite(r.n) || !std::isfinite(r.s)) {
            l_pfatal(file_of(st_p), st_p->inputlineno,
                     "aligned mark placed at a y that is not a finite number");
        }
        st_p->c[RN] = r.n;
        st_p->c[RS] = r.s;
        st_p->c[RY] = r.s + st_p->c[AN];
    }
}

}  // namespace

// Starts at the least distance and, while something is in the way, moves out to rest on the next
// obstacle. Above the staff, with dist 0.5, height 0.2 and an obstacle reaching 0.6, the item ends
// up from 0.6 to 0.8. The chosen place is entered in the table before the south edge is returned.
double stackit(double west, double east, double height, double dist, int place)
{
    if (!std::isfinite(west) || !std::isfinite(east) || !std::isfinite(height) ||
        !std::isfinite(dist)) {
        pfatal("stackit given a value that is not a finite number (w %f, e %f, h %f, d %f)", west,
               east, height, dist);
    }
    const double t = TOLERANCE;
    for (int i = 0; i < Reclim; i++) {
        RECTAB &r = entry(i);
        // Only entries sharing some width with the item matter. Those that merely touch it, or
        // overlap by less than the tolerance, are left out.
        r.relevant = !(r.w + t > east || west + t > r.e);
    }
    double north;
    double south;
    if (place == PL_ABOVE) {
        south = dist;
        north = dist + height;
    } else if (place == PL_BELOW) {
        north = -dist;
        south = north - height;
    } else {
        // Between staffs dist is ignored: the search starts from the floor at 0 and goes upward.
        south = 0.0;
        north = height;
    }
    for (int i = 0; i < Reclim; i++) {
        RECTAB &r = entry(i);
        if (r.relevant) {
            // An obstacle wholly on the staff side of the start counts as tried already. With a
            // start at 0.5, resting on one that ends at 0.3 would pull the item in closer than its
            // distance allows.
            r.tried = place == PL_BELOW ? r.s > north : south > r.n;
        }
    }
    // Each round marks one entry tried and only moves outward, so there
    // are at most as many rounds as entries.
    for (int round = 0; round <= Reclim; round++) {
        bool overlap = false;
        for (int i = 0; i < Reclim && !overlap; i++) {
            const RECTAB &r = entry(i);
            overlap = r.relevant && north >= r.s + t && r.n >= south + t;
        }
        if (!overlap) {
            add_stackrect(north, south, west, east);
            return south;
        }
        int pick = -1;
        for (int i = 0; i < Reclim; i++) {
            const RECTAB &r = entry(i);
            if (!r.relevant || r.tried) {
                continue;
            }
            // The nearest untried edge is taken, not the farthest, so that gaps get used. With
            // obstacles from 0 to 0.6 and from 0.9 to 1.2, an item 0.2 high fits at 0.6, while one
            // 0.4 high would reach 1.0 and goes on to 1.2.
            if (pick < 0 || (place == PL_BELOW ? r.s > entry(pick).s : r.n < entry(pick).n)) {
                pick = i;
            }
        }
        // Once the relevant entries are used up the item rests on the outermost of them and should
        // overlap nothing, so coming here means the table is inconsistent and ends in the fatal
        // error.
        if (pick < 0) {
            break;
        }
        RECTAB &p = entry(pick);
        p.tried = 1;
        if (place == PL_BELOW) {
            north = p.s;
            south = north - height;
        } else {
            south = p.n;
            north = south + height;
        }
    }
    pfatal("bug in stackit()");
}

// The last `count` entries are the group, with final west and east edges and the bare height in n.
// The group moves as one block against the entries before it, and its final n and s are left in
// the table for the caller to read.
void multistackit(int count, double dist, int place)
{
    if (count <= 0 || count > Reclim) {
        pfatal("bug in multistackit()");
    }
    if (!std::isfinite(dist)) {
        pfatal("multistackit given a distance that is not a finite number");
    }
    const double t = TOLERANCE;
    int first = Reclim - count;
    for (int i = 0; i < first; i++) {
        RECTAB &old = entry(i);
        old.relevant = 0;
        old.tried = 0;
        for (int j = first; j < Reclim; j++) {
            const RECTAB &nw = entry(j);
            // One member sharing width with the old entry is enough, because the whole group has
            // to move if any member is blocked.
            if (nw.e > old.w + t && old.e > nw.w + t) {
                old.relevant = 1;
                break;
            }
        }
    }
    // The group's start line: its common bottom above, its common top below.
    double top = -1e30;
    double bottom = 1e30;
    for (int j = first; j < Reclim; j++) {
        RECTAB &nw = entry(j);
        // The height must be saved first, since n is overwritten with the position.
        double height = nw.n;
        if (place == PL_ABOVE) {
            nw.s = static_cast<float>(dist);
            nw.n = static_cast<float>(dist + height);
        } else if (place == PL_BELOW) {
            nw.n = static_cast<float>(-dist);
            nw.s = static_cast<float>(-dist - height);
        } else {
            nw.s = 0.0f;
            nw.n = static_cast<float>(height);
        }
        top = std::max(top, static_cast<double>(nw.n));
        bottom = std::min(bottom, static_cast<double>(nw.s));
    }
    // What lies wholly behind the start line is never rested against, so
    // the group only moves outward and keeps at least its distance.
    for (int i = 0; i < first; i++) {
        RECTAB &old = entry(i);
        if (old.relevant) {
            old.tried = place == PL_BELOW ? old.s > top : bottom > old.n;
        }
    }
    for (int round = 0; round <= first; round++) {
        bool overlap = false;
        for (int i = 0; i < first && !overlap; i++) {
            const RECTAB &old = entry(i);
            if (!old.relevant) {
                continue;
            }
            // The widths are compared again for each pair: an entry is relevant if it lies in the
            // way of some member, but it must not block another member that stands beside it.
            for (int j = first; j < Reclim; j++) {
                const RECTAB &nw = entry(j);
                if (nw.n >= old.s + t && old.n >= nw.s + t && nw.e >= old.w + t &&
                    old.e >= nw.w + t) {
                    overlap = true;
                    break;
                }
            }
        }
        if (!overlap) {
            return;
        }
        int pick = -1;
        for (int i = 0; i < first; i++) {
            const RECTAB &old = entry(i);
            if (!old.relevant || old.tried) {
                continue;
            }
            if (pick < 0 ||
                (place == PL_BELOW ? old.s > entry(pick).s : old.n < entry(pick).n)) {
                pick = i;
            }
        }
        if (pick < 0) {
            break;
        }
        RECTAB &p = entry(pick);
        p.tried = 1;
        // The members share the edge nearest the staff, so the first one gives the shift for them
        // all. Above, with the group at 0.5 and an obstacle up to 0.8, delta is 0.3, and members
        // 0.2 and 0.4 high then reach 1.0 and 1.2.
        double delta = place == PL_BELOW ? p.s - entry(first).n : p.n - entry(first).s;
        for (int j = first; j < Reclim; j++) {
            RECTAB &nw = entry(j);
            nw.n = static_cast<float>(nw.n + delta);
            nw.s = static_cast<float>(nw.s + delta);
        }
        top += delta;
        bottom += delta;
    }
    pfatal("bug in multistackit()");
}
