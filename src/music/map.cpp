// Chord-at-a-time input maps and group linking.  A finished music line goes
// either whole to every staff and voice it names (the first gets the list,
// each further one a deep copy), or, with bracketed maps, note by note: note
// i of a chord of N notes goes to the staffs and voices of item i of the map
// for N-note chords.  Linking also turns the parse-time pseudo-notes into
// rests, spaces and measure repeats.
#include "music/map.h"

#include <cstring>
#include <set>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/place.h"
#include "core/range.h"
#include "core/rangecheck.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "input/gram_state.h"
#include "input/lex.h"
#include "music/bar.h"
#include "music/grpsyl.h"

// Being non-null is what marks a chord-at-a-time line: map_groups and each_line_pair both choose
// their way by it.
MAP *Map_p = nullptr;

namespace {

// Points to the link on which the current map hangs. begin_map stores the new map there, map_item
// fills the map found through it, and end_map moves on to that map's own next link, which is null
// until another map begins.
MAP **End_map_p_p = &Map_p;
// Both indexes are one less than the staff and voice numbers, which start at 1.
int Input_style[MAXSTAFFS][MAXVOICES];

// Input line of the maps on Map_p.  A line cut short by a syntax error
// never reaches link_groups, so its maps would otherwise stay and govern
// the next music line.
const char *Map_file = nullptr;
int Map_line = 0;

// Calls fn(staff, voice) for every staff/voice pair of a staff/voice list,
// in list order.
template <typename F>
void each_pair(SVRANGELIST *svl_p, F fn)
{
    // Staffs form the outer loop and voices the inner one: staffs 1-2 with voices 1-2 give (1,1),
    // (1,2), (2,1), (2,2). Numbers are passed on unchecked and repeated pairs come up again, so fn
    // has to deal with both.
    for (; svl_p != nullptr; svl_p = svl_p->next) {
        for (RANGELIST *s_p = svl_p->sranges; s_p != nullptr; s_p = s_p->next) {
            for (int s = s_p->begin; s <= s_p->end; s++) {
                for (RANGELIST *v_p = svl_p->vranges; v_p != nullptr; v_p = v_p->next) {
                    for (int v = v_p->begin; v <= v_p->end; v++) {
                        fn(s, v);
                    }
                }
            }
        }
    }
}

// Every pair named by the line: through the maps, or the plain list.
template <typename F>
void each_line_pair(F fn)
{
    if (Map_p != nullptr) {
        for (MAP *map_p = Map_p; map_p != nullptr; map_p = map_p->next) {
            for (MAPITEM *item_p = map_p->list_p; item_p != nullptr; item_p = item_p->next) {
                each_pair(item_p->list_p, fn);
            }
        }
    } else {
        each_pair(Svrangelist_p, fn);
    }
}

bool valid_pair(int s, int v)
{
    // This only checks the limits of the tables; whether the score really has the staff is tested
    // elsewhere.
    return s >= 1 && s <= MAXSTAFFS && v >= 1 && v <= MAXVOICES;
}

void free_maps()
{
    MAP *map_p = Map_p;
    while (map_p != nullptr) {
        MAPITEM *item_p = map_p->list_p;
        while (item_p != nullptr) {
            MAPITEM *next_p = item_p->next;
            // An item owns its staff and voice list, which map_item took over from Svrangelist_p,
            // so the list goes away together with the item.
            free_sv_list(item_p->list_p);
            delete item_p;
            item_p = next_p;
        }
        MAP *next_p = map_p->next;
        delete map_p;
        map_p = next_p;
    }
    Map_p = nullptr;
    // The end pointer may still refer to a link inside a map just deleted, so it has to go back to
    // the head along with Map_p.
    End_map_p_p = &Map_p;
}

// Pseudo-notes to group contents, with the checks of mixed kinds.
void conv_grpsyl(GRPSYL *first_p, int staff, int voice)
{
    for (GRPSYL *gs_p = first_p; gs_p != nullptr; gs_p = gs_p->next) {
        // The letters 'r', 's' and 'p' stand for rest, space and measure repeat; any other letter
        // counts as a real note. A chord that mixes kinds is reported and left as it is.
        int nrest = 0, nspace = 0, nrpt = 0, nother = 0;
        for (int n = 0; n < gs_p->nnotes; n++) {
            switch (gs_p->notelist[n].letter) {
            case 'r': nrest++; break;
            case 's': nspace++; break;
            case 'p': nrpt++; break;
            default: nother++; break;
            }
        }
        int total = gs_p->nnotes;
        if (nspace > 0 && nspace < total) {
            yyerror("staff %d voice %d: mixture of space and non-space", staff, voice);
            continue;
        }
        if (nrest > 0 && nrest < total) {
            yyerror("staff %d voice %d: mixture of rest and non-rest", staff, voice);
            continue;
        }
        if (nrpt > 0 && nrpt < total) {
            yyerror("staff %d voice %d: mixture of rpt and non-rpt", staff, voice);
            continue;
        }
        if (total > 0 && nother == 0) {
            int tied = gs_p->tie;
            for (int n = 0; n < total; n++) {
                // A tie may be set on the group or on single notes, so both are gathered before
                // the notes are released.
                tied |= gs_p->notelist[n].tie;
            }
            if (nrest > 0) {
                gs_p->grpcont = REST;
                if (tied) {
                    warning("cannot tie from a rest");
                }
                // With-list entries that were merely copied from the group before are dropped, so
                // a rest doesn't repeat them; those written on the rest itself stay.
                if (gs_p->attrcopied && gs_p->nwith > 0) {
                    gs_p->nwith = 0;
                }
                // A rest has no notes left to carry their size, so a rest whose pseudo-notes are
                // all small hands that on to the group.
                if (gs_p->grpsize == NORMAL) {
                    int allsmall = 1;
                    for (int n = 0; n < total; n++) {
                        if (gs_p->notelist[n].notesize != SMALL) {
                            allsmall = 0;
                        }
                    }
                    if (allsmall) {
                        gs_p->grpsize = SMALL;
                    }
                }
            } else if (nspace > 0) {
                gs_p->grpcont = SPACE;
                if (tied) {
                    warning("cannot tie from a space");
                }
                for (int n = 0; n < total; n++) {
                    // On a space, the octave field is used as a flag: the value 1 marks a space
                    // that must keep its width.
                    if (gs_p->notelist[n].octave == 1) {
                        gs_p->uncompressible = 1;
                    }
                }
            } else {
                // A measure repeat is stored as a group of kind NOTES without notes. The tests
                // below use nnotes to tell it from real notes.
                gs_p->grpcont = NOTES;
            }
            if (nrest > 0 || nspace > 0) {
                gs_p->tie = 0;
            }
            // This has to be tested before free_notelist, which releases the slur lists.
            if (gs_p->notelist[0].nslurto > 0) {
                yyerror("can't have slur on rest, space, or rpt");
            }
            free_notelist(gs_p);
        }
        if (gs_p->grpcont == NOTES && gs_p->is_meas && gs_p->nnotes > 0) {
            yyerror("'m' can only be used with rest, space, or rpt, not notes");
        } else if (gs_p->grpvalue == ZERO &&
                   !(gs_p->grpcont == NOTES && gs_p->nnotes > 0)) {
            yyerror("grace can only be used with notes");
        }
    }
}

// One staff/voice pair of a voice-at-a-time line.
void link_a_grouplist(int staff, int voice, int &index, GRPSYL *&converted_p)
{
    if (rangecheck(staff, 1, Score.staffs, "staff number") == 0 ||
        rangecheck(voice, 1, MAXVOICES, "voice number") == 0) {
        return;
    }
    MAINLL *mll_p = Staffmap_p[staff];
    // A staff without an entry in the map is passed over silently, and index stays as it is, so
    // the next pair can still take the list itself.
    if (mll_p == nullptr) {
        return;
    }
    if (mll_p->u.staff_p == nullptr) {
        pfatal("null staff pointer while linking group list");
    }
    STAFF *staff_p = mll_p->u.staff_p;
    // The first definition stays. Returning before index is raised leaves the list for a later
    // pair, or for do_link_groups to free.
    if (staff_p->groups_p[voice - 1] != nullptr) {
        yyerror("staff %d voice %d multiply defined (first defined on line %d)", staff, voice,
                staff_p->groups_p[voice - 1]->inputlineno);
        return;
    }
    if (index == 0) {
        // The conversion is done once, on the list that the first accepted pair takes over. Later
        // pairs copy the converted list, so its messages appear only once and name the first pair.
        conv_grpsyl(Curr_gs_list_p, staff, voice);
        converted_p = Curr_gs_list_p;
        staff_p->groups_p[voice - 1] = Curr_gs_list_p;
    } else {
        // The copy is deep because each voice owns its notes, slurs and with lists and will free
        // them separately.
        GRPSYL *copy_p = clone_gs_list(converted_p, 1);
        if (copy_p != nullptr) {
            copy_p->prev = nullptr;
        }
        staff_p->groups_p[voice - 1] = copy_p;
    }
    index++;
}

void do_link_groups()
{
    int index = 0;
    GRPSYL *converted_p = nullptr;
    each_pair(Svrangelist_p, [&](int s, int v) { link_a_grouplist(s, v, index, converted_p); });
    if (index == 0) {
        // No staff took the list (all of them out of range or already full).
        free_grpsyls(Curr_gs_list_p);
    }
}

// Per-pair state while a chord-at-a-time line is distributed.
struct PAIR {
    // Set during validation; pairs without it are skipped by the loops over all staffs and voices.
    bool named = false;
    bool got_note = false;      // got some note of this line
    // Noted before the line adds anything, since afterwards the line's own groups would look like
    // earlier ones.
    bool had_earlier = false;   // the voice had groups before this line
    bool reported = false;      // multiply-defined reported
    GRPSYL *line_first_p = nullptr;  // first group made by this line
    // Null between chords. It shows whether the pair already has a group for the chord being
    // handled, and so whether it needs a filler.
    GRPSYL *curr_p = nullptr;        // group of the current chord
};

GRPSYL **voice_list(int s, int v)
{
    MAINLL *mll_p = Staffmap_p[s];
    if (mll_p == nullptr || mll_p->u.staff_p == nullptr) {
        return nullptr;
    }
    // The address of the list head is returned, not the head itself, so that map_group can start
    // an empty list through it.
    return &mll_p->u.staff_p->groups_p[v - 1];
}

// Creates the pair's group for this chord, appended to the voice's list.
GRPSYL *map_group(PAIR &pair, int s, int v, GRPSYL *chord_p)
{
    // The pair must have a staff record, as the returned pointer is used without a test here; both
    // callers check voice_list first.
    GRPSYL **list_p_p = voice_list(s, v);
    GRPSYL *gs_p = newGRPSYL(GROUP);
    copy_attributes(gs_p, chord_p);
    gs_p->inputfile = chord_p->inputfile;
    gs_p->inputlineno = chord_p->inputlineno;
    gs_p->staffno = s;
    gs_p->vno = v;
    // Time values, tuplet and beam marks come over from the chord, so each voice gets the same
    // rhythm whether or not a note of this chord falls to it.
    gs_p->basictime = chord_p->basictime;
    gs_p->fulltime = chord_p->fulltime;
    gs_p->dots = chord_p->dots;
    gs_p->is_meas = chord_p->is_meas;
    gs_p->tuploc = chord_p->tuploc;
    gs_p->tupcont = chord_p->tupcont;
    gs_p->tupside = chord_p->tupside;
    gs_p->beamloc = chord_p->beamloc;
    gs_p->breakbeam = chord_p->breakbeam;
    gs_p->beamto = chord_p->beamto;
    gs_p->printtup = chord_p->printtup;
    gs_p->tie = chord_p->tie;
    gs_p->nphs = chord_p->nphs;
    std::memcpy(gs_p->phplace, chord_p->phplace, sizeof(gs_p->phplace));
    gs_p->nephs = chord_p->nephs;
    gs_p->ho_usage = chord_p->ho_usage;
    gs_p->ho_value = chord_p->ho_value;
    // The group goes to the very end of the voice's list. line_first_p keeps the first one made by
    // this line, from which the conversion and the removal of unused fillers later start.
    GRPSYL *last_p = *list_p_p;
    while (last_p != nullptr && last_p->next != nullptr) {
        last_p = last_p->next;
    }
    if (last_p == nullptr) {
        *list_p_p = gs_p;
    } else {
        last_p->next = gs_p;
        gs_p->prev = last_p;
    }
    if (pair.line_first_p == nullptr) {
        pair.line_first_p = gs_p;
    }
    pair.curr_p = gs_p;
    return gs_p;
}

void make_filler(GRPSYL *gs_p)
{
    // The filler keeps the duration and the tuplet place that map_group copied, so the voice stays
    // in time and tuplets stay complete. What would show, such as stem, beam, roll and tie, goes
    // back to neutral values.
    gs_p->grpcont = SPACE;
    gs_p->grpsize = NORMAL;
    gs_p->grpvalue = NORMAL;
    gs_p->headshape = 0;
    gs_p->stemdir = UNKNOWN;
    gs_p->stemlen = -1.0;
    gs_p->roll = NOITEM;
    gs_p->beamloc = NOITEM;
    gs_p->breakbeam = 0;
    gs_p->beamto = CS_SAME;
    gs_p->stemto = CS_SAME;
    gs_p->slash_alt = 0;
    gs_p->tie = 0;
}

// One chord note into one voice.
void map1note(PAIR &pair, int s, int v, GRPSYL *chord_p, int n)
{
    // The first note that reaches the pair makes the group; later notes of the same chord join it.
    // A pair named by two items of a map therefore gets a chord of two notes.
    GRPSYL *gs_p = pair.curr_p != nullptr ? pair.curr_p : map_group(pair, s, v, chord_p);
    const NOTE *src_p = &chord_p->notelist[n];
    if (is_tab_staff(s)) {
        // The parsed tablature form (string letter, fret and ticks in
        // stepsup, packed bend in octave) is carried over as it is.
        add_note(gs_p, src_p->letter, src_p->acclist, 0, 0, src_p->acc_paren, nullptr);
        NOTE *new_p = &gs_p->notelist[gs_p->nnotes - 1];
        // add_note would take a plain octave or fret and pack it, but these fields are already
        // packed. It is called with zeros and the packed values are stored afterwards.
        new_p->stepsup = src_p->stepsup;
        new_p->octave = src_p->octave;
    } else {
        add_note(gs_p, src_p->letter, src_p->acclist, src_p->octave, 0, src_p->acc_paren,
                 nullptr);
    }
    int idx = gs_p->nnotes - 1;
    NOTE *new_p = &gs_p->notelist[idx];
    new_p->tie = src_p->tie;
    new_p->tiestyle = src_p->tiestyle;
    new_p->tiedir = src_p->tiedir;
    new_p->tied_to_voice = src_p->tied_to_voice;
    for (int k = 0; k < src_p->nslurto; k++) {
        const SLURTO &sl = src_p->slurtolist[k];
        // add_slurto sets the target and style; direction and voice are then filled in on the
        // newest entry. The note is found again by its index after each call instead of through a
        // pointer kept across it.
        add_slurto(gs_p, sl.letter, sl.octave, idx, sl.slurstyle);
        NOTE *n_p = &gs_p->notelist[idx];
        n_p->slurtolist[n_p->nslurto - 1].slurdir = sl.slurdir;
        n_p->slurtolist[n_p->nslurto - 1].slurred_to_voice = sl.slurred_to_voice;
    }
    new_p = &gs_p->notelist[idx];
    new_p->notesize = src_p->notesize;
    new_p->note_paren = src_p->note_paren;
    new_p->is_bend = src_p->is_bend;
    new_p->smallbend = src_p->smallbend;
    pair.got_note = true;
}

// Chord-at-a-time distribution; 0 when the line has no maps.
int map_groups()
{
    if (Map_p == nullptr) {
        return 0;
    }
    static PAIR pairs[MAXSTAFFS + 1][MAXVOICES];
    // The table is static and still holds the state of the line before, so it is cleared for each
    // line.
    for (auto &row : pairs) {
        for (auto &p : row) {
            p = PAIR{};
        }
    }

    // 1. Validation.
    int errs = Errorcount;
    std::set<int> sizes;
    std::set<const MAP *> skipped;
    for (MAP *map_p = Map_p; map_p != nullptr; map_p = map_p->next) {
        if (!sizes.insert(map_p->count).second) {
            yyerror("more than one map for chords with %d notes", map_p->count);
            skipped.insert(map_p);
            continue;
        }
        for (MAPITEM *item_p = map_p->list_p; item_p != nullptr; item_p = item_p->next) {
            for (SVRANGELIST *svl_p = item_p->list_p; svl_p != nullptr; svl_p = svl_p->next) {
                for (RANGELIST *s_p = svl_p->sranges; s_p != nullptr; s_p = s_p->next) {
                    for (int s = s_p->begin; s <= s_p->end; s++) {
                        if (s < 1 || s > Score.staffs) {
                            yyerror("staff %d does not exist", s);
                            continue;
                        }
                        int nv = staff_voices(s);
                        for (RANGELIST *v_p = svl_p->vranges; v_p != nullptr; v_p = v_p->next) {
                            for (int v = v_p->begin; v <= v_p->end; v++) {
                                // A voice number outside the limits is passed over without a
                                // message here; the distribution below skips it in the same way.
                                if (v < 1 || v > MAXVOICES) {
                                    continue;
                                }
                                if (v > 1 && nv == 1) {
                                    yyerror("there is no voice %d on staff %d", v, s);
                                    continue;
                                }
                                PAIR &pair = pairs[s][v - 1];
                                pair.named = true;
                                Input_style[s - 1][v - 1] = IS_CHORD_INPUT;
                                GRPSYL **l_p_p = voice_list(s, v);
                                pair.had_earlier = l_p_p != nullptr && *l_p_p != nullptr;
                            }
                        }
                    }
                }
            }
        }
    }
    // With any error, the whole line is dropped before a voice has been changed. The result is 1
    // all the same, as the line has been dealt with and must not go on to do_link_groups.
    if (Errorcount > errs) {
        free_maps();
        free_grpsyls(Curr_gs_list_p);
        return 1;
    }

    // 2 and 3. Each chord, note by note, then fillers.
    for (GRPSYL *chord_p = Curr_gs_list_p; chord_p != nullptr; chord_p = chord_p->next) {
        const MAP *map_p = nullptr;
        // The placeholder 'h' means that no pitches were given and none could be copied from a
        // group before.
        if (chord_p->nnotes == 1 && chord_p->notelist[0].letter == 'h') {
            yyerror("no notes specified");
        } else {
            for (MAP *m_p = Map_p; m_p != nullptr; m_p = m_p->next) {
                if (m_p->count == chord_p->nnotes && skipped.count(m_p) == 0) {
                    map_p = m_p;
                    break;
                }
            }
            // Even without a fitting map the loop goes on to the fillers, so the voices keep the
            // chord's time and the chords after it stay aligned.
            if (map_p == nullptr) {
                yyerror("there is no bracketed mapping for chords containing %d note%s",
                        chord_p->nnotes, chord_p->nnotes == 1 ? "" : "s");
            }
        }
        if (map_p != nullptr) {
            int n = 0;
            // Item and note advance together: the first item takes note 0 of the chord, the second
            // note 1, and so on.
            for (MAPITEM *item_p = map_p->list_p; item_p != nullptr && n < chord_p->nnotes;
                 item_p = item_p->next, n++) {
                each_pair(item_p->list_p, [&](int s, int v) {
                    if (s < 1 || s > Score.staffs || v < 1 || v > MAXVOICES) {
                        return;
                    }
                    PAIR &pair = pairs[s][v - 1];
                    if (!pair.named || voice_list(s, v) == nullptr) {
                        return;
                    }
                    // The voice was already filled by another line. This is reported once per
                    // pair, and as line_first_p stays null, the pair gets no fillers either.
                    if (pair.had_earlier && pair.line_first_p == nullptr && !pair.reported) {
                        GRPSYL *first_p = *voice_list(s, v);
                        yyerror("staff %d voice %d multiply defined (first defined on line %d)",
                                s, v, first_p->inputlineno);
                        pair.reported = true;
                        return;
                    }
                    map1note(pair, s, v, chord_p, n);
                });
            }
        }
        for (int s = 1; s <= MAXSTAFFS; s++) {
            for (int v = 1; v <= MAXVOICES; v++) {
                PAIR &pair = pairs[s][v - 1];
                if (!pair.named) {
                    continue;
                }
                // Each named voice without a note of this chord gets a space of the same length.
                // If a two-note chord feeds staffs 1 and 2 and a single quarter then goes to staff
                // 1 alone, staff 2 gets a quarter space. Grace chords take no time and need none.
                if (pair.curr_p == nullptr && chord_p->grpvalue != ZERO &&
                    voice_list(s, v) != nullptr &&
                    (!pair.had_earlier || pair.line_first_p != nullptr)) {
                    make_filler(map_group(pair, s, v, chord_p));
                }
                pair.curr_p = nullptr;
            }
        }
    }

    // 4 and 5. Pairs that got nothing go back to voice input; the others
    // have their pseudo-notes converted.
    for (int s = 1; s <= MAXSTAFFS; s++) {
        for (int v = 1; v <= MAXVOICES; v++) {
            PAIR &pair = pairs[s][v - 1];
            if (!pair.named) {
                continue;
            }
            // Fillers alone don't make a voice. The chain is cut before the line's first group and
            // released, leaving the voice as it was and open to ordinary input.
            if (!pair.got_note) {
                Input_style[s - 1][v - 1] = IS_VOICE_INPUT;
                if (pair.line_first_p != nullptr) {
                    GRPSYL **l_p_p = voice_list(s, v);
                    if (pair.line_first_p->prev != nullptr) {
                        pair.line_first_p->prev->next = nullptr;
                    } else {
                        *l_p_p = nullptr;
                    }
                    pair.line_first_p->prev = nullptr;
                    free_grpsyls(pair.line_first_p);
                }
                continue;
            }
            // Conversion waits until all chords are spread, because only then is it known which
            // pseudo-notes came together in one voice.
            conv_grpsyl(pair.line_first_p, s, v);
            for (GRPSYL *gs_p = pair.line_first_p; gs_p != nullptr; gs_p = gs_p->next) {
                resize_notelist(gs_p);
            }
        }
    }
    free_maps();
    // The parsed chords were only a source: each voice got groups of its own, so the original list
    // can be released.
    free_grpsyls(Curr_gs_list_p);
    return 1;
}

// Drops maps left by a line that was never linked.
void drop_stale_maps()
{
    // Maps are kept only while the input is still chord-at-a-time and on the file and line where
    // they were begun.
    if (Map_p != nullptr && (!Chord_at_a_time || Map_file != Curr_filename ||
                             Map_line != yylineno)) {
        free_maps();
    }
}

} // namespace

