// Bars and complete measures.  A bar line makes the BAR record, completes
// every staff of the measure (measure spaces, emptymeas texts, measure
// repeats, multirests), verifies and repairs every voice list, counts the
// measure and resets the per-measure state.  After parsing the piece is
// made to end with a proper final bar.
#include "music/bar.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/options.h"
#include "core/place.h"
#include "core/range.h"
#include "core/rangecheck.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "input/check.h"
#include "input/gram_state.h"
#include "input/noteopts.h"
#include "input/lex.h"
#include "input/timedssv.h"
#include "input/timesig.h"
#include "input/assign.h"
#include "input/parstssv.h"
#include "music/beaming.h"
#include "music/chordnotes.h"
#include "music/grpsyl.h"
#include "music/map.h"
#include "music/tuplet.h"
#include "text/istring.h"
#include "core/symtbl.h"
#include "music/lyrics.h"
#include "music/roll.h"
#include "music/rehearsal.h"
#include "music/parstuff.h"

// Nonzero once the measure holds ordinary music; add_multirest then refuses a multirest, and
// finish_bar clears it for the next measure.
int Got_group = 0;
// Takes three values: 0 for no multirest, 1 after add_multirest has filled the measure, 2 once
// report_mix_error has complained, so the message appears once per measure. A nonzero value also
// keeps do_bar from counting the measure again and proc_emptymeas from pushing text.
int Got_multirest = 0;
// Place of the next bar within an ending. bar_ending sets STARTITEM, which set_ending turns into
// INITEM once the bar has taken it, so later bars are marked as inside. bar_endending sets
// ENDITEM, which falls back to NOITEM in the same way.
int Endingloc = NOITEM;
// Cleared by bar_line when it has added a bar and set by set_ending, so a second ending on the
// same bar is reported.
int Got_ending = 0;
// Carries the dashed or dotted modifier of the preceding score's bar from bar_prec_type to
// bar_line, which stores it in the BAR of a repeatstart.
int Linetype = LINE_NORMAL;
// The two markers enclose the text that push_emptymeas hands to the scanner. is_internal_token
// compares against the same strings, so tokens made from them can be told from the user's input.
const char *const EM_begin_marker = "|||-.->>";
const char *const EM_end_marker = "<<-.-|||";
// Points at the parameter's own text, not at the pushed copy, while an expansion is in progress.
// Null means no expansion, and emptym_err then prints nothing.
const char *Curr_emptymeas = nullptr;
int EM_staff = 0;
int EM_voice = 0;

namespace {

// Stays 1 until do_bar has handled a bar that is not invisible, so the pickup test is made once
// for the piece.
int firstbar = 1;

// Accepted multirest lengths.
constexpr int MINMULTNUM = 2;
// A multirest is stored as its negated length in the short basictime, so the limit must stay
// within a short. The lower limit of 2 keeps the stored value below -1, which is the basictime of
// a measure space; fix_mrpt relies on that difference.
constexpr int MAXMULTNUM = 1000;

// The emptymeas text pushed into the scanner; its storage must outlive the
// scan, so it is released only by the next proc_emptymeas call.
char *EM_buffer = nullptr;

// The bar being completed (rolls are applied on it).
MAINLL *Curr_bar_mll_p = nullptr;

// Voices whose emptymeas text was already pushed in this measure.  A text
// that yields no list (a syntax error inside it) leaves the voice empty; it
// then gets a measure space instead of the same text again.
bool EM_tried[MAXSTAFFS + 1][MAXVOICES];

// Tuplets of large odd numbers can give times whose sum has no 32-bit
// fraction; that is the input's fault, so it is a counted error.
constexpr const char *Time_beyond_range =
    "rational overflow: time in measure adds up to a fraction beyond the range that can be handled (tuplet numbers too large)";

// Parameters whose change forbids a measure repeat right after it, with
// the keyword the message names (the general parameter-name table leaves
// several of these empty).
struct MRPT_SSV {
    int param;
    const char *name;
};
constexpr MRPT_SSV mrpt_ssv_list[] = {
    {TIME, "time"},         {DEFOCT, "defoct"},           {CLEF, "clef"},
    {TRANSPOSE, "transpose"}, {ADDTRANSPOSE, "addtranspose"}, {STAFFS, "staffs"},
};

// The measure duration in force.
RATIONAL meas_time()
{
    return Score.time;
}

void finish_bar();
void check4missing_voices();
void fix_mrpt(MAINLL *mll_p);
void fix_a_group_list(GRPSYL *gs_p, int staffno, int vno, const char *file, int line,
                      int mrptnum, TIMEDSSV **tssv_p_p, bool replay);
void chk_a_syl_list(GRPSYL *gs_p, const char *file, int line);

// The BAR node that ends the measure whose STAFF node is mll_p.
MAINLL *bar_after(MAINLL *mll_p)
{
    // fix_grpsyl_list uses this to reach the mid-measure changes, which hang on the bar. It works
    // because add_bar links the bar into the list before it completes the measure.
    for (; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_BAR) {
            return mll_p;
        }
    }
    return nullptr;
}

// Turns every voice list of the staff into a measure space.
void voices2spaces(MAINLL *mll_p)
{
    // The way out when fix_mrpt rejects a measure repeat: the voices become plain measure spaces,
    // so the later passes still find a measure of the right length. Voices without a list stay
    // null, which is_ms also accepts.
    STAFF *staff_p = mll_p->u.staff_p;
    for (int v = 0; v < MAXVOICES; v++) {
        if (staff_p->groups_p[v] != nullptr) {
            free_grpsyls(staff_p->groups_p[v]);
            staff_p->groups_p[v] = nullptr;
            add_meas_space(&staff_p->groups_p[v], staff_p->staffno, v + 1);
        }
    }
}

// A restart does not close a measure of music: it makes fresh STAFF records filled with measure
// spaces and leaves Meas_num alone. It is an error after music in the same measure or before there
// has been any music.
void restart_bar()
{
    if (List_of_staffs_p != nullptr) {
        yyerror("restart cannot be preceded by music data");
        // The measure is still completed so that no half-built state
        // reaches the next one.
        check4missing_voices();
        finish_bar();
        return;
    }
    if (Got_some_data == 0) {
        yyerror("restart cannot be used at the beginning");
        return;
    }
    // The bar node was appended already; the new STAFF nodes must stand
    // ahead of it, so it is moved after them.
    MAINLL *bar_mll_p = Mainlltc_p;
    create_staffs();
    check4missing_voices();
    // The move is made only when the tail really was the restart's bar and create_staffs has put
    // something after it.
    if (bar_mll_p != nullptr && bar_mll_p->str == S_BAR && bar_mll_p != Mainlltc_p) {
        MAINLL *last_p = Mainlltc_p;
        // Looks for the last STAFF from the end, since records of other kinds may stand behind it.
        // The bar must follow that STAFF, as bar_after searches forward from the staffs.
        while (last_p != nullptr && last_p->str != S_STAFF) {
            last_p = last_p->prev;
        }
        if (last_p != nullptr && last_p != bar_mll_p) {
            unlinkMAINLL(bar_mll_p);
            insertMAINLL(bar_mll_p, last_p);
        }
    }
    finish_bar();
}

// Every voice of every staff that got no list gets a measure space; then
// the measure-repeat rules are applied to the staff.
void check4missing_voices()
{
    if (List_of_staffs_p == nullptr) {
        create_staffs();
    }
    MAINLL *mll_p = List_of_staffs_p;
    for (int s = 1; s <= Score.staffs; s++) {
        if (mll_p == nullptr || mll_p->str != S_STAFF || mll_p->u.staff_p->staffno != s) {
            // After an earlier input error the staff list may be incomplete, so the check gives up
            // quietly. Without such an error a gap in the list is an internal fault and fatal.
            if (Errorcount > 0) {
                return;
            }
            pfatal("info about staff %d not in list", s);
        }
        STAFF *staff_p = mll_p->u.staff_p;
        int nv = staff_voices(s);
        for (int v = 1; v <= nv; v++) {
            if (staff_p->groups_p[v - 1] == nullptr) {
                add_meas_space(&staff_p->groups_p[v - 1], s, v);
            }
        }
        // Runs after the voices of this staff have been filled, so that a repeat in one voice is
        // judged against measure spaces in the others.
        fix_mrpt(mll_p);
        mll_p = mll_p->next;
    }
}

