// Beaming while parsing: hand-made beams are continued as groups are read
// and checked when a voice's measure is complete; voices with no hand-made
// beam are beamed by the beamstyle parameter; alternation pairs and
// cross-staff beams get their own treatment.
#include "music/beaming.h"

#include <cmath>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/range.h"
#include "core/rational.h"
#include "core/spacetest.h"
#include "core/ssv.h"
#include "input/lex.h"

namespace {

// Grace groups are told apart by a zero grpvalue. The walks that call this step over them, so a
// grace group between two beamed notes neither joins the beam nor breaks it.
bool is_grace(const GRPSYL *gs_p)
{
    return gs_p->grpvalue == ZERO;
}

// ENDITEM does not count, so setbeamloc does not carry a finished beam on into the group after it.
bool in_beam(const GRPSYL *gs_p)
{
    return gs_p->beamloc == STARTITEM || gs_p->beamloc == INITEM;
}

// Start time of gs_p in its measure: the groups before it.
RATIONAL start_time(const GRPSYL *gs_p)
{
    RATIONAL t = Zero;
    // The sum is rebuilt from the prev links on each call, so it holds only while the list is
    // linked and the fulltime of the earlier groups is final.
    for (const GRPSYL *g_p = gs_p->prev; g_p != nullptr; g_p = g_p->prev) {
        t = radd(t, g_p->fulltime);
    }
    return t;
}

// A voice has a note group over [start, end) when it is not all space there.
bool has_notes(const GRPSYL *list_p, RATIONAL start, RATIONAL end)
{
    // A missing list counts as having no notes, so callers may pass an empty groups_p entry.
    return list_p != nullptr && !hasspace(list_p, start, end);
}

// A null path result counts as not visible, so the voice is then passed over instead of being
// searched for notes.
bool voice_visible(int staffno, int voice)
{
    const SSV *ssv_p = vvpath(staffno, voice, VISIBLE);
    return ssv_p != nullptr && ssv_p->visible;
}

bool staff_visible(int staffno)
{
    const SSV *ssv_p = svpath(staffno, VISIBLE);
    return ssv_p != nullptr && ssv_p->visible;
}

// Some group of other_p that lies in [start, end) is a space: the one
// covering start when it reaches past it, and every one beginning inside.
bool other_has_space(const GRPSYL *other_p, RATIONAL start, RATIONAL end)
{
    RATIONAL t = Zero;
    // With start 1/4 and end 1/2, a space from 1/8 to 3/8 covers start and counts. One from 1/8 to
    // 1/4 merely touches it and does not, and neither does one that begins at 1/2.
    for (const GRPSYL *g_p = other_p; g_p != nullptr; g_p = g_p->next) {
        RATIONAL gend = radd(t, g_p->fulltime);
        bool covers = LT(t, start) && GT(gend, start);
        bool inside = GE(t, start) && LT(t, end);
        if ((covers || inside) && g_p->grpcont == SPACE && !is_grace(g_p)) {
            return true;
        }
        if (GE(t, end)) {
            break;
        }
        t = gend;
    }
    return false;
}

// Walks one side of a cross-staff beam from its start group; the ENDITEM
// group, with its end time in *endtime_p, or NULL when the walk fails.
GRPSYL *verify_crossbeam(GRPSYL *start_p, const GRPSYL *other_p, RATIONAL starttime,
                         int staffno, int size, RATIONAL *endtime_p)
{
    // The clock starts from the caller's time, so start_p must begin exactly at starttime.
    // Otherwise the spans compared with other_p would be shifted.
    RATIONAL t = starttime;
    bool notes = false;
    for (GRPSYL *g_p = start_p; g_p != nullptr; g_p = g_p->next) {
        if (is_grace(g_p)) {
            continue;
        }
        RATIONAL end = radd(t, g_p->fulltime);
        // The two voices must be complementary: under a note group the other voice has to be space
        // for the whole span, and over a space the other voice may have no space at all. A rest
        // meets neither test and simply advances the time.
        if (g_p->grpcont == NOTES) {
            if (!hasspace(other_p, t, end)) {
                l_yyerror(g_p->inputfile, g_p->inputlineno,
                          "cross-staff beam must always have notes in one voice and space in the other voice");
                return nullptr;
            }
            // A size mismatch is reported but does not stop the walk, because the beam's end can
            // still be found and compared.
            if (g_p->grpsize != size) {
                l_yyerror(g_p->inputfile, g_p->inputlineno,
                          "can't mix normal and cue size chords in cross-staff beam");
            }
            notes = true;
        } else if (g_p->grpcont == SPACE) {
            if (other_has_space(other_p, t, end)) {
                l_yyerror(g_p->inputfile, g_p->inputlineno,
                          "cross-staff beam must always have notes in one voice and space in the other voice");
                return nullptr;
            }
            // Spaces take the size of the beam, so both sides carry the same grpsize whatever the
            // space was read with.
            g_p->grpsize = size;
        }
        if (g_p->breakbeam) {
            l_warning(g_p->inputfile, g_p->inputlineno,
                      "esbm is not supported on cross-staff beams; being ignored");
            g_p->breakbeam = 0;
        }
        t = end;
        // The end time is written only here, so the caller may use it only when a group is
        // returned. A side with no notes is reported but still returns its end group.
        if (g_p->beamloc == ENDITEM) {
            *endtime_p = t;
            if (!notes) {
                l_yyerror(g_p->inputfile, g_p->inputlineno,
                          "cross-staff beam has no notes on staff %d", staffno);
            }
            return g_p;
        }
    }
    // The list ran out with no ENDITEM. The caller reports this together with the failures above.
    return nullptr;
}

// Sets breakbeam inside one automatic beam where the sub-beam list says.
void subbeam(const SSV *ssv_p, int entry, RATIONAL segstart, GRPSYL *first_p, GRPSYL *last_p)
{
    // Equal entry counts are taken to mean that the sub-beam list adds no division of its own; the
    // lengths themselves are not compared.
    if (ssv_p->nsubbeam == ssv_p->nbeam) {
        return;
    }
    int k = 0;
    RATIONAL sum = Zero;
    // Finds the first sub entry at or after the start of this beamstyle entry. With sub entries of
    // 1/8 and segstart 1/4, two entries are summed and k becomes 2.
    while (k < ssv_p->nsubbeam && LT(sum, segstart)) {
        sum = radd(sum, ssv_p->subbeamstlist[k]);
        k++;
    }
    // A sub entry as long as the whole beamstyle entry leaves nothing to divide.
    if (k >= ssv_p->nsubbeam || EQ(ssv_p->subbeamstlist[k], ssv_p->beamstlist[entry])) {
        return;
    }
    // The beam may begin later than its beamstyle entry, for example after a rest, so the time
    // already gone by counts toward the first sub entry.
    RATIONAL w = rsub(start_time(first_p), segstart);
    GRPSYL *lastnote_p = nullptr;
    // last_p is excluded, since a break after the final group would separate nothing.
    for (GRPSYL *g_p = first_p; g_p != last_p && g_p != nullptr; g_p = g_p->next) {
        if (is_grace(g_p)) {
            continue;
        }
        if (k >= ssv_p->nsubbeam) {
            break;
        }
        // The break belongs on a note group. When a rest or space ends exactly on the boundary,
        // the mark goes to the last note before it within the same sub entry.
        if (g_p->grpcont == NOTES) {
            lastnote_p = g_p;
        }
        w = radd(w, g_p->fulltime);
        RATIONAL sub = ssv_p->subbeamstlist[k];
        if (LT(w, sub)) {
            continue;
        }
        // This group runs across the boundary, so no break is made there and the excess counts
        // toward the next entry. With a sub entry of 1/4, an eighth followed by a quarter-long
        // group gives w = 3/8, and 1/8 is carried over.
        if (GT(w, sub)) {
            w = rsub(w, sub);
            k++;
            // After a rest or space that crosses the boundary, notes before it are forgotten, so a
            // later boundary cannot put a break back on them.
            if (g_p->grpcont != NOTES) {
                lastnote_p = nullptr;
            }
        } else {
            if (lastnote_p != nullptr) {
                lastnote_p->breakbeam = 1;
            }
            k++;
            w = Zero;
            lastnote_p = nullptr;
        }
    }
}

// Marks one automatic beam part when it holds two note groups or more.
void close_part(const SSV *ssv_p, int entry, RATIONAL segstart, GRPSYL **first_pp,
                GRPSYL **last_pp, int *dir_p)
{
    // The caller's pointers and direction are reset even when nothing gets beamed, so the next
    // group always starts a fresh part.
    GRPSYL *first_p = *first_pp;
    GRPSYL *last_p = *last_pp;
    *first_pp = nullptr;
    *last_pp = nullptr;
    *dir_p = CS_SAME;
    // A lone note keeps the beamloc it had, since a beam needs two different end groups.
    if (first_p == nullptr || last_p == nullptr || first_p == last_p) {
        return;
    }
    slopelencheck(first_p, last_p, "beam");
    subbeam(ssv_p, entry, segstart, first_p, last_p);
    first_p->beamloc = STARTITEM;
    // Rests and spaces between the two end notes become INITEM too. Those before the first or
    // after the last note lie outside the range, because the caller records only note groups as
    // ends.
    for (GRPSYL *g_p = first_p->next; g_p != last_p && g_p != nullptr; g_p = g_p->next) {
        if (is_grace(g_p)) {
            continue;
        }
        g_p->beamloc = INITEM;
        if (g_p->stemlen >= 0.0) {
            l_yyerror(g_p->inputfile, g_p->inputlineno,
                      "stem len specification not allowed inside a beam");
        }
    }
    last_p->beamloc = ENDITEM;
}

// Cuts a beam at the edge of an alternation pair: walking from g_p away
// from the pair (forward: after it) past grace groups, rests leave the
// beam, and the first other group becomes the beam's new end, or leaves
// the beam when it was the far end already.
void cut_beam(GRPSYL *g_p, bool forward)
{
    // The end that lies away from the pair is an ENDITEM when walking forward and a STARTITEM when
    // walking back.
    int far_end = forward ? ENDITEM : STARTITEM;
    int new_end = forward ? STARTITEM : ENDITEM;
    for (; g_p != nullptr; g_p = forward ? g_p->next : g_p->prev) {
        if (is_grace(g_p)) {
            continue;
        }
        if (g_p->grpcont == REST) {
            g_p->beamloc = NOITEM;
            continue;
        }
        // If the far end is the first group met, only one group of that beam is left, so it loses
        // its beam. An INITEM still has company further on and becomes the new end.
        if (g_p->beamloc == far_end) {
            g_p->beamloc = NOITEM;
        } else if (g_p->beamloc == INITEM) {
            g_p->beamloc = static_cast<short>(new_end);
        }
        // Any other beamloc, such as the ENDITEM of an earlier beam met while walking back,
        // belongs to a neighbour and stays as it is.
        break;
    }
}

}  // namespace

