// Beams across two staffs, placed on page coordinates.  The line is
// y = slope * x + intercept over page x and y; a run holding no notes (all
// rests or spaces) lends the beam no point and takes the other run's stem
// direction, so every line is fitted through real notes only.
#include "vlayout/csbeam.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/numutil.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "hlayout/beamembed.h"
#include "postscript/beamnav.h"

namespace {

// Fits one beam line to two runs of groups on neighbouring staffs, then sets the stem lengths of
// both runs to end on it. set_csb_stems walks the main list with the parameters in force and pairs
// runs that start together; onecsb gathers a pair into a CSBEAM, which the helpers share. The line
// comes from calcline, or from two given end lengths; stems_same_way or stems_between then sets
// the lengths and set_extents moves the group edges. stemlen is input and output: a negative value
// means none given, so the line must be settled before the stems are written.
constexpr double PI = 3.14159265358979323846;

// Beam spacing at staff scale 1, inches.
double spacing(const GRPSYL *g_p) { return g_p->grpsize == SMALL ? 4.0 / 72.0 : 4.8 / 72.0; }

int beams_of(const GRPSYL *g_p) { return g_p->basictime > 0 ? drmo(g_p->basictime) - 2 : 0; }

// y of the note the stem grows from: the top note for UP, the bottom one
// for DOWN.
double stemside_y(const GRPSYL *g_p, int dir)
{
    return g_p->notelist[dir == UP ? 0 : g_p->nnotes - 1].c[AY];
}

bool is_notes(const GRPSYL *g_p)
{
    return g_p->grpcont == NOTES && g_p->grpvalue != ZERO && g_p->nnotes > 0 &&
           g_p->notelist != nullptr;
}

struct BEAMLINE {
    double slope = 0.0;
    double intercept = 0.0;
    double at(double x) const { return slope * x + intercept; }
};

// The line through two points; a vertical pair gives a level line.
BEAMLINE through(double x1, double y1, double x2, double y2)
{
    BEAMLINE l;
    l.slope = x2 != x1 ? (y2 - y1) / (x2 - x1) : 0.0;
    l.intercept = y1 - l.slope * x1;
    return l;
}

// Working data of one beam. The group pointers are borrowed from the staffs' lists, and the
// stemlen values written through them are the pass's result; the vectors hold groups that passed
// is_notes.
struct CSBEAM {
    GRPSYL *u_p = nullptr, *uend_p = nullptr;  // upper run: first and last group
    GRPSYL *l_p = nullptr, *lend_p = nullptr;  // lower run
    std::vector<GRPSYL *> upper, lower;        // note groups of each run
    std::vector<GRPSYL *> all;                 // both, in time order
    int udir = UP, ldir = UP;
    GRPSYL *first_p = nullptr, *last_p = nullptr;
    double shift = 0.0;