// Cross-staff beams toward the staff above must each be matched by one from
// the staff above toward this one.
void chk_crossbeam_balance()
{
    // Indexed directly by staff number, with entry 0 unused. below_count[s] holds the beams that
    // another staff sends down to staff s, above_count[s] those that staff s sends up.
    int below_count[MAXSTAFFS + 2] = {};
    int above_count[MAXSTAFFS + 2] = {};
    MAINLL *first_p[MAXSTAFFS + 2] = {};
    for (MAINLL *mll_p = List_of_staffs_p; mll_p != nullptr && mll_p->str == S_STAFF;
         mll_p = mll_p->next) {
        STAFF *staff_p = mll_p->u.staff_p;
        int s = staff_p->staffno;
        if (s < 1 || s > MAXSTAFFS) {
            continue;
        }
        first_p[s] = mll_p;
        for (int v = 0; v < MAXVOICES; v++) {
            // Visibility is looked up only for a voice with a cross-staff beam.
            bool crossing = false;
            for (GRPSYL *gs_p = staff_p->groups_p[v]; gs_p != nullptr && !crossing;
                 gs_p = gs_p->next) {
                crossing = gs_p->beamloc == STARTITEM && gs_p->beamto != CS_SAME;
            }
            if (!crossing || vvpath(s, v + 1, VISIBLE)->visible == 0) {
                continue;
            }
            for (GRPSYL *gs_p = staff_p->groups_p[v]; gs_p != nullptr; gs_p = gs_p->next) {
                if (gs_p->beamloc != STARTITEM) {
                    continue;
                }
                if (gs_p->beamto == CS_BELOW) {
                    // chk_crossbeam is called with the zero-based voice index in vno, and the
                    // one-based number is put back straight after. Leaving it out would give the
                    // group a wrong voice in whatever reads vno next.
                    gs_p->vno = v;
                    int other = chk_crossbeam(gs_p, mll_p);
                    gs_p->vno = v + 1;
                    // The result is used as the number of the staff the beam reaches; a value
                    // outside 1..MAXSTAFFS counts for no staff and must not index the array.
                    if (other > 0 && other <= MAXSTAFFS) {
                        below_count[other]++;
                    }
                } else if (gs_p->beamto == CS_ABOVE) {
                    above_count[s]++;
                }
            }
        }
    }
    for (int s = 1; s <= MAXSTAFFS; s++) {
        // Only a surplus of upward beams is reported here. If staff 2 has two 'with staff above'
        // beams and one beam from above reaches it, 2 > 1 gives the error; the opposite surplus
        // passes this test.
        if (first_p[s] != nullptr && above_count[s] > below_count[s]) {
            l_yyerror(first_p[s]->inputfile, first_p[s]->inputlineno,
                      "'bm with staff above' has no visible matching 'bm with staff below' (may be missing, invisible, or on wrong voice)");
        }
    }
}

// Closes the measure for both normal bars and restarts. The lists are repaired before rolls and
// stuff are handled, since those steps need final groups and times, and the per-measure state is
// cleared last because the earlier steps still read it.
void finish_bar()
{
    for (MAINLL *mll_p = List_of_staffs_p; mll_p != nullptr && mll_p->str == S_STAFF;
         mll_p = mll_p->next) {
        fix_grpsyl_list(mll_p);
        // Read after fix_grpsyl_list, which has by then applied the mid-measure changes, so the
        // staff takes the visibility in force at the end of its measure.
        mll_p->u.staff_p->visible = svpath(mll_p->u.staff_p->staffno, VISIBLE)->visible;
    }
    do_rolls(Curr_bar_mll_p != nullptr ? Curr_bar_mll_p : Mainlltc_p);
    Tuplet_state = 0;
    meas_stuff_chk();
    // A null list is the sign that no measure is open: add_bar, check4missing_voices and
    // proc_emptymeas create new STAFF records when they see it. The records themselves stay in the
    // main list.
    List_of_staffs_p = nullptr;
    Got_multirest = 0;
    Got_group = 0;
    reset_input_style();
    lyr_new_bar();
    std::memset(EM_tried, 0, sizeof(EM_tried));
}

// Is parameter `param` set by every voice of the staff?
int voices_override(int staffno, int param)
{
    // Returns 1 only when each voice in use has its own setting, since one voice without it still
    // follows the staff or score value. Voice is indexed from zero, hence the two subtractions.
    int nv = staff_voices(staffno);
    for (int v = 1; v <= nv; v++) {
        if (Voice[staffno - 1][v - 1].used[param] != 1) {
            return 0;
        }
    }
    return 1;
}

// Parameter changes between the previous measure of this staff and this one
// that a measure repeat cannot follow.  Returns 1 when one was reported.
int chk_mrpt_ssv_interactions(MAINLL *prevstaff_p, MAINLL *mll_p)
{
    int staffno = mll_p->u.staff_p->staffno;
    int bad = 0;
    // Walks the records strictly between the two STAFF records, so just the parameter changes made
    // since the previous measure of this staff are seen.
    for (MAINLL *m_p = prevstaff_p->next; m_p != nullptr && m_p != mll_p; m_p = m_p->next) {
        if (m_p->str != S_SSV) {
            continue;
        }
        SSV *ssv_p = m_p->u.ssv_p;
        for (const MRPT_SSV &entry : mrpt_ssv_list) {
            int param = entry.param;
            if (ssv_p->used[param] == 0) {
                continue;
            }
            int report = 0;
            // A change matters only if it reaches this staff. A score change is hidden by a staff
            // setting or by settings in all its voices, a staff change by the voices alone, and a
            // voice change on this staff is hidden by nothing.
            switch (ssv_p->context) {
            case C_SCORE:
                report = Staff[staffno - 1].used[param] != 1 && !voices_override(staffno, param);
                break;
            case C_STAFF:
                report = ssv_p->staffno == staffno && !voices_override(staffno, param);
                break;
            case C_VOICE:
                report = ssv_p->staffno == staffno;
                break;
            default:
                pfatal("bad context in mrpt/ssv check");
            }
            if (report) {
                l_yyerror(mll_p->inputfile, mll_p->inputlineno, "can't use mrpt after %s change",
                          entry.name);
                bad = 1;
            }
        }
    }
    return bad;
}