void begin_map()
{
    // Further maps on the same line are added to the list; those from any other line are dropped
    // first. The line is noted only when the list starts.
    if (Map_p != nullptr && (Map_file != Curr_filename || Map_line != yylineno)) {
        free_maps();
    }
    if (Map_p == nullptr) {
        Map_file = Curr_filename;
        Map_line = yylineno;
    }
    MAP *map_p = new MAP{};
    *End_map_p_p = map_p;
    begin_sv_list();
}

void map_item()
{
    MAP *map_p = *End_map_p_p;
    if (map_p == nullptr) {
        return;
    }
    MAPITEM *item_p = new MAPITEM{};
    // The map takes over the staff and voice list just collected, and begin_sv_list below starts a
    // new one for the next item.
    item_p->list_p = Svrangelist_p;
    MAPITEM **link_p_p = &map_p->list_p;
    // Items are added at the end, since their order decides which note of a chord they receive.
    while (*link_p_p != nullptr) {
        link_p_p = &(*link_p_p)->next;
    }
    *link_p_p = item_p;
    // The count of items is also the size of chord this map serves; map_groups looks it up by
    // comparing it with nnotes.
    map_p->count++;
    begin_sv_list();
    begin_range(PL_UNKNOWN);
}

void end_map()
{
    if (*End_map_p_p != nullptr) {
        End_map_p_p = &(*End_map_p_p)->next;
    }
    // Ranges inside the map were begun with an unknown place; from here on the line's own place
    // applies again.
    begin_range(Place);
}

