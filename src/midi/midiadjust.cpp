// Timing adjustments: rewrites every voice's group list in place so that
// writing it plainly gives a natural performance.
#include "midi/midiadjust.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/range.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "midi/midi.h"
#include "midi/midikeyword.h"
#include "midi/midinotes.h"
#include "midi/midirepeat.h"
#include "midi/midistuff.h"
#include "text/istring.h"

namespace {

// Music characters of "with" marks that change a note's length.
constexpr int MUS_DOT = 54;
constexpr int MUS_WEDGE = 75;
constexpr int MUS_UWEDGE = 76;
constexpr int MUS_LEG = 89;

// An alternation never makes more pairs than this.
constexpr int MAXALTPAIRS = 1000;

// A later group of a roll across several groups, waiting for its turn.
struct MIDIROLL {
    GRPSYL *gs_p;
    int delay;
    RATIONAL step;
};
std::vector<MIDIROLL> Midirollinfo;

RATIONAL rat(long long n, long long d)
{
    RATIONAL r;
    r.n = static_cast<int32_t>(n);
    r.d = static_cast<int32_t>(d);
    rred(&r);
    return r;
}

// The largest multiple of 1/unit not above t (t >= 0).
RATIONAL truncate_to(RATIONAL t, long long unit)
{
    if (t.n <= 0) {
        return Zero;
    }
    return rat(static_cast<long long>(t.n) * unit / t.d, unit);
}

RATIONAL rmul_int(RATIONAL a, long long k)
{
    return rmul(a, rat(k, 1));
}

bool is_grace(const GRPSYL *gs_p)
{
    return gs_p->grpvalue == ZERO && gs_p->grpcont != SPACE;
}

float *new_coord_array()
{
    return new float[NUMCTYPE]();
}

// A copy of a group with its notes and "with" marks, linked nowhere; it
// starts no roll and has no slashes of its own.
GRPSYL *copy_group(const GRPSYL *gs_p)
{
    GRPSYL *new_p = new GRPSYL(*gs_p);
    new_p->prev = nullptr;
    new_p->next = nullptr;
    new_p->gs_p = nullptr;
    new_p->restc = nullptr;
    new_p->roll = NOITEM;
    new_p->slash_alt = 0;
    new_p->notelist = nullptr;
    if (gs_p->nnotes > 0 && gs_p->notelist != nullptr) {
        new_p->notelist = new NOTE[gs_p->nnotes];
        for (int n = 0; n < gs_p->nnotes; n++) {
            new_p->notelist[n] = gs_p->notelist[n];
            new_p->notelist[n].c = new_coord_array();
            new_p->notelist[n].slurtolist = nullptr;
            new_p->notelist[n].nslurto = 0;
        }
    }
    new_p->withlist = nullptr;
    if (gs_p->nwith > 0 && gs_p->withlist != nullptr) {
        new_p->withlist = new char *[gs_p->nwith];
        for (int w = 0; w < gs_p->nwith; w++) {
            new_p->withlist[w] = gs_p->withlist[w] != nullptr ? strdup(gs_p->withlist[w])
                                                              : nullptr;
        }
    }
    return new_p;
}

void link_after(GRPSYL *new_p, GRPSYL *gs_p)
{
    new_p->prev = gs_p;
    new_p->next = gs_p->next;
    if (gs_p->next != nullptr) {
        gs_p->next->prev = new_p;
    }
    gs_p->next = new_p;
}

void clear_ties(GRPSYL *gs_p)
{
    gs_p->tie = 0;
    for (int n = 0; n < gs_p->nnotes; n++) {
        gs_p->notelist[n].tie = 0;
    }
}

// The groups from first_p up to, not including, stop_p lose their ties:
// the copies of a group are played one after another, and only the last
// one goes on into what the group was tied to.
void clear_ties_before(GRPSYL *first_p, const GRPSYL *stop_p)
{
    for (GRPSYL *gs_p = first_p; gs_p != nullptr && gs_p != stop_p; gs_p = gs_p->next) {
        clear_ties(gs_p);
    }
}

// Inserts `count` copies of gs_p right after it; returns the last.
GRPSYL *insert_copies(GRPSYL *gs_p, long long count)
{
    GRPSYL *last_p = gs_p;
    for (long long i = 0; i < count; i++) {
        GRPSYL *copy_p = copy_group(gs_p);
        link_after(copy_p, last_p);
        last_p = copy_p;
    }
    clear_ties_before(gs_p, last_p);
    return last_p;
}

// The music character code of a "with" mark that is a single character of
// the music font, or -1.
int with_mus_char(const char *text)
{
    if (text == nullptr || text[0] == '\0' || text[1] == '\0') {
        return -1;
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text + 2);
    if (p[0] != STR_MFONT0 || p[1] == 0 || p[2] == 0 || p[3] != 0) {
        return -1;
    }
    return p[2];
}

// ---- tempo ----

void fix_tempo(int all)
{
    for (MIDISTUFF *ms_p = Midistufflist_p; ms_p != nullptr; ms_p = ms_p->next) {
        if (!all && !LT(ms_p->time, Absolute_time)) {
            break;
        }
        const STUFF *stuff_p = ms_p->stuff_p;
        if (stuff_p == nullptr || stuff_p->stuff_type != ST_MIDI || stuff_p->string == nullptr ||
            stuff_p->string[0] == '\0' || stuff_p->string[1] == '\0') {
            continue;
        }
        const char *key = nullptr;
        const char *arg = nullptr;
        int leng = 0;
        if (!getkeyword(stuff_p->string + 2, &key, &leng, &arg)) {
            continue;
        }
        const char *full = midi_keyword(key, leng);
        if (full == nullptr || std::strcmp(full, "tempo") != 0) {
            continue;
        }
        long value = std::strtol(arg, nullptr, 10);
        if (value >= 10 && value <= 1000) {
            Usec_per_quarter_note = static_cast<unsigned int>(60000000 / value);
        }
    }
}

// ---- the group before ----

RATIONAL list_total(const GRPSYL *gs_p)
{
    RATIONAL total = Zero;
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        total = radd(total, gs_p->fulltime);
    }
    return total;
}

