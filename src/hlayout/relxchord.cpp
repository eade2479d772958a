/*
 * Turns the west and east of groups and syllables into the width of every chord, measure by
 * measure, then widens chords for pedal marks and marks which may expand. relxchord() walks the
 * main list and applies each SSV before the measures after it, because the scales and pads read on
 * the way depend on them. Within a measure groups come first, and effwest() and effeast() let them
 * overhang neighbours they cannot hit; syllables follow, first to the east and then to the west.
 * The backward searches share a cached chord list. pedalroom() works on the finished widths, so it
 * must run after the measures.
 */
#include "hlayout/relxchord.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/sizes.h"
#include "core/spacetest.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "music/bar.h"
#include "postscript/layoutqry.h"
#include "text/istring.h"
#include "text/measure.h"
#include "text/walker.h"

namespace {

// Music characters of the pedal marks (font 117).
constexpr int C_BEGPED = 70;
constexpr int C_PEDAL = 71;
constexpr int C_ENDPED = 72;
// Pedal styles.
constexpr int P_LINE = 0;
constexpr int P_PEDSTAR = 1;

// The chords of the measure being worked on, in order, so that the
// backward searches need no walk from the measure's head.
std::vector<CHORD *> Meas_chords;
// The measure whose chords are cached. Only this pointer is compared, so a change to the chords of
// the same measure goes unnoticed until load_measure() runs again.
MAINLL *Meas_mll_p = nullptr;
int Cur_index = -1;   // index of the chord being measured

void load_measure(MAINLL *mll_p)
{
    Meas_chords.clear();
    Meas_mll_p = mll_p;
    // The old index belonged to another list of chords.
    Cur_index = -1;
    for (CHORD *ch_p = mll_p->u.chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
        Meas_chords.push_back(ch_p);
    }
}

// Index of the chord in the measure of mll_p (-1 when it is not there).
int chord_index(MAINLL *mll_p, CHORD *ch_p)
{
    if (mll_p != Meas_mll_p) {
        load_measure(mll_p);
    }
    // While measure_extents() runs, the chord asked for is usually the current one, which saves
    // the search.
    if (Cur_index >= 0 && Cur_index < static_cast<int>(Meas_chords.size()) &&
        Meas_chords[Cur_index] == ch_p) {
        return Cur_index;
    }
    auto it = std::find(Meas_chords.begin(), Meas_chords.end(), ch_p);
    return it == Meas_chords.end() ? -1 : static_cast<int>(it - Meas_chords.begin());
}

double staffscale_of(int staffno)
{
    return svpath(staffno, STAFFSCALE)->staffscale;
}

// The first group of the staff among the chord's members, or NULL.
GRPSYL *first_of_staff(CHORD *ch_p, int staffno)
{
    for (GRPSYL *g = ch_p->gs_p; g != nullptr; g = g->gs_p) {
        if (g->staffno == staffno && g->grpsyl == GROUP) {
            return g;
        }
        // Members are taken to be in order of staff number, so a higher number means that the
        // staff has no group in this chord.
        if (g->staffno > staffno) {
            break;
        }
    }
    return nullptr;
}

// A group in the chord of g_p's staff in danger with g_p; `g_is_right`
// says on which side g_p stands.
bool staff_in_danger(CHORD *ch_p, GRPSYL *g_p, bool g_is_right)
{
    for (GRPSYL *m = first_of_staff(ch_p, g_p->staffno);
         m != nullptr && m->staffno == g_p->staffno && m->grpsyl == GROUP; m = m->gs_p) {
        if (g_is_right ? collision_danger(m, g_p) : collision_danger(g_p, m)) {
            return true;
        }
    }
    return false;
}

// The vertical span a group may collide in, relative to the middle line.
void danger_span(const GRPSYL *g, bool is_left, double step, double scale, double *lo_p,
                 double *hi_p)
{
    if (g->grpcont == REST) {
        *lo_p = g->c[RS];
        *hi_p = g->c[RN];
        return;
    }
    // Without notes to measure, the span is open at both ends and meets any other span.
    if (g->nnotes < 1 || g->notelist == nullptr) {
        *lo_p = -10000.0;
        *hi_p = 10000.0;
        return;
    }
    const NOTE *top = &g->notelist[0];
    const NOTE *bot = &g->notelist[g->nnotes - 1];
    // The stem side is left open, so only the far side needs a bound: one step beyond the
    // outermost head. A down stem with its top note on step 3 reaches up to 4/24 inch at scale 1.
    if (g->stemdir != UP) {
        *lo_p = -10000.0;
        double hi = (top->stepsup + 1) * step;
        // Dots stand east of the heads, so they matter only for the left group; accidentals stand
        // west and matter only for the right one.
        if (is_left && g->dots > 0) {
            hi = std::max(hi, top->ydotr + 0.6 * step);
        }
        if (!is_left) {
            for (int n = 0; n < g->nnotes; n++) {
                const NOTE *note_p = &g->notelist[n];
                if (has_accs(note_p->acclist)) {
                    float asc = 0;
                    accdimen(note_p, &asc, nullptr, nullptr);
                    hi = std::max(hi, note_p->stepsup * step + asc * scale);
                }
            }
        }
        if (top->note_paren) {
            hi = std::max(hi, static_cast<double>(g->c[RN]));
        }
        *hi_p = hi;
    } else {
        *hi_p = 10000.0;
        double lo = (bot->stepsup - 1) * step;
        if (is_left && g->dots > 0) {
            lo = std::min(lo, bot->ydotr - 0.6 * step);
        }
        if (!is_left) {
            for (int n = 0; n < g->nnotes; n++) {
                const NOTE *note_p = &g->notelist[n];
                if (has_accs(note_p->acclist)) {
                    float des = 0;
                    accdimen(note_p, nullptr, &des, nullptr);
                    lo = std::min(lo, note_p->stepsup * step - des * scale);
                }
            }
        }
        if (bot->note_paren) {
            lo = std::min(lo, static_cast<double>(g->c[RS]));
        }
        *lo_p = lo;
    }
}

GRPSYL *first_grace(GRPSYL *g)
{
    // Groups of zero value just before a group go with it, so the search for a clef has to start
    // at the earliest of them.
    while (g->prev != nullptr && g->prev->grpvalue == ZERO) {
        g = g->prev;
    }
    return g;
}

// Steps 2 to 4 of one measure: groups, then syllables east and west.
void measure_extents(MAINLL *mll_p)
{
    load_measure(mll_p);
    const int nch = static_cast<int>(Meas_chords.size());
    if (nch == 0) {
        return;
    }
    // Absolute positions count from the west edge of the measure's first chord.
    Meas_chords[0]->c[AW] = 0.0f;
    for (int i = 0; i < nch; i++) {
        CHORD *ch_p = Meas_chords[i];
        // Setting this before the members are measured lets chord_index() answer effwest() at
        // once.
        Cur_index = i;
        const bool last = i == nch - 1;
        ch_p->c[RX] = ch_p->c[RW] = ch_p->c[RE] = 0.0f;
        double r = 0.0;
        for (GRPSYL *g = ch_p->gs_p; g != nullptr; g = g->gs_p) {
            if (g->grpsyl == SYLLABLE) {
                continue;
            }
            const double scale = staffscale_of(g->staffno);
            // The last chord has no neighbour whose west would supply the pad, so the pad is added
            // to the group's own east. A compressible space gets none.
            if (last && (g->grpcont != SPACE || g->uncompressible)) {
                g->c[RE] += static_cast<float>(vvpath(g->staffno, g->vno, PAD)->pad * scale);
            }
            // effwest() reads c[AW] of this chord and c[AX] of earlier ones, which is why the
            // chords are finished strictly from left to right.
            ch_p->c[RW] = std::min(ch_p->c[RW], effwest(mll_p, ch_p, g));
            ch_p->c[RE] = std::max(ch_p->c[RE], effeast(ch_p, g));
            GRPSYL *h = first_grace(g);
            if (h->clef_east) {
                r = std::max(r, clefwidth(h->clef, YES) * scale);
            }
        }
        // The clef is printed before this chord, so its room is asked of the chord before it; the
        // first chord has none to ask.
        if (r > 0.0 && i > 0 && Meas_chords[i - 1]->c[RE] < r) {
            CHORD *prev_p = Meas_chords[i - 1];
            prev_p->c[RE] = static_cast<float>(r);
            prev_p->width = prev_p->c[RE] - prev_p->c[RW];
        }
        ch_p->width = ch_p->c[RE] - ch_p->c[RW];
        // c[RW] is zero or negative, so subtracting it moves the chord's x east. With AW 0.5, RW
        // -0.1 and RE 0.3, AX is 0.6 and AE is 0.9, where the next chord begins.
        ch_p->c[AX] = ch_p->c[AW] - ch_p->c[RW];
        ch_p->c[AE] = ch_p->c[AX] + ch_p->c[RE];
        if (!last) {
            Meas_chords[i + 1]->c[AW] = ch_p->c[AE];
        }
    }

    // Going from right to left means that the next chord's width already includes its own
    // syllables when it is used here.
    for (int i = nch - 1; i >= 0; i--) {
        CHORD *ch_p = Meas_chords[i];
        CHORD *next_p = i + 1 < nch ? Meas_chords[i + 1] : nullptr;
        for (GRPSYL *s = ch_p->gs_p; s != nullptr; s = s->gs_p) {
            if (s->grpsyl != SYLLABLE || s->c[RE] <= ch_p->c[RE]) {
                continue;
            }
            if (next_p != nullptr && nextchsyl(s, ch_p) == nullptr) {
                // With no syllable in the next chord, this one may run on beneath it. A syllable
                // reaching 0.50 past a chord of east 0.20, before a chord 0.25 wide, needs an east
                // of only 0.25.
                ch_p->c[RE] = std::max(ch_p->c[RE], s->c[RE] - next_p->width);
            } else {
                ch_p->c[RE] = s->c[RE];
            }
        }
        ch_p->width = ch_p->c[RE] - ch_p->c[RW];
    }

    // This pass goes from left to right, so the width of the chord before is final when its room
    // is lent out.
    for (int i = 0; i < nch; i++) {
        CHORD *ch_p = Meas_chords[i];
        CHORD *prev_p = i > 0 ? Meas_chords[i - 1] : nullptr;
        for (GRPSYL *s = ch_p->gs_p; s != nullptr; s = s->gs_p) {
            if (s->grpsyl != SYLLABLE || s->c[RW] >= ch_p->c[RW]) {
                continue;
            }
            if (prev_p == nullptr || prevchsyl(s, prev_p) != nullptr) {
                ch_p->c[RW] = s->c[RW];
                continue;
            }
            // The free room under the previous chord is its width, less whatever a syllable from
            // two chords back already takes. A width of 0.30 with 0.10 taken leaves 0.20, so a
            // syllable reaching to -0.35 needs a west of only -0.15.
            double a = prev_p->width;
            if (i > 1) {
                CHORD *pp_p = Meas_chords[i - 2];
                GRPSYL *t = prevchsyl(s, pp_p);
                if (t != nullptr && t->c[RE] > pp_p->c[RE]) {
                    a -= t->c[RE] - pp_p->c[RE];
                }
            }
            ch_p->c[RW] = std::min(ch_p->c[RW], static_cast<float>(s->c[RW] + a));
        }
        ch_p->width = ch_p->c[RE] - ch_p->c[RW];
    }
}

}  // namespace