// Measure repeats of one staff: checked against the previous measure, then
// numbered, or (MIDI) replaced by a copy of the previous measure.
void fix_mrpt(MAINLL *mll_p)
{
    STAFF *staff_p = mll_p->u.staff_p;
    int any = 0;
    for (int v = 0; v < MAXVOICES; v++) {
        if (is_mrpt(staff_p->groups_p[v])) {
            any = 1;
        }
    }
    if (!any) {
        return;
    }
    // Each voice must be a repeat or a measure space. A voice with no list passes through is_ms,
    // so gs_p is not null when the message reads its file and line.
    for (int v = 0; v < MAXVOICES; v++) {
        GRPSYL *gs_p = staff_p->groups_p[v];
        if (!is_mrpt(gs_p) && !is_ms(gs_p)) {
            l_yyerror(gs_p->inputfile, gs_p->inputlineno,
                      "if one voice is mrpt, other voices cannot contain notes or rests");
            voices2spaces(mll_p);
            return;
        }
    }
    // The lookup across the bar goes by the group's own staff and voice,
    // which the voice's list does not carry yet at this point.
    for (int v = 0; v < MAXVOICES; v++) {
        for (GRPSYL *g_p = staff_p->groups_p[v]; g_p != nullptr; g_p = g_p->next) {
            g_p->staffno = staff_p->staffno;
            g_p->vno = v + 1;
        }
    }
    GRPSYL *first_p = staff_p->groups_p[0];
    // Finds the voice that really holds the repeat, for the position in the messages. With a space
    // in voice 1 and the repeat in voice 2, the first pass yields voice 1 again, the second yields
    // voice 2, and the loop stops.
    GRPSYL *rpt_p = first_p;
    for (int v = 0; v < MAXVOICES && !is_mrpt(rpt_p); v++) {
        rpt_p = staff_p->groups_p[v];
    }
    // prevgrpsyl moves pos_p to the STAFF record where it found the previous group. That record is
    // then the measure being repeated and the start of the parameter check.
    MAINLL *pos_p = mll_p;
    GRPSYL *prev_p = first_p != nullptr ? prevgrpsyl(first_p, &pos_p) : nullptr;
    if (prev_p == nullptr) {
        l_yyerror(rpt_p->inputfile, rpt_p->inputlineno, "mrpt cannot be used on the first measure");
        voices2spaces(mll_p);
        return;
    }
    // A basictime below -1 is a multirest, stored as its negated length: -4 for four measures. A
    // measure space has -1 and may be repeated.
    if (prev_p->basictime < -1) {
        l_yyerror(rpt_p->inputfile, rpt_p->inputlineno,
                  "mrpt cannot be used in measure after multirest");
        voices2spaces(mll_p);
        return;
    }
    STAFF *prevstaff_p = pos_p->u.staff_p;
    // The number counts the measure that is repeated as the first, so the first mrpt gets 2, the
    // next one 3, and so on. Zero means the measure is no repeat.
    staff_p->mrptnum = prevstaff_p->mrptnum != 0 ? prevstaff_p->mrptnum + 1 : 2;
    if (chk_mrpt_ssv_interactions(pos_p, mll_p)) {
        // Back to 0 before the voices become spaces; otherwise a repeat in the next measure would
        // go on counting from a measure that is no longer one.
        staff_p->mrptnum = 0;
        voices2spaces(mll_p);
        return;
    }
    if (Doing_MIDI) {
        for (int v = 0; v < MAXVOICES; v++) {
            if (staff_p->groups_p[v] == nullptr) {
                continue;
            }
            free_grpsyls(staff_p->groups_p[v]);
            staff_p->groups_p[v] = nullptr;
            if (prevstaff_p->groups_p[v] != nullptr) {
                // For playback the notes must really be there, so the voice gets its own copy of
                // the previous measure's list. That measure may itself be a filled-in repeat, so a
                // run of repeats copies from measure to measure.
                GRPSYL *copy_p = clone_gs_list(prevstaff_p->groups_p[v], 1);
                copy_p->prev = nullptr;
                for (GRPSYL *g_p = copy_p; g_p != nullptr; g_p = g_p->next) {
                    g_p->breakbeam = 0;
                }
                staff_p->groups_p[v] = copy_p;
            } else {
                add_meas_space(&staff_p->groups_p[v], staff_p->staffno, v + 1);
            }
        }
        // Both STAFF records now point at one and the same stuff list. Relinking or freeing items
        // through one of them would also affect the other.
        staff_p->stuff_p = prevstaff_p->stuff_p;
    } else {
        for (int v = 0; v < MAXVOICES; v++) {
            GRPSYL *gs_p = staff_p->groups_p[v];
            if (gs_p != nullptr) {
                // For printing, each voice that has a list, measure spaces too, becomes a
                // measure-long note group without notes, the form that is_mrpt recognizes.
                gs_p->grpcont = NOTES;
                gs_p->is_meas = 1;
                free_notelist(gs_p);
            }
        }
    }
}

// Automatic beaming of grace groups: runs of grace eighths or shorter.
void grace_autobeam(GRPSYL *gs_p)
{
    // basictime grows as notes get shorter: 4 is a quarter and 8 an eighth, so > 4 means an eighth
    // or shorter. A grpvalue of zero marks a grace.
    auto short_grace = [](const GRPSYL *g_p) {
        return g_p != nullptr && g_p->grpvalue == ZERO && g_p->basictime > 4;
    };
    if (gs_p->beamloc != NOITEM || !short_grace(gs_p) || !short_grace(gs_p->next)) {
        return;
    }
    // The run before this group already has its beam. This can arise when check_grace has just
    // changed a quarter in a mixed run to an eighth, which makes it look like the start of a new
    // run.
    if (gs_p->prev != nullptr && short_grace(gs_p->prev) && gs_p->prev->beamloc != NOITEM) {
        return;
    }
    // The whole run is marked from its first group. Three grace eighths become STARTITEM, INITEM
    // and ENDITEM, and the later calls for the second and third return at once because beamloc is
    // set.
    gs_p->beamloc = STARTITEM;
    GRPSYL *g_p = gs_p->next;
    while (short_grace(g_p->next)) {
        g_p->beamloc = INITEM;
        g_p = g_p->next;
    }
    g_p->beamloc = ENDITEM;
}

int is_grace_notes(const GRPSYL *gs_p)
{
    return gs_p != nullptr && gs_p->grpvalue == ZERO;
}

// Reports what a grace group may not have and repairs some of it, so that beaming and stems get
// consistent values. Besides the group itself it looks at its neighbours in the voice, so prev and
// next must already be linked.
void check_grace(GRPSYL *gs_p, const char *file, int line)
{
    if (gs_p->dots > 0) {
        l_yyerror(file, line, "can't have dots on grace notes");
    } else if (gs_p->slash_alt == 1 &&
               (is_grace_notes(gs_p->prev) || is_grace_notes(gs_p->next))) {
        l_yyerror(file, line, "slash only allowed on individual (non-beamed) grace note chord");
    } else if (gs_p->slash_alt > 1) {
        l_yyerror(file, line, "only 1 slash allowed on grace note");
    }
    if (gs_p->basictime < 4) {
        l_yyerror(file, line, "grace note must be quarter note or shorter");
    }
    if (gs_p->basictime == 4 && ((is_grace_notes(gs_p->prev) && gs_p->prev->basictime > 4) ||
                                 (is_grace_notes(gs_p->next) && gs_p->next->basictime > 4))) {
        l_yyerror(file, line, "can't mix quarter and shorter grace notes");
        // After the error the quarter is treated as an eighth, so that it agrees with the shorter
        // neighbour that triggered the message.
        gs_p->basictime = 8;
    }
    int bend = 0;
    // On a tablature staff a nonzero octave in a note of this group counts as a bend. On other
    // staffs the flag sits on the notes the bend starts from, so the previous group is searched.
    if (is_tab_staff(gs_p->staffno)) {
        for (int n = 0; n < gs_p->nnotes; n++) {
            if (gs_p->notelist[n].octave != 0) {
                bend = 1;
            }
        }
    } else if (gs_p->prev != nullptr) {
        for (int n = 0; n < gs_p->prev->nnotes; n++) {
            if (gs_p->prev->notelist[n].is_bend) {
                bend = 1;
            }
        }
    }
    if (bend) {
        l_yyerror(file, line, "can't have bend on grace note");
    }
    if (gs_p->next == nullptr) {
        l_yyerror(file, line, "grace note cannot be last thing in measure");
    }
    if (gs_p->beamloc == STARTITEM) {
        l_yyerror(file, line, "custom beaming not allowed on grace notes");
    }
    // Stem lengths of a run of graces are checked from its first group.
    if (!is_grace_notes(gs_p->prev) && is_grace_notes(gs_p->next)) {
        GRPSYL *last_p = gs_p;
        while (is_grace_notes(last_p->next)) {
            last_p = last_p->next;
        }
        // Covers the groups strictly between the first and last grace of the run. A negative
        // stemlen means that no length was given, so -1.0 withdraws the user's value after the
        // warning.
        for (GRPSYL *g_p = gs_p->next; g_p != last_p; g_p = g_p->next) {
            if (g_p->stemlen >= 0.0) {
                l_warning(file, line,
                          "stem length cannot be specified in the middle of a series of grace notes");
                g_p->stemlen = -1.0;
            }
        }
        if ((gs_p->stemlen >= 0.0) != (last_p->stemlen >= 0.0)) {
            l_warning(file, line,
                      "stem length must be specified on both first and last grace or on neither");
            gs_p->stemlen = -1.0;
            last_p->stemlen = -1.0;
        }
    }
}

int is_rest_or_space(const GRPSYL *gs_p)
{
    return gs_p->grpcont == REST || gs_p->grpcont == SPACE;
}

