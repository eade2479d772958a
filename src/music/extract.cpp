// Measure extraction (-x).
#include "music/extract.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/options.h"
#include "core/range.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "music/bar.h"
#include "music/parstuff.h"
#include "music/scorecheck.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"

namespace {

// ---- the -x argument ----

void x_arg_error()
{
    if (Qevdesk) {
        l_yyerror(nullptr, -1, "Run > Set Options > Extract Measures: value must be one or two numbers.");
    } else {
        l_yyerror(nullptr, -1, "argument for %cx option must be one or two numbers", Optch);
    }
}

// Reads one number (base 0) at s into *value_p, held within the int range;
// returns where it ended, or NULL when no digit was read.
const char *read_x_number(const char *s, int *value_p)
{
    char *end;
    long value = std::strtol(s, &end, 0);
    if (end == s) {
        return nullptr;
    }
    if (value > INT_MAX) {
        value = INT_MAX;
    } else if (value < -INT_MAX) {
        value = -INT_MAX;
    }
    *value_p = static_cast<int>(value);
    return end;
}

// ---- counting measures ----

// Where a walk stands in the measure it is in: whether the measure's first
// STAFF has been seen, and the multirest length it gave (0: none).
struct MEASURE_STATE {
    bool staff_seen = false;
    int mrlen = 0;
};

// What one measure adds to the counts: measures as numbered, and bar lines
// as "til" clauses count them (every bar one, a multirest all of its
// measures).
struct MEASURE_STEP {
    int measures = 0;
    int bars = 0;
};

// The measures of a multirest held by a STAFF record (voice 1's first
// group), 0 when it holds none.
int multirest_len(const STAFF *staff_p)
{
    const GRPSYL *gs_p = staff_p->groups_p[0];
    return gs_p != nullptr && gs_p->basictime <= -2 ? -gs_p->basictime : 0;
}

// Called at every STAFF record; true at the first one of its measure.
bool first_staff(MEASURE_STATE *ms_p, const STAFF *staff_p)
{
    if (ms_p->staff_seen) {
        return false;
    }
    ms_p->staff_seen = true;
    ms_p->mrlen = multirest_len(staff_p);
    return true;
}

// Called at every BAR record: what its measure counts; the state is reset
// for the next measure.
MEASURE_STEP end_measure(MEASURE_STATE *ms_p, const BAR *bar_p)
{
    MEASURE_STEP step;
    if (ms_p->mrlen > 0) {
        step.measures = ms_p->mrlen;
        step.bars = ms_p->mrlen;
    } else {
        step.measures = bar_p->bartype == INVISBAR || bar_p->bartype == RESTART ? 0 : 1;
        step.bars = 1;
    }
    *ms_p = MEASURE_STATE{};
    return step;
}

// Where the measures of the piece begin: in MIDI mode after the leading
// measure of spaces, which the whole-score checks put ahead of the piece.
MAINLL *measures_begin()
{
    if (!Doing_MIDI) {
        return Mainllhc_p;
    }
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_BAR) {
            return mll_p->next;
        }
    }
    return nullptr;
}

int count_measures(MAINLL *begin_p)
{
    int total = 0;
    MEASURE_STATE ms;
    for (MAINLL *mll_p = begin_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_STAFF) {
            first_staff(&ms, mll_p->u.staff_p);
        } else if (mll_p->str == S_BAR) {
            total += end_measure(&ms, mll_p->u.bar_p).measures;
        }
    }
    return total;
}

// True when the measure that begins at mll_p is the empty measure ahead of
// a restart bar.
bool restart_follows(const MAINLL *mll_p)
{
    for (; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_BAR) {
            return mll_p->u.bar_p->bartype == RESTART;
        }
    }
    return false;
}

// Gives every multirest of the measure whose first STAFF record is mll_p
// `nmeas` measures; one measure makes it a measure rest.
void shorten_multirest(MAINLL *mll_p, int nmeas)
{
    for (; mll_p != nullptr && mll_p->str != S_BAR; mll_p = mll_p->next) {
        if (mll_p->str != S_STAFF) {
            continue;
        }
        for (GRPSYL *gs_p : mll_p->u.staff_p->groups_p) {
            if (gs_p == nullptr || gs_p->basictime > -2) {
                continue;
            }
            if (nmeas >= 2) {
                gs_p->basictime = static_cast<short>(-nmeas);
            } else {
                gs_p->basictime = 1;
                gs_p->is_meas = 1;
                gs_p->fulltime = Score.time;
            }
        }
    }
}