GRPSYL *last_of(GRPSYL *gs_p)
{
    while (gs_p != nullptr && gs_p->next != nullptr) {
        gs_p = gs_p->next;
    }
    return gs_p;
}

GRPSYL *create_meas_space(const MAINLL *mll_p, int staffno, int vno)
{
    GRPSYL *gs_p = new GRPSYL{};
    gs_p->grpsyl = GROUP;
    gs_p->grpcont = SPACE;
    gs_p->grpvalue = NORMAL;
    gs_p->staffno = static_cast<short>(staffno);
    gs_p->vno = static_cast<short>(vno);
    gs_p->inputlineno = -1;
    gs_p->inputfile = mll_p != nullptr ? mll_p->inputfile : nullptr;
    gs_p->fulltime = (mll_p != nullptr && mll_p->str == S_STAFF)
                         ? list_total(mll_p->u.staff_p->groups_p[0])
                         : One;
    if (ZE(gs_p->fulltime)) {
        gs_p->fulltime = One;
    }
    return gs_p;
}

// A STAFF record of staff s, every voice a space, inserted after mll_p.
MAINLL *create_prev_grp(MAINLL *mll_p, int staffno)
{
    MAINLL *new_p = newMAINLLstruct(S_STAFF, -1);
    new_p->inputfile = mll_p->inputfile;
    STAFF *staff_p = new_p->u.staff_p;
    staff_p->staffno = static_cast<short>(staffno);
    staff_p->visible = svpath(staffno, VISIBLE)->visible;
    for (int v = 0; v < MAXVOICES; v++) {
        staff_p->groups_p[v] = create_meas_space(mll_p, staffno, v + 1);
    }
    insertMAINLL(new_p, mll_p);
    return new_p;
}

// The group before gs_p (first of a run of graces) of staff s, voice
// index v, whose STAFF record is mll_p: in this measure, or the last of the
// measure before; NULL at the start of the piece.
GRPSYL *grp_before(GRPSYL *gs_p, MAINLL *mll_p, int staffno, int vindex)
{
    if (gs_p->prev != nullptr) {
        return gs_p->prev;
    }
    bool bar_passed = false;
    for (MAINLL *m_p = mll_p->prev; m_p != nullptr; m_p = m_p->prev) {
        if (m_p->str == S_BAR) {
            bar_passed = true;
            continue;
        }
        if (!bar_passed || m_p->str != S_STAFF) {
            continue;
        }
        STAFF *staff_p = m_p->u.staff_p;
        if (staff_p->staffno == staffno) {
            if (staff_p->groups_p[vindex] == nullptr) {
                return create_meas_space(m_p, staffno, vindex + 1);
            }
            return last_of(staff_p->groups_p[vindex]);
        }
        if (staff_p->staffno < staffno) {
            MAINLL *new_p = create_prev_grp(m_p, staffno);
            return last_of(new_p->u.staff_p->groups_p[vindex]);
        }
    }
    return nullptr;
}

