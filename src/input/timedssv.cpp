// Mid-measure parameter changes: one TIMEDSSV per staff (or staff and voice)
// that a "<< >>" change names, collected for the measure being read.
#include "input/timedssv.h"

#include <algorithm>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/place.h"
#include "core/range.h"
#include "core/rangecheck.h"
#include "core/ssv.h"
#include "input/check.h"
#include "input/gram_state.h"
#include "core/parmstate.h"
#include "core/symtbl.h"
#include "input/lex.h"

TIMEDSSV *Timedssv_p = nullptr;
// Points to the link where the next record goes: Timedssv_p itself when the list is empty,
// otherwise the `next` of the last record. Appending then needs no special case, but whoever cuts
// the list must reset it.
TIMEDSSV **Timed_tail_p_p = &Timedssv_p;

namespace {

TIMEDSSV *tssv_new(int context)
{
    TIMEDSSV *tssv_p = new TIMEDSSV{};
    zapssv(&tssv_p->ssv);
    tssv_p->ssv.context = context;
    tssv_p->grpsyl_p = nullptr;
    // A negative offset means "not worked out yet"; tssv_line and tssv_groups_freed look for it.
    tssv_p->time_off = RATIONAL{-1, 1};
    tssv_p->next = nullptr;
    *Timed_tail_p_p = tssv_p;
    Timed_tail_p_p = &tssv_p->next;
    return tssv_p;
}

int clamp_low(int v)
{
    return v < 1 ? 1 : v;
}

int clamp_high(int v)
{
    return v > MAXSTAFFS ? MAXSTAFFS : v;
}

}  // namespace

// Appends the records for one change and returns the first of them. As they stand at the end of
// the list, following `next` from there reaches just these records until more are added. The
// result is NULL if the ranges give no valid staff or voice.
TIMEDSSV *tssv_create(int context)
{
    TIMEDSSV *first_p = nullptr;
    auto note_first = [&first_p](TIMEDSSV *t_p) {
        if (first_p == nullptr) {
            first_p = t_p;
        }
    };
    switch (context) {
    case C_SCORE:
        note_first(tssv_new(C_SCORE));
        break;
    case C_STAFF:
    case C_VOICE:
        for (SVRANGELIST *sv_p = Svrangelist_p; sv_p != nullptr; sv_p = sv_p->next) {
            for (RANGELIST *s_p = sv_p->sranges; s_p != nullptr; s_p = s_p->next) {
                // Staff numbers are clipped without a message: a range of 0 to MAXSTAFFS + 5 makes
                // records for 1 to MAXSTAFFS.
                for (int s = clamp_low(s_p->begin); s <= clamp_high(s_p->end); s++) {
                    if (context == C_STAFF) {
                        TIMEDSSV *t_p = tssv_new(C_STAFF);
                        t_p->ssv.staffno = static_cast<short>(s);
                        note_first(t_p);
                        // In staff context the voice ranges are not used: staffs 1-2 give two
                        // records, while in voice context with voices 1-2 they give four.
                        continue;
                    }
                    for (RANGELIST *v_p = sv_p->vranges; v_p != nullptr; v_p = v_p->next) {
                        int vlast = v_p->end > MAXVOICES ? MAXVOICES : v_p->end;
                        for (int v = v_p->begin < 1 ? 1 : v_p->begin; v <= vlast; v++) {
                            TIMEDSSV *t_p = tssv_new(C_VOICE);
                            t_p->ssv.staffno = static_cast<short>(s);
                            t_p->ssv.voiceno = static_cast<short>(v);
                            note_first(t_p);
                        }
                    }
                }
            }
        }
        break;
    default:
        pfatal("invalid context %d when creating TIMEDSSV", context);
    }
    return first_p;
}

// Sets the parameter in tssv_p and every record after it, so it should be given the result of
// tssv_create before another change is added.
void tssv_update(TIMEDSSV *tssv_p, int param, int value)
{
    bool other_than_3 = false;
    for (TIMEDSSV *t_p = tssv_p; t_p != nullptr; t_p = t_p->next) {
        SSV *ssv_p = &t_p->ssv;
        switch (param) {
        case CLEF:
            ssv_p->clef = static_cast<short>(value);
            break;
        case DEFOCT:
            if (rangecheck(value, 0, 9, "mid-measure defoct change")) {
                ssv_p->defoct = static_cast<short>(value);
            }
            break;
        case ALIGNRESTS:
            ssv_p->alignrests = static_cast<short>(value);
            if (ssv_p->voiceno != 3) {
                other_than_3 = true;
            }
            break;
        case RELEASE:
            if (rangecheck(value, 0, 500, "mid-measure release change")) {
                ssv_p->release = static_cast<short>(value);
            }
            break;
        default:
            yyerror("only alignrests, clef, defoct, and release parameters can be changed mid-measure");
            return;
        }
        // The new value is already stored, so a repeated parameter keeps the last one given.
        if (ssv_p->used[param] == 1) {
            l_warning(Curr_filename, yylineno, "multiple changes of the same parameter; last used");
        }
        ssv_p->used[param] = 1;
    }
    // The warning comes once, and only if voice 3 was the sole voice named. The NULL test is
    // needed because an empty list also leaves other_than_3 false.
    if (param == ALIGNRESTS && tssv_p != nullptr && !other_than_3) {
        l_warning(Curr_filename, yylineno, "alignrests not used on voice 3; ignoring");
    }
}

