// The MIDI settings of removed measures move to the receiving measure.
#include "midi/mvmidi.h"

#include <cstdlib>
#include <cstring>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/stuff.h"
#include "midi/midikeyword.h"

namespace {

// The keywords whose items set up a track for what follows.
const char *const Moved_keywords[] = {
    "program", "tempo", "onvelocity", "channel", "parameter", "offvelocity",
    "name", "instrument", "hex", "port", "chanpressure",
};

// The full keyword of a midi item, or NULL when it has none or is no midi
// item in keyword=value form.  *arg_p gets the value.
const char *item_keyword(const STUFF *stuff_p, const char **arg_p)
{
    if (stuff_p->stuff_type != ST_MIDI || stuff_p->string == nullptr ||
        stuff_p->string[0] == '\0' || stuff_p->string[1] == '\0') {
        return nullptr;
    }
    const char *key;
    int leng;
    if (!getkeyword(stuff_p->string + 2, &key, &leng, arg_p)) {
        return nullptr;
    }
    return midi_keyword(key, leng);
}

bool is_moved_keyword(const char *keyword)
{
    for (const char *moved : Moved_keywords) {
        if (keyword == moved || std::strcmp(keyword, moved) == 0) {
            return true;
        }
    }
    return false;
}

// Reads a decimal number as the MIDI writer reads one (leading blanks, an
// optional sign); NULL when no digit follows.
const char *read_number(const char *s, long *value_p)
{
    char *end;
    long value = std::strtol(s, &end, 10);
    if (end == s) {
        return nullptr;
    }
    *value_p = value;
    return end;
}

// The controller number of a parameter value "number, value" when both
// numbers are there and in 0..127, else -1.  Silent: the writer reports a
// faulty value when it plays the item.
int param_number(const char *arg)
{
    long number;
    long value;
    const char *s = read_number(arg, &number);
    if (s == nullptr) {
        return -1;
    }
    while (*s == ' ' || *s == '\t') {
        s++;
    }
    if (*s != ',' || read_number(s + 1, &value) == nullptr) {
        return -1;
    }
    if (number < 0 || number > 127 || value < 0 || value > 127) {
        return -1;
    }
    return static_cast<int>(number);
}

// Whether an item already on the receiving list sets what the moved item
// sets, so that the moved one replaces it: the same voice, the same scope
// (an item for all staffs plays on another track than a staff's own), the
// same full keyword, and for parameters the same controller.
bool same_kind(const STUFF *moved_p, const char *moved_kw, const char *moved_arg,
               const STUFF *there_p)
{
    const char *there_arg;
    const char *there_kw = item_keyword(there_p, &there_arg);
    if (there_kw == nullptr || std::strcmp(there_kw, moved_kw) != 0) {
        return false;
    }
    if (there_p->place != moved_p->place || (there_p->all != 0) != (moved_p->all != 0)) {
        return false;
    }
    if (std::strcmp(moved_kw, "parameter") == 0) {
        int number = param_number(moved_arg);
        return number >= 0 && number == param_number(there_arg);
    }
    return true;
}

// The STAFF record of staff `staffno` in the measure of receiver_p, found
// through the STAFF records next to it; NULL when there is none.
MAINLL *receiving_staff(int staffno, MAINLL *receiver_p)
{
    MAINLL *mll_p = receiver_p;
    bool backwards = staffno < receiver_p->u.staff_p->staffno;
    while (mll_p != nullptr && mll_p->str == S_STAFF) {
        if (mll_p->u.staff_p->staffno == staffno) {
            return mll_p;
        }
        mll_p = backwards ? mll_p->prev : mll_p->next;
    }
    return nullptr;
}

}  // namespace

int mv_skipped_midi(STUFF *stuff_p, int staffno, MAINLL *receiver_p)
{
    if (receiver_p == nullptr || receiver_p->str != S_STAFF) {
        pfatal("mv_skipped_midi: receiver is not a staff");
    }
    MAINLL *dest_p = stuff_p->all ? receiver_p : receiving_staff(staffno, receiver_p);
    if (dest_p == nullptr) {
        return 0;
    }
    const char *arg;
    const char *keyword = item_keyword(stuff_p, &arg);
    if (keyword == nullptr) {
        return 0;
    }
    STUFF **link_pp = &dest_p->u.staff_p->stuff_p;
    while (*link_pp != nullptr) {
        STUFF *there_p = *link_pp;
        if (there_p->next == there_p) {
            pfatal("loop detected in MIDI list");
        }
        // A hex item is raw bytes that may do anything: none replaces another.
        if (std::strcmp(keyword, "hex") != 0 && same_kind(stuff_p, keyword, arg, there_p)) {
            *link_pp = there_p->next;
            there_p->next = nullptr;
            continue;
        }
        link_pp = &there_p->next;
    }
    stuff_p->start.count = 0.0f;
    stuff_p->start.steps = 0.0f;
    stuff_p->next = nullptr;
    *link_pp = stuff_p;
    return 1;
}

void mv_midi_items(MAINLL *removed_p, MAINLL *receiver_p)
{
    if (removed_p == nullptr || removed_p->str != S_STAFF) {
        pfatal("mv_midi_items: removed record is not a staff");
    }
    STAFF *staff_p = removed_p->u.staff_p;
    STUFF **link_pp = &staff_p->stuff_p;
    while (*link_pp != nullptr) {
        STUFF *stuff_p = *link_pp;
        STUFF *next_p = stuff_p->next;
        if (next_p == stuff_p) {
            pfatal("loop detected in MIDI list");
        }
        const char *arg;
        const char *keyword = item_keyword(stuff_p, &arg);
        if (keyword != nullptr && is_moved_keyword(keyword)) {
            // Taken out of the removed list first: the move relinks it.
            *link_pp = next_p;
            if (mv_skipped_midi(stuff_p, staff_p->staffno, receiver_p)) {
                continue;
            }
            stuff_p->next = next_p;
            *link_pp = stuff_p;
        }
        link_pp = &stuff_p->next;
    }
}