bool is_repeat_start(int bartype)
{
    return bartype == REPEATSTART || bartype == REPEATBOTH;
}

bool is_repeat_end(int bartype)
{
    return bartype == REPEATEND || bartype == REPEATBOTH;
}

// Graces at the start of a passage that begins at a repeat sign are played
// again after its repeat end: the group they then follow is the last group
// of the voice in the passage's last measure.  That group gives them time
// only before the jump back; so that it keeps its full length when the
// passage is played the second time, the last measure gets a copy for the
// second time through (as for graces after a repeat end), unless it is
// already played only the first time or is the graces' own measure.
GRPSYL *grp_before_repeat(MAINLL *mll_p, int staffno, int vindex)
{
    const MAINLL *bar_p = mll_p->prev;
    while (bar_p != nullptr && bar_p->str != S_BAR) {
        bar_p = bar_p->prev;
    }
    if (bar_p == nullptr || !is_repeat_start(bar_p->u.bar_p->bartype)) {
        return nullptr;
    }
    MAINLL *end_p = mll_p->next;
    bool one_measure = true;
    while (end_p != nullptr && !(end_p->str == S_BAR && is_repeat_end(end_p->u.bar_p->bartype))) {
        if (end_p->str == S_BAR) {
            one_measure = false;
        }
        end_p = end_p->next;
    }
    if (end_p == nullptr) {
        return nullptr;
    }
    MAINLL *last_p = nullptr;
    for (MAINLL *m_p = end_p->prev; m_p != nullptr && m_p->str != S_BAR; m_p = m_p->prev) {
        if (m_p->str == S_STAFF && m_p->u.staff_p->staffno == staffno) {
            last_p = m_p;
            break;
        }
    }
    if (last_p == nullptr || last_p->u.staff_p->groups_p[vindex] == nullptr) {
        return nullptr;
    }
    if (!one_measure && end_p->u.bar_p->endingloc == NOITEM) {
        split_end(end_p);
    }
    return last_of(last_p->u.staff_p->groups_p[vindex]);
}

bool is_multirest(const GRPSYL *gs_p)
{
    return gs_p->basictime < -1;
}

// Gives the k graces from first_p on their time, taken from the group p_p
// before them (and from the group they follow after a repeat end).
void steal4grace(MAINLL *mll_p, int staffno, int vindex, GRPSYL *p_p, GRPSYL *first_p, int k)
{
    // Nothing comes before graces at the very start of the piece, and a
    // multirest has no time to give: those graces keep their length of 0.
    if (p_p == nullptr || is_multirest(p_p) || ZE(p_p->fulltime)) {
        return;
    }
    GRPSYL *q_p = nullptr;
    if (first_p->prev == nullptr) {
        q_p = grp_before_repeat(mll_p, staffno, vindex);
    }
    RATIONAL adj = calc_graceadj(p_p, k);
    if (q_p != nullptr) {
        RATIONAL qadj = calc_graceadj(q_p, k);
        if (LT(qadj, adj)) {
            adj = qadj;
        }
    }
    RATIONAL g = grace_length(p_p->fulltime, adj);
    if (ZE(g)) {
        return;
    }
    RATIONAL total = rmul_int(g, k);
    p_p->fulltime = rsub(p_p->fulltime, total);
    if (q_p != nullptr && GT(q_p->fulltime, total)) {
        q_p->fulltime = rsub(q_p->fulltime, total);
    }
    GRPSYL *gs_p = first_p;
    for (int i = 0; i < k && gs_p != nullptr; i++, gs_p = gs_p->next) {
        gs_p->fulltime = g;
    }
}

// ---- slashes and alternation ----