// Checks of an "alt" pair starting at gs_p; returns 0 when the group's own
// time must not be added (no second group).
int check_alt(GRPSYL *gs_p, const char *file, int line)
{
    // A negative slash_alt marks the first chord of the pair; its partner is simply the next
    // group. The faults found here are counted errors, and the times are halved only if the first
    // chain of tests finds none.
    GRPSYL *next_p = gs_p->next;
    if (next_p == nullptr) {
        l_yyerror(file, line, "cannot specify 'alt' on last group in measure");
        return 0;
    }
    if (gs_p->grpvalue == ZERO || next_p->grpvalue == ZERO) {
        l_yyerror(file, line, "can't use 'alt' on grace notes");
    } else if (NE(gs_p->fulltime, next_p->fulltime)) {
        l_yyerror(file, line, "groups in 'alt' pair must have identical time values");
    } else if (gs_p->grpsize != next_p->grpsize) {
        l_yyerror(file, line, "can't mix normal and cue notes for 'alt'");
    } else if (next_p->slash_alt < 0) {
        l_yyerror(file, line, "can't have 'alt' on consecutive chords");
    } else if (next_p->slash_alt > 0) {
        l_yyerror(file, line, "can't have 'slash' on second chord of 'alt' pair");
    } else if (is_rest_or_space(gs_p) || is_rest_or_space(next_p)) {
        l_yyerror(file, line, "'alt' must be preceded and followed by notes, not rest or space");
    } else {
        // The two chords share the time of one. Two written halves become 1/4 each, so the pair
        // adds 1/2 to the measure. The second group is changed before the caller's loop reaches
        // it, so its time is not halved twice.
        gs_p->fulltime = rmul(gs_p->fulltime, One_half);
        next_p->fulltime = rmul(next_p->fulltime, One_half);
    }
    if (gs_p->stemdir != next_p->stemdir) {
        l_yyerror(file, line, "'alt' pair chords must have identical stem directions");
    }
    if (gs_p->beamto != CS_SAME) {
        l_yyerror(file, line, "'alt' not allowed on cross-staff beams");
    }
    return 1;
}

void check_slashes(GRPSYL *gs_p)
{
    // m starts from the note value and doubles for each slash after the first. The number of its
    // trailing zero bits is the largest number of dots allowed: a half note with one slash has m =
    // 4, two zero bits, so two dots pass and three do not.
    int m;
    switch (gs_p->basictime) {
    case 0: m = 16; break;
    case 1: m = 8; break;
    case 2: m = 4; break;
    default: m = 2; break;
    }
    // Doubling at most 8 times keeps m within 16 bits.
    for (int s = 1; s < gs_p->slash_alt && m != 0; s++) {
        // The mask turns m into 0 once its single bit leaves the low 16 bits. Starting from 2,
        // that takes 15 doublings, which means 16 slashes, and the test below then reports too
        // many.
        m = (m << 1) & 0xffff;
    }
    if (m == 0) {
        yyerror("too many slashes");
    } else {
        int low = 0;
        while (((m >> low) & 1) == 0) {
            low++;
        }
        if (low < gs_p->dots) {
            yyerror("illegal number of slashes");
        }
    }
    if (gs_p->beamto != CS_SAME) {
        yyerror("'slash' not allowed on cross-staff beams");
    }
}

// Verifies and repairs one voice's list; tssv_p_p walks the bar's
// mid-measure changes as the time reaches them.
void fix_a_group_list(GRPSYL *list_p, int staffno, int vno, const char *file, int line,
                      int mrptnum, TIMEDSSV **tssv_p_p, bool)
{
    debug(4, "fix_a_group_list file=%s lineno=%d staffno=%d vno=%d", file ? file : "", line,
          staffno, vno);
    RATIONAL sum = Zero;
    bool sum_ok = true;
    int defoct = vvpath(staffno, vno, DEFOCT)->defoct;
    Doing_tab_staff = is_tab_staff(staffno);
    int lines = svpath(staffno, STAFFLINES)->stafflines;
    TIMEDSSV *tssv_p = *tssv_p_p;

    for (GRPSYL *gs_p = list_p; gs_p != nullptr; gs_p = gs_p->next) {
        gs_p->staffno = staffno;
        gs_p->vno = vno;
        // Applies the changes that fall at or before the start of this group, so a change at 1/4
        // already holds for the group that begins there. The default octave must be fetched again,
        // as the change may have replaced it.
        while (tssv_p != nullptr && LE(tssv_p->time_off, sum)) {
            asgnssv(&tssv_p->ssv);
            defoct = vvpath(staffno, vno, DEFOCT)->defoct;
            tssv_p = tssv_p->next;
        }
        // The letter h stands here for a first group that was given no note. A one-line staff that
        // is not tablature has just one place for a note, so c is filled in; other staffs need a
        // real note.
        if (gs_p->nnotes == 1 && gs_p->notelist[0].letter == 'h') {
            if (!Doing_tab_staff && lines == 1) {
                gs_p->notelist[0].letter = 'c';
            } else {
                l_yyerror(file, line, "must have note(s) specified for first group in bar");
            }
        }
        // A repeated measure skips these steps: for MIDI its groups are copies from a measure that
        // has already been through them, and for printing they hold no notes.
        if (mrptnum == 0) {
            fix_strlist(gs_p, file, line);
            if (Doing_tab_staff) {
                fix_frets(gs_p);
            } else {
                resolve_octaves(gs_p, defoct);
            }
        }
        if (lines == 1 && gs_p->nnotes > 1) {
            l_warning(file, line, "more than one note in chord on 1-line staff");
        }
        sort_notes(gs_p, file, line);
        if (gs_p->grpsize == SMALL) {
            for (int n = 0; n < gs_p->nnotes; n++) {
                gs_p->notelist[n].notesize = SMALL;
            }
        }
        if (gs_p->grpcont == REST && gs_p->prev != nullptr &&
            gs_p->prev->grpvalue == ZERO && gs_p->prev->grpcont == NOTES) {
            l_yyerror(file, line, "can't have grace notes before rest");
        }
        if (is_rest_or_space(gs_p) && gs_p->stemlen >= 0.0) {
            gs_p->stemlen = 0.0;
        }
        int mrpt = is_mrpt(gs_p);
        if (mrpt) {
            if (gs_p->nwith > 0 || gs_p->grpvalue == ZERO || gs_p->headshape != 0 ||
                gs_p->grpsize == SMALL || gs_p->stemlen >= 0.0 || gs_p->stemdir != UNKNOWN ||
                gs_p->slash_alt > 0) {
                l_yyerror(file, line,
                          "can't specify items in [ ] with measure repeat (except padding and tag)");
            }
            if (gs_p->slash_alt < 0) {
                l_yyerror(file, line, "can't specify alt with measure repeat");
            }
            if (gs_p->tie) {
                l_yyerror(file, line, "can't specify tie with measure repeat");
            }
        }
        int add_time = 1;
        if (gs_p->grpvalue == ZERO && !mrpt) {
            // Graces take no time of the measure, so their fulltime must be zero before the sum is
            // formed below.
            gs_p->fulltime = Zero;
            // The order matters: check_grace takes STARTITEM as custom beaming by the user, while
            // grace_autobeam sets that same value itself.
            check_grace(gs_p, file, line);
            grace_autobeam(gs_p);
        }
        if (gs_p->slash_alt < 0 && !mrpt) {
            add_time = check_alt(gs_p, file, line);
        }
        if (gs_p->slash_alt > 0 && gs_p->grpvalue != ZERO && !mrpt) {
            check_slashes(gs_p);
        }
        if (gs_p->next == nullptr &&
            (gs_p->beamloc == STARTITEM || gs_p->beamloc == INITEM)) {
            yyerror("missing ebm");
        }
        if (gs_p->is_meas && (gs_p->prev != nullptr || gs_p->next != nullptr)) {
            yyerror("measure duration item must be the only thing in the measure");
        }
        // radd_fits stores the new total in sum or reports that it cannot be represented. After a
        // failure sum is no longer a usable time, so sum_ok turns off further adding, the padding
        // and the comparison with the time signature, and the error is given once.
        if (add_time && sum_ok && !radd_fits(sum, gs_p->fulltime, &sum)) {
            l_yyerror(file, line, "%s", Time_beyond_range);
            sum_ok = false;
        }
    }
    *tssv_p_p = tssv_p;

    RATIONAL meas = meas_time();
    RATIONAL missing = Zero;
    // Works out the time to be padded while a failure can still be reported as an input error.
    // With 3/4 of music in 4/4, missing becomes 1/4.
    if (sum_ok && LT(sum, meas) && !rsub_fits(meas, sum, &missing)) {
        l_yyerror(file, line, "%s", Time_beyond_range);
        sum_ok = false;
    }
    // A lone measure-long item, such as a measure space, is complete by definition and is neither
    // padded nor compared with the time signature.
    if (sum_ok && !(list_p != nullptr && list_p->next == nullptr && list_p->is_meas)) {
        if (LT(sum, meas)) {
            l_warning(file, line,
                      "time in measure (%ld/%ld) does not add up to time signature; adding space at end to compensate",
                      (long)sum.n, (long)sum.d);
            GRPSYL *last_p = list_p;
            while (last_p != nullptr && last_p->next != nullptr) {
                last_p = last_p->next;
            }
            if (last_p != nullptr) {
                GRPSYL *pad_p = newGRPSYL(GROUP);
                pad_p->inputfile = last_p->inputfile;
                pad_p->inputlineno = last_p->inputlineno;
                pad_p->grpcont = SPACE;
                pad_p->staffno = staffno;
                pad_p->vno = vno;
                pad_p->prev = last_p;
                last_p->next = pad_p;
                // filltime may need several groups to express the time, so staff and voice are set
                // along the whole chain from pad_p on.
                filltime(pad_p, missing);
                for (GRPSYL *g_p = pad_p; g_p != nullptr; g_p = g_p->next) {
                    g_p->staffno = staffno;
                    g_p->vno = vno;
                }
            }
        } else if (GT(sum, meas)) {
            l_yyerror(file, line, "time in measure (%ld/%ld) adds up to more than the time signature",
                      (long)sum.n, (long)sum.d);
        }
    }
    // Done after padding, so the beaming sees a list that fills the measure. Beaming given by the
    // user for this voice turns the automatic kind off altogether; otherwise normal and cue-size
    // groups are beamed in separate passes.
    if (list_p != nullptr && !has_cust_beaming(list_p)) {
        do_beaming(list_p, NORMAL, staffno, vno);
        do_beaming(list_p, SMALL, staffno, vno);
        set_alt_beams(list_p);
    }
    for (GRPSYL *gs_p = list_p; gs_p != nullptr; gs_p = gs_p->next) {
        // A slope within 0.01 of 90 is taken as not given. This test comes after the automatic
        // beaming, so a slope is also accepted on the first chord of a beam made there.
        if (gs_p->beamslope > 90.01 || gs_p->beamslope < 89.99) {
            if (gs_p->beamloc != STARTITEM) {
                l_yyerror(file, line, "slope can only be specified on the first chord of a beam");
            } else if (gs_p->grpcont == SPACE && gs_p->beamto != CS_SAME) {
                l_yyerror(file, line,
                          "on cross-staff beam, specify slope on staff with notes, not with space");
            } else if (gs_p->grpcont == SPACE) {
                l_yyerror(file, line, "slope can't be specified on space");
            }
        }
    }
}