// Membership is inherited from the nearest earlier group that is not grace, so groups must be
// handed over in input order. With last_p null or outside a beam, the result is NOITEM.
void setbeamloc(GRPSYL *gs_p, GRPSYL *last_p)
{
    if (is_grace(gs_p)) {
        gs_p->beamloc = NOITEM;
        return;
    }
    GRPSYL *g_p = last_p;
    while (g_p != nullptr && is_grace(g_p)) {
        g_p = g_p->prev;
    }
    if (g_p != nullptr && in_beam(g_p)) {
        // The cross-staff direction is copied along the beam, so later checks can read it from any
        // member and not just from the start.
        gs_p->beamto = g_p->beamto;
        if (gs_p->basictime < 8) {
            for (int n = 0; n < gs_p->nnotes; n++) {
                int letter = gs_p->notelist[n].letter;
                // Only pitched letters are reported here. Long rests and spaces get their own
                // messages in has_cust_beaming. The break limits this to one error per chord.
                if (letter >= 'a' && letter <= 'h') {
                    yyerror("beamed notes must be 8th or shorter");
                    break;
                }
            }
        }
        gs_p->beamloc = INITEM;
        return;
    }
    gs_p->beamloc = NOITEM;
}

// One pass keeps a small state: size and stemdir belong to the current beam and are reset at its
// STARTITEM, while count holds the notes since that start or since the last esbm.
int has_cust_beaming(GRPSYL *first_p)
{
    int result = 0;
    int size = NORMAL;
    int count = 0;
    int stemdir = CS_SAME;
    GRPSYL *start_p = nullptr;
    for (GRPSYL *g_p = first_p; g_p != nullptr; g_p = g_p->next) {
        if (is_grace(g_p) || g_p->beamloc == NOITEM) {
            continue;
        }
        result = 1;
        const char *file = g_p->inputfile;
        int line = g_p->inputlineno;
        if (g_p->beamloc == STARTITEM) {
            size = g_p->grpsize;
            count = 0;
            // Cross-staff beams are exempt, because verify_crossbeam compares their sizes over
            // both staffs.
            stemdir = CS_SAME;
        } else if (g_p->grpsize != size && g_p->beamto == CS_SAME) {
            l_yyerror(file, line, "can't beam normal and cue notes together");
        }
        if (g_p->grpcont == REST) {
            if (g_p->basictime < 8) {
                l_yyerror(file, line, "rests inside a beam must be less than quarter note duration");
            }
            if (g_p->beamloc != INITEM) {
                l_yyerror(file, line, "beam cannot %s with a rest",
                          g_p->beamloc == STARTITEM ? "begin" : "end");
            }
        } else if (g_p->grpcont == SPACE) {
            // In a cross-staff beam a space stands where the other staff has the notes, so it may
            // be long and may begin or end the beam.
            if (g_p->beamto == CS_SAME) {
                if (g_p->beamloc != INITEM) {
                    l_yyerror(file, line, "beam cannot begin or end with a space");
                }
                if (g_p->basictime < 8) {
                    l_yyerror(file, line, "spaces inside a beam must be less than quarter note duration");
                }
            }
        } else {
            count++;
        }
        // Only explicit directions are compared; chords on the normal staff may be mixed in with
        // either one.
        if (g_p->stemto != CS_SAME) {
            if (stemdir != CS_SAME && stemdir != g_p->stemto) {
                l_yyerror(file, line, "beam cannot include chords with stems to both above and below staffs");
            }
            stemdir = g_p->stemto;
        }
        if (g_p->beamloc == INITEM && g_p->stemlen >= 0.0) {
            l_yyerror(file, line, "stem len specification not allowed inside a beam");
        }
        if (g_p->beamloc == STARTITEM) {
            // The start is remembered because the slope and stem length check needs both end
            // groups at once.
            start_p = g_p;
        } else if (g_p->beamloc == ENDITEM && start_p != nullptr) {
            slopelencheck(start_p, g_p, "beam");
            start_p = nullptr;
        }
        if (g_p->breakbeam && g_p->beamto == CS_SAME) {
            // The marked group itself is already counted when it holds notes, so an esbm on the
            // second note of a beam passes with count 2.
            if (count < 2) {
                l_warning(file, line, "esbm must be preceded by at least 2 beamed notes");
                g_p->breakbeam = 0;
            } else {
                int after = 0;
                // Counts the notes up to the next break or the end of the beam, including the
                // group where the search stops. In a four-note beam broken after the second note,
                // after becomes 2 and the mark stays.
                for (GRPSYL *h_p = g_p->next; h_p != nullptr; h_p = h_p->next) {
                    if (is_grace(h_p)) {
                        continue;
                    }
                    if (h_p->grpcont == NOTES) {
                        after++;
                    }
                    if (h_p->breakbeam || h_p->beamloc == ENDITEM || h_p->beamloc == NOITEM) {
                        break;
                    }
                }
                if (after < 2) {
                    l_warning(file, line, "esbm must be followed by at least 2 beamed notes");
                    g_p->breakbeam = 0;
                } else if (g_p->grpcont != NOTES) {
                    // An esbm on a rest or space moves back to the last note before it. One exists
                    // in this beam, since count is at least 2.
                    g_p->breakbeam = 0;
                    for (GRPSYL *h_p = g_p->prev; h_p != nullptr; h_p = h_p->prev) {
                        if (!is_grace(h_p) && h_p->grpcont == NOTES) {
                            h_p->breakbeam = 1;
                            break;
                        }
                    }
                }
            }
            // The count restarts even when the mark was dropped, so the next esbm is measured from
            // this point.
            count = 0;
        }
    }
    return result;
}