CHORD *prevchord(MAINLL *mll_p, CHORD *ch_p)
{
    // The first chord of the measure and a chord that is not in it both give NULL. Asking about
    // another measure reloads the cache.
    int i = chord_index(mll_p, ch_p);
    return i > 0 ? Meas_chords[i - 1] : nullptr;
}

GRPSYL *nextchsyl(GRPSYL *syl_p, CHORD *ch_p)
{
    // ch_p must be the chord that holds syl_p. An entry without text counts as no syllable, which
    // lets the caller run over the next chord.
    if (ch_p->ch_p == nullptr || syl_p->next == nullptr || syl_p->next->syllable == nullptr) {
        return nullptr;
    }
    for (GRPSYL *m = ch_p->ch_p->gs_p; m != nullptr; m = m->gs_p) {
        if (m == syl_p->next) {
            return m;
        }
    }
    return nullptr;
}

GRPSYL *prevchsyl(GRPSYL *syl_p, CHORD *ch_p)
{
    if (ch_p == nullptr || syl_p->prev == nullptr) {
        return nullptr;
    }
    const GRPSYL *p1 = syl_p->prev;
    // The entry just before may be an empty one, so the one before that is tried as well; this is
    // how a syllable two chords back is found.
    const GRPSYL *p2 = p1->prev;
    for (GRPSYL *m = ch_p->gs_p; m != nullptr; m = m->gs_p) {
        if ((m == p1 || (p2 != nullptr && m == p2)) && m->syllable != nullptr) {
            return m;
        }
    }
    return nullptr;
}