// The counterpart for lyrics of the time check on groups: a total that is too short is padded with
// a space at the end, one that is too long is an error, and one that cannot be represented ends
// the check.
void chk_a_syl_list(GRPSYL *gs_p, const char *file, int line)
{
    RATIONAL sum = Zero;
    GRPSYL *last_p = nullptr;
    for (GRPSYL *g_p = gs_p; g_p != nullptr; g_p = g_p->next) {
        if (!radd_fits(sum, g_p->fulltime, &sum)) {
            l_yyerror(file, line, "%s", Time_beyond_range);
            return;
        }
        last_p = g_p;
    }
    RATIONAL meas = meas_time();
    RATIONAL missing = Zero;
    if (LT(sum, meas) && !rsub_fits(meas, sum, &missing)) {
        l_yyerror(file, line, "%s", Time_beyond_range);
        return;
    }
    if (LT(sum, meas)) {
        l_warning(file, line,
                  "time in measure (%ld/%ld) does not add up to time signature; adding space at end to compensate",
                  (long)sum.n, (long)sum.d);
        if (last_p != nullptr) {
            GRPSYL *pad_p = newGRPSYL(SYLLABLE);
            pad_p->inputfile = last_p->inputfile;
            pad_p->inputlineno = last_p->inputlineno;
            pad_p->grpcont = SPACE;
            pad_p->staffno = last_p->staffno;
            pad_p->vno = last_p->vno;
            pad_p->prev = last_p;
            last_p->next = pad_p;
            filltime(pad_p, missing);
        }
    } else if (GT(sum, meas)) {
        l_yyerror(file, line, "time in measure (%ld/%ld) adds up to more than time signature",
                  (long)sum.n, (long)sum.d);
    }
}

// Pushes the scanner text of one empty voice.
void push_emptymeas(int staffno, int voice, const char *text)
{
    // Builds the text as begin marker, staff and voice prefix, the parameter value, a newline and
    // the end marker. For staff 2, voice 1 the prefix is "  2 1:", so the value is parsed like a
    // line of music input for that voice.
    std::string s;
    char num[32];
    std::snprintf(num, sizeof(num), "%3d %d:", staffno, voice);
    s += EM_begin_marker;
    s += num;
    s += text;
    s += '\n';
    s += EM_end_marker;
    // The scanner reads the buffer in place; two reserved bytes at the end.
    size_t len = s.size() + 2;
    EM_buffer = new (std::nothrow) char[len];
    if (EM_buffer == nullptr) {
        l_no_mem("grpsyl", __LINE__);
    }
    // The string object dies at the end of this function while the scanner goes on reading, so the
    // text must live in the separate buffer, which release_emptymeas frees.
    std::memcpy(EM_buffer, s.data(), s.size());
    EM_buffer[s.size()] = '\0';
    EM_buffer[s.size() + 1] = '\0';
    Curr_emptymeas = text;
    EM_staff = staffno;
    EM_voice = voice;
    new_lexstrbuff(EM_buffer, (int)len);
}

// Releases the text pushed last.  Normally the scanner still has it on top
// (the grammar asks for the next text right after the end marker); after a
// syntax error inside the text the parser skipped the rest of the bar line,
// the scanner ran to the text's end and dropped it already.
void release_emptymeas()
{
    if (EM_buffer != nullptr) {
        if (top_is_strbuff()) {
            // The scanner has to let go of the buffer before the memory is deleted. If it no
            // longer has a string buffer on top, popping here would remove the user's input
            // instead.
            del_lexbuff();
        }
        delete[] EM_buffer;
        EM_buffer = nullptr;
    }
    Curr_emptymeas = nullptr;
}

} // namespace

// Makes the BAR, links it into the main list and then completes the measure through do_bar.
// Linking and the sorted mid-measure changes must come before do_bar, because fix_grpsyl_list
// finds the bar from the staffs and reads timedssv from it.
MAINLL *add_bar(int bartype, int linetype, int endingloc, MAINLL *where_p)
{
    MAINLL *mll_p = newMAINLLstruct(S_BAR, yylineno);
    BAR *bar_p = mll_p->u.bar_p;
    bar_p->bartype = bartype;
    bar_p->endingloc = endingloc;
    bar_p->linetype = LINE_NORMAL;
    if (linetype == LINE_DOTTED || linetype == LINE_DASHED) {
        if (bartype == SINGLEBAR || bartype == DOUBLEBAR) {
            bar_p->linetype = linetype;
        } else {
            warning("dashed/dotted only allowed on bar or dblbar; ignoring");
        }
    } else if (linetype != LINE_NORMAL) {
        yyerror("bar modifier can only be 'dashed' or 'dotted'");
    }
    // A measure that got no input still needs its STAFF records, and they
    // must stand ahead of the bar.
    if (bartype != RESTART && List_of_staffs_p == nullptr) {
        // Compared before create_staffs moves the tail. With the old position the bar would land
        // ahead of the new STAFF records and the measure would have no bar after it.
        bool at_tail = where_p == Mainlltc_p;
        create_staffs();
        if (at_tail) {
            where_p = Mainlltc_p;
        }
    }
    insertMAINLL(mll_p, where_p);
    Curr_bar_mll_p = mll_p;
    bar_p->timedssv = tssv_sort();
    do_bar(bartype);
    return mll_p;
}

