// Note heads: every note of every visible staff gets its head shape, head
// character and font and its place and extent relative to the staff's
// middle line, and every note group its north and south.  Tablature notes
// get the room of their fret numbers, and runs of bends their stacked bend
// strings.  Lengths are inches at staff scale 1; the staff scale is applied
// later, when the rests and syllables are placed.
#include "hlayout/setheads.h"

#include <algorithm>
#include <vector>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/parmstate.h"
#include "core/rational.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "music/bar.h"
#include "music/transpose.h"
#include "postscript/layoutqry.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/measure.h"

namespace {

// Gives notes their heads and heights in one walk over the main list, applying each S_SSV on the
// way so that clef, key and head tables are those in force at the staff. Each voice is worked
// through in time order: shape, then note extents, then the group's north and south from its outer
// notes. That order matters for bends, because intertab goes back from the last group of a run and
// raises norths set earlier. fixoneline is a walk of its own that moves finished extents, so it
// must come after setheads and run once.
constexpr double STEP = 1.0 / 24.0;         // one step at staff scale 1
constexpr double STDPAD = 1.0 / 72.0;       // the standard gap at staff scale 1
constexpr double TABRATIO = 1.735;          // tablature lines are this much farther apart
constexpr double BENDRAISE = 0.216875;      // one rank of a stacked bend string
constexpr int CSS_STEPS = 140;              // mark of a note drawn on another staff

// A packed bend value that is a release, not a bend.
constexpr int RELEASE = 1;

// On tablature the octave field holds the packed bend: 0 is no bend and 1 a release, so other
// values count as real.
bool has_real_bend(const NOTE &n)
{
    return n.octave != 0 && n.octave != RELEASE;
}

int fret_of(const NOTE &n)
{
    // The first accidental byte holds the fret on tablature. The cast keeps a byte above 127 from
    // turning negative where char is signed.
    return static_cast<unsigned char>(n.acclist[0]);
}

// The first note of the group that has a bend, or null.
const NOTE *first_bent(const GRPSYL *gs_p)
{
    if (gs_p->grpcont != NOTES) {
        return nullptr;
    }
    for (int n = 0; n < gs_p->nnotes; n++) {
        if (has_real_bend(gs_p->notelist[n])) {
            return &gs_p->notelist[n];
        }
    }
    return nullptr;
}

// The heads of one voice of one measure.
void setvoiceheads(MAINLL *mll_p, GRPSYL *gs_p, int stafflines, const short *noteheads, bool tab,
                   int allx, int tonic)
{
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        if (gs_p->grpcont != NOTES) {
            continue;
        }
        double bendheight = 0.0;
        bool hasbend = false;

        for (int i = 0; i < gs_p->nnotes; i++) {
            NOTE *n_p = &gs_p->notelist[i];
            int shape = n_p->headshape;
            // The note's own shape wins over the group's, and the group's over the voice's table.
            if (shape == 0) {
                shape = gs_p->headshape;
            }
            if (shape == 0) {
                int d = 0;
                if (!tab) {
                    // The table is indexed by the distance above the tonic. For letter c with
                    // tonic g, -4 % 7 is -4, and adding 7 gives 3; without the second step the
                    // index would be negative. Tablature uses entry 0.
                    d = ((n_p->letter - tonic) % 7 + 7) % 7;
                }
                shape = noteheads[d];
            }
            // The resolved shape is stored back, so later readers find a shape here and needn't
            // repeat the search.
            n_p->headshape = static_cast<short>(shape);

            if (tab && shape != allx) {
                n_p->c[RY] = static_cast<float>(n_p->stepsup * TABRATIO * STEP);
                // A note without a fret prints no number, so it keeps its height as a point with
                // no extent.
                if (fret_of(*n_p) == NOFRET) {
                    n_p->c[RN] = n_p->c[RY];
                    n_p->c[RS] = n_p->c[RY];
                } else {
                    double h = strheight(fret_string(n_p, gs_p)) / 2.0;
                    n_p->c[RN] = static_cast<float>(n_p->c[RY] + h);
                    n_p->c[RS] = static_cast<float>(n_p->c[RY] - h);
                }
            } else {
                // Tablature notes of the allx shape come here too: they are drawn with a head
                // character instead of a fret number, and their height is stretched to the wider
                // line spacing below.
                int font = 0;
                int ch = nheadchar(shape, gs_p->basictime, gs_p->stemdir, &font);
                n_p->headchar = static_cast<unsigned char>(ch);
                n_p->headfont = static_cast<unsigned char>(font);
                double h = height(font, n_p->notesize == SMALL ? 7 : 12, ch) / 2.0;
                int steps = n_p->stepsup;
                // Notes up to stemto_idx, or from it on for CS_BELOW, belong to the other staff
                // and are moved 140 steps off. At step 2 the note gets -138 steps, a height of
                // -5.75 inches; the group's extents below leave such notes out.
                if (gs_p->stemto == CS_ABOVE && i <= gs_p->stemto_idx) {
                    steps -= CSS_STEPS;
                } else if (gs_p->stemto == CS_BELOW && i >= gs_p->stemto_idx) {
                    steps += CSS_STEPS;
                }
                double y = steps * STEP;
                if (tab) {
                    y *= TABRATIO;
                }
                n_p->c[RY] = static_cast<float>(y);
                n_p->c[RN] = static_cast<float>(y + h);
                n_p->c[RS] = static_cast<float>(y - h);
            }

            if (tab) {
                // Each real bend adds its string's height and a gap to the stack. A release adds
                // no height but still sets hasbend, which decides how the north is found.
                if (has_real_bend(*n_p)) {
                    bendheight += strheight(bend_string(n_p)) + STDPAD;
                }
                if (n_p->octave != 0) {
                    hasbend = true;
                }
            }
        }

        int staffno = gs_p->staffno;
        if (is_mrpt(gs_p)) {
            int font = FONT_MUSIC0, small = 0;
            int code = find_char("measrpt", &font, &small, 0);
            double h = height(FONT_MUSIC0, 12, code);
            // A measure repeat takes its extent from its symbol, centred on the staff's own
            // offset, and not from its notes.
            gs_p->c[RY] = static_cast<float>(mr_y_offset(staffno) * STEP);
            gs_p->c[RN] = static_cast<float>(gs_p->c[RY] + h / 2.0);
            gs_p->c[RS] = static_cast<float>(gs_p->c[RY] - h / 2.0);
        } else if (tab) {
            if (hasbend) {
                // The bend strings are stacked from a fixed height above the staff, not from the
                // notes. On six lines that base is 8 * 1.735 / 24, about 0.578 inch.
                gs_p->c[RN] = static_cast<float>((stafflines + 2) * STEP * TABRATIO + bendheight);
            } else if (gs_p->nnotes > 0) {
                gs_p->c[RN] = static_cast<float>(gs_p->notelist[0].c[RN] + STDPAD);
            }
            gs_p->c[RS] = gs_p->nnotes > 0
                              ? static_cast<float>(gs_p->notelist[gs_p->nnotes - 1].c[RS] - STDPAD)
                              : 0.0f;
            // intertab adds to the north, so it must run after the north is set. A group with
            // releases alone has a zero bendheight and is not passed on.
            if (bendheight > 0.0) {
                intertab(gs_p, mll_p);
            }
        } else if (gs_p->nnotes > 0) {
            const NOTE *first = &gs_p->notelist[0];
            const NOTE *last = &gs_p->notelist[gs_p->nnotes - 1];
            int idx = gs_p->stemto_idx;
            // Just the notes left on this staff count. With four notes and stemto_idx 1, north
            // comes from note 2 and south from note 3; if all are on the other staff, both are 0.
            // CS_BELOW mirrors this with the notes before stemto_idx.
            if (gs_p->stemto == CS_ABOVE) {
                if (idx >= gs_p->nnotes - 1) {
                    gs_p->c[RN] = gs_p->c[RS] = 0.0f;
                } else {
                    gs_p->c[RN] = static_cast<float>(gs_p->notelist[idx + 1].c[RN] + STDPAD);
                    gs_p->c[RS] = static_cast<float>(last->c[RS] - STDPAD);
                }
            } else if (gs_p->stemto == CS_BELOW) {
                if (idx <= 0) {
                    gs_p->c[RN] = gs_p->c[RS] = 0.0f;
                } else {
                    gs_p->c[RN] = static_cast<float>(first->c[RN] + STDPAD);
                    gs_p->c[RS] = static_cast<float>(gs_p->notelist[idx - 1].c[RS] - STDPAD);
                }
            } else {
                gs_p->c[RN] = static_cast<float>(first->c[RN] + STDPAD);
                gs_p->c[RS] = static_cast<float>(last->c[RS] - STDPAD);
            }
        }
    }
}

}  // namespace