int collision_danger(GRPSYL *left_p, GRPSYL *right_p)
{
    // Groups of one voice follow each other, so they are always kept apart, whatever their height
    // and even if one is a space.
    if (left_p->vno == right_p->vno) {
        return 1;
    }
    if (left_p->grpcont == SPACE || right_p->grpcont == SPACE || is_mrpt(left_p) ||
        is_mrpt(right_p)) {
        return 0;
    }
    const double scale = staffscale_of(left_p->staffno);
    const double step = scale / 24.0;
    double llo, lhi, rlo, rhi;
    danger_span(left_p, true, step, scale, &llo, &lhi);
    danger_span(right_p, false, step, scale, &rlo, &rhi);
    // Spans that only meet are no danger. A left group with a down stem and its top on -3 ends at
    // -2/24, where a right group with an up stem and its bottom on -1 begins, and the result is 0.
    return (llo < rhi && rlo < lhi) ? 1 : 0;
}

float effwest(MAINLL *mll_p, CHORD *ch_p, GRPSYL *gs_p)
{
    const int idx = chord_index(mll_p, ch_p);
    if (idx <= 0) {
        return gs_p->c[RW];
    }
    // One sixteenth of an inch, scaled, is the least west that is kept; a group that needs less
    // gains nothing from the search.
    const double a = -0.0625 * staffscale_of(gs_p->staffno);
    if (gs_p->c[RW] > a) {
        return gs_p->c[RW];
    }
    if (staff_in_danger(Meas_chords[idx - 1], gs_p, true) || gs_p->csb_stempad) {
        return gs_p->c[RW];
    }
    CHORD *found_p = nullptr;
    // The nearest earlier chord with a group this one could hit is wanted. There has to be one, or
    // the run ends with an error.
    for (int j = idx - 2; j >= 0 && found_p == nullptr; j--) {
        if (staff_in_danger(Meas_chords[j], gs_p, true)) {
            found_p = Meas_chords[j];
        }
    }
    if (found_p == nullptr) {
        pfatal("no preceding group in effwest()");
    }
    double b = 0.0;
    for (GRPSYL *m = first_of_staff(found_p, gs_p->staffno);
         m != nullptr && m->staffno == gs_p->staffno && m->grpsyl == GROUP; m = m->gs_p) {
        if (collision_danger(m, gs_p)) {
            // b is the least distance from the measure's west edge at which this group's x may
            // stand. With c[AX] 0.20, an east of 0.15 and a west of -0.30, it is 0.65; if the
            // chord starts at 0.50, a west of -0.15 is enough.
            b = std::max(b, static_cast<double>(found_p->c[AX] + m->c[RE] - gs_p->c[RW]));
        }
    }
    return static_cast<float>(std::min(a, ch_p->c[AW] - b));
}