// ---- the start of the kept part ----

struct KEPT_START {
    MAINLL *first_p = nullptr;   // first record of the kept part
    MAINLL *store_p = nullptr;   // first record the parameter store has not applied
    MAINLL *mrest_p = nullptr;   // first STAFF of a multirest that straddles the start
    int mr_skipped = 0;          // measures of that multirest that lie before the start
    int bars_skipped = 0;        // bar lines before the kept part, counted as "til" counts
};

// Applies the parameter records up to the kept part and finds where it
// begins: after the bar that completes measure `skip` (and after the empty
// measure of a restart that follows it), or at the measure of a multirest
// that goes on past `skip`.
KEPT_START find_kept_start(MAINLL *begin_p, int skip)
{
    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != begin_p && mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
        }
    }
    KEPT_START ks;
    if (skip == 0) {
        ks.first_p = begin_p;
        ks.store_p = begin_p;
        return ks;
    }
    int count = 0;
    int bars = 0;
    MEASURE_STATE ms;
    MAINLL *meas_start_p = begin_p;
    for (MAINLL *mll_p = begin_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
        } else if (mll_p->str == S_STAFF) {
            if (first_staff(&ms, mll_p->u.staff_p) && ms.mrlen > 0 && count + ms.mrlen > skip) {
                ks.first_p = meas_start_p;
                ks.store_p = mll_p;
                ks.mrest_p = mll_p;
                ks.mr_skipped = skip - count;
                ks.bars_skipped = bars + ks.mr_skipped;
                return ks;
            }
        } else if (mll_p->str == S_BAR) {
            MEASURE_STEP step = end_measure(&ms, mll_p->u.bar_p);
            count += step.measures;
            bars += step.bars;
            meas_start_p = mll_p->next;
            if (count >= skip && !restart_follows(mll_p->next)) {
                ks.first_p = mll_p->next;
                ks.store_p = mll_p->next;
                ks.bars_skipped = bars;
                return ks;
            }
        }
    }
    pfatal("got null mll_p when finding starting measure");
}

// The first STAFF record from mll_p on, before the next bar.
MAINLL *first_staff_from(MAINLL *mll_p)
{
    for (; mll_p != nullptr && mll_p->str != S_BAR; mll_p = mll_p->next) {
        if (mll_p->str == S_STAFF) {
            return mll_p;
        }
    }
    return nullptr;
}

// The bar completing the first kept measure gets the number of the measure
// after it.
void number_first_bar(const KEPT_START &ks, int skip, int end, int pickup)
{
    int count = skip;
    MEASURE_STATE ms;
    for (MAINLL *mll_p = ks.first_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_STAFF) {
            first_staff(&ms, mll_p->u.staff_p);
        } else if (mll_p->str == S_BAR) {
            MEASURE_STEP step = end_measure(&ms, mll_p->u.bar_p);
            if (step.measures == 0) {
                continue;
            }
            int last = count + step.measures < end ? count + step.measures : end;
            int number = last - pickup + 1;
            mll_p->u.bar_p->mnum = static_cast<short>(number < SHRT_MAX ? number : SHRT_MAX);
            Meas_num = number;
            return;
        }
    }
}

// ---- MIDI leading measure ----

// Completes the leading measure with the staffs it lacks and returns the
// STAFF record of its top visible staff (NULL when none is visible).
MAINLL *prepare_leading_measure()
{
    MAINLL *last_p = nullptr;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr && mll_p->str != S_BAR; mll_p = mll_p->next) {
        if (mll_p->str == S_STAFF) {
            last_p = mll_p;
        }
    }
    if (last_p == nullptr) {
        pfatal("extract failed to find last staff in extra measure");
    }
    if (last_p->u.staff_p->staffno < Score.staffs) {
        add_pre_meas(last_p, last_p->u.staff_p->staffno + 1, Score.staffs, 0);
    }
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr && mll_p->str != S_BAR; mll_p = mll_p->next) {
        if (mll_p->str == S_STAFF && svpath(mll_p->u.staff_p->staffno, VISIBLE)->visible) {
            return mll_p;
        }
    }
    return nullptr;
}

