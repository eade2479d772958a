// Rolls: each roll statement becomes a pending roll of the measure; at the
// bar its beats are matched to the groups from its top voice down to its
// bottom voice, which get their place in the roll.

#include "music/roll.h"

#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/place.h"
#include "core/rangecheck.h"
#include "core/rational.h"
#include "core/spacetest.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "input/lex.h"

namespace {

struct ROLLOFFSET {
    float count = 0;                // the beat, counted from 1 in the time unit
    ROLLOFFSET *next = nullptr;
};

// One pending roll of the measure.
struct ROLLINFO {
    // Staff and voice numbers count from 1; top and bottom are equal for a roll within one voice.
    short topstaff = 0;
    short topvoice = 0;
    short botstaff = 0;
    short botvoice = 0;
    short rolldir = 0;              // UNKNOWN, UP, DOWN
    short error = 0;                // 1: incomplete or wrong; dropped at the bar
    int inputlineno = 0;
    const char *inputfile = nullptr;
    ROLLOFFSET *offsets = nullptr;  // newest first
    ROLLINFO *next = nullptr;
};

// The head is the roll being read: setrolldir, rollparam and rolloffset change just that one, so
// newROLLINFO has to come first. do_rolls empties the list at the bar.
ROLLINFO *Roll_list_p = nullptr;  // newest first

// Groups marked for the offset being applied, so that an offset abandoned
// part way leaves no roll without its end.
std::vector<GRPSYL *> Marked;

// Marks a group's place in a roll; a rest or space cannot be rolled.
void set_roll(GRPSYL *gs_p, int mark, const ROLLINFO *roll_p)
{
    // Inner groups were tested for notes by do_a_roll before the call, so just a first or lone
    // mark is tested here.
    if (gs_p->grpcont != NOTES && (mark == STARTITEM || mark == LONEITEM)) {
        l_yyerror(roll_p->inputfile, roll_p->inputlineno,
                  mark == STARTITEM ? "top visible chord of roll must not be rest or space"
                                    : "rolled chord must not be rest or space");
        return;
    }
    gs_p->roll = static_cast<short>(mark);
    gs_p->rolldir = roll_p->rolldir;
    Marked.push_back(gs_p);
}

// Undoes the marks of the current beat, as Marked is cleared before each one; beats applied
// earlier keep theirs. A group marked twice is listed twice and simply reset twice.
void unmark_all()
{
    for (GRPSYL *gs_p : Marked) {
        gs_p->roll = NOITEM;
        gs_p->rolldir = UNKNOWN;
    }
    Marked.clear();
}

// Applies one beat of one roll; top_mll_p is the top staff's STAFF node.
void do_a_roll(const ROLLINFO *roll_p, MAINLL *top_mll_p, double count)
{
    STAFF *top_p = top_mll_p->u.staff_p;
    GRPSYL *top_list_p = top_p->groups_p[roll_p->topvoice - 1];
    GRPSYL *top_gs_p = closestgroup(count, top_list_p, Score.timeden);
    if (top_gs_p == nullptr) {
        l_yyerror(roll_p->inputfile, roll_p->inputlineno, "no chord associated with roll");
        return;
    }
    // A top group with a mark was taken by an earlier roll or beat; stopping here leaves that mark
    // as it is.
    if (top_gs_p->roll != NOITEM) {
        l_yyerror(roll_p->inputfile, roll_p->inputlineno, "overlapping rolls not allowed");
        return;
    }
    if (roll_p->topstaff == roll_p->botstaff && roll_p->topvoice == roll_p->botvoice) {
        if (top_p->visible) {
            set_roll(top_gs_p, LONEITEM, roll_p);
        }
        return;
    }

    // The start time of the top group is the reference for the others, since the closest group in
    // another voice may start at another time.
    RATIONAL top_time = start_offset(top_list_p, top_gs_p);
    float top_scale = svpath(roll_p->topstaff, STAFFSCALE)->staffscale;
    // What the next visible group gets. It stays STARTITEM while the staffs passed are hidden, so
    // the first visible group starts the roll.
    int pending = STARTITEM;
    GRPSYL *last_visible_p = nullptr;
    if (top_p->visible) {
        set_roll(top_gs_p, STARTITEM, roll_p);
        pending = INITEM;
        last_visible_p = top_gs_p;
    }

    MAINLL *mll_p = top_mll_p;
    // The top voice is done, so the walk starts one voice below it; lower staffs start again from
    // voice 1.
    int voice = roll_p->topvoice + 1;
    for (;;) {
        STAFF *staff_p = mll_p->u.staff_p;
        int staffno = staff_p->staffno;
        int nvoices = staff_voices(staffno);
        // A bottom voice the staff does not have: the roll ends at its last voice.
        int last_voice = nvoices;
        if (staffno == roll_p->botstaff && roll_p->botvoice < last_voice) {
            last_voice = roll_p->botvoice;
        }
        for (; voice <= last_voice; voice++) {
            bool at_bottom = (staffno == roll_p->botstaff && voice == last_voice);
            // Hidden staffs are held to this too, and the marks made so far for this beat are
            // taken back.
            if (svpath(staffno, STAFFSCALE)->staffscale != top_scale) {
                l_yyerror(roll_p->inputfile, roll_p->inputlineno,
                          "roll cannot span staffs with differing staffscale values");
                unmark_all();
                return;
            }
            GRPSYL *list_p = staff_p->groups_p[voice - 1];
            GRPSYL *gs_p = closestgroup(count, list_p, Score.timeden);
            if (gs_p == nullptr) {
                l_yyerror(roll_p->inputfile, roll_p->inputlineno, "no chord associated with roll");
                unmark_all();
                return;
            }
            bool same_time = EQ(start_offset(list_p, gs_p), top_time);
            // Between the ends, a rest, a hidden staff or a group starting at another time is
            // passed over without a message; the bottom voice has to match in time.
            if (!at_bottom) {
                if (same_time && gs_p->grpcont == NOTES && staff_p->visible) {
                    set_roll(gs_p, pending, roll_p);
                    pending = INITEM;
                    last_visible_p = gs_p;
                }
                continue;
            }
            if (!same_time) {
                l_yyerror(roll_p->inputfile, roll_p->inputlineno,
                          "groups on top and bottom of roll are in different chords");
                unmark_all();
                return;
            }
            // With nothing visible above it, the bottom group is a roll of its own.
            if (staff_p->visible) {
                set_roll(gs_p, last_visible_p == nullptr ? LONEITEM : ENDITEM, roll_p);
            } else if (last_visible_p != nullptr) {
                // The bottom is hidden, so the last visible group is marked again to close the
                // roll. With staffs 1 to 3 and staff 3 hidden, staff 2 goes from INITEM to
                // ENDITEM; if staff 1 was the one visible group, its STARTITEM becomes LONEITEM.
                set_roll(last_visible_p,
                         last_visible_p->roll == STARTITEM ? LONEITEM : ENDITEM, roll_p);
            }
            return;
        }
        MAINLL *next_p = mll_p->next;
        // The staffs of a measure have to follow one another in the list, numbered without gaps,
        // and the walk may not go past the bottom staff.
        if (next_p == nullptr || next_p->str != S_STAFF ||
            next_p->u.staff_p->staffno != staffno + 1 || staffno >= roll_p->botstaff) {
            pfatal("main list messed up while doing rolls");
        }
        mll_p = next_p;
        voice = 1;
    }
}

// The roll must be off the list by now. Its offsets are freed with it, but inputfile is not, as
// that pointer was merely taken from Curr_filename.
void free_roll(ROLLINFO *roll_p)
{
    for (ROLLOFFSET *o_p = roll_p->offsets; o_p != nullptr;) {
        ROLLOFFSET *next_p = o_p->next;
        delete o_p;
        o_p = next_p;
    }
    delete roll_p;
}

}  // namespace