void do_alternation(GRPSYL *gs_p)
{
    GRPSYL *second_p = gs_p->next;
    int n = alt_exponent(gs_p->basictime, -gs_p->slash_alt);
    gs_p->slash_alt = 0;
    if (second_p == nullptr) {
        return;
    }
    second_p->slash_alt = 0;
    long long pairs = (1LL << n) - 1;
    RATIONAL full = rdiv(gs_p->fulltime, rat(1LL << n, 1));
    if (pairs > MAXALTPAIRS) {
        // Fewer pairs than the beams ask for still fill the same time.
        pairs = MAXALTPAIRS;
        full = rdiv(gs_p->fulltime, rat(pairs + 1, 1));
    }
    gs_p->fulltime = full;
    second_p->fulltime = full;
    GRPSYL *where_p = second_p;
    for (long long i = 0; i < pairs; i++) {
        GRPSYL *a_p = copy_group(gs_p);
        link_after(a_p, where_p);
        GRPSYL *b_p = copy_group(second_p);
        link_after(b_p, a_p);
        where_p = b_p;
    }
    if (pairs > 0) {
        // The last pair goes on into what the first pair was tied to.
        clear_ties_before(gs_p, where_p->prev);
    }
}

void do_slashes(GRPSYL *gs_p)
{
    int f = slash_factor(gs_p->basictime, gs_p->dots, gs_p->slash_alt);
    gs_p->slash_alt = 0;
    if (f <= 1) {
        return;
    }
    gs_p->fulltime = rdiv(gs_p->fulltime, rat(f, 1));
    insert_copies(gs_p, f - 1);
}

// ---- release ----

void add_release(GRPSYL *gs_p, RATIONAL release, MAINLL *mll_p)
{
    MAINLL *m_p = mll_p;
    int k = 0;
    for (GRPSYL *g_p = nextgrpsyl(gs_p, &m_p); g_p != nullptr && is_grace(g_p);
         g_p = nextgrpsyl(g_p, &m_p)) {
        k++;
    }
    // The graces that follow will shorten the note anyway when they take
    // longer than the release.
    if (k > 0 && static_cast<long long>(k) * 135 * 1000 * release.d >
                     static_cast<long long>(release.n) * 4 * Usec_per_quarter_note) {
        return;
    }
    gs_p->fulltime = rsub(gs_p->fulltime, release);
    add_rest(gs_p, release);
}

// Staccato, wedge and legato marks, else the release.
void note_length(GRPSYL *gs_p, int staffno, int vno, MAINLL *mll_p)
{
    bool dot = false;
    bool wedge = false;
    bool leg = false;
    for (int w = 0; w < gs_p->nwith && gs_p->withlist != nullptr; w++) {
        switch (with_mus_char(gs_p->withlist[w])) {
        case MUS_DOT: dot = true; break;
        case MUS_WEDGE:
        case MUS_UWEDGE: wedge = true; break;
        case MUS_LEG: leg = true; break;
        default: break;
        }
    }
    if (wedge) {
        RATIONAL rest = rmul(gs_p->fulltime, Two_thirds);
        gs_p->fulltime = rsub(gs_p->fulltime, rest);
        add_rest(gs_p, rest);
    } else if (dot && leg) {
        RATIONAL rest = rmul(gs_p->fulltime, One_fourth);
        gs_p->fulltime = rsub(gs_p->fulltime, rest);
        add_rest(gs_p, rest);
    } else if (dot) {
        RATIONAL rest = rmul(gs_p->fulltime, One_half);
        gs_p->fulltime = rsub(gs_p->fulltime, rest);
        add_rest(gs_p, rest);
    } else if (!leg) {
        RATIONAL rel = release_length(vvpath(staffno, vno, RELEASE)->release, gs_p->fulltime);
        if (!ZE(rel)) {
            add_release(gs_p, rel, mll_p);
        }
    }
}

// ---- rolls ----

// A new note group of the roll: notes first..last of gs_p, tied on so that
// each note starts once and sounds until the chord ends.
GRPSYL *addrollgrp(const GRPSYL *gs_p, RATIONAL step, int first, int last)
{
    GRPSYL *new_p = new GRPSYL{};
    new_p->grpsyl = GROUP;
    new_p->grpcont = NOTES;
    new_p->grpvalue = NORMAL;
    new_p->fulltime = step;
    new_p->basictime = gs_p->basictime;
    new_p->staffno = gs_p->staffno;
    new_p->vno = gs_p->vno;
    new_p->inputfile = gs_p->inputfile;
    new_p->inputlineno = -1;
    new_p->tie = 1;
    new_p->nnotes = static_cast<short>(last - first + 1);
    new_p->notelist = new NOTE[new_p->nnotes];
    for (int n = first; n <= last; n++) {
        NOTE *note_p = &new_p->notelist[n - first];
        note_p->c = new_coord_array();
        note_p->letter = gs_p->notelist[n].letter;
        std::memcpy(note_p->acclist, gs_p->notelist[n].acclist, sizeof note_p->acclist);
        note_p->octave = gs_p->notelist[n].octave;
    }
    return new_p;
}

