// Stems, beams, note extents and room for ties.
#include "core/stems.h"

#include <cmath>
#include <cstdlib>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/numutil.h"
#include "core/range.h"
#include "core/spacetest.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/togroup.h"
#include "text/fonts.h"

namespace {

// Computes stem lengths and ends, beam slope and clearance, the sideways room of notes, and the
// padding for ties and slurs. stemextsteps gives a default length in steps, stemroom builds on it
// while a group's stemlen is still negative, and finalstemadjust later makes stemlen span the
// whole chord, as find_y_stem expects. Notes run from top to bottom, so notelist[0] is the top
// one. Several functions use the shared units, so set_staffscale must have been called for the
// group's staff before them.
constexpr double TIEPAD = 0.12;  // room for a curve that must clear the notes
constexpr int DOT_CODE = 54;     // the dot of music font 117

double staffscale_of(const GRPSYL *gs_p)
{
    return svpath(gs_p->staffno, STAFFSCALE)->staffscale;
}

// Steps above c0 of a letter and octave.
int pitch_steps(int letter, int octave)
{
    return octave * 7 + Letshift[letter - 'a'];
}

bool is_letter(int letter)
{
    return letter >= 'a' && letter <= 'g';
}

// Index in gs_p of the note with that letter and octave, -1 none.
int note_index(const GRPSYL *gs_p, int letter, int octave)
{
    for (int n = 0; n < gs_p->nnotes; n++) {
        if (gs_p->notelist[n].letter == letter && gs_p->notelist[n].octave == octave) {
            return n;
        }
    }
    return -1;
}

// Whether a tie or slur can pass outside the chord at one of its ends
// instead of running between the groups.
bool can_go_around(const GRPSYL *gs_p, int vno, int n, bool crowded, bool at_start)
{
    bool top = n == 0;
    bool bottom = n == gs_p->nnotes - 1;
    // Only the outer notes of a chord have a free side; a single note counts as both top and
    // bottom.
    if (!top && !bottom) {
        return false;
    }
    // When the other voice is in the way, voice 1 can't pass below and voice 2 can't pass above. A
    // single note of either voice therefore fails here.
    if (crowded && ((vno == 1 && bottom) || (vno == 2 && top))) {
        return false;
    }
    // The with list is on the side away from the stem, so a curve can't use that side. For a
    // single note with a list this refuses both stem directions.
    if (gs_p->nwith > 0 && ((bottom && gs_p->stemdir == UP) || (top && gs_p->stemdir == DOWN))) {
        return false;
    }
    // A stem up stands at the right of the heads and blocks a curve leaving the top note; a stem
    // down stands at the left and blocks one arriving at the bottom note. Values below 2 have no
    // stem to block it.
    bool chord = gs_p->nnotes >= 2 && gs_p->basictime >= 2;
    if (at_start && chord && gs_p->stemdir == UP && top) {
        return false;
    }
    if (!at_start && chord && gs_p->stemdir == DOWN && bottom) {
        return false;
    }
    return true;
}

// The curve from note n of gs_p to note to_n of to_p has to clear the notes.
bool must_clear(const GRPSYL *gs_p, int vno, int n, const GRPSYL *to_p, int to_n, bool crowded)
{
    // Here both stems stand between the two groups, one right of the first heads and one left of
    // the second, so going around isn't even tried.
    if (gs_p->stemdir == UP && to_p->stemdir == DOWN) {
        return true;
    }
    return !can_go_around(gs_p, vno, n, crowded, true) ||
           !can_go_around(to_p, to_p->vno, to_n, crowded, false);
}

} // namespace

int numbeams(int basictime)
{
    switch (basictime) {
    case 8: return 1;
    case 16: return 2;
    case 32: return 3;
    case 64: return 4;
    case 128: return 5;
    case 256: return 6;
    default: return 0;
    }
}