    int dir_of(const GRPSYL *g_p) const { return g_p->staffno == u_p->staffno ? udir : ldir; }
    // x of the stem of g_p (its own direction) on a beam whose stems are
    // shifted for `dir`.
    double stem_x(const GRPSYL *g_p, int dir) const
    {
        return g_p->c[AX] + (dir == DOWN ? -shift : shift);
    }
};

std::vector<GRPSYL *> run_notes(GRPSYL *start_p)
{
    std::vector<GRPSYL *> v;
    GRPSYL *g_p = is_notes(start_p) ? start_p : nextcsb(start_p);
    for (; g_p != nullptr; g_p = nextcsb(g_p)) {
        v.push_back(g_p);
    }
    return v;
}

GRPSYL *run_end(GRPSYL *start_p, const char *which)
{
    for (GRPSYL *g_p = start_p; g_p != nullptr; g_p = nextnongrace(g_p)) {
        if (g_p->beamloc == ENDITEM) {
            return g_p;
        }
    }
    pfatal("no ENDITEM in beamed set (onecsb[%s])", which);
}

void all_stemlen(CSBEAM &b, double len)
{
    for (GRPSYL *g_p : b.all) {
        g_p->stemlen = static_cast<float>(len);
    }
}

// The stemshorten and stemlen parameters of both runs' voices, averaged.
double mean_parm(const CSBEAM &b, int index)
{
    auto get = [index](const GRPSYL *g_p) {
        const SSV *s_p = vvpath(g_p->staffno, g_p->vno, index);
        return index == STEMLEN ? s_p->stemlen : s_p->beamshorten;
    };
    return (get(b.u_p) + get(b.l_p)) / 2.0;
}

// Puts the end given by the user at its length; with a user angle the
// other end moves with it.
void pin_given_end(const CSBEAM &b, bool user_angle, double &y1, double &y2)
{
    bool first_given = b.first_p->stemlen >= 0.0f;
    const GRPSYL *g_p = first_given ? b.first_p : b.last_p;
    int dir = b.dir_of(g_p);
    double len = g_p->stemlen * Staffscale;
    double y = stemside_y(g_p, dir) + (dir == UP ? len : -len);
    double &gy = first_given ? y1 : y2;
    double &oy = first_given ? y2 : y1;
    // Measured before gy is overwritten. If the line had ends 4.0 and 5.0 and the given end comes
    // to 4.5, a user angle moves the other end to 5.5 and keeps the slope; without one it stays at
    // 5.0 and the slope changes.
    double moved = y - gy;
    gy = y;
    if (user_angle) {
        oy += moved;
    }
}

// Finishes a line: ends at the first and last stems, made level when they
// are less than a step apart, and the user's end length applied.
BEAMLINE finish(const CSBEAM &b, BEAMLINE l, bool user_angle, bool one_given, bool oppo)
{
    int fdir = b.dir_of(b.first_p);
    double x1 = b.stem_x(b.first_p, fdir);
    double x2 = b.stem_x(b.last_p, fdir);
    double y1 = l.at(x1), y2 = l.at(x2);
    // The small tolerance keeps a slope of exactly one step. Levelling takes the end farther from
    // the notes, so that neither end stem shrinks, or the middle when stems come from both sides.
    // It precedes the given length, which then holds exactly.
    if (!user_angle && std::fabs(y1 - y2) < Stepsize - 0.001) {
        double y = oppo ? (y1 + y2) / 2.0 : fdir == UP ? std::max(y1, y2) : std::min(y1, y2);
        y1 = y2 = y;
    }
    if (one_given) {
        pin_given_end(b, user_angle, y1, y2);
    }
    return through(x1, y1, x2, y2);
}

BEAMLINE samedir(const CSBEAM &b, double slope, double stem, bool user_angle, bool one_given)
{
    int dir = b.udir;
    BEAMLINE l;
    l.slope = user_angle ? slope : adjslope(b.u_p, slope, NO);

    double largest = 0.0, smallest = 0.0, lastc = 0.0;
    bool any = false;
    auto take = [&](const GRPSYL *g_p) {
        // c is the intercept of a line with the beam's slope through this note: at slope 0.1, a
        // note at x 5, y 3 gives 2.5. The range of c shows how far the notes stray from a parallel
        // to the beam.
        double c = stemside_y(g_p, dir) - l.slope * g_p->c[AX];
        largest = any ? std::max(largest, c) : c;
        smallest = any ? std::min(smallest, c) : c;
        lastc = c;
        any = true;
    };
    take(b.first_p);
    for (const GRPSYL *g_p : b.upper) {
        take(g_p);
    }
    for (const GRPSYL *g_p : b.lower) {
        take(g_p);
    }

    int beams = 0;
    for (const GRPSYL *g_p : b.all) {
        beams = std::max(beams, beams_of(g_p) + std::abs(static_cast<int>(g_p->slash_alt)));
    }
    if (beams > 2) {
        stem += stem > 6.0 * Stepsize ? (beams - 2) * Flagsep : (beams - 2) * 4.0 / 72.0 * Staffscale;
    }
    double shortening = mean_parm(b, BEAMSHORTEN) * Stepsize;
    bool spread = largest - smallest > shortening;
    // With stems up, stem 0.5, shortening 0.1 and c from 2.0 to 2.3, the intercept is 2.3 + 0.5 -
    // 0.1 = 2.7: the highest note gets 0.4 and the lowest 0.7. If the notes stray no more than the
    // shortening, the last note taken gets the full stem.
    if (dir == UP) {
        l.intercept = spread ? largest + stem - shortening : lastc + stem;
    } else {
        l.intercept = spread ? smallest - stem + shortening : lastc - stem;
    }
    for (const GRPSYL *g_p : b.all) {
        if (g_p != b.first_p) {
            l.intercept = acc_beam(g_p, l.slope, l.intercept, AY, beams_of(g_p));
        }
    }
    return finish(b, l, user_angle, one_given, false);
}

BEAMLINE oppodir(const CSBEAM &b, double slope, bool user_angle, bool one_given)
{
    BEAMLINE l;
    l.slope = user_angle ? slope : adjslope(b.u_p, slope, YES);
    // Both runs have notes here, because an empty run copies the other's direction and goes to
    // samedir; so neither seed is left over.
    double usmall = 1000.0, llarge = -1000.0;
    for (const GRPSYL *g_p : b.upper) {
        usmall = std::min(usmall, stemside_y(g_p, b.udir) - l.slope * g_p->c[AX]);
    }
    for (const GRPSYL *g_p : b.lower) {
        llarge = std::max(llarge, stemside_y(g_p, b.ldir) - l.slope * g_p->c[AX]);
    }
    // Halfway between the lowest bottom note of the upper run and the highest top note of the
    // lower run, both measured along the slope: 6 and 4 give 5.
    l.intercept = (usmall + llarge) / 2.0;
    return finish(b, l, user_angle, one_given, true);
}

// The beam line when the user did not give both end lengths; false when
// the stems are to have no length.
bool calcline(const CSBEAM &b, BEAMLINE &line)
{
    // A beamslope of 90 marks that no angle was given, which also keeps tan away from its pole.
    bool user_angle = std::fabs(b.first_p->beamslope - 90.0) >= 0.001;
    double slope = user_angle ? std::tan(b.first_p->beamslope * PI / 180.0) : 0.0;
    bool one_given = (b.first_p->stemlen >= 0.0f) != (b.last_p->stemlen >= 0.0f);
    double sl = mean_parm(b, STEMLEN);
    // An end without a length is negative and passes the != 0 tests, so what fails them is a given
    // length of zero. A zero parameter therefore still yields a beam if the user gave an angle or
    // one nonzero end.
    if (sl == 0.0 && !user_angle &&
        !(one_given && b.first_p->stemlen != 0.0f && b.last_p->stemlen != 0.0f)) {
        return false;
    }
    bool small = allsmall(b.u_p, b.uend_p) == YES && allsmall(b.l_p, b.lend_p) == YES;
    double stem = sl * Stepsize * (small ? 5.0 / 7.0 : 1.0);

    // Least squares through the stem tips a plain stem would have; fewer
    // than two distinct x leave the beam level.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const GRPSYL *g_p : b.all) {
        int dir = b.dir_of(g_p);
        double x = g_p->c[AX];
        double y = stemside_y(g_p, dir) + (dir == UP ? stem : -stem);
        n++;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    // For points (1, 2) and (3, 3), denom = 2 * 10 - 16 = 4 and slope = (2 * 11 - 4 * 5) / 4 =
    // 0.5. denom is zero when all x are equal.
    double denom = n * sxx - sx * sx;
    if (!user_angle) {
        slope = n >= 2 && std::fabs(denom) > 1e-9 ? (n * sxy - sx * sy) / denom : 0.0;
    }
    line = b.udir == b.ldir ? samedir(b, slope, stem, user_angle, one_given)
                            : oppodir(b, slope, user_angle, one_given);
    return true;
}

void forced_negative(const GRPSYL *g_p)
{
    if (g_p->stemlen < 0.0f) {
        l_ufatal(g_p->inputfile != nullptr ? g_p->inputfile : "", g_p->inputlineno,
                 "stem length was forced negative");
    }
}

void stems_same_way(CSBEAM &b, const BEAMLINE &l)
{
    int fdir = b.dir_of(b.first_p);
    auto set = [&](GRPSYL *g_p, bool lower) {
        int dir = b.dir_of(g_p);
        double len = l.at(b.stem_x(g_p, fdir)) - stemside_y(g_p, dir);
        g_p->stemlen = static_cast<float>(dir == DOWN ? -len : len);
        if (lower) {
            forced_negative(g_p);
        }
        finalstemadjust(g_p);
    };
    for (GRPSYL *g_p : b.upper) {
        set(g_p, false);
    }
    for (GRPSYL *g_p : b.lower) {
        set(g_p, true);
    }
    embedrest(b.first_p, b.u_p, b.l_p, l.slope, l.intercept);
}

void stems_between(CSBEAM &b, BEAMLINE l)
{
    int fdir = b.dir_of(b.first_p);
    double fsp = spacing(b.first_p) * Staffscale;
    int fewest = 99;
    for (const GRPSYL *g_p : b.all) {
        fewest = std::min(fewest, beams_of(g_p));
    }
    // With three beams shared by all groups there are two gaps, so the line moves by one spacing:
    // the chosen line becomes the middle of the shared beams and not their outer edge. l is a
    // copy, so the caller's line is unchanged.
    double move = (fewest - 1) * fsp / 2.0;
    l.intercept += fdir == UP ? move : -move;

    int smallest = 0, largest = 0;
    for (GRPSYL *g_p : b.all) {
        bool upper = g_p->staffno == b.u_p->staffno;
        // The upper run's stems go down here and the lower run's up: equal directions go to
        // stems_same_way and the reverse pair is refused in onecsb. Both lengths are thus positive
        // when the line lies between the notes.
        double len = upper ? g_p->notelist[g_p->nnotes - 1].c[AY] - l.at(g_p->c[AX] - b.shift)
                           : l.at(g_p->c[AX] + b.shift) - g_p->notelist[0].c[AY];
        g_p->stemlen = static_cast<float>(len);
        smallest = smallest == 0 ? g_p->basictime : std::min(smallest, static_cast<int>(g_p->basictime));
        largest = std::max(largest, static_cast<int>(g_p->basictime));
    }
    // Without this return a level of zero would stay zero when doubled and the loop below would
    // not end.
    if (smallest <= 0) {
        return;
    }
    for (GRPSYL *g_p : b.all) {
        if (b.dir_of(g_p) != fdir) {
            // Stems from the other side meet the line first and must go on through the shared
            // beams to the far one: two shared beams add one spacing.
            g_p->stemlen = static_cast<float>(g_p->stemlen + (drmo(smallest) - 3) * fsp);
        }
    }
    // Extra beams lie on the side of the group that opens them, so a group of the other direction
    // inside such a run needs one more spacing per level. For basictimes 8, 16, 16, 8 the level 16
    // run is the middle two; if their stems differ, the third group gets longer.
    for (int level = 2 * smallest; level <= largest; level *= 2) {
        size_t i = 0;
        while (i < b.all.size()) {
            if (b.all[i]->basictime < level) {
                i++;
                continue;
            }
            int rundir = b.dir_of(b.all[i]);
            for (; i < b.all.size() && b.all[i]->basictime >= level; i++) {
                GRPSYL *g_p = b.all[i];
                if (b.dir_of(g_p) != rundir) {
                    g_p->stemlen = static_cast<float>(g_p->stemlen + spacing(g_p) * Staffscale);
                }
            }
        }
    }
    for (GRPSYL *g_p : b.all) {
        // Checked before the chord's own height is added, which could hide a negative length. A
        // chord from stepsup 4 to 0 then gains 4 steps, since stemlen counts from the far note.
        forced_negative(g_p);
        int spread = g_p->notelist[0].stepsup - g_p->notelist[g_p->nnotes - 1].stepsup;
        g_p->stemlen = static_cast<float>(g_p->stemlen + spread * Stepsize);
    }
}

void set_extents(CSBEAM &b)
{
    for (GRPSYL *g_p : b.all) {
        // stemlen includes the chord's height, so d is the part beyond the notes: 0.5 less a span
        // of 0.2 leaves 0.3. The edge is added to and not set anew, so a second call for the same
        // beam would count the stem twice.
        double d = g_p->stemlen - (g_p->notelist[0].c[RY] - g_p->notelist[g_p->nnotes - 1].c[RY]);
        double wh = g_p->normwith ? 0.0 : withheight(g_p);
        if (g_p->stemdir == UP) {
            g_p->c[AN] = static_cast<float>(g_p->c[AN] + d - Stepsize + wh);
        } else {
            g_p->c[AS] = static_cast<float>(g_p->c[AS] - (d - Stepsize) - wh);
        }
    }
}

template <typename F> void each_timed_group(STAFF *staff_p, int v, F fn)
{
    RATIONAL t = Zero;
    for (GRPSYL *g_p = staff_p->groups_p[v]; g_p != nullptr; g_p = g_p->next) {
        if (fn(g_p, t)) {
            return;
        }
        t = radd(t, g_p->fulltime);
    }
}

}  // namespace