void link_before(GRPSYL *new_p, GRPSYL *prev_p, GRPSYL **head_pp)
{
    new_p->prev = prev_p;
    GRPSYL *next_p = prev_p != nullptr ? prev_p->next : *head_pp;
    new_p->next = next_p;
    if (next_p != nullptr) {
        next_p->prev = new_p;
    }
    if (prev_p != nullptr) {
        prev_p->next = new_p;
    } else {
        *head_pp = new_p;
    }
}

void do_mroll(GRPSYL *gs_p, GRPSYL **head_pp, RATIONAL step, int delay)
{
    int nnotes = gs_p->nnotes;
    RATIONAL taken = rmul_int(step, nnotes + delay - 1);
    if (ZE(step) || !GT(gs_p->fulltime, taken)) {
        return;
    }
    // Each new group goes where the group was linked, so it ends up before
    // the ones inserted earlier.
    GRPSYL *prev_p = gs_p->prev;
    if (gs_p->rolldir != DOWN) {
        for (int i = 1; i < nnotes; i++) {
            link_before(addrollgrp(gs_p, step, i, nnotes - 1), prev_p, head_pp);
        }
    } else {
        for (int j = nnotes - 2; j >= 0; j--) {
            link_before(addrollgrp(gs_p, step, 0, j), prev_p, head_pp);
        }
    }
    gs_p->fulltime = rsub(gs_p->fulltime, taken);
    if (delay > 0) {
        GRPSYL *rest_p = new GRPSYL{};
        rest_p->grpsyl = GROUP;
        rest_p->grpcont = REST;
        rest_p->fulltime = rmul_int(step, delay);
        rest_p->staffno = gs_p->staffno;
        rest_p->vno = gs_p->vno;
        rest_p->inputfile = gs_p->inputfile;
        rest_p->inputlineno = -1;
        link_before(rest_p, prev_p, head_pp);
    }
}

bool in_roll(const GRPSYL *gs_p)
{
    return gs_p->roll == STARTITEM || gs_p->roll == INITEM || gs_p->roll == ENDITEM;
}

void midi_roll(GRPSYL *gs_p, GRPSYL **head_pp)
{
    switch (gs_p->roll) {
    case LONEITEM:
        if (gs_p->nnotes > 1) {
            do_mroll(gs_p, head_pp, roll_time(gs_p->fulltime, gs_p->nnotes), 0);
        }
        break;
    case STARTITEM: {
        int count = 0;
        RATIONAL shortest = gs_p->fulltime;
        for (GRPSYL *g_p = gs_p; g_p != nullptr; g_p = g_p->gs_p) {
            if (g_p != gs_p && !in_roll(g_p)) {
                continue;
            }
            count += g_p->nnotes;
            if (LT(g_p->fulltime, shortest)) {
                shortest = g_p->fulltime;
            }
            if (g_p->roll == ENDITEM) {
                break;
            }
        }
        RATIONAL step = roll_time(shortest, count);
        bool down = gs_p->rolldir == DOWN;
        int delay = down ? 0 : count - gs_p->nnotes;
        int notes_before = gs_p->nnotes;
        do_mroll(gs_p, head_pp, step, delay);
        for (GRPSYL *g_p = gs_p->gs_p; g_p != nullptr; g_p = g_p->gs_p) {
            if (!in_roll(g_p) || g_p->roll == STARTITEM) {
                continue;
            }
            if (down) {
                delay = notes_before;
            } else {
                delay -= g_p->nnotes;
            }
            notes_before += g_p->nnotes;
            Midirollinfo.push_back({g_p, delay < 0 ? 0 : delay, step});
            if (g_p->roll == ENDITEM) {
                break;
            }
        }
        break;
    }
    case INITEM:
    case ENDITEM:
        for (size_t i = 0; i < Midirollinfo.size(); i++) {
            if (Midirollinfo[i].gs_p == gs_p) {
                MIDIROLL info = Midirollinfo[i];
                Midirollinfo.erase(Midirollinfo.begin() + static_cast<long>(i));
                do_mroll(gs_p, head_pp, info.step, info.delay);
                return;
            }
        }
        if (svpath(gs_p->staffno, VISIBLE)->visible == YES) {
            l_pfatal(gs_p->inputfile, gs_p->inputlineno, "info about roll is missing");
        }
        break;
    default:
        break;
    }
}