double beam_offset(int beams, int small, int stemdir)
{
    // The first beam is the reference and each further one lies nearer the notes, hence the minus
    // sign for stems up. Three normal beams at scale 1 give 2 * 5/72 = 0.139 inch, three small
    // ones 0.111. The count must be at least 1, since 0 would turn the direction round.
    double off = (beams - 1) * (small ? 4.0 / 72.0 : 5.0 / 72.0) * Staffscale;
    return stemdir == UP ? -off : off;
}

double find_x_stem(const GRPSYL *gs_p)
{
    if (gs_p == nullptr) {
        pfatal("bad group passed to find_x_stem");
    }
    // Whole notes and longer have no stem, so the group's own x stands in for it.
    if (gs_p->basictime <= 1) {
        return gs_p->c[AX];
    }
    double shift = gs_p->stemdir == UP ? -7.0 / 1440.0 : 7.0 / 1440.0;
    return gs_p->c[AX] + (gs_p->stemx + shift) * Staffscale;
}

double find_y_stem(const GRPSYL *gs_p)
{
    if (gs_p == nullptr) {
        pfatal("null group passed to find_y_stem");
    }
    // A rest has no stem; its edge on the stem side is used, less the height of the with list.
    if (gs_p->grpcont == REST) {
        double wh = withheight(gs_p);
        return gs_p->stemdir == UP ? gs_p->c[AN] - wh : gs_p->c[AS] + wh;
    }
    if (gs_p->nnotes <= 0 || gs_p->notelist == nullptr) {
        pfatal("group with no notes passed to find_y_stem (from line %d, grpcont %d)",
               gs_p->inputlineno, gs_p->grpcont);
    }
    // The length is measured from the note farthest from the stem's end, so stemlen must already
    // include the spread of the chord.
    if (gs_p->stemdir == UP) {
        return gs_p->notelist[gs_p->nnotes - 1].c[AY] + gs_p->stemlen;
    }
    return gs_p->notelist[0].c[AY] - gs_p->stemlen;
}

double stemextsteps(const GRPSYL *gs_p)
{
    double len = vvpath(gs_p->staffno, gs_p->vno, STEMLEN)->stemlen;
    if (gs_p->nnotes <= 0 || gs_p->notelist == nullptr) {
        return len;
    }
    double prot = vvpath(gs_p->staffno, gs_p->vno, MAXPROTRUDE)->maxprotrude;
    int beg = vvpath(gs_p->staffno, gs_p->vno, BEGPROTRUDE)->begprotrude;
    int end = vvpath(gs_p->staffno, gs_p->vno, ENDPROTRUDE)->endprotrude;
    // However far the notes protrude, at least a tenth of the stemlen parameter remains.
    double floor = len / 10.0;
    double result;
    if (gs_p->stemdir == UP) {
        // The top note decides how far a stem up protrudes, and the shortening grows evenly
        // between the two limits. With stemlen 7, maxprotrude 2, begprotrude 1 and endprotrude 5,
        // step 0 gives 7, step 3 gives 7 - 2 * 3/5 = 5.8, and step 5 or more gives 5. The division
        // is reached only when end exceeds beg - 1, so it can't be by zero.
        int m = gs_p->notelist[0].stepsup;
        if (m <= beg - 1) {
            result = len;
        } else if (m >= end) {
            result = len - prot;
        } else {
            result = len - prot * (m - (beg - 1)) / (double)(end - (beg - 1));
        }
    } else {
        // The mirror image for stems down: the bottom note decides and the limits are negated, so
        // step -3 gives the same 5.8 with those values.
        int m = gs_p->notelist[gs_p->nnotes - 1].stepsup;
        if (m >= -(beg - 1)) {
            result = len;
        } else if (m <= -end) {
            result = len - prot;
        } else {
            result = len - prot * (m + (beg - 1)) / (double)(-end + (beg - 1));
        }
    }
    return result < floor ? floor : result;
}