void drop_maps()
{
    free_maps();
}

void link_groups()
{
    // Old maps have to go first, or map_groups would spread an ordinary line by the maps of an
    // earlier one. create_staffs then runs before linking, which looks the staffs up in
    // Staffmap_p.
    drop_stale_maps();
    create_staffs();
    Got_some_data = 1;
    Got_group = 1;
    if (Got_multirest != 0) {
        report_mix_error();
        free_maps();
        free_grpsyls(Curr_gs_list_p);
    } else if (map_groups() == 0) {
        do_link_groups();
    }
    // On each path above, the list has been freed or taken over by a voice, so this pointer must
    // not be used again.
    Curr_gs_list_p = nullptr;
    free_rlists();
}

SSV *get_dflt_timeunit_ssv()
{
    SSV *result_p = nullptr;
    bool reported = false;
    each_line_pair([&](int s, int v) {
        if (!valid_pair(s, v)) {
            return;
        }
        SSV *ssv_p = vvpath(s, v, TIMEUNIT);
        // Each pair is compared with the one before it, the extra time list included, and a
        // conflict is reported once per line. The record of the last valid pair is returned.
        if (result_p != nullptr && !reported &&
            (NE(ssv_p->timeunit, result_p->timeunit) ||
             !timelists_equal(ssv_p->extra_time_p, result_p->extra_time_p))) {
            yyerror("timeunit value must be the same for all staffs and voices being defined on the same input line");
            reported = true;
        }
        result_p = ssv_p;
    });
    // A line whose every staff was refused still needs a time unit; the
    // score's is the one in force for it.
    return result_p != nullptr ? result_p : &Score;
}