void newROLLINFO()
{
    ROLLINFO *roll_p = new ROLLINFO{};
    // Stays 1 until rollparam accepts a start, so a statement that does not get that far is
    // dropped by do_rolls.
    roll_p->error = 1;
    // Kept now because problems are reported at the bar, when the reader has moved on.
    roll_p->inputlineno = yylineno;
    roll_p->inputfile = Curr_filename;
    roll_p->next = Roll_list_p;
    Roll_list_p = roll_p;
}

void setrolldir(int dir)
{
    if (Roll_list_p != nullptr) {
        Roll_list_p->rolldir = static_cast<short>(dir);
    }
}

// A negative staff means that part is not given. The start sets both ends, so (1, 2, -1, -1) is a
// roll of staff 1 voice 2 alone, and (1, 2, 2, 1) runs from there to staff 2 voice 1.
void rollparam(int staff1, int voice1, int staff2, int voice2)
{
    ROLLINFO *roll_p = Roll_list_p;
    if (roll_p == nullptr) {
        return;
    }
    if (staff1 >= 0) {
        // Only the start clears the flag: the "to" part must not hide an
        // error in the start.
        roll_p->error = 0;
        if (rangecheck(staff1, 1, Score.staffs, "staff number")) {
            roll_p->topstaff = roll_p->botstaff = static_cast<short>(staff1);
        } else {
            roll_p->error = 1;
        }
        if (rangecheck(voice1, 1, 2, "roll voice number")) {
            roll_p->topvoice = roll_p->botvoice = static_cast<short>(voice1);
        } else {
            roll_p->error = 1;
        }
    }
    if (staff2 >= 0) {
        if (rangecheck(staff2, 1, Score.staffs, "ending staff number")) {
            roll_p->botstaff = static_cast<short>(staff2);
        } else {
            roll_p->error = 1;
        }
        if (rangecheck(voice2, 1, 2, "ending voice number")) {
            roll_p->botvoice = static_cast<short>(voice2);
        } else {
            roll_p->error = 1;
        }
        // Equal ends are allowed and give a roll of one voice; on the same staff the order of the
        // voices decides.
        if (roll_p->botstaff < roll_p->topstaff ||
            (roll_p->botstaff == roll_p->topstaff && roll_p->botvoice < roll_p->topvoice)) {
            yyerror("end of roll must be below beginning of roll");
            roll_p->error = 1;
        }
    }
}