// ---- pedal strings ----

int music_code(const char *name)
{
    int font = FONT_MUSIC0;
    int small = 0;
    return find_char(name, &font, &small, 0);
}

int begped_code()
{
    static const int code = music_code("begped");
    return code;
}

int pedal_code()
{
    static const int code = music_code("pedal");
    return code;
}

int endped_char_code()
{
    static const int code = music_code("endped");
    return code;
}

char *dup_string(const char *string)
{
    size_t len = std::strlen(string);
    char *copy = static_cast<char *>(std::malloc(len + 1));
    if (copy == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    std::memcpy(copy, string, len + 1);
    return copy;
}

// Makes the music character of a pedal string `code`.
void set_pedal_char(char *string, int code)
{
    for (char *s = string + 2; *s != '\0'; s = str_next_item(s)) {
        if (is_music_cmd(static_cast<unsigned char>(*s)) && s[1] != '\0' && s[2] != '\0') {
            s[2] = static_cast<char>(code);
            return;
        }
    }
}

// ---- the removed measures ----

struct REMOVED {
    STUFF *lastped[MAXSTAFFS + 1] = {};   // last pedal mark of each staff
    bool in_ending = false;               // the removed bars left an ending open
};

// Unlinks every record ahead of the kept part except the parameter records
// (and, in MIDI mode, what stands ahead of begin_p), collecting what the
// removed measures leave in force.
REMOVED remove_skipped(MAINLL *begin_p, const KEPT_START &ks, MAINLL *firstkept_p,
                       MAINLL *receiver_p, MIDI_ITEM_MOVER mv_midi)
{
    REMOVED removed;
    int bars = 0;
    MEASURE_STATE ms;
    MAINLL *next_p;
    for (MAINLL *mll_p = begin_p; mll_p != ks.first_p; mll_p = next_p) {
        if (mll_p == nullptr) {
            pfatal("got null mll_p when finding starting measure");
        }
        next_p = mll_p->next;
        switch (mll_p->str) {
        case S_SSV:
            // Stays, so that the kept part begins with the parameters in force.
            break;
        case S_STAFF: {
            STAFF *staff_p = mll_p->u.staff_p;
            first_staff(&ms, staff_p);
            int staffno = staff_p->staffno;
            for (STUFF *st_p = staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
                if (st_p->stuff_type == ST_PEDAL && st_p->string != nullptr && staffno >= 1 &&
                    staffno <= MAXSTAFFS) {
                    removed.lastped[staffno] = st_p;
                } else if (st_p->stuff_type == ST_OCTAVE) {
                    move_xoct(st_p, firstkept_p, staffno, bars, ks.bars_skipped);
                }
            }
            if (Doing_MIDI && mv_midi != nullptr && receiver_p != nullptr) {
                mv_midi(mll_p, receiver_p);
            }
            unlinkMAINLL(mll_p);
            break;
        }
        case S_BAR: {
            BAR *bar_p = mll_p->u.bar_p;
            bars += end_measure(&ms, bar_p).bars;
            if (bar_p->endingloc == STARTITEM) {
                removed.in_ending = true;
            } else if (bar_p->endingloc == ENDITEM) {
                removed.in_ending = false;
            }
            unlinkMAINLL(mll_p);
            break;
        }
        default:
            unlinkMAINLL(mll_p);
            break;
        }
    }
    return removed;
}

// The first kept measure may not begin with a measure repeat (it repeats a
// measure that is gone) nor inside an ending; its staffs get the pedal the
// removed measures left down.
void check_first_measure(MAINLL *first_p, const REMOVED &removed)
{
    MAINLL *mll_p = first_p;
    for (; mll_p != nullptr && mll_p->str != S_BAR; mll_p = mll_p->next) {
        if (mll_p->str != S_STAFF) {
            continue;
        }
        STAFF *staff_p = mll_p->u.staff_p;
        for (const GRPSYL *gs_p : staff_p->groups_p) {
            if (is_mrpt(gs_p)) {
                l_ufatal(mll_p->inputfile, mll_p->inputlineno,
                         "-x option not allowed to start at a mrpt");
            }
        }
        if (staff_p->staffno >= 1 && staff_p->staffno <= MAXSTAFFS) {
            addped(removed.lastped[staff_p->staffno], staff_p);
        }
    }
    if (mll_p == nullptr) {
        pfatal("-x option failed to find beginning bar correctly");
    }
    if (removed.in_ending) {
        ufatal("-x section not allowed to begin inside an ending");
    }
}

// ---- the far end ----

// Ties and slurs from the last groups of a STAFF record lead out of the
// piece now: they go.  A slide from or to nowhere stays with its note.
void drop_outgoing_ties(STAFF *staff_p)
{
    for (GRPSYL *gs_p : staff_p->groups_p) {
        if (gs_p == nullptr) {
            continue;
        }
        while (gs_p->next != nullptr) {
            gs_p = gs_p->next;
        }
        if (gs_p->grpcont != NOTES) {
            continue;
        }
        gs_p->tie = 0;
        for (int n = 0; n < gs_p->nnotes; n++) {
            NOTE *note_p = &gs_p->notelist[n];
            note_p->tie = 0;
            int kept = 0;
            for (int i = 0; i < note_p->nslurto; i++) {
                if (note_p->slurtolist[i].letter == 0) {
                    note_p->slurtolist[kept++] = note_p->slurtolist[i];
                }
            }
            note_p->nslurto = static_cast<short>(kept);
            if (kept == 0) {
                note_p->slurtolist = nullptr;
            }
        }
    }
}

// Cuts the list after measure `end`: from first_p (where measure skip + 1
// begins) the walk counts on, shortens a multirest that goes past the end,
// clips "til" clauses that reach past it and closes an open ending.
void cut_after(MAINLL *first_p, MAINLL *store_p, int skip, int end)
{
    int count = skip;
    int bars = 0;
    int shorten_to = 0;
    bool applying = first_p == store_p;
    MEASURE_STATE ms;
    // Items with a "til" clause ending in a later measure, with the bar
    // lines before their measure.
    std::vector<std::pair<STUFF *, int>> tils;
    MAINLL *last_bar_p = nullptr;
    for (MAINLL *mll_p = first_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p == store_p) {
            applying = true;
        }
        if (mll_p->str == S_SSV) {
            if (applying) {
                asgnssv(mll_p->u.ssv_p);
            }
        } else if (mll_p->str == S_STAFF) {
            STAFF *staff_p = mll_p->u.staff_p;
            if (first_staff(&ms, staff_p) && ms.mrlen > 0 && count + ms.mrlen > end) {
                shorten_to = end - count;
                shorten_multirest(mll_p, shorten_to);
            }
            for (STUFF *st_p = staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
                if (st_p->end.bars > 0) {
                    tils.emplace_back(st_p, bars);
                }
            }
        } else if (mll_p->str == S_BAR) {
            if (shorten_to > 0) {
                ms.mrlen = shorten_to;
            }
            MEASURE_STEP step = end_measure(&ms, mll_p->u.bar_p);
            count += step.measures;
            bars += step.bars;
            if (count >= end) {
                last_bar_p = mll_p;
                break;
            }
        }
    }
    if (last_bar_p == nullptr) {
        pfatal("-x option failed to find the last measure");
    }

    // A "til" clause that reached past the end now ends with the last measure.
    for (auto &[st_p, before] : tils) {
        if (before + st_p->end.bars > bars - 1) {
            st_p->end.bars = static_cast<short>(bars - 1 - before);
            st_p->end.count = static_cast<float>(Score.timenum + 1);
            st_p->end.steps = 0.0f;
            st_p->end.gracebackup = 0;
        }
    }

    MAINLL *tail_p = last_bar_p;
    if (tail_p->next != nullptr && tail_p->next->str == S_FEED) {
        tail_p = tail_p->next;
    }
    tail_p->next = nullptr;
    Mainlltc_p = tail_p;

    MAINLL *prevbar_p = last_bar_p->prev;
    for (; prevbar_p != nullptr && prevbar_p->str != S_BAR; prevbar_p = prevbar_p->prev) {
        if (prevbar_p->str == S_STAFF) {
            drop_outgoing_ties(prevbar_p->u.staff_p);
        }
    }
    BAR *bar_p = last_bar_p->u.bar_p;
    if (bar_p->endingloc == INITEM) {
        bar_p->endingloc = ENDITEM;
    } else if (bar_p->endingloc == STARTITEM) {
        bar_p->endingloc = NOITEM;
        if (prevbar_p != nullptr && (prevbar_p->u.bar_p->endingloc == INITEM ||
                                     prevbar_p->u.bar_p->endingloc == STARTITEM)) {
            bar_p->endingloc = ENDITEM;
        }
    }
}

}  // namespace