int timelists_equal(const TIMELIST *a_p, const TIMELIST *b_p)
{
    // Only the durations are compared, entry by entry. Two null lists are equal; lists of
    // different length are not, because one of them still has entries when the loop ends.
    for (; a_p != nullptr && b_p != nullptr; a_p = a_p->next, b_p = b_p->next) {
        if (NE(a_p->fulltime, b_p->fulltime)) {
            return 0;
        }
    }
    return a_p == nullptr && b_p == nullptr;
}

int is_tab_range()
{
    // Maps of an earlier line are dropped first, or the answer would come from their staffs. On a
    // mixed line the error is reported and the result is still 1.
    drop_stale_maps();
    int tab = 0, nontab = 0;
    each_line_pair([&](int s, int v) {
        if (!valid_pair(s, v)) {
            return;
        }
        if (is_tab_staff(s)) {
            tab = 1;
        } else {
            nontab = 1;
        }
    });
    if (tab && nontab) {
        yyerror("mixture of tab and non-tab staffs not allowed");
    }
    return tab;
}

int input_style(int staff, int voice)
{
    // Numbers outside the table count as voice input, so callers may ask about a pair that was
    // never checked.
    if (staff < 1 || staff > MAXSTAFFS || voice < 1 || voice > MAXVOICES) {
        return IS_VOICE_INPUT;
    }
    return Input_style[staff - 1][voice - 1];
}

void reset_input_style()
{
    std::memset(Input_style, 0, sizeof(Input_style));
}