// Completes the open measure in a fixed order: voices are filled first, then lyrics and
// cross-staff beams, then the measure count. finish_bar comes last because it clears the staff
// list and Got_multirest, which the earlier steps read.
void do_bar(int bartype)
{
    debug(2, "do_bar");
    if (bartype == RESTART) {
        restart_bar();
        return;
    }
    check4missing_voices();
    attach_lyrics2staffs(List_of_staffs_p);
    chk_crossbeam_balance();
    if (firstbar && bartype != INVISBAR) {
        // Cancels the increment below, so a pickup takes no measure number: with Meas_num at 1 it
        // goes to 0 and back to 1. The test follows check4missing_voices because it judges the
        // spaces that were filled in.
        if (has_pickup()) {
            Meas_num--;
        }
        firstbar = 0;
    }
    // add_multirest has already added its full length to Meas_num, and an invisible bar does not
    // end a counted measure.
    if (bartype != INVISBAR && Got_multirest == 0) {
        Meas_num++;
    }
    finish_bar();
}

int has_pickup()
{
    return has_pickup_from(Mainllhc_p);
}

// Looks at the first group of each voice up to the first bar that is not invisible. One voice that
// starts with something other than a compressible space makes the answer 0; voices without a list
// are skipped, and invisible bars are passed over.
int has_pickup_from(const MAINLL *mll_p)
{
    for (; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_BAR) {
            if (mll_p->u.bar_p->bartype != INVISBAR) {
                return 1;
            }
            continue;
        }
        if (mll_p->str != S_STAFF) {
            continue;
        }
        for (int v = 0; v < MAXVOICES; v++) {
            GRPSYL *gs_p = mll_p->u.staff_p->groups_p[v];
            if (gs_p == nullptr) {
                continue;
            }
            if (gs_p->grpcont != SPACE || gs_p->uncompressible) {
                return 0;
            }
        }
    }
    return 1;
}

// Finishes one staff of the measure: voice count, groups, bends and syllables. The bar must
// already stand in the main list behind the staff, because its mid-measure changes are applied
// while the voices are walked.
void fix_grpsyl_list(MAINLL *mll_p)
{
    if (mll_p == nullptr || mll_p->str != S_STAFF) {
        pfatal("wrong struct type passed to fix_grpsyl_list()");
    }
    STAFF *staff_p = mll_p->u.staff_p;
    int staffno = staff_p->staffno;
    int nv = staff_voices(staffno);
    if (staff_p->groups_p[1] != nullptr && nv == 1) {
        l_yyerror(staff_p->groups_p[1]->inputfile, staff_p->groups_p[1]->inputlineno,
                  "can't have voice 2 when vscheme=1");
    }
    if (staff_p->groups_p[2] != nullptr && nv <= 2) {
        l_yyerror(staff_p->groups_p[2]->inputfile, staff_p->groups_p[2]->inputlineno,
                  "can't have voice 3 unless vscheme is 3o or 3f");
    }
    MAINLL *bar_mll_p = bar_after(mll_p);
    TIMEDSSV *changes_p = bar_mll_p != nullptr ? bar_mll_p->u.bar_p->timedssv : nullptr;
    for (int v = 0; v < MAXVOICES; v++) {
        GRPSYL *gs_p = staff_p->groups_p[v];
        if (gs_p == nullptr) {
            continue;
        }
        if (changes_p != nullptr) {
            // Walking a voice applies the mid-measure changes to the global parameter state. The
            // state is therefore set again for this STAFF before each voice, and each voice gets a
            // new cursor at the first change; otherwise voice 2 would start with settings that
            // voice 1 reached later.
            setssvstate(mll_p);
        }
        TIMEDSSV *cursor_p = changes_p;
        fix_a_group_list(gs_p, staffno, v + 1, gs_p->inputfile, gs_p->inputlineno,
                         staff_p->mrptnum, &cursor_p, changes_p != nullptr);
        if (is_tab_staff(staffno)) {
            check_bends(gs_p, mll_p);
        }
    }
    // A voice's walk stops at the start of its last group, so later changes may not have been
    // applied yet. Going through the whole list in order leaves the state as it is at the end of
    // the measure.
    for (TIMEDSSV *t_p = changes_p; t_p != nullptr; t_p = t_p->next) {
        asgnssv(&t_p->ssv);
    }
    for (int l = 0; l < staff_p->nsyllists; l++) {
        GRPSYL *syl_p = staff_p->syls_p[l];
        if (syl_p != nullptr) {
            chk_a_syl_list(syl_p, syl_p->inputfile, syl_p->inputlineno);
        }
    }
}

void report_mix_error()
{
    if (Got_multirest != 2) {
        yyerror("can't mix music data and multi-rest in same measure");
        Got_multirest = 2;
    }
}

// Fills the measure with one rest that stands for nummeas measures. A refused call returns before
// any STAFF record, count or flag is touched.
void add_multirest(int nummeas)
{
    if (Got_group) {
        report_mix_error();
        return;
    }
    if (Got_multirest) {
        yyerror("can't have consecutive multirests (maybe missing bar?)");
        return;
    }
    if (rangecheck(nummeas, MINMULTNUM, MAXMULTNUM, "multirest measures") == 0) {
        return;
    }
    create_staffs();
    RATIONAL meas = meas_time();
    for (MAINLL *mll_p = List_of_staffs_p; mll_p != nullptr && mll_p->str == S_STAFF;
         mll_p = mll_p->next) {
        STAFF *staff_p = mll_p->u.staff_p;
        // For printing, one voice carries the rest and check4missing_voices later fills the others
        // with measure spaces. For MIDI each voice in use gets its own rest.
        int nv = Doing_MIDI ? staff_voices(staff_p->staffno) : 1;
        for (int v = 0; v < nv; v++) {
            if (staff_p->groups_p[v] != nullptr) {
                continue;
            }
            GRPSYL *gs_p = newGRPSYL(GROUP);
            gs_p->grpcont = REST;
            // The negative length marks the group as a multirest, while fulltime below is that of
            // a single measure, so the time check of the voice still adds up.
            gs_p->basictime = (short)-nummeas;
            gs_p->fulltime = meas;
            gs_p->staffno = staff_p->staffno;
            gs_p->vno = v + 1;
            staff_p->groups_p[v] = gs_p;
        }
    }
    Got_multirest = 1;
    Got_some_data = 1;
    // The whole length is counted here: with Meas_num at 5, a multirest of 8 gives 13. do_bar then
    // leaves the count alone because Got_multirest is set.
    Meas_num += nummeas;
    multi_stuff(nummeas);
}

// Called repeatedly by the grammar, one text per call. It returns the staff whose text was pushed,
// or 0 when there is nothing left to expand. The staff returned can be passed in again, since its
// finished voices are skipped and its remaining ones are still found.
int proc_emptymeas(int staffno)
{
    release_emptymeas();
    // A multirest fills the whole measure; voices it leaves empty become
    // measure spaces, not the empty-measure text.
    if (staffno < 1 || staffno > MAXSTAFFS || Got_multirest != 0) {
        return 0;
    }
    if (staffno > Score.staffs) {
        return 0;
    }
    if (List_of_staffs_p == nullptr) {
        create_staffs();
    }
    for (int s = staffno; s <= Score.staffs; s++) {
        MAINLL *mll_p = Staffmap_p[s];
        if (mll_p == nullptr || mll_p->str != S_STAFF) {
            continue;
        }
        STAFF *staff_p = mll_p->u.staff_p;
        int nv = staff_voices(s);
        for (int v = 1; v <= nv; v++) {
            if (staff_p->groups_p[v - 1] != nullptr || EM_tried[s][v - 1]) {
                continue;
            }
            const char *text = vvpath(s, v, EMPTYMEAS)->emptymeas;
            if (text == nullptr) {
                continue;
            }
            // Marked before the text is parsed, so a text that yields no list cannot be offered
            // again and keep the expansion going forever.
            EM_tried[s][v - 1] = true;
            push_emptymeas(s, v, text);
            return s;
        }
    }
    return 0;
}