float effeast(CHORD *ch_p, GRPSYL *gs_p)
{
    if (ch_p->ch_p == nullptr) {
        return gs_p->c[RE];
    }
    // The same sixteenth of an inch as in effwest(): one and a half steps at the staff's scale.
    // Later groups are still kept clear, because effwest() looks back at the group's full east.
    const double lim = 1.5 * staffscale_of(gs_p->staffno) / 24.0;
    if (lim > gs_p->c[RE]) {
        return gs_p->c[RE];
    }
    if (staff_in_danger(ch_p->ch_p, gs_p, false)) {
        return gs_p->c[RE];
    }
    return static_cast<float>(lim);
}

double rightped(int pedstyle, int c)
{
    switch (c) {
    case C_BEGPED: return strwidth(Ped_start) / 2.0;
    case C_PEDAL:
        // In this style the mark is the stop sign followed by the start sign. leftped() and
        // rightped() split it at ped_offset(), so together they give the width of both signs: with
        // start 0.30, stop 0.10 and offset 0.05, right is 0.25 and left 0.15.
        return pedstyle == P_PEDSTAR ? strwidth(Ped_start) - ped_offset()
                                     : strwidth(Ped_start) / 2.0;
    case C_ENDPED: return strwidth(Ped_stop) / 2.0;
    default: pfatal("bad pedal character passed to rightped()");
    }
}

double leftped(int pedstyle, int c)
{
    switch (c) {
    case C_BEGPED: return strwidth(Ped_start) / 2.0;
    case C_PEDAL:
        return pedstyle == P_PEDSTAR ? ped_offset() + strwidth(Ped_stop)
                                     : strwidth(Ped_start) / 2.0;
    case C_ENDPED: return strwidth(Ped_stop) / 2.0;
    default: pfatal("bad pedal character passed to leftped()");
    }
}