// Runs two clocks side by side: segend is where the current beamstyle entry ends, and reached is
// where the last group taken ends. Notes between the two are collected and close_part turns them
// into a beam.
void do_beaming(GRPSYL *first_p, int grpsize, int staffno, int vno)
{
    if (first_p == nullptr) {
        return;
    }
    debug(4, "do_beaming file=%s line=%d grpsize=%d staff=%d voice=%d",
          first_p->inputfile, first_p->inputlineno, grpsize, staffno, vno);
    const SSV *ssv_p = vvpath(staffno, vno, BEAMSTYLE);
    if (ssv_p == nullptr || ssv_p->nbeam <= 0 || ssv_p->beamstlist == nullptr) {
        return;
    }
    GRPSYL *g_p = first_p;
    while (g_p != nullptr && is_grace(g_p)) {
        g_p = g_p->next;
    }
    if (g_p == nullptr) {
        return;
    }
    RATIONAL segend = Zero;
    RATIONAL reached = Zero;
    // Only the stored entries are read: nbeam outer and nsubbeam sub entries.
    for (int entry = 0; entry < ssv_p->nbeam && g_p != nullptr; entry++) {
        RATIONAL segstart = segend;
        segend = radd(segend, ssv_p->beamstlist[entry]);
        // A long group can use up several entries. With entries of 1/4, a half note at the start
        // brings reached to 1/2, so the second entry is skipped and the third begins collecting.
        if (!GT(segend, reached)) {
            continue;
        }
        GRPSYL *firstnote_p = nullptr;
        GRPSYL *lastnote_p = nullptr;
        int dir = CS_SAME;
        while (g_p != nullptr) {
            if (is_grace(g_p)) {
                g_p = g_p->next;
                continue;
            }
            reached = radd(reached, g_p->fulltime);
            bool close_after = GE(reached, segend);
            // Any of these ends the current part, and the group joins no beam: a quarter or
            // longer, a space or rest the style does not beam across, or another size than the one
            // asked for.
            bool cannot = g_p->basictime < 8
                    || (g_p->grpcont == SPACE && !ssv_p->beamspaces)
                    || (g_p->grpcont == REST && !ssv_p->beamrests)
                    || g_p->grpsize != grpsize;
            if (cannot) {
                close_part(ssv_p, entry, segstart, &firstnote_p, &lastnote_p, &dir);
            } else {
                // Only a group with its own stem direction can force a cut. It does so also when
                // the notes before it had none, because dir is then still CS_SAME.
                if (g_p->stemto != CS_SAME && g_p->stemto != dir) {
                    close_part(ssv_p, entry, segstart, &firstnote_p, &lastnote_p, &dir);
                }
                // A note that runs past the entry's end is left out. With an entry of 1/4, an
                // eighth followed by a dotted eighth reaches 5/16, so the second note is not
                // beamed.
                if (g_p->grpcont == NOTES && LE(reached, segend)) {
                    lastnote_p = g_p;
                    if (firstnote_p == nullptr) {
                        firstnote_p = g_p;
                    }
                }
                // This must follow close_part, which resets dir to CS_SAME.
                if (g_p->stemto != CS_SAME) {
                    dir = g_p->stemto;
                }
            }
            // Advancing before the break hands the next entry a group that has not been counted
            // yet.
            g_p = g_p->next;
            if (close_after) {
                break;
            }
        }
        close_part(ssv_p, entry, segstart, &firstnote_p, &lastnote_p, &dir);
    }
}