void chk_x_arg(const char *arg, int *start_p, int *end_p)
{
    *start_p = 1;
    *end_p = -1;
    if (arg == nullptr || *arg == '\0') {
        return;
    }
    const char *s = read_x_number(arg, start_p);
    if (s == nullptr) {
        x_arg_error();
        s = arg;
    }
    if (*s == ',') {
        s = read_x_number(s + 1, end_p);
        if (s == nullptr) {
            // A comma with no number after it.
            x_arg_error();
            return;
        }
    }
    if (*s != '\0') {
        x_arg_error();
    }
}

void mv_accs(MAINLL *mll_p)
{
    STAFF *staff_p = mll_p->u.staff_p;
    if (is_tab_staff(staff_p->staffno)) {
        // Tablature notes keep their frets where the accidentals would be.
        return;
    }
    for (GRPSYL *gs_p : staff_p->groups_p) {
        if (gs_p == nullptr || gs_p->grpcont != NOTES || gs_p->grpvalue == ZERO) {
            continue;
        }
        for (int n = 0; n < gs_p->nnotes; n++) {
            NOTE *note_p = &gs_p->notelist[n];
            // A note with an accidental of its own depends on no other.
            if (note_p->acclist[0] != 0) {
                continue;
            }
            MAINLL *pos_p = mll_p;
            int eff = eff_acc(gs_p, note_p, &pos_p);
            if (eff < -2 || eff > 2) {
                continue;
            }
            if (eff != acc_from_keysig(note_p->letter, staff_p->staffno, mll_p)) {
                standard_to_acclist(Acclets[eff + 2], note_p->acclist);
            }
        }
    }
}