CHORD *closestchord(double count, CHORD *first_p)
{
    if (count <= 1.0) {
        return first_p;
    }
    RATIONAL t;
    // The count becomes a time from the start of the measure, rounded to 1/1024 of a count. Count
    // 2.5 with a time denominator of 4 gives 1536/4096, which reduces to 3/8.
    t.n = static_cast<int32_t>(std::floor((count - 1.0) * 1024.0 + 0.5));
    t.d = static_cast<int32_t>(Score.timeden * 1024);
    rred(&t);
    CHORD *ch_p = first_p;
    while (ch_p->ch_p != nullptr && GT(t, ch_p->ch_p->starttime)) {
        ch_p = ch_p->ch_p;
    }
    CHORD *next_p = ch_p->ch_p;
    if (next_p == nullptr) {
        return ch_p;
    }
    // The earlier chord wins a tie: 3/8 between chords at 1/4 and 1/2 goes to the one at 1/4.
    return GT(rsub(t, ch_p->starttime), rsub(next_p->starttime, t)) ? next_p : ch_p;
}

void pedalroom()
{
    debug(16, "pedalroom");
    // The walk in relxchord() left the values of the end of the score in force, so they are reset
    // and applied again from the start.
    initstructs();
    CHORD *first_p = nullptr;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str == S_CHHEAD) {
            first_p = mll_p->u.chhead_p->ch_p;
            continue;
        }
        if (mll_p->str != S_STAFF || first_p == nullptr) {
            continue;
        }
        STAFF *staff_p = mll_p->u.staff_p;
        const int pedstyle = svpath(staff_p->staffno, PEDSTYLE)->pedstyle;
        if (pedstyle == P_LINE) {
            continue;
        }
        CHORD *prevch_p = nullptr;
        int prevc = 0;
        for (STUFF *st = staff_p->stuff_p; st != nullptr; st = st->next) {
            if (st->stuff_type != ST_PEDAL || st->string == nullptr) {
                continue;
            }
            CHORD *ch_p = closestchord(st->start.count, first_p);
            int font = static_cast<unsigned char>(st->string[0]);
            int size = static_cast<unsigned char>(st->string[1]);
            const char *p = st->string + 2;
            int c = next_str_char(&p, &font, &size);
            // Only marks at neighbouring chords can crowd each other here. prevch_p starts as NULL
            // for each staff of each measure, so a pair across a bar line is not looked at.
            if (prevch_p != nullptr && ch_p == prevch_p->ch_p) {
                double scale = st->all ? Score.staffscale : staffscale_of(staff_p->staffno);
                double room = (rightped(pedstyle, prevc) + leftped(pedstyle, c)) * scale;
                if (room > prevch_p->c[RE] - ch_p->c[RW]) {
                    // The east is raised until the two chords' x's are just room apart: with room
                    // 0.50, east 0.20 and a next west of -0.10, the new east is 0.40.
                    prevch_p->c[RE] = static_cast<float>(room + ch_p->c[RW]);
                    prevch_p->width = prevch_p->c[RE] - prevch_p->c[RW];
                }
            }
            prevch_p = ch_p;
            prevc = c;
        }
    }
}

void fixspace()
{
    debug(16, "fixspace");
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str != S_CHHEAD) {
            continue;
        }
        for (CHORD *ch_p = mll_p->u.chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
            // A chord stays at 0 only if every voice and every syllable list on the staffs that
            // follow is empty for its whole duration; one busy list is enough for 1.
            ch_p->expandable = 0;
            RATIONAL end = radd(ch_p->starttime, ch_p->duration);
            for (MAINLL *m = mll_p->next;
                 m != nullptr && m->str == S_STAFF && ch_p->expandable == 0; m = m->next) {
                STAFF *staff_p = m->u.staff_p;
                for (GRPSYL *list : staff_p->groups_p) {
                    // Voices fill the array from the front, so the first NULL ends them.
                    if (list == nullptr) {
                        break;
                    }
                    if (!has_collapseable_space(list, ch_p->starttime, end)) {
                        ch_p->expandable = 1;
                        break;
                    }
                }
                for (int l = 0; l < staff_p->nsyllists && ch_p->expandable == 0; l++) {
                    if (!hasspace(staff_p->syls_p[l], ch_p->starttime, end)) {
                        ch_p->expandable = 1;
                    }
                }
            }
        }
    }
}

void relxchord()
{
    debug(16, "relxchord");
    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
        } else if (mll_p->str == S_CHHEAD) {
            measure_extents(mll_p);
        }
    }
    // The cache goes by pointer alone, so it is emptied to make a later prevchord() read the
    // chords afresh.
    Meas_chords.clear();
    Meas_mll_p = nullptr;
    Cur_index = -1;
    pedalroom();
    fixspace();
}