double stemroom(const GRPSYL *gs_p)
{
    // A length already set, 0 included, wins over the estimate below; inches become steps at 24 to
    // the inch, so 0.5 gives 12.
    if (gs_p->stemlen >= 0.0) {
        return gs_p->stemlen * 24.0;
    }
    // The stem of a beamed group is still open at this point, so it gets a flat 7 steps whatever
    // its notes.
    if (gs_p->beamloc != NOITEM) {
        return 7.0;
    }
    if ((gs_p->basictime <= 1 && gs_p->slash_alt <= 0) ||
        vvpath(gs_p->staffno, gs_p->vno, STEMLEN)->stemlen == 0.0) {
        return 0.0;
    }
    double room = stemextsteps(gs_p);
    if (allsmall(gs_p, gs_p) == YES) {
        room *= 5.0 / 7.0;
    }
    int extra = gs_p->basictime >= 8 ? drmo(gs_p->basictime) - 2 : 0;
    extra += std::abs(gs_p->slash_alt);
    if (gs_p->slash_alt > 0 && gs_p->basictime >= 16) {
        extra++;
    }
    // The first two units fit on the normal stem and each further one adds 1.6 steps, so an extra
    // of 4 adds 3.2.
    if (extra > 2) {
        room += (extra - 2) * 1.6;
    }
    if (gs_p->basictime > 7 && gs_p->stemdir == UP && gs_p->dots > 0 && gs_p->nnotes > 0) {
        // The dot of the top note sits where the flags hang.
        if (gs_p->notelist[0].stepsup % 2 != 0) {
            if (gs_p->basictime > 8) {
                room += 1.0;
            }
        } else {
            // An even step needs one step more than an odd one: 1 against 0 for an eighth, 2
            // against 1 for shorter values.
            room += gs_p->basictime == 8 ? 1.0 : 2.0;
        }
    }
    return room;
}

void finalstemadjust(GRPSYL *gs_p)
{
    // A length still unset counts as 0, which leaves just the spread of the chord in the end.
    if (gs_p->stemlen < 0.0) {
        gs_p->stemlen = 0.0;
    }
    double spread = 0.0;
    if (gs_p->nnotes > 0 && gs_p->notelist != nullptr) {
        spread = gs_p->notelist[0].c[RY] - gs_p->notelist[gs_p->nnotes - 1].c[RY];
    }
    double len = gs_p->stemlen + spread;
    // The stem ends a little short of its full length, by half a step for normal groups, but never
    // shorter than the chord itself. At scale 1, a stemlen of 0.29 with a spread of 0.125 becomes
    // 0.394. Each call adds the spread again, so this must run once per group.
    len -= (gs_p->grpsize == SMALL ? 13.0 / 960.0 : 1.0 / 48.0) * staffscale_of(gs_p);
    gs_p->stemlen = (float)(len < spread ? spread : len);
}

double getstemshift(const GRPSYL *gs_p)
{
    switch (gs_p->grpcont) {
    case NOTES: return widest_head(gs_p) / 2.0 * staffscale_of(gs_p);
    // The rest's east extent is multiplied by the scale here, so it must still be unscaled when
    // this is called.
    case REST: return staffscale_of(gs_p) * gs_p->c[RE];
    default: return 0.0;
    }
}

double adjslope(const GRPSYL *gs_p, double slope, int wider)
{
    SSV *ssv_p = vvpath(gs_p->staffno, gs_p->vno, BEAMSLOPE);
    double maxangle = ssv_p->beammax * (wider == YES ? 1.4 : 1.0);
    // Damping and limiting work on the angle, not the slope. A slope of 1 is 45 degrees; beamfact
    // 0.5 makes it 22.5, and a beammax of 20 cuts it to 20, a slope of 0.364. With wider set the
    // limit is 28, so 22.5 stands and the slope is 0.414.
    double angle = std::atan(slope) * 180.0 / M_PI * ssv_p->beamfact;
    if (angle > maxangle) {
        angle = maxangle;
    } else if (angle < -maxangle) {
        angle = -maxangle;
    }
    return std::tan(angle * M_PI / 180.0);
}

