// The tie pass (every tie, slur, bend and slide matched to its end group and
// note) and the carrying of ties and slurs into later endings.
#include "music/tie.h"

#include <cstring>

#include "core/defines.h"
#include "core/options.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/range.h"
#include "core/ssv.h"
#include "music/chordnotes.h"
#include "music/tielookup.h"
#include "music/transpose.h"

namespace {

// A slide into the note from nowhere, or out of it to nowhere.
bool slide_in_nowhere(int octave)
{
    return octave == IN_UPWARD || octave == IN_DOWNWARD;
}

bool slide_nowhere(int octave)
{
    return octave >= IN_UPWARD && octave <= OUT_DOWNWARD;
}

bool note_tied(const GRPSYL *gs_p, const NOTE *note_p)
{
    return note_p->tie || gs_p->tie;
}

// ---- transposition changes ----

struct INTERVAL {
    int type = 0;
    int num = 0;
};

INTERVAL interval_of(int staff)
{
    INTERVAL iv;
    totaltrans(staff, &iv.type, &iv.num);
    return iv;
}

// A transposition change starts after the record at ssv_mll_p: the last
// groups of `staff` in the measure before it may not tie across it (the
// tied-to note would be written at another pitch).
void untie_before_change(MAINLL *ssv_mll_p, int staff)
{
    MAINLL *mll_p = ssv_mll_p->prev;
    while (mll_p != nullptr && mll_p->str != S_STAFF) {
        mll_p = mll_p->prev;
    }
    for (; mll_p != nullptr && mll_p->str == S_STAFF; mll_p = mll_p->prev) {
        STAFF *staff_p = mll_p->u.staff_p;
        if (staff_p->staffno < staff) {
            return;
        }
        if (staff_p->staffno != staff) {
            continue;
        }
        for (int v = 0; v < MAXVOICES; v++) {
            GRPSYL *gs_p = staff_p->groups_p[v];
            if (gs_p == nullptr) {
                continue;
            }
            while (gs_p->next != nullptr) {
                gs_p = gs_p->next;
            }
            int tied = 0;
            for (int n = 0; n < gs_p->nnotes; n++) {
                tied |= gs_p->notelist[n].tie;
            }
            if (!tied) {
                continue;
            }
            l_warning(mll_p->inputfile, mll_p->inputlineno,
                      "can't tie into transposition change (use slur)");
            for (int n = 0; n < gs_p->nnotes; n++) {
                gs_p->notelist[n].tie = 0;
            }
            gs_p->tie = 0;
        }
        return;
    }
}

// Applies one parameter record; when it changes the combined transposition
// of a staff, the ties leading into it on that staff are refused.  The
// intervals are compared before and after the record, so a record that
// restates the interval in force changes nothing, and a score record that
// reaches a staff through its addtranspose (or transpose) is seen too.
void apply_checking_transpose(MAINLL *mll_p)
{
    SSV *ssv_p = mll_p->u.ssv_p;
    bool changes = ssv_p->used[TRANSPOSE] != 0 || ssv_p->used[ADDTRANSPOSE] != 0;
    if (!changes || (ssv_p->context != C_SCORE && ssv_p->context != C_STAFF)) {
        asgnssv(ssv_p);
        return;
    }
    int first = 1, last = Score.staffs;
    if (ssv_p->context == C_STAFF) {
        first = last = ssv_p->staffno;
    }
    if (first < 1 || last > MAXSTAFFS) {
        asgnssv(ssv_p);
        return;
    }
    INTERVAL before[MAXSTAFFS + 1];
    for (int s = first; s <= last; s++) {
        before[s] = interval_of(s);
    }
    asgnssv(ssv_p);
    // A staff that this record removes has no music after it to tie into.
    if (ssv_p->context == C_SCORE && Score.staffs < last) {
        last = Score.staffs;
    }
    for (int s = first; s <= last; s++) {
        INTERVAL after = interval_of(s);
        if (after.type != before[s].type || after.num != before[s].num) {
            untie_before_change(mll_p, s);
        }
    }
}

// ---- the note pass ----

// The end group of the ties and slurs of one group, looked up once per
// target voice.
struct TARGET {
    MAINLL *mll_p = nullptr;
    GRPSYL *gs_p = nullptr;
    bool looked_up = false;
    int voice = 0;
    GRPSYL *to_p = nullptr;