void setheads()
{
    debug(16, "setheads");
    initstructs();
    int allx = get_shape_num("allx");
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        // Invisible staffs are skipped whole, so their notes keep the shapes and heights they had.
        if (mll_p->str != S_STAFF || mll_p->u.staff_p->visible == 0) {
            continue;
        }
        STAFF *staff_p = mll_p->u.staff_p;
        int s = staff_p->staffno;
        int stafflines = svpath(s, STAFFLINES)->stafflines;
        bool tab = svpath(s, CLEF)->clef == TABCLEF;
        // The tonic of the staff's major key, from the circle of fifths.
        static const char circle[] = "fcgdaeb";
        // The string is the circle of fifths from f. Key 0 gives 8 % 7 = 1, c; one sharp gives 2,
        // g; one flat gives 0, f; seven sharps come round to c again. Accidentals of the tonic are
        // dropped, since the head table goes by letter.
        int tonic = circle[((eff_key(s) + 8) % 7 + 7) % 7];
        for (int v = 0; v < MAXVOICES; v++) {
            const short *noteheads = vvpath(s, v + 1, NOTEHEADS)->noteheads;
            setvoiceheads(mll_p, staff_p->groups_p[v], stafflines, noteheads, tab, allx, tonic);
        }
    }
}

// Bends that follow each other on one string form a run, whose strings are set at heights ranked
// by bend amount. The work is done when the run's last group comes in; for earlier groups this
// just checks the rules and returns.
void intertab(GRPSYL *gs_p, MAINLL *mll_p)
{
    int nbent = 0;
    const NOTE *bent_p = nullptr;
    for (int n = 0; n < gs_p->nnotes; n++) {
        if (has_real_bend(gs_p->notelist[n])) {
            nbent++;
            // With several bends this keeps the last one. The string comparison below needs it for
            // the single-bend case, as more than one bend is reported first.
            bent_p = &gs_p->notelist[n];
        }
    }

    // A copy is handed to nextgrpsyl so that mll_p still marks this measure for the walk back.
    MAINLL *next_mll_p = mll_p;
    GRPSYL *next_p = nextgrpsyl(gs_p, &next_mll_p);
    int continuing = 0;
    if (next_p != nullptr && next_p->grpcont == NOTES) {
        bool other_string = false;
        for (int n = 0; n < next_p->nnotes; n++) {
            const NOTE &note = next_p->notelist[n];
            // A bend with a fret starts afresh and a release is no real bend, so neither continues
            // the run.
            if (!has_real_bend(note) || fret_of(note) != NOFRET) {
                continue;
            }
            continuing++;
            if (nbent > 1) {
                l_ufatal(gs_p->inputfile, gs_p->inputlineno,
                         "no bend (other than a release) is allowed to follow a multiple string bend");
            }
            if (continuing > 1) {
                l_ufatal(gs_p->inputfile, gs_p->inputlineno,
                         "only single string bends are allowed to be consecutive");
            }
            if (bent_p != nullptr && note.letter != bent_p->letter) {
                other_string = true;
            }
        }
        if (other_string) {
            l_ufatal(gs_p->inputfile, gs_p->inputlineno,
                     "consecutive bends must be on the same string");
        }
    }
    if (continuing > 0) {
        return;     // the run is stacked at its last group
    }

    // gs_p ends a run: walk back over it, keeping the groups met and the
    // distinct bend amounts, as many as the run holds.
    struct MEMBER {
        GRPSYL *gs_p;
        RATIONAL bend;
    };
    std::vector<MEMBER> run;
    std::vector<RATIONAL> amounts;     // ascending, distinct
    MAINLL *back_mll_p = mll_p;
    // The walk may cross into earlier measures. It ends before a group without a real bend, or
    // after taking in the one that has a fret.
    for (GRPSYL *g_p = gs_p; g_p != nullptr; g_p = prevgrpsyl(g_p, &back_mll_p)) {
        const NOTE *n_p = first_bent(g_p);
        if (n_p == nullptr) {
            break;
        }
        RATIONAL bend = ratbend(n_p);
        run.push_back({g_p, bend});
        // lower_bound finds the slot that keeps the amounts ascending, and an equal amount already
        // there is not added again. Fractions are compared as fractions, so equal bends match
        // exactly.
        auto pos = std::lower_bound(amounts.begin(), amounts.end(), bend,
                                    [](RATIONAL a, RATIONAL b) { return LT(a, b); });
        if (pos == amounts.end() || NE(*pos, bend)) {
            amounts.insert(pos, bend);
        }
        if (fret_of(*n_p) != NOFRET) {
            break;  // the bend starts here
        }
    }
    // The rank is the amount's place in the sorted list. A run of 1/2, 1, 1/2 has two amounts and
    // ranks 0, 1, 0, so just the middle group rises, by 0.216875. This must wait until all amounts
    // are known.
    for (const MEMBER &m : run) {
        auto pos = std::lower_bound(amounts.begin(), amounts.end(), m.bend,
                                    [](RATIONAL a, RATIONAL b) { return LT(a, b); });
        m.gs_p->c[RN] += static_cast<float>(BENDRAISE * static_cast<double>(pos - amounts.begin()));
    }
}