// Moves the beam away from the notes until it clears their accidentals, and returns the new
// intercept. The intercept must be in the same vertical frame as the coordinate coordindex
// selects. It's updated as the loop goes, so later notes are tested against the beam already
// moved, and it never moves back toward the notes.
double acc_beam(const GRPSYL *gs_p, double slope, double intercept, int coordindex, int beams)
{
    bool up = gs_p->stemdir == UP;
    for (int n = 0; n < gs_p->nnotes; n++) {
        const NOTE *note_p = &gs_p->notelist[n];
        if (has_accs(note_p->acclist) != YES) {
            continue;
        }
        float ascent = 0, descent = 0, width = 0;
        accdimen(note_p, &ascent, &descent, &width);
        double x = gs_p->c[AX] + note_p->accwest;
        if ((up && slope < 0.0) || (!up && slope >= 0.0)) {
            // The beam comes nearest at the accidental's other side.
            x += width;
        }
        // The line tested is that of the innermost beam, the one nearest the accidental.
        double line = slope * x + intercept + beam_offset(beams, gs_p->grpsize == SMALL,
                                                          gs_p->stemdir);
        if (up) {
            double top = note_p->c[coordindex] + ascent;
            // One step of clearance is kept: at scale 1, a top at 1.1 under a line at 1.0 raises
            // the intercept by 1.1 - 0.958 = 0.142.
            if (top > line - Stepsize) {
                intercept += top - (line - Stepsize);
            }
        } else {
            double bottom = note_p->c[coordindex] - descent;
            if (line + Stepsize > bottom) {
                intercept -= line + Stepsize - bottom;
            }
        }
    }
    return intercept;
}

double notehorz(const GRPSYL *gs_p, const NOTE *note_p, int side)
{
    bool tab = is_tab_staff(gs_p->staffno) != 0;
    double slide = 5.0 / 36.0 * Staffscale;
    double x;
    if (side == RE) {
        // Parentheses take precedence over dots and accidentals, except on a tablature staff,
        // where all of these are ignored.
        if (note_p->note_paren && !tab) {
            x = note_p->rpareneast;
        } else if (tab || gs_p->dots <= 0) {
            x = note_p->c[RE] + Stdpad;
        } else {
            // The dot position belongs to the group, so all notes of a dotted chord start from the
            // same x; each dot after the first adds its width and two paddings.
            x = gs_p->xdotr + 6.0 * Stdpad;
            double dot = width(FONT_MUSIC0, 12, DOT_CODE) + 2.0 * Stdpad;
            x += (gs_p->dots - 1) * dot;
        }
        // Room for a slide is added once, however many outgoing slides the note has.
        for (int s = 0; s < note_p->nslurto; s++) {
            int oct = note_p->slurtolist[s].octave;
            if (oct == OUT_UPWARD || oct == OUT_DOWNWARD) {
                x += slide;
                break;
            }
        }
        return x;
    }
    if (note_p->note_paren && !tab) {
        // Before accs_placed is set the accidental's west edge can't be used, so the head's edge
        // serves instead.
        x = note_p->lparenwest;
    } else if (tab || !gs_p->accs_placed || has_accs(note_p->acclist) != YES) {
        x = note_p->c[RW] - Stdpad;
    } else {
        x = note_p->accwest;
    }
    for (int s = 0; s < note_p->nslurto; s++) {
        int oct = note_p->slurtolist[s].octave;
        if (oct == IN_UPWARD || oct == IN_DOWNWARD) {
            x -= slide;
            break;
        }
    }
    return x;
}