    GRPSYL *get(int to_voice, const char *what)
    {
        if (!looked_up || voice != to_voice) {
            to_p = find_to_group(mll_p, gs_p, to_voice, what);
            voice = to_voice;
            looked_up = true;
        }
        return to_p;
    }
};

void extraneous_voice(const GRPSYL *gs_p, int voice)
{
    l_warning(gs_p->inputfile, gs_p->inputlineno,
              "the target voice of 'to voice' is the same as the current voice, so the 'to voice %d' is extraneous",
              voice);
}

void do_note_tie(GRPSYL *gs_p, NOTE *note_p, TARGET &target)
{
    if (note_p->tied_to_voice == gs_p->vno) {
        extraneous_voice(gs_p, note_p->tied_to_voice);
        note_p->tied_to_voice = 0;
    }
    GRPSYL *to_p = target.get(note_p->tied_to_voice, "tie");
    NOTE *to_note_p = nullptr;
    if (to_p != nullptr) {
        to_note_p = find_matching_note(to_p, nullptr, note_p->letter,
                                       (unsigned char)note_p->acclist[0], note_p->octave, "tie");
    }
    if (to_note_p == nullptr) {
        note_p->tie = 0;
        gs_p->tie = 0;
        return;
    }
    if (note_p->tied_to_voice != 0) {
        to_note_p->tied_from_other = 1;
    }
}

void do_note_slurs(GRPSYL *gs_p, int n, TARGET &target, int tab, bool &warned_m)
{
    NOTE *note_p = &gs_p->notelist[n];
    int s = 0;
    while (s < note_p->nslurto) {
        SLURTO *sl_p = &note_p->slurtolist[s];
        if (slide_nowhere(sl_p->octave)) {
            s++;
            continue;
        }
        if (sl_p->slurred_to_voice == gs_p->vno) {
            extraneous_voice(gs_p, sl_p->slurred_to_voice);
            sl_p->slurred_to_voice = 0;
        }
        GRPSYL *to_p = target.get(sl_p->slurred_to_voice, "slur");
        if (to_p == nullptr) {
            note_p->nslurto = 0;
            return;
        }
        NOTE *to_note_p = nullptr;
        if (sl_p->letter == 'M') {
            if (to_p->nnotes == gs_p->nnotes) {
                to_note_p = &to_p->notelist[n];
            } else if (!warned_m) {
                l_warning(gs_p->inputfile, gs_p->inputlineno,
                          "'slur' requires equal number of notes in each chord");
                warned_m = true;
            }
        } else {
            to_note_p = find_matching_note(to_p, nullptr, sl_p->letter, -1, sl_p->octave,
                                           note_p->is_bend ? "bend" : "slur");
        }
        if (to_note_p == nullptr) {
            for (int k = s; k + 1 < note_p->nslurto; k++) {
                note_p->slurtolist[k] = note_p->slurtolist[k + 1];
            }
            note_p->nslurto--;
            continue;
        }
        if (sl_p->letter == 'U' || sl_p->letter == 'M' || tab) {
            sl_p->letter = to_note_p->letter;
            sl_p->octave = static_cast<short>(to_note_p->octave);
        }
        if (sl_p->slurred_to_voice != 0) {
            to_note_p->slurred_from_other = 1;
        }
        s++;
    }
}

// A note may have one slide in and one slide out; a slide may not end on a
// note that slides in from nowhere.
void check_slides(MAINLL *mll_p, GRPSYL *gs_p, const NOTE *note_p, int tab)
{
    int ins = 0, outs = 0;
    GRPSYL *next_p = nullptr;
    bool next_known = false;
    for (int s = 0; s < note_p->nslurto; s++) {
        const SLURTO *sl_p = &note_p->slurtolist[s];
        if (slide_in_nowhere(sl_p->octave)) {
            ins++;
            continue;
        }
        outs++;
        if (slide_nowhere(sl_p->octave)) {
            continue;
        }
        if (!next_known) {
            MAINLL *pos_p = mll_p;
            next_p = nextgrpsyl(gs_p, &pos_p);
            next_known = true;
        }
        for (int m = 0; next_p != nullptr && m < next_p->nnotes; m++) {
            const NOTE *to_p = &next_p->notelist[m];
            bool same = tab ? to_p->letter == sl_p->letter
                            : to_p->letter == sl_p->letter && to_p->octave == sl_p->octave;
            if (!same) {
                continue;
            }
            for (int k = 0; k < to_p->nslurto; k++) {
                if (slide_in_nowhere(to_p->slurtolist[k].octave)) {
                    l_yyerror(gs_p->inputfile, gs_p->inputlineno,
                              "can't slide to note that has </n> or <\\n>");
                    break;
                }
            }
        }
    }
    if (ins > 1) {
        l_yyerror(gs_p->inputfile, gs_p->inputlineno, "can't have more than one slide into a note");
    }
    if (outs > 1) {
        l_yyerror(gs_p->inputfile, gs_p->inputlineno, "can't have more than one slide from a note");
    }
}

// On a tablature staff the fret of a note tied into is not printed again,
// unless the note has slurs, bends or slides of its own.
void hide_tied_frets(MAINLL *mll_p, GRPSYL *gs_p)
{
    MAINLL *pos_p = mll_p;
    GRPSYL *next_p = nextgrpsyl(gs_p, &pos_p);
    if (next_p == nullptr) {
        return;
    }
    for (int n = 0; n < gs_p->nnotes; n++) {
        NOTE *note_p = &gs_p->notelist[n];
        if (!note_tied(gs_p, note_p)) {
            continue;
        }
        NOTE *to_p = find_matching_note(next_p, nullptr, note_p->letter, -1, note_p->octave, nullptr);
        if (to_p != nullptr && to_p->nslurto == 0 && to_p->octave == 0) {
            to_p->inhibitprint = 1;
        }
    }
}

void tie_group(MAINLL *mll_p, GRPSYL *gs_p, int tab, int near_tab, int strip_accs)
{
    TARGET target;
    target.mll_p = mll_p;
    target.gs_p = gs_p;
    bool warned_m = false;
    for (int n = 0; n < gs_p->nnotes; n++) {
        NOTE *note_p = &gs_p->notelist[n];
        if (strip_accs) {
            std::memset(note_p->acclist, 0, sizeof(note_p->acclist));
        }
        if (note_p->tie) {
            do_note_tie(gs_p, note_p, target);
        }
        do_note_slurs(gs_p, n, target, tab, warned_m);
        if (tab || near_tab) {
            check_slides(mll_p, gs_p, note_p, tab);
        }
    }
    if (tab) {
        hide_tied_frets(mll_p, gs_p);
    }
}

void tie_staff(MAINLL *mll_p)
{
    STAFF *staff_p = mll_p->u.staff_p;
    int staffno = staff_p->staffno;
    int tab = is_tab_staff(staffno);
    int near_tab = staffno < MAXSTAFFS && is_tab_staff(staffno + 1);
    int strip_accs = svpath(staffno, STAFFLINES)->showclef != 1 && !tab && !Doing_MIDI;
    for (int v = 0; v < MAXVOICES; v++) {
        for (GRPSYL *gs_p = staff_p->groups_p[v]; gs_p != nullptr; gs_p = gs_p->next) {
            if (gs_p->grpcont != NOTES) {
                if (gs_p->tie) {
                    l_warning(mll_p->inputfile, mll_p->inputlineno, "tie can only apply to notes");
                    gs_p->tie = 0;
                }
                continue;
            }
            tie_group(mll_p, gs_p, tab, near_tab, strip_accs);
        }
    }
}

// ---- ties carried into endings ----

// One tie or slur leaving the last measure before the first ending.
struct TIECARRYINFO {
    short letter = 0;        // tab: the string
    short octave = 0;        // tab: the bend
    short fret = 0;          // first accidental byte (tab: fret); -1 for slurs
    short curveno = 0;       // -1 a tie, else the index in the slurtolist
    short is_bend = 0;
    MAINLL *mainll_p = nullptr;
    GRPSYL *gs_p = nullptr;
    TIECARRYINFO *next = nullptr;
};

TIECARRYINFO *Tiecarryinfolist_p[MAXSTAFFS][MAXVOICES];
int Have_carry_ins = 0;

void add_carryin(int staff, int voice, int letter, int octave, int fret, int curveno,
                 MAINLL *mll_p, GRPSYL *gs_p, int is_bend)
{
    if (staff < 1 || staff > MAXSTAFFS || voice < 1 || voice > MAXVOICES) {
        return;
    }
    TIECARRYINFO *info_p = new_zeroed_record<TIECARRYINFO>();
    info_p->letter = static_cast<short>(letter);
    info_p->octave = static_cast<short>(octave);
    info_p->fret = static_cast<short>(fret);
    info_p->curveno = static_cast<short>(curveno);
    info_p->is_bend = static_cast<short>(is_bend);
    info_p->mainll_p = mll_p;
    info_p->gs_p = gs_p;
    info_p->next = Tiecarryinfolist_p[staff - 1][voice - 1];
    Tiecarryinfolist_p[staff - 1][voice - 1] = info_p;
    Have_carry_ins = 1;
}

void free_carryin()
{
    for (auto &staff_lists : Tiecarryinfolist_p) {
        for (TIECARRYINFO *&head_p : staff_lists) {
            while (head_p != nullptr) {
                TIECARRYINFO *next_p = head_p->next;
                delete head_p;
                head_p = next_p;
            }
        }
    }
    Have_carry_ins = 0;
}

// Remembers the ties and slurs that leave the last groups of the measure
// whose first STAFF record is first_mll_p.
void remember_carries(MAINLL *first_mll_p)
{
    for (MAINLL *mll_p = first_mll_p; mll_p != nullptr && mll_p->str == S_STAFF;
         mll_p = mll_p->next) {
        STAFF *staff_p = mll_p->u.staff_p;
        for (int v = 0; v < MAXVOICES; v++) {
            GRPSYL *gs_p = staff_p->groups_p[v];
            if (gs_p == nullptr) {
                continue;
            }
            while (gs_p->next != nullptr) {
                gs_p = gs_p->next;
            }
            for (int n = 0; n < gs_p->nnotes; n++) {
                NOTE *note_p = &gs_p->notelist[n];
                if (note_p->tie) {
                    add_carryin(staff_p->staffno, v + 1, note_p->letter, note_p->octave,
                                (unsigned char)note_p->acclist[0], -1, mll_p, gs_p, 0);
                }
                for (int s = 0; s < note_p->nslurto; s++) {
                    SLURTO *sl_p = &note_p->slurtolist[s];
                    // A slide from or to nowhere does not reach the ending.
                    if (slide_nowhere(sl_p->octave)) {
                        continue;
                    }
                    if (sl_p->letter == 'U') {
                        GRPSYL *next_p = find_next_group(mll_p, gs_p, "slur");
                        NOTE *to_p = next_p == nullptr
                                         ? nullptr
                                         : find_matching_note(next_p, nullptr, 'U', -1,
                                                              note_p->octave, "slur");
                        if (to_p == nullptr) {
                            continue;
                        }
                        sl_p->letter = to_p->letter;
                        sl_p->octave = static_cast<short>(to_p->octave);
                    }
                    add_carryin(staff_p->staffno, v + 1, sl_p->letter, sl_p->octave, -1, s, mll_p,
                                gs_p, note_p->is_bend);
                }
            }
        }
    }
}

void carry_missing(const GRPSYL *gs_p, const TIECARRYINFO *info_p, int staffno)
{
    if (is_tab_staff(staffno)) {
        SSV *ssv_p = svpath(staffno, STAFFLINES);
        const char *name = "?";
        if (ssv_p->strinfo != nullptr && info_p->letter >= 0 && info_p->letter < ssv_p->stafflines) {
            const STRINGINFO *str_p = &ssv_p->strinfo[info_p->letter];
            name = format_string_name(str_p->letter, str_p->accidental, str_p->nticks);
        }
        l_warning(gs_p->inputfile, gs_p->inputlineno,
                  "can't carry tie/slur/bend into ending: %s%d not in chord", name, info_p->fret);
    } else {
        l_warning(gs_p->inputfile, gs_p->inputlineno,
                  "can't carry tie/slur/bend into ending: %c%d not in chord", info_p->letter,
                  info_p->octave);
    }
}

// The measure after the bar at bar_mll_p starts a later ending: its first
// groups receive the remembered curves.  Returns the last record of the
// measure it walked (parameter records on the way are applied).
MAINLL *carry_in(MAINLL *bar_mll_p)
{
    if (!Have_carry_ins) {
        return bar_mll_p;
    }
    MAINLL *last_p = bar_mll_p;
    for (MAINLL *mll_p = bar_mll_p->next; mll_p != nullptr && mll_p->str != S_BAR;
         mll_p = mll_p->next) {
        last_p = mll_p;
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str != S_STAFF) {
            continue;
        }
        STAFF *staff_p = mll_p->u.staff_p;
        int staffno = staff_p->staffno;
        if (staffno < 1 || staffno > MAXSTAFFS) {
            continue;
        }
        for (int v = 0; v < MAXVOICES; v++) {
            TIECARRYINFO *info_p = Tiecarryinfolist_p[staffno - 1][v];
            GRPSYL *gs_p = staff_p->groups_p[v];
            // A voice that has no list in this ending has nothing to receive.
            if (info_p == nullptr || gs_p == nullptr) {
                continue;
            }
            gs_p->padding += 0.125f;
            for (; info_p != nullptr; info_p = info_p->next) {
                NOTE *found_p = nullptr;
                for (int n = 0; n < gs_p->nnotes && found_p == nullptr; n++) {
                    NOTE *note_p = &gs_p->notelist[n];
                    if (note_p->letter == info_p->letter && note_p->octave == info_p->octave) {
                        found_p = note_p;
                    }
                }
                if (found_p == nullptr) {
                    carry_missing(gs_p, info_p, staffno);
                } else if (info_p->curveno == -1 && is_tab_staff(staffno)) {
                    found_p->acc_paren = 1;
                }
            }
        }
    }
    return last_p;
}