// ---- one voice of one measure ----

RATIONAL time_before(const GRPSYL *head_p, const GRPSYL *gs_p)
{
    RATIONAL t = Zero;
    for (const GRPSYL *g_p = head_p; g_p != nullptr && g_p != gs_p; g_p = g_p->next) {
        t = radd(t, g_p->fulltime);
    }
    return t;
}

void adjust_notes(MAINLL *mll_p, int vindex, const BAR *bar_p)
{
    STAFF *staff_p = mll_p->u.staff_p;
    int staffno = staff_p->staffno;
    const TIMEDSSV *tssv_p = bar_p != nullptr ? bar_p->timedssv : nullptr;
    // Each voice applies the measure's timed changes afresh, from the
    // parameters in force at the measure's start.
    bool timed = tssv_p != nullptr;
    if (timed) {
        savessvstate();
    }
    GRPSYL **head_pp = &staff_p->groups_p[vindex];
    RATIONAL t = Zero;
    int ngrace = 0;
    GRPSYL *firstgrace_p = nullptr;
    for (GRPSYL *gs_p = *head_pp; gs_p != nullptr; gs_p = gs_p->next) {
        while (tssv_p != nullptr && !GT(tssv_p->time_off, t)) {
            asgnssv(&tssv_p->ssv);
            tssv_p = tssv_p->next;
        }
        if (is_grace(gs_p)) {
            if (ngrace++ == 0) {
                firstgrace_p = gs_p;
            }
            continue;
        }
        if (ngrace > 0) {
            steal4grace(mll_p, staffno, vindex,
                        grp_before(firstgrace_p, mll_p, staffno, vindex), firstgrace_p, ngrace);
            ngrace = 0;
            t = time_before(*head_pp, gs_p);
        }
        if (gs_p->slash_alt < 0) {
            do_alternation(gs_p);
        } else if (gs_p->slash_alt > 0) {
            do_slashes(gs_p);
        }
        if (gs_p->grpcont == NOTES) {
            note_length(gs_p, staffno, vindex + 1, mll_p);
        }
        Absolute_time = t;
        fix_tempo(0);
        GRPSYL *before_p = gs_p->prev;
        midi_roll(gs_p, head_pp);
        // The next group starts after the roll's entries and the group.
        for (GRPSYL *g_p = before_p != nullptr ? before_p->next : *head_pp; g_p != gs_p;
             g_p = g_p->next) {
            t = radd(t, g_p->fulltime);
        }
        t = radd(t, gs_p->fulltime);
        Absolute_time = t;
    }
    if (timed) {
        restoressvstate();
    }
}

// The BAR record that ends the measure of the STAFF record mll_p.
const BAR *bar_of(const MAINLL *mll_p)
{
    for (; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_BAR) {
            return mll_p->u.bar_p;
        }
    }
    return nullptr;
}

bool sets(const SSV *ssv_p, int index)
{
    return ssv_p->used[index] != 0;
}

}  // namespace

RATIONAL calc_graceadj(const GRPSYL *gs_p, int ngrace)
{
    if (ngrace < 1) {
        ngrace = 1;
    }
    if (gs_p->grpcont == NOTES) {
        return rat(1, 2LL * ngrace);
    }
    return rat(3, 4LL * ngrace);
}

RATIONAL grace_length(RATIONAL full, RATIONAL adj)
{
    RATIONAL g = rmul(full, adj);
    long long d = 4LL * Usec_per_quarter_note / 100000;
    if (d < 1) {
        d = 1;
    }
    RATIONAL limit = rat(1, d);
    if (GT(g, limit)) {
        g = limit;
    }
    return truncate_to(g, 2048);
}

RATIONAL release_length(int release, RATIONAL full)
{
    long long m = 4LL * Usec_per_quarter_note / 1000;
    if (release <= 0 || m <= 0) {
        return Zero;
    }
    RATIONAL r = rat(release * 1024LL / m, 1024);
    RATIONAL quarter = rmul(full, One_fourth);
    return LT(quarter, r) ? quarter : r;
}