void move_xoct(const STUFF *stuff_p, MAINLL *firstkept_p, int staffno, int bars_before,
               int bars_skipped)
{
    if (stuff_p->stuff_type != ST_OCTAVE || stuff_p->string == nullptr ||
        bars_before + stuff_p->end.bars < bars_skipped) {
        return;
    }
    MAINLL *mll_p = firstkept_p;
    while (mll_p != nullptr && mll_p->str == S_STAFF && mll_p->u.staff_p->staffno != staffno) {
        mll_p = mll_p->next;
    }
    if (mll_p == nullptr || mll_p->str != S_STAFF) {
        return;
    }
    STUFF *new_p = newSTUFF(dup_string(stuff_p->string), stuff_p->dist, stuff_p->dist_usage, -1,
                            1.0, 0.0, 0, bars_before + stuff_p->end.bars - bars_skipped,
                            stuff_p->end.count, stuff_p->end.steps, stuff_p->end.gracebackup,
                            ST_OCTAVE, stuff_p->modifier, stuff_p->place, stuff_p->inputfile,
                            stuff_p->inputlineno);
    // The list's order depends on the place of the item being linked in.
    short saved_place = Place;
    Place = stuff_p->place;
    connect_stuff(mll_p->u.staff_p, new_p);
    Place = saved_place;
}