int is_internal_token(const char *text)
{
    if (text == nullptr) {
        return 0;
    }
    return std::strcmp(text, EM_begin_marker) == 0 || std::strcmp(text, EM_end_marker) == 0;
}

void emptym_err(const char *kind)
{
    if (Curr_emptymeas == nullptr) {
        return;
    }
    std::fprintf(stderr,
                 "note: previous %s found while expanding emptymeas parameter value \"%s\" for staff %d voice %d\n",
                 kind, Curr_emptymeas, EM_staff, EM_voice);
}

// A measure repeat has no type of its own: it is a measure-long note group with an empty note
// list. Code that creates or changes groups must not produce this combination by accident.
int is_mrpt(const GRPSYL *gs_p)
{
    return gs_p != nullptr && gs_p->grpcont == NOTES && gs_p->is_meas && gs_p->nnotes == 0;
}

// A null list counts as a measure space, so a voice that was given nothing passes the
// measure-repeat check.
int is_ms(const GRPSYL *gs_p)
{
    return gs_p == nullptr || (gs_p->grpcont == SPACE && gs_p->is_meas);
}

void add_meas_space(GRPSYL **where_p, int staff, int voice)
{
    GRPSYL *gs_p = newGRPSYL(GROUP);
    gs_p->grpcont = SPACE;
    gs_p->is_meas = 1;
    // -1 marks a duration of one whole measure; fulltime carries the real length, taken from the
    // time signature in force now.
    gs_p->basictime = -1;
    gs_p->fulltime = meas_time();
    gs_p->staffno = staff;
    gs_p->vno = voice;
    *where_p = gs_p;
}

// Runs once parsing is over. It searches backwards for the last bar, supplies one if music follows
// it, and then adjusts that final bar: an open ending is closed and an automatic measure number is
// taken off.
void check4barline_at_end()
{
    // Parsing is over: a text left by a bar line that a syntax error cut
    // short must not name itself in the messages from here on.
    release_emptymeas();
    MAINLL *mll_p;
    for (mll_p = Mainllhc_p; mll_p != nullptr && mll_p->str != S_STAFF; mll_p = mll_p->next) {
        if (mll_p->str == S_FEED && mll_p->u.feed_p->rightmargin_mode != 0 &&
            mll_p->u.feed_p->rightmargin >= 0.0) {
            l_warning(mll_p->inputfile, mll_p->inputlineno,
                      "rightmargin on newscore at beginning of piece is ignored");
        }
    }
    int got_block = 0;
    for (mll_p = Mainlltc_p; mll_p != nullptr; mll_p = mll_p->prev) {
        if (mll_p->str == S_BAR) {
            break;
        }
        if (mll_p->str == S_BLOCKHEAD) {
            got_block = 1;
        } else if (mll_p->str == S_FEED && mll_p->u.feed_p->leftmargin_mode != 0) {
            l_warning(mll_p->inputfile, mll_p->inputlineno,
                      "leftmargin on newscore at end of piece is ignored");
        } else if (mll_p->str == S_STAFF) {
            l_warning(mll_p->inputfile, mll_p->inputlineno,
                      "ending bar line missing; supplying an endbar");
            // If the bar before this measure began or continued an ending, the supplied bar has to
            // close it.
            int endloc = NOITEM;
            for (MAINLL *b_p = mll_p->prev; b_p != nullptr; b_p = b_p->prev) {
                if (b_p->str == S_BAR) {
                    if (b_p->u.bar_p->endingloc == STARTITEM ||
                        b_p->u.bar_p->endingloc == INITEM) {
                        endloc = ENDITEM;
                    }
                    break;
                }
            }
            // The supplied bar goes after the measure's last STAFF.
            mll_p = add_bar(ENDBAR, LINE_NORMAL, endloc, mll_p);
            break;
        }
    }
    // Neither a bar nor a staff was found. Input made up only of blocks is acceptable, but input
    // without either is an error.
    if (mll_p == nullptr) {
        if (!got_block) {
            l_yyerror(nullptr, -1, "no music data or blocks found in input");
        }
        return;
    }
    BAR *bar_p = mll_p->u.bar_p;
    if (bar_p->endingloc == INITEM) {
        bar_p->endingloc = ENDITEM;
    } else if (bar_p->endingloc == STARTITEM) {
        l_yyerror(mll_p->inputfile, mll_p->inputlineno, "can't begin ending on final bar line");
    }
    if (bar_p->bartype == RESTART) {
        l_yyerror(mll_p->inputfile, mll_p->inputlineno, "final bar line cannot be a restart");
    }
    // Nothing follows the final bar, so the number that end_bar_line put there for the next
    // measure is removed. A mark the user asked for has another type and stays.
    if (bar_p->reh_type == REH_BAR_MNUM) {
        bar_p->reh_type = REH_NONE;
        std::free(bar_p->reh_string);
        bar_p->reh_string = nullptr;
    }
}

// ---- grammar-side logic of bar lines -------------------------------------

int bar_prec_type(int inner_linetype, int inner_bartype)
{
    // Reset first, so a modifier from an earlier bar does not carry over. The bar type goes back
    // as the return value, while the line type travels to bar_line in this global.
    Linetype = LINE_NORMAL;
    if (inner_linetype == LINE_DOTTED || inner_linetype == LINE_DASHED) {
        if (inner_bartype != SINGLEBAR && inner_bartype != DOUBLEBAR) {
            warning("Only bar or dblbar can be dashed or dotted; ignoring");
        }
        Linetype = inner_linetype;
    } else if (inner_linetype != LINE_NORMAL) {
        warning("Bar line type modifier can only can be dashed or dotted; ignoring");
    }
    return inner_bartype;
}

int start_emptymeas(int bartype)
{
    // A restart expands no text, so proc_emptymeas is not called and 41 is stored instead. For
    // other bars the search starts at staff 1, and 0 means nothing had to be expanded.
    EM_staff = bartype != RESTART ? proc_emptymeas(1) : 41;
    return EM_staff;
}

namespace {
BAR *bar_of(MAINLL *mll_p)
{
    return mll_p != nullptr && mll_p->str == S_BAR ? mll_p->u.bar_p : nullptr;
}
} // namespace

// Adds the bar and completes its measure before the options of the bar are applied. Outside a
// music context the result is null, and the option functions below then do nothing, because they
// go through bar_of.
MAINLL *bar_line(int bartype, int linetype, int precbartype)
{
    MAINLL *mll_p = nullptr;
    if (contextcheck(C_MUSIC, "bar")) {
        mll_p = add_bar(bartype, linetype, Endingloc, Mainlltc_p);
        Got_ending = 0;
    }
    if (bartype == RESTART && Endingloc != NOITEM) {
        yyerror("restart cannot be used inside an ending");
    }
    BAR *bar_p = bar_of(mll_p);
    // A negative precbartype means none was given, and the bar then gets SINGLEBAR as its default.
    if (precbartype >= 0) {
        if (bartype != REPEATSTART) {
            warning("bar type for preceding score only allowed on repeatstart; ignoring");
        } else if (bar_p != nullptr) {
            bar_p->precbartype = precbartype;
            if (precbartype != SINGLEBAR && precbartype != DOUBLEBAR &&
                (Linetype == LINE_DOTTED || Linetype == LINE_DASHED)) {
                warning("dashed/dotted only allowed on bar or dblbar; ignoring");
                Linetype = LINE_NORMAL;
            }
            bar_p->linetype = Linetype;
        }
    } else if (bar_p != nullptr) {
        bar_p->precbartype = SINGLEBAR;
    }
    // fix_a_group_list leaves this flag as set for the last staff it handled, so it must be
    // cleared before the next input is read.
    Doing_tab_staff = 0;
    return mll_p;
}

void bar_pad(MAINLL *mll_p, double steps)
{
    if (BAR *bar_p = bar_of(mll_p)) {
        // The steps are divided by 24 and added to the padding already there: 12 steps add 0.5.
        bar_p->padding += (float)(steps / 24.0);
    }
}