GRPSYL *nextcsb(GRPSYL *gs_p)
{
    if (gs_p == nullptr || gs_p->beamloc == ENDITEM) {
        return nullptr;
    }
    for (GRPSYL *g_p = gs_p->next; g_p != nullptr; g_p = g_p->next) {
        if (g_p->grpvalue == ZERO) {
            continue;
        }
        if (is_notes(g_p)) {
            return g_p;
        }
        if (g_p->beamloc == ENDITEM) {
            return nullptr;
        }
    }
    return nullptr;
}

void onecsb(GRPSYL *upper_p, GRPSYL *lower_p)
{
    set_staffscale(upper_p->staffno);
    CSBEAM b;
    b.u_p = upper_p;
    b.l_p = lower_p;
    b.uend_p = run_end(upper_p, "1");
    b.lend_p = run_end(lower_p, "2");
    b.upper = run_notes(upper_p);
    b.lower = run_notes(lower_p);
    if (b.upper.empty() && b.lower.empty()) {
        return;  // nothing but rests and spaces: no stems to reach a beam
    }
    b.udir = b.upper.empty() ? UP : b.upper.back()->stemdir;
    b.ldir = b.lower.empty() ? UP : b.lower.back()->stemdir;
    // A run without notes follows the other, so it never splits the beam.
    if (b.upper.empty()) {
        b.udir = b.ldir;
    } else if (b.lower.empty()) {
        b.ldir = b.udir;
    }
    if (b.udir == UP && b.ldir == DOWN) {
        l_ufatal(lower_p->inputfile != nullptr ? lower_p->inputfile : "", lower_p->inputlineno,
                 "when beaming across staffs, cannot have stems up on top staff and down on "
                 "bottom");
    }
    // Both runs are already in x order. On equal x std::merge puts the upper group first.
    std::merge(b.upper.begin(), b.upper.end(), b.lower.begin(), b.lower.end(),
               std::back_inserter(b.all),
               [](const GRPSYL *a, const GRPSYL *c) { return a->c[AX] < c->c[AX]; });
    b.first_p = is_notes(upper_p) ? upper_p : is_notes(lower_p) ? lower_p : b.all.front();
    b.last_p = is_notes(b.uend_p) ? b.uend_p : is_notes(b.lend_p) ? b.lend_p : b.all.back();
    b.shift = getstemshift(b.first_p);

    BEAMLINE line;
    bool fgiven = b.first_p->stemlen >= 0.0f, lgiven = b.last_p->stemlen >= 0.0f;
    if (!fgiven || !lgiven) {
        if (!calcline(b, line)) {
            all_stemlen(b, 0.0);
            return;
        }
    } else if (b.first_p->stemlen == 0.0f && b.last_p->stemlen == 0.0f) {
        all_stemlen(b, 0.0);
        return;
    } else {
        auto end_y = [&](const GRPSYL *g_p) {
            int dir = b.dir_of(g_p);
            double len = g_p->stemlen * Staffscale;
            return stemside_y(g_p, dir) + (dir == UP ? len : -len);
        };
        double y1 = end_y(b.first_p), y2 = end_y(b.last_p);
        if (b.dir_of(b.first_p) != b.dir_of(b.last_p)) {
            y2 += end_bm_offset(b.u_p, b.last_p, 8);
        }
        line = through(b.stem_x(b.first_p, b.dir_of(b.first_p)), y1,
                       b.stem_x(b.last_p, b.dir_of(b.last_p)), y2);
    }

    if (b.udir == b.ldir) {
        stems_same_way(b, line);
    } else {
        stems_between(b, line);
    }
    set_extents(b);
}