void set_alt_beams(GRPSYL *first_p)
{
    if (first_p == nullptr) {
        return;
    }
    debug(4, "set_alt_beams file=%s line=%d", first_p->inputfile, first_p->inputlineno);
    for (GRPSYL *g_p = first_p; g_p != nullptr; g_p = g_p->next) {
        // A negative slash_alt marks the first group of a pair. On the last group of the list it
        // has no partner and is passed over.
        if (g_p->slash_alt >= 0 || g_p->next == nullptr) {
            continue;
        }
        GRPSYL *next_p = g_p->next;
        g_p->beamloc = STARTITEM;
        next_p->beamloc = ENDITEM;
        slopelencheck(g_p, next_p, "alt");
        next_p->slash_alt = g_p->slash_alt;
        // A surrounding beam ends before the pair and starts again after it.
        cut_beam(g_p->prev, false);
        // A beam of six with the pair in the middle, start in in in in end, becomes three beams of
        // two: both inner neighbours of the pair turn into ends.
        cut_beam(next_p->next, true);
        // The second group now carries the same negative slash_alt, so it must be skipped or it
        // would open another pair with the group after it.
        g_p = next_p;
    }
}

int chk_crossbeam(GRPSYL *gs_p, MAINLL *mll_p)
{
    STAFF *staff_p = mll_p->u.staff_p;
    int staffno = staff_p->staffno;
    int vindex = gs_p->vno;

    // 1. The span of the upper beam, and its size.
    RATIONAL start = start_time(gs_p);
    RATIONAL end = start;
    int size = NORMAL;
    GRPSYL *end_p = nullptr;
    for (GRPSYL *g_p = gs_p; g_p != nullptr; g_p = g_p->next) {
        end = radd(end, g_p->fulltime);
        if (is_grace(g_p)) {
            continue;
        }
        // One cue size chord makes the whole beam cue size, and verify_crossbeam then reports the
        // normal ones on either staff.
        if (g_p->grpcont == NOTES && g_p->grpsize == SMALL) {
            size = SMALL;
        }
        if (g_p->beamloc == ENDITEM) {
            end_p = g_p;
            break;
        }
    }
    if (end_p == nullptr) {
        l_yyerror(gs_p->inputfile, gs_p->inputlineno, "can't find end of cross-staff beam");
        return -1;
    }

    // 2. Only the bottom voice may beam to the staff below.
    if ((vindex != 1 && voice_visible(staffno, 2)
                && has_notes(staff_p->groups_p[1], start, end))
            || (vindex == 0 && voice_visible(staffno, 3)
                && has_notes(staff_p->groups_p[2], start, end))) {
        // Voice 2 ranks as the lowest: a beam from it always passes, one from voice 3 needs voice
        // 2 empty over the span, and one from voice 1 needs both empty.
        l_yyerror(gs_p->inputfile, gs_p->inputlineno,
                  "cross-staff beam must be from bottom voice of staff %d", staffno);
        return -1;
    }

    // 3. The next visible staff.
    MAINLL *below_p = mll_p->next;
    // Invisible staffs are stepped over, but the first node that is not a staff ends the search,
    // so a beam stays within its block of STAFF nodes.
    while (below_p != nullptr && below_p->str == S_STAFF
            && !staff_visible(below_p->u.staff_p->staffno)) {
        below_p = below_p->next;
    }
    if (below_p == nullptr || below_p->str != S_STAFF) {
        l_yyerror(gs_p->inputfile, gs_p->inputlineno, "no visible staff below to beam with");
        return -1;
    }
    STAFF *lower_p = below_p->u.staff_p;
    int belowno = lower_p->staffno;

    // 4. Its voice with notes in the span: 1, then 3, then 2.
    static constexpr int order[3] = {1, 3, 2};
    GRPSYL *lowerlist_p = nullptr;
    // The first voice that fits wins, which gives the topmost one with notes, in line with voice 2
    // ranking lowest in step 2.
    for (int voice : order) {
        if (voice_visible(belowno, voice)
                && has_notes(lower_p->groups_p[voice - 1], start, end)) {
            lowerlist_p = lower_p->groups_p[voice - 1];
            break;
        }
    }
    if (lowerlist_p == nullptr) {
        l_yyerror(gs_p->inputfile, gs_p->inputlineno,
                  "cross-staff beam has no notes on staff %d", belowno);
        return -1;
    }

    // 5. Staff kinds and scales.
    if (is_tab_staff(staffno) || is_tab_staff(belowno)) {
        l_yyerror(gs_p->inputfile, gs_p->inputlineno, "cross-staff beaming not allowed on tab staff");
        return -1;
    }
    if (svpath(staffno, STAFFSCALE)->staffscale != svpath(belowno, STAFFSCALE)->staffscale) {
        l_yyerror(gs_p->inputfile, gs_p->inputlineno,
                  "staffs involved with cross-staff beams must have identical staffscale values");
        // The staff below is known at this point, so its number is returned even though the checks
        // of the beam itself are skipped.
        return belowno;
    }

    // 6. The matching beam on the staff below starts at the same time.
    GRPSYL *match_p = nullptr;
    RATIONAL t = Zero;
    for (GRPSYL *g_p = lowerlist_p; g_p != nullptr; g_p = g_p->next) {
        if (is_grace(g_p)) {
            continue;
        }
        if (EQ(t, start)) {
            match_p = g_p;
            break;
        }
        // Once the time passes start, no group can begin there. With start 1/4 and a first group
        // of 3/8, the search ends after that group.
        t = radd(t, g_p->fulltime);
        if (GT(t, start)) {
            break;
        }
    }
    if (match_p == nullptr || match_p->beamloc != STARTITEM || match_p->beamto != CS_ABOVE) {
        l_yyerror(gs_p->inputfile, gs_p->inputlineno,
                  "'bm with staff below' has no matching 'bm with staff above' (may be missing, invisible, or on wrong voice)");
        // Nothing to compare the beam with.
        return -1;
    }

    // 7. Both sides of the beam, each against the other voice.
    GRPSYL *upperlist_p = gs_p;
    // verify_crossbeam measures the other voice from the start of the measure, so it needs the
    // head of the list and not gs_p.
    while (upperlist_p->prev != nullptr) {
        upperlist_p = upperlist_p->prev;
    }
    RATIONAL lowerend = Zero;
    RATIONAL upperend = Zero;
    GRPSYL *lowerend_p = verify_crossbeam(match_p, upperlist_p, start, belowno, size, &lowerend);
    GRPSYL *upperend_p = verify_crossbeam(gs_p, lowerlist_p, start, staffno, size, &upperend);
    if (lowerend_p == nullptr || upperend_p == nullptr) {
        l_yyerror(lowerlist_p->inputfile, lowerlist_p->inputlineno,
                  "failed to find ebm for cross-staff beam");
    } else {
        // The ends are compared by time, since the two sides may hold different numbers of groups.
        if (NE(lowerend, upperend)) {
            l_yyerror(upperend_p->inputfile, upperend_p->inputlineno,
                      "ebm not at same time in measure for both voices of cross-staff beam");
        }
        slopelencheck(upperend_p, lowerend_p, "beam");
    }
    return belowno;
}

// Two stem lengths already fix the slope, so a third value would conflict. A negative stemlen
// means none was given, and a beamslope within 0.001 of 90 counts as unset. Only first_p's slope
// is read, so the order of the arguments matters.
void slopelencheck(GRPSYL *first_p, GRPSYL *last_p, const char *name)
{
    if (first_p->stemlen >= 0.0 && last_p->stemlen >= 0.0
            && std::fabs(first_p->beamslope - 90.0) > 0.001) {
        l_yyerror(last_p->inputfile, last_p->inputlineno,
                  "can't specify both end stem lengths and slope for %s", name);
    }
}