RATIONAL roll_time(RATIONAL dur, int nnotes)
{
    if (nnotes <= 1) {
        return Zero;
    }
    RATIONAL step = rdiv(rmul(dur, One_half), rat(nnotes - 1, 1));
    long long e = 4LL * Usec_per_quarter_note / 50000;
    if (e < 1) {
        e = 1;
    }
    RATIONAL limit = rat(1, e);
    return GT(step, limit) ? limit : step;
}

int slash_factor(int basictime, int dots, int slashes)
{
    int f = basictime == 0 ? 16 : (basictime == 1 ? 8 : (basictime == 2 ? 4 : 2));
    if (slashes < 1) {
        return 1;
    }
    f <<= (slashes > 8 ? 8 : slashes) - 1;
    for (int d = 0; d < dots; d++) {
        // A dot adds half the smallest part; a part of 1 cannot be halved.
        f |= (f & -f) / 2;
    }
    return f;
}

int alt_exponent(int basictime, int beams)
{
    int n = beams;
    if (basictime == 0) {
        n += 2;
    } else if (basictime == 1) {
        n += 1;
    } else if (basictime > 3) {
        n -= 1;
    }
    return n < 0 ? 0 : (n > 20 ? 20 : n);
}

GRPSYL *add_rest(GRPSYL *gs_p, RATIONAL duration)
{
    if (gs_p == nullptr) {
        pfatal("null group passed to add_rest");
    }
    GRPSYL *rest_p = new GRPSYL{};
    rest_p->grpsyl = GROUP;
    rest_p->grpcont = REST;
    rest_p->grpvalue = NORMAL;
    rest_p->fulltime = duration;
    rred(&rest_p->fulltime);
    rest_p->staffno = gs_p->staffno;
    rest_p->vno = gs_p->vno;
    rest_p->inputfile = gs_p->inputfile;
    rest_p->inputlineno = gs_p->inputlineno;
    link_after(rest_p, gs_p);
    return rest_p;
}

void midi_adjust()
{
    debug(256, "midi_adjust");
    initstructs();
    Usec_per_quarter_note = 500000;
    Key_specified_by_user = 0;
    Time_specified_by_user = 0;
    Midirollinfo.clear();
    bool staff_seen = false;
    bool measure_begun = false;     // the measure's first STAFF record was met
    bool items_loaded = false;      // its score-wide items are pending
    unsigned int noted_usec = Usec_per_quarter_note;
    const BAR *bar_p = nullptr;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_SSV: {
            const SSV *ssv_p = mll_p->u.ssv_p;
            asgnssv(ssv_p);
            if (!staff_seen && ssv_p->context == C_SCORE) {
                if (sets(ssv_p, TIME)) {
                    Time_specified_by_user = 1;
                }
                if (sets(ssv_p, KEY) || sets(ssv_p, TRANSPOSE) || sets(ssv_p, ADDTRANSPOSE)) {
                    Key_specified_by_user = 1;
                }
                if (sets(ssv_p, DIVISION) && ssv_p->division > 0) {
                    Division = ssv_p->division;
                }
            }
            break;
        }
        case S_STAFF: {
            staff_seen = true;
            STAFF *staff_p = mll_p->u.staff_p;
            int s = staff_p->staffno;
            if (!measure_begun) {
                measure_begun = true;
                noted_usec = Usec_per_quarter_note;
                bar_p = bar_of(mll_p);
            }
            if (is_tab_staff(s)) {
                break;
            }
            other_voice_accidentals(staff_p);
            if (!items_loaded && svpath(s, VISIBLE)->visible == YES) {
                items_loaded = true;
                Absolute_time = Zero;
                prepmidi_stuff(staff_p, 0, 1);
            }
            for (int v = 0; v < MAXVOICES; v++) {
                if (staff_p->groups_p[v] == nullptr) {
                    continue;
                }
                Usec_per_quarter_note = noted_usec;
                Absolute_time = Zero;
                adjust_notes(mll_p, v, bar_p);
            }
            break;
        }
        case S_BAR: {
            fix_tempo(1);
            free_midistuff(Midistufflist_p);
            Midistufflist_p = nullptr;
            // What the measure's timed changes leave in force holds on.
            for (const TIMEDSSV *t_p = mll_p->u.bar_p->timedssv; t_p != nullptr;
                 t_p = t_p->next) {
                asgnssv(&t_p->ssv);
            }
            measure_begun = false;
            items_loaded = false;
            bar_p = nullptr;
            break;
        }
        default:
            break;
        }
    }
    Midirollinfo.clear();
}