double tieslurpad(MAINLL *mll_p, STAFF *staff_p, GRPSYL *gs_p)
{
    // A group with nothing after it in its list gets no padding, nor do grace groups and tablature
    // staffs.
    if (gs_p->grpsyl != GROUP || gs_p->grpvalue == ZERO || gs_p->grpcont != NOTES ||
        gs_p->next == nullptr || svpath(gs_p->staffno, CLEF)->clef == TABCLEF) {
        return 0.0;
    }
    const GRPSYL *head_p = gs_p;
    while (head_p->prev != nullptr) {
        head_p = head_p->prev;
    }
    int v = 0;
    // The voice is found by matching the head of the list, which also proves that gs_p belongs to
    // staff_p.
    while (v < MAXVOICES && staff_p->groups_p[v] != head_p) {
        v++;
    }
    if (v == MAXVOICES) {
        pfatal("tieslurpad: group is not in its staff's lists");
    }
    RATIONAL start = start_offset(head_p, gs_p);
    RATIONAL end = radd(start, gs_p->fulltime);

    // Only voices 1 and 2 hinder each other; a group of voice 3 has no opposing voice and is never
    // crowded.
    const GRPSYL *other_p = v == 0 ? staff_p->groups_p[1]
                          : v == 1 ? staff_p->groups_p[0]
                                   : nullptr;
    if (other_p != nullptr) {
        // Something of the other voice beginning under this group leaves no
        // room to widen it.
        RATIONAL t = Zero;
        for (const GRPSYL *g_p = other_p; g_p != nullptr; g_p = g_p->next) {
            // The comparisons are strict, so a group starting together with this one doesn't
            // count. Under a half note at 0, a quarter starting at 1/4 gives 0 at once, and a
            // space does so only when it's uncompressible.
            if (GT(t, start) && LT(t, end) && (g_p->grpcont != SPACE || g_p->uncompressible)) {
                return 0.0;
            }
            t = radd(t, g_p->fulltime);
            if (GE(t, end)) {
                break;
            }
        }
    }
    bool crowded = other_p != nullptr && !hasspace(other_p, start, end);
    int vno = v + 1;

    double pad = 0.0;
    // The result is the largest need of any single tie or slur, not their sum, since the curves
    // share the same gap.
    for (int n = 0; n < gs_p->nnotes; n++) {
        NOTE *note_p = &gs_p->notelist[n];
        if (note_p->tie) {
            GRPSYL *to_p = find_to_group(mll_p, gs_p, note_p->tied_to_voice, nullptr);
            if (to_p == nullptr) {
                pfatal("tieslurpad: find_to_group could not find the tied-to group");
            }
            // A tie joins equal pitches, so the target must have this very letter and octave.
            int to_n = note_index(to_p, note_p->letter, note_p->octave);
            if (to_n < 0) {
                pfatal("tied_to_nidx: can't find note tied to");
            }
            if (must_clear(gs_p, vno, n, to_p, to_n, crowded) && pad < TIEPAD) {
                pad = TIEPAD;
            }
        }
        for (int s = 0; s < note_p->nslurto; s++) {
            const SLURTO *sl_p = &note_p->slurtolist[s];
            // Slides into or out of a note have no target group to look up. The range test relies
            // on the slide constants being consecutive.
            if (sl_p->octave >= IN_UPWARD && sl_p->octave <= OUT_DOWNWARD) {
                continue;
            }
            if (!is_letter(sl_p->letter) || !is_letter(note_p->letter)) {
                continue;
            }
            int d = std::abs(pitch_steps(sl_p->letter, sl_p->octave) -
                             pitch_steps(note_p->letter, note_p->octave));
            GRPSYL *to_p = find_to_group(mll_p, gs_p, sl_p->slurred_to_voice, nullptr);
            if (to_p == nullptr) {
                pfatal("tieslurpad: find_to_group could not find the slurred-to group");
            }
            int to_n = note_index(to_p, sl_p->letter, sl_p->octave);
            if (to_n < 0) {
                pfatal("slurred_to_nidx: can't find note slurred to");
            }
            // Up to three steps cost nothing, then each step adds 1/48 inch for the steeper curve:
            // an octave, 7 steps, needs 4/48 = 0.083, or 0.203 when it also has to clear the
            // notes.
            double val = d < 4 ? 0.0 : (d - 3) / 48.0;
            if (must_clear(gs_p, vno, n, to_p, to_n, crowded)) {
                val += TIEPAD;
            }
            if (val > pad) {
                pad = val;
            }
        }
    }
    return pad;
}