void set_csb_stems()
{
    debug(16, "set_csb_stems");
    // Parameters are built up again from the start of the list, so the values read for a beam are
    // those in force at its measure.
    initstructs();
    for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_SSV) {
            asgnssv(m_p->u.ssv_p);
            continue;
        }
        if (m_p->str == S_BAR) {
            for (TIMEDSSV *t_p = m_p->u.bar_p->timedssv; t_p != nullptr; t_p = t_p->next) {
                asgnssv(&t_p->ssv);
            }
            continue;
        }
        if (m_p->str != S_STAFF || !m_p->u.staff_p->visible) {
            continue;
        }
        // Hidden staffs are passed over, so the pair is two visible neighbours; any other node
        // ends the search.
        MAINLL *n_p = m_p->next;
        while (n_p != nullptr && n_p->str == S_STAFF && !n_p->u.staff_p->visible) {
            n_p = n_p->next;
        }
        if (n_p == nullptr || n_p->str != S_STAFF) {
            continue;
        }
        STAFF *lower_p = n_p->u.staff_p;
        for (int v = 0; v < MAXVOICES; v++) {
            each_timed_group(m_p->u.staff_p, v, [&](GRPSYL *g_p, RATIONAL start) {
                if (g_p->beamto != CS_BELOW || g_p->beamloc != STARTITEM) {
                    return false;
                }
                for (int w = 0; w < MAXVOICES; w++) {
                    each_timed_group(lower_p, w, [&](GRPSYL *h_p, RATIONAL t) {
                        // From start 1/4 with lower groups at 0, 1/4 and 1/2, the first is
                        // skipped, the second tested, and returning true ends the voice before the
                        // third.
                        if (h_p->grpvalue == ZERO || LT(t, start)) {
                            return false;
                        }
                        if (!GT(t, start) && h_p->beamto == CS_ABOVE && h_p->beamloc == STARTITEM) {
                            onecsb(g_p, h_p);
                        }
                        return true;
                    });
                }
                return false;
            });
        }
    }
}