void addped(const STUFF *lastped_p, STAFF *staff_p)
{
    if (lastped_p == nullptr || lastped_p->string == nullptr ||
        string_is_sym(lastped_p->string, endped_char_code(), FONT_MUSIC0)) {
        return;
    }
    // The pedal is down.  A mark at the first beat already says so, or
    // would release it: an "endped" there goes, a "pedal" is a press.
    for (STUFF **link_pp = &staff_p->stuff_p; *link_pp != nullptr; link_pp = &(*link_pp)->next) {
        STUFF *st_p = *link_pp;
        if (st_p->stuff_type != ST_PEDAL || st_p->start.count > 1.0f) {
            continue;
        }
        if (st_p->string == nullptr) {
            return;
        }
        if (string_is_sym(st_p->string, endped_char_code(), FONT_MUSIC0)) {
            *link_pp = st_p->next;
        } else if (string_is_sym(st_p->string, pedal_code(), FONT_MUSIC0)) {
            set_pedal_char(st_p->string, begped_code());
        }
        return;
    }
    char *string = dup_string(lastped_p->string);
    set_pedal_char(string, begped_code());
    STUFF *new_p = newSTUFF(string, lastped_p->dist, lastped_p->dist_usage, -1, 1.0, 0.0, 0, 0,
                            0.0, 0.0, 0, ST_PEDAL, lastped_p->modifier, lastped_p->place,
                            lastped_p->inputfile, lastped_p->inputlineno);
    new_p->all = lastped_p->all;
    STUFF **link_pp = &staff_p->stuff_p;
    while (*link_pp != nullptr &&
           ((*link_pp)->place == PL_ABOVE || (*link_pp)->start.count < 1.0f)) {
        link_pp = &(*link_pp)->next;
    }
    new_p->next = *link_pp;
    *link_pp = new_p;
}

void extract(int start, int end, MIDI_ITEM_MOVER mv_midi)
{
    debug(2, "extract");
    MAINLL *begin_p = measures_begin();
    int pickup = has_pickup_from(begin_p) ? 1 : 0;
    // Wide enough for any int plus the adjustments below.
    long long first = start;
    long long last = end;
    if (((pickup && first == 0) || (!pickup && first == 1)) && last == -1) {
        return;
    }
    if (pickup) {
        if (first >= 0) {
            first++;
        }
        if (last >= 0) {
            last++;
        }
    } else {
        if (first == 0) {
            warning("x option start of 0 is only valid if there is a pickup measure; using 1");
            first = 1;
        }
        if (last == 0) {
            warning("x option end of 0 is only valid if there is a pickup measure; using 1");
            last = 1;
        }
    }
    int total = count_measures(begin_p);
    if (total == 0) {
        ufatal("can't use -x on song with no visible bar lines");
    }
    if (first < 0) {
        first += total + 1;
    }
    if (last < 0) {
        last += total + 1;
    }
    if (first > total) {
        ufatal("Attempt to start beyond end of song");
    }
    if (last < first) {
        ufatal("Attempt to end before start");
    }
    if (last <= 0) {
        ufatal("Attempt to end before beginning of song");
    }
    if (first <= 0) {
        warning("attempt to start before beginning; ignoring");
        first = 1;
    }
    if (last > total) {
        warning("attempt to go past end; ignoring");
        last = total;
    }
    if (first == 1 && last == total) {
        return;
    }
    int skip = static_cast<int>(first) - 1;
    int endmeas = static_cast<int>(last);

    KEPT_START ks = find_kept_start(begin_p, skip);
    if (ks.mrest_p != nullptr) {
        int mrlen = multirest_len(ks.mrest_p->u.staff_p);
        int mr_end = skip - ks.mr_skipped + mrlen;
        shorten_multirest(ks.mrest_p, (mr_end < endmeas ? mr_end : endmeas) - skip);
        // "til" clauses of the multirest count from its first measure,
        // which is gone: they count from the first kept one now.
        for (MAINLL *mll_p = ks.mrest_p; mll_p != nullptr && mll_p->str == S_STAFF;
             mll_p = mll_p->next) {
            for (STUFF *st_p = mll_p->u.staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
                int bars = st_p->end.bars - ks.mr_skipped;
                st_p->end.bars = static_cast<short>(bars > 0 ? bars : 0);
            }
        }
    }
    MAINLL *firstkept_p = first_staff_from(ks.first_p);
    for (MAINLL *mll_p = ks.first_p; mll_p != nullptr && mll_p->str != S_BAR;
         mll_p = mll_p->next) {
        if (mll_p->str == S_STAFF) {
            mv_accs(mll_p);
        }
    }
    number_first_bar(ks, skip, endmeas, pickup);

    MAINLL *receiver_p = Doing_MIDI ? prepare_leading_measure() : nullptr;
    REMOVED removed = remove_skipped(begin_p, ks, firstkept_p, receiver_p, mv_midi);
    check_first_measure(ks.first_p, removed);
    if (endmeas < total) {
        cut_after(ks.first_p, ks.store_p, skip, endmeas);
    }
}