void rolloffset(double beat)
{
    ROLLINFO *roll_p = Roll_list_p;
    if (roll_p == nullptr) {
        return;
    }
    // With timenum 4, beats up to 5 are taken and 5.5 is refused; one refused beat drops the whole
    // roll, its other beats included.
    if (beat > Score.timenum + 1) {
        yyerror("roll offset beyond end of measure");
        roll_p->error = 1;
        return;
    }
    ROLLOFFSET *o_p = new ROLLOFFSET{};
    o_p->count = static_cast<float>(beat);
    o_p->next = roll_p->offsets;
    roll_p->offsets = o_p;
}

// Works through the pending rolls and frees them, whether applied, in error or, with a null
// bar_mll_p, not applied at all. The next measure starts with an empty list.
void do_rolls(MAINLL *bar_mll_p)
{
    debug(4, "do_rolls lineno=%d", bar_mll_p != nullptr ? bar_mll_p->inputlineno : -1);
    // Oldest first: reverse the list, and each roll's offsets.
    ROLLINFO *oldest_p = nullptr;
    while (Roll_list_p != nullptr) {
        ROLLINFO *next_p = Roll_list_p->next;
        Roll_list_p->next = oldest_p;
        oldest_p = Roll_list_p;
        Roll_list_p = next_p;
    }
    while (oldest_p != nullptr) {
        ROLLINFO *roll_p = oldest_p;
        oldest_p = roll_p->next;
        if (!roll_p->error && bar_mll_p != nullptr) {
            MAINLL *top_mll_p = nullptr;
            int measure_staffs = 0;
            // The search stops at a bar, so it has to start before the one passed in.
            MAINLL *from_p = bar_mll_p->str == S_BAR ? bar_mll_p->prev : bar_mll_p;
            for (MAINLL *m_p = from_p; m_p != nullptr && m_p->str != S_BAR; m_p = m_p->prev) {
                if (m_p->str != S_STAFF) {
                    continue;
                }
                if (m_p->u.staff_p->staffno > measure_staffs) {
                    measure_staffs = m_p->u.staff_p->staffno;
                }
                if (m_p->u.staff_p->staffno == roll_p->topstaff) {
                    top_mll_p = m_p;
                }
            }
            // The roll was checked against the staffs in force when it was
            // given, which a score context before the measure's music may
            // have changed since.
            if (roll_p->botstaff > measure_staffs) {
                l_yyerror(roll_p->inputfile, roll_p->inputlineno,
                          "staff %d of roll is beyond the last staff (%d) of its measure",
                          roll_p->botstaff, measure_staffs);
                free_roll(roll_p);
                continue;
            }
            if (top_mll_p == nullptr) {
                pfatal("couldn't find staff information for roll");
            }
            ROLLOFFSET *offsets_p = nullptr;
            while (roll_p->offsets != nullptr) {
                ROLLOFFSET *next_p = roll_p->offsets->next;
                roll_p->offsets->next = offsets_p;
                offsets_p = roll_p->offsets;
                roll_p->offsets = next_p;
            }
            roll_p->offsets = offsets_p;
            for (ROLLOFFSET *o_p = offsets_p; o_p != nullptr; o_p = o_p->next) {
                Marked.clear();
                do_a_roll(roll_p, top_mll_p, o_p->count);
            }
            Marked.clear();
        }
        free_roll(roll_p);
    }
}