// On a one-line staff voice 1 is moved a step above the line and voice 2 a step below, unless the
// voice is set to stay on the line. Tablature, invisible staffs and staffs starting with a measure
// repeat are left alone.
void fixoneline()
{
    debug(16, "fixoneline");
    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str != S_STAFF) {
            continue;
        }
        STAFF *staff_p = mll_p->u.staff_p;
        int s = staff_p->staffno;
        if (staff_p->visible == 0 || staff_p->groups_p[0] == nullptr ||
            is_mrpt(staff_p->groups_p[0]) || svpath(s, STAFFLINES)->stafflines != 1 ||
            svpath(s, CLEF)->clef == TABCLEF) {
            continue;
        }
        // The loop ends at the first voice without groups, and a third voice is not moved.
        for (int v = 0; v < 2 && staff_p->groups_p[v] != nullptr; v++) {
            if (vvpath(s, v + 1, ONTHELINE)->ontheline == YES) {
                continue;
            }
            for (GRPSYL *gs_p = staff_p->groups_p[v]; gs_p != nullptr; gs_p = gs_p->next) {
                if (gs_p->grpcont != NOTES || gs_p->nnotes == 0) {
                    continue;
                }
                NOTE *n_p = &gs_p->notelist[0];
                float move = static_cast<float>(STEP);
                if (gs_p->vno == 1) {
                    n_p->stepsup = 1;
                } else {
                    n_p->stepsup = -1;
                    move = -move;
                }
                // The height is set but the extents are added to, which fits heads that were
                // centred on the line at 0. A head from -0.04 to 0.04 moves by 1/24 to about 0.002
                // and 0.082; a second run would shift the extents again and part them from the
                // height.
                n_p->c[RY] = move;
                n_p->c[RN] += move;
                n_p->c[RS] += move;
            }
        }
    }
}