// Carries the ties and slurs of the measure before the first ending (whose
// first STAFF record is first_mll_p; the ending starts at bar_mll_p) into
// every later ending; returns the bar where the endings are over.
MAINLL *carry_through_endings(MAINLL *first_mll_p, MAINLL *bar_mll_p)
{
    if (first_mll_p != nullptr) {
        remember_carries(first_mll_p);
    }
    for (MAINLL *mll_p = bar_mll_p->next; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str != S_BAR) {
            continue;
        }
        switch (mll_p->u.bar_p->endingloc) {
        case STARTITEM:
            mll_p = carry_in(mll_p);
            break;
        case INITEM:
            break;
        default:
            free_carryin();
            return mll_p;
        }
    }
    pfatal("fell off end of list while doing tie carries");
}

}  // namespace

void tie()
{
    debug(2, "tie");

    // After an error the intervals in the records may be the leftovers of
    // refused values, whose sum would end the run with a misleading fatal
    // error; the run stops before output then anyway.
    if (Errorcount == 0) {
        initstructs();
        for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
            if (mll_p->str == S_SSV) {
                apply_checking_transpose(mll_p);
            }
        }
    }

    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
        } else if (mll_p->str == S_STAFF) {
            if (svpath(mll_p->u.staff_p->staffno, VISIBLE)->visible) {
                tie_staff(mll_p);
            }
        }
    }
}

void tie_carry()
{
    debug(2, "tie_carry");
    initstructs();
    MAINLL *first_staff_p = nullptr;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_SSV:
            asgnssv(mll_p->u.ssv_p);
            break;
        case S_STAFF:
            first_staff_p = mll_p;
            while (mll_p->next != nullptr && mll_p->next->str == S_STAFF) {
                mll_p = mll_p->next;
            }
            break;
        case S_BAR:
            if (mll_p->u.bar_p->endingloc == STARTITEM) {
                mll_p = carry_through_endings(first_staff_p, mll_p);
            }
            break;
        default:
            break;
        }
    }
}