void tssv_setgrpsyl(GRPSYL *gs_p)
{
    for (TIMEDSSV *t_p = Timedssv_p; t_p != nullptr; t_p = t_p->next) {
        // Records that already have a group belong to an earlier change and keep it; only those
        // still waiting get this one.
        if (t_p->grpsyl_p != nullptr) {
            continue;
        }
        t_p->grpsyl_p = gs_p;
        if (t_p->ssv.used[CLEF] == 1) {
            if (t_p->ssv.context == C_STAFF && is_tab_staff(t_p->ssv.staffno)) {
                yyerror("can't change clef of tab staff");
            } else if (t_p->ssv.context == C_VOICE) {
                yyerror("can't change clef in voice context");
            }
        }
    }
}

namespace {

// The offset of a record's group from the start of its line: the groups
// before it in the list.
void set_time_off(TIMEDSSV *t_p)
{
    t_p->time_off = Zero;
    // A record with no group counts as a change at the start of the line.
    if (t_p->grpsyl_p == nullptr) {
        return;
    }
    for (GRPSYL *g_p = t_p->grpsyl_p->prev; g_p != nullptr; g_p = g_p->prev) {
        // An alternation pair together fills the time of one of its groups.
        if (g_p->slash_alt < 0 || (g_p->prev != nullptr && g_p->prev->slash_alt < 0)) {
            t_p->time_off = radd(t_p->time_off, rmul(g_p->fulltime, One_half));
        } else if (g_p->grpvalue != ZERO) {
            t_p->time_off = radd(t_p->time_off, g_p->fulltime);
        }
    }
}

}  // namespace

void tssv_line()
{
    for (TIMEDSSV *t_p = Timedssv_p; t_p != nullptr; t_p = t_p->next) {
        if (t_p->time_off.n < 0) {
            set_time_off(t_p);
        }
    }
}

// To be called while the list is still intact, since the offset is found by walking back through
// its groups. Records that point into the list get their offset now and lose the pointer, which
// would otherwise be left pointing to freed memory.
void tssv_groups_freed(const GRPSYL *list_p)
{
    for (TIMEDSSV *t_p = Timedssv_p; t_p != nullptr; t_p = t_p->next) {
        if (t_p->time_off.n >= 0 || t_p->grpsyl_p == nullptr) {
            continue;
        }
        for (const GRPSYL *g_p = list_p; g_p != nullptr; g_p = g_p->next) {
            if (g_p == t_p->grpsyl_p) {
                set_time_off(t_p);
                t_p->grpsyl_p = nullptr;
                break;
            }
        }
    }
}

// Hands the collected records to the caller in order of time and leaves the collection empty for
// the next measure.
TIMEDSSV *tssv_sort()
{
    // Stable, so changes at the same moment keep the order they were given.
    std::vector<TIMEDSSV *> records;
    for (TIMEDSSV *t_p = Timedssv_p; t_p != nullptr; t_p = t_p->next) {
        records.push_back(t_p);
    }
    std::stable_sort(records.begin(), records.end(), [](const TIMEDSSV *a_p, const TIMEDSSV *b_p) {
        return LT(a_p->time_off, b_p->time_off);
    });
    TIMEDSSV *sorted_p = nullptr;
    // Links from the back, so each record points to the part already sorted and the last one gets
    // NULL.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        (*it)->next = sorted_p;
        sorted_p = *it;
    }
    Timedssv_p = nullptr;
    // Without this the next record would be appended to the list just handed over.
    Timed_tail_p_p = &Timedssv_p;
    return sorted_p;
}

// Removes first_p and all records after it, which undoes a change from its first record on. If
// first_p is not in the collection, nothing is deleted.
void tssv_discard(TIMEDSSV *first_p)
{
    if (first_p == nullptr) {
        return;
    }
    TIMEDSSV **link_pp = &Timedssv_p;
    while (*link_pp != nullptr && *link_pp != first_p) {
        link_pp = &(*link_pp)->next;
    }
    if (*link_pp == nullptr) {
        return;
    }
    *link_pp = nullptr;
    // The tail moves back to the cut; otherwise the next append would write into a deleted record.
    Timed_tail_p_p = link_pp;
    while (first_p != nullptr) {
        TIMEDSSV *next_p = first_p->next;
        delete first_p;
        first_p = next_p;
    }
}