void bar_tag(MAINLL *mll_p, const char *tagname)
{
    if (BAR *bar_p = bar_of(mll_p)) {
        addsym(tagname, bar_p->c, CT_BAR);
    }
}

namespace {
void set_ending(MAINLL *mll_p, char *label)
{
    BAR *bar_p = bar_of(mll_p);
    if (bar_p == nullptr) {
        return;
    }
    if (Got_ending) {
        yyerror("Only one ending allowed per bar");
    }
    Got_ending = 1;
    if (bar_p->bartype == RESTART) {
        yyerror("ending not allowed on restart");
    }
    bar_p->endinglabel = label;
    // The bar and the pedal handling both need the value from before the change below. Only then
    // does the state move on for the bars that follow.
    bar_p->endingloc = Endingloc;
    ped_endings(Endingloc);
    if (Endingloc == STARTITEM) {
        Endingloc = INITEM;
    } else if (Endingloc == ENDITEM) {
        Endingloc = NOITEM;
    }
}
} // namespace

void bar_ending(MAINLL *mll_p, char *label)
{
    if (bar_of(mll_p) == nullptr) {
        return;
    }
    if (label != nullptr) {
        label = fix_string(label, 1, 12, Curr_filename, yylineno);
    }
    // Set without regard to an ending in progress, so a second ending can begin on the bar where
    // the first one stops.
    Endingloc = STARTITEM;
    set_ending(mll_p, label);
}

void bar_endending(MAINLL *mll_p)
{
    if (bar_of(mll_p) == nullptr) {
        return;
    }
    if (Endingloc == NOITEM) {
        warning("no ending in progress; extraneous 'endending' ignored");
        return;
    }
    Endingloc = ENDITEM;
    set_ending(mll_p, nullptr);
}

void bar_hidechanges(MAINLL *mll_p)
{
    BAR *bar_p = bar_of(mll_p);
    if (bar_p == nullptr) {
        return;
    }
    if (bar_p->bartype == RESTART) {
        warning("hidechanges not allowed on restart; ignoring");
    } else {
        bar_p->hidechanges = 1;
    }
}

void bar_mnum(MAINLL *mll_p, int num)
{
    if (BAR *bar_p = bar_of(mll_p)) {
        set_mnum(bar_p, num);
    }
}

void bar_let(MAINLL *mll_p, const char *text)
{
    if (bar_of(mll_p) != nullptr) {
        // The text form passes -1 as the number, and bar_num passes a number with a null text;
        // exactly one of the two is filled in.
        init_reh(-1, text, mll_p);
    }
}

void bar_num(MAINLL *mll_p, int num)
{
    if (bar_of(mll_p) != nullptr) {
        init_reh(num, nullptr, mll_p);
    }
}

void bar_reh(MAINLL *mll_p, int reh_type, int family, int style, int size,
             const char *string, float dist, int dist_usage)
{
    BAR *bar_p = bar_of(mll_p);
    if (bar_p == nullptr) {
        return;
    }
    if (bar_p->reh_type != REH_NONE) {
        warning("only one rehearsal mark allowed per bar; using last");
    }
    bar_p->reh_type = reh_type;
    // The last mark wins, so the string of an earlier one is released and the pointer cleared
    // before the new one is stored.
    std::free(bar_p->reh_string);
    bar_p->reh_string = nullptr;
    set_reh_string(bar_p, family, style, size, string);
    bar_p->dist = dist;
    bar_p->dist_usage = dist_usage;
}

// Puts an automatic number on the bar when the next measure's number is a multiple of
// Score.measnum: with 5, bars reached at 5, 10 and 15 get one. The lower bound also keeps zero out
// of the remainder, and a rehearsal mark already present has priority.
void end_bar_line(MAINLL *mll_p)
{
    BAR *bar_p = bar_of(mll_p);
    if (bar_p != nullptr && Score.measnum >= 1 && Score.measnum <= 10000 &&
        bar_p->reh_type == REH_NONE && Meas_num % Score.measnum == 0) {
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%d", Meas_num);
        bar_p->reh_type = REH_BAR_MNUM;
        bar_p->reh_string = copy_string(digits, Score.measnumfamily + Score.measnumfont,
                                        Score.measnumsize);
    }
}

MAINLL *newscore_feed(int pagefeed)
{
    const char *name = pagefeed ? "newpage" : "newscore";
    contextcheck(C_MUSIC | C_BLOCK, name);
    MAINLL *feed_mll_p = newMAINLLstruct(S_FEED, yylineno);
    feed_mll_p->u.feed_p->pagefeed = pagefeed;
    // Looks back to the previous bar before the new record is linked in. A STAFF on the way means
    // the measure is still open, and an earlier feed is acceptable only if a block stands before
    // it, with nothing but parameter changes between.
    for (MAINLL *mll_p = Mainlltc_p; mll_p != nullptr; mll_p = mll_p->prev) {
        if (mll_p->str == S_BAR) {
            break;
        }
        if (mll_p->str == S_STAFF) {
            yyerror("%s not allowed in middle of measure", name);
            break;
        }
        if (mll_p->str == S_FEED) {
            MAINLL *b_p = mll_p->prev;
            while (b_p != nullptr && b_p->str == S_SSV) {
                b_p = b_p->prev;
            }
            if (b_p != nullptr && b_p->str == S_BLOCKHEAD) {
                // The feed put after a block makes way for this one.
                if (mll_p->inputlineno == -1) {
                    unlinkMAINLL(mll_p);
                }
            } else {
                yyerror("consecutive newscore/newpage not allowed");
            }
            break;
        }
    }
    insertMAINLL(feed_mll_p, Mainlltc_p);
    return feed_mll_p;
}

void feed_margin(MAINLL *mll_p, int param, int sign, double value, int is_auto)
{
    if (mll_p == nullptr || mll_p->str != S_FEED) {
        return;
    }
    FEED *feed_p = mll_p->u.feed_p;
    if (param != LEFTMARGIN && param != RIGHTMARGIN) {
        yyerror("unexpected parameter; only 'leftmargin' or 'rightmargin' allowed here");
        return;
    }
    // 1 is an absolute margin, 2 an offset from the score's margin, and 3 automatic. Mode 2 is
    // resolved below and stored as 1, so it does not reach the FEED record.
    int mode = is_auto ? 3 : (sign != 0 ? 2 : 1);
    if (!is_auto && value > 0.0) {
        value = adjust2inches(value);
    }
    if (sign < 0) {
        value = -value;
    }
    if (param == RIGHTMARGIN) {
        if (feed_p->rightmargin_mode != 0) {
            warning("rightmargin specified more than once, using last instance");
        }
        if (mode == 1) {
            feed_p->rightmargin = (float)value;
        } else if (mode == 2) {
            // The offset is resolved against the score margin in force now: +0.5 on 0.75 gives
            // 1.25 and -0.5 gives 0.25. Later changes of the score's margin do not alter this
            // feed.
            feed_p->rightmargin = (float)(value + Score.rightmargin);
            mode = 1;
        } else {
            // A negative value marks the automatic margin. The test for an ignored rightmargin in
            // check4barline_at_end asks for a value of at least 0, so it passes over this one.
            feed_p->rightmargin = -2.0f;
        }
        feed_p->rightmargin_mode = mode;
    } else {
        if (is_auto) {
            warning("auto can only be used with rightmargin, not leftmargin; ignoring");
            mode = 0;
        } else if (feed_p->leftmargin_mode != 0) {
            warning("leftmargin specified more than once, using last instance");
        }
        if (mode == 1) {
            feed_p->leftmargin = (float)value;
        } else if (mode == 2) {
            feed_p->leftmargin = (float)(value + Score.leftmargin);
            mode = 1;
        }
        feed_p->leftmargin_mode = mode;
    }
    chkmargin(Score.topmargin, Score.botmargin, feed_p->leftmargin, feed_p->rightmargin);
}

void multirest_statement(int nummeas)
{
    add_multirest(nummeas);
    // A refused count (outside 2..1000) moves nothing, so the advance below
    // is bounded by the largest accepted count.
    if (Alt_timesig_list != nullptr && nummeas >= MINMULTNUM && nummeas <= MAXMULTNUM) {
        alt_timesig_multirest(nummeas);
    }
}
