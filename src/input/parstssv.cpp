// List and compound parameters: staff groupings (brace, bracket, barstyle),
// beam styles, staff lines with tablature strings, order lists, keys,
// transpositions, voice schemes, vcombine and measure numbers on bars.
#include "input/parstssv.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/bracnest.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/place.h"
#include "core/range.h"
#include "core/rangecheck.h"
#include "core/ssv.h"
#include "input/assign.h"
#include "input/check.h"
#include "input/gram_state.h"
#include "input/lex.h"
#include "music/bar.h"
#include "text/istring.h"

namespace {

// Builders: one list value is built at a time.
std::vector<STAFFSET> Staffset_list;
std::vector<TOP_BOT> Barst_list;
std::vector<RATIONAL> Beam_list;       // the beam groups of the measure
std::vector<RATIONAL> Subbeam_list;    // with each parenthesised group split
int Subbeam_start = -1;                // where the open group began; -1 none

// The strings of the tablature statement being read, and its record.  The
// record gets a fresh array when the statement ends, so no array already
// handed to a record or to the store is ever grown again.
std::vector<STRINGINFO> Tab_strings;
// The record that the strings in Tab_strings were read for. It is compared by address, so strings
// gathered for one record are dropped, not reused, when another record comes along.
const SSV *Tab_ssv_p = nullptr;
// True when Tab_strings holds the standard guitar set, so that an explicit string for the same
// record starts a new list instead of becoming a seventh string.
bool Tab_guitar = false;

// The order list being read.
int Order_place = 0;
// The level the next item gets. It counts from 1 because 0 in markorder marks an item that has not
// been listed.
int Order_level = 0;
bool Order_first = true;

// Returns a malloc'd array that the record takes over, independent of the builder vector. An empty
// list gives NULL, which goes with a count of 0 in the record.
template <typename T>
T *list_copy(const std::vector<T> &list)
{
    if (list.empty()) {
        return nullptr;
    }
    T *array = static_cast<T *>(std::malloc(list.size() * sizeof(T)));
    if (array == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    std::copy(list.begin(), list.end(), array);
    return array;
}

// The pending record, or NULL after reporting that the statement has no
// record to go into.
SSV *record_of(MAINLL *mll_p, int var, const char *name)
{
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        used_check(nullptr, var, name);
        return nullptr;
    }
    return mll_p->u.ssv_p;
}

// Adds the elements from `from` up to but not including `to`. An empty span gives Zero.
RATIONAL sum_of(const std::vector<RATIONAL> &list, size_t from, size_t to)
{
    RATIONAL total = Zero;
    for (size_t i = from; i < to; i++) {
        total = radd(total, list[i]);
    }
    return total;
}

// A staff number of a list kept in a short: a larger one stays too large for
// the range check, rather than wrapping round to a staff that exists.
short staff_number(int staff)
{
    // For example 70000 becomes 32767, where a plain cast would usually give 4464.
    return static_cast<short>(std::min(staff, static_cast<int>(SHRT_MAX)));
}

void reset_tab_strings()
{
    Tab_strings.clear();
    Tab_ssv_p = nullptr;
    Tab_guitar = false;
}

}  // namespace

void new_staffset()
{
    Staffset_list.clear();
}

void add_staffset(int first, int second, char *label, char *label2)
{
    STAFFSET set;
    // The two ends may come in either order: 4 and 2 are stored as top 2, bottom 4.
    set.top = staff_number(std::min(first, second));
    set.bottom = staff_number(std::max(first, second));
    if (label != nullptr) {
        label = fix_string(label, label[0], label[1], Curr_filename, yylineno);
    }
    if (label2 != nullptr) {
        label2 = fix_string(label2, label2[0], label2[1], Curr_filename, yylineno);
    }
    set.label = label;
    set.label2 = label2;
    Staffset_list.push_back(set);
}

// Takes the collected ranges, checks and sorts them, stores them in the record and tests their
// nesting against the other kind of grouping already in Score. The parameter is marked used and
// applied only if that test passes.
void set_staffset(int var, MAINLL *mll_p)
{
    if (var != BRACE && var != BRACKET) {
        pfatal("unknown staffset type");
    }
    const char *name = var == BRACE ? "brace" : "bracket";
    std::vector<STAFFSET> list;
    // The swap empties the builder before the first early return, so a refused statement leaves no
    // ranges behind for the next one.
    list.swap(Staffset_list);
    if (contextcheck(C_SCORE, "list of staff ranges") == 0) {
        return;
    }
    for (const STAFFSET &set : list) {
        // A range starting at staff 0 is refused like one past the last staff.
        if (rangecheck(set.bottom, 1, Score.staffs, "brace/bracket staff number") == 0
            || rangecheck(set.top, 1, Score.staffs, "brace/bracket staff number") == 0) {
            return;
        }
    }
    // Orders by top staff, then by bottom staff: 3-4, 1-4, 1-2 becomes 1-2, 1-4, 3-4.
    std::sort(list.begin(), list.end(), [](const STAFFSET &a, const STAFFSET &b) {
        return a.top != b.top ? a.top < b.top : a.bottom < b.bottom;
    });
    SSV *ssv_p = record_of(mll_p, var, name);
    if (ssv_p == nullptr) {
        return;
    }
    STAFFSET *array = list_copy(list);
    int ok;
    if (var == BRACE) {
        ssv_p->bracelist = array;
        ssv_p->nbrace = (short)list.size();
        // brac_check takes the braces first and the brackets second. The new list therefore fills
        // one pair of arguments and the list of the other kind from Score fills the other, and the
        // two branches must not be made alike.
        ok = brac_check(array, ssv_p->nbrace, Score.bracklist, Score.nbrack);
    } else {
        ssv_p->bracklist = array;
        ssv_p->nbrack = (short)list.size();
        ok = brac_check(Score.bracelist, Score.nbrace, array, ssv_p->nbrack);
    }
    used_check(mll_p, var, name);
    // The array is in the record by now whatever the result. The used flag is what marks it as
    // set, so it has to wait for the nesting check.
    if (ok) {
        ssv_p->used[var] = 1;
        apply_at_once(ssv_p);
    }
}

void new_barstlist()
{
    Barst_list.clear();
}

void add_barst(int first, int second)
{
    TOP_BOT range;
    range.top = staff_number(std::min(first, second));
    range.bottom = staff_number(std::max(first, second));
    Barst_list.push_back(range);
}

void set_barstlist(MAINLL *mll_p)
{
    std::vector<TOP_BOT> list;
    list.swap(Barst_list);
    if (contextcheck(C_SCORE, "barstyle parameter") == 0) {
        return;
    }
    used_check(mll_p, BARSTYLE, "barstyle");
    // One flag per staff, indexed by staff number, hence the extra element; element 0 stays
    // unused.
    bool covered[MAXSTAFFS + 1] = {};
    for (const TOP_BOT &range : list) {
        // These checks must come before the loop below, which uses the staff numbers as indexes
        // into `covered`.
        if (rangecheck(range.bottom, 1, Score.staffs, "barstyle staff number") == 0
            || rangecheck(range.top, 1, Score.staffs, "barstyle staff number") == 0) {
            continue;
        }
        for (int s = range.top; s <= range.bottom; s++) {
            // With 1-3 and 3-5, staff 3 is already marked when the second range reaches it. The
            // error comes once for each shared staff.
            if (covered[s]) {
                l_yyerror(Curr_filename, yylineno, "overlapping range in bar list");
            }
            covered[s] = true;
        }
    }
    // The top staff alone is enough as a key, since two ranges that don't overlap can't share a
    // top.
    std::sort(list.begin(), list.end(),
              [](const TOP_BOT &a, const TOP_BOT &b) { return a.top < b.top; });
    // The test for a record comes after the range checks, so that mistakes in the list are
    // reported even when there is nowhere to store it.
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    ssv_p->barstlist = list_copy(list);
    ssv_p->nbarst = (short)list.size();
    ssv_p->used[BARSTYLE] = 1;
}

void new_beamlist()
{
    Beam_list.clear();
    Subbeam_list.clear();
    Subbeam_start = -1;
}

// Opens a parenthesised group by noting where its first value will stand in Subbeam_list. No value
// is added here, and a second '(' leaves the group that is already open unchanged.
void begin_subbeam()
{
    if (Subbeam_start >= 0) {
        l_yyerror(Curr_filename, yylineno, "Nested sub-beam groups not allowed");
        return;
    }
    Subbeam_start = (int)Subbeam_list.size();
}

// Each value goes to Subbeam_list, but to Beam_list only outside parentheses. For 1/4, (1/8, 1/8),
// 1/2 the sub-beam list holds all four values, while the beam list ends up as 1/4, 1/4, 1/2, the
// middle one added by end_subbeam.
void add_beamlist(RATIONAL value)
{
    Subbeam_list.push_back(value);
    if (Subbeam_start < 0) {
        Beam_list.push_back(value);
    }
}

void end_subbeam()
{
    if (Subbeam_start < 0) {
        l_yyerror(Curr_filename, yylineno, "Missing '(' for sub-beam grouping");
        return;
    }
    // A group that starts at index 1 and has one value leaves a size of 2, so 1 >= 1 gives the
    // warning. The cast to int makes size - 1 equal to -1 for an empty list instead of wrapping
    // round. The group is still added to the measure.
    if (Subbeam_start >= (int)Subbeam_list.size() - 1) {
        l_warning(Curr_filename, yylineno, "sub-beam grouping needs at least two values");
    }
    // The whole group counts as one beam group whose length is the sum of its parts.
    Beam_list.push_back(sum_of(Subbeam_list, (size_t)Subbeam_start, Subbeam_list.size()));
    Subbeam_start = -1;
}

// Closes the statement: takes both lists, compares the outer groups with the length of a measure
// and stores copies of both in the record. The sub-beam values need no total of their own, because
// each parenthesised group is already summed into the outer list.
void set_beamlist(MAINLL *mll_p)
{
    std::vector<RATIONAL> outer, sub;
    outer.swap(Beam_list);
    sub.swap(Subbeam_list);
    // Kept in a local and cleared at once, so that a '(' without its ')' can't make the next
    // beamstyle start inside a group, whichever return is taken.
    int open_start = Subbeam_start;
    Subbeam_start = -1;
    if (contextcheck(C_SCORE | C_STAFF | C_VOICE, "beamstyle parameter") == 0) {
        return;
    }
    used_check(mll_p, BEAMSTYLE, "beamstyle");
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    if (ssv_p->context != C_SCORE && has_tab_staff()) {
        l_warning(Curr_filename, yylineno, "beamstyle not allowed on tablature staff; ignoring");
    }
    if (open_start >= 0) {
        // The values of a group left open count in the measure.
        outer.push_back(sum_of(sub, (size_t)open_start, sub.size()));
    }
    // An empty list skips the length check and is stored as NULL with a count of 0, still marked
    // as used.
    if (!outer.empty()) {
        RATIONAL total = sum_of(outer, 0, outer.size());
        RATIONAL meas = Score.time;
        // Works on a copy: a time of 6/8 is compared as 3/4, while Score.time keeps the form it
        // was given in.
        rred(&meas);
        if (NE(total, meas)) {
            // The beaming reads the groups up to a measure's end: a list
            // of another length is not kept.
            l_yyerror(Curr_filename, yylineno, "beam list does not add up to a measure");
            return;
        }
    }
    // Earlier lists may be in the store already: they are left alone.
    ssv_p->beamstlist = list_copy(outer);
    ssv_p->nbeam = (short)outer.size();
    ssv_p->subbeamstlist = list_copy(sub);
    ssv_p->nsubbeam = (short)(outer.empty() ? 0 : sub.size());
    if (outer.empty()) {
        ssv_p->subbeamstlist = nullptr;
    }
    ssv_p->used[BEAMSTYLE] = 1;
    apply_at_once(ssv_p);
}

// Appends one string to the list for this record. The list starts afresh when the record differs
// from that of the previous string or when the list holds the guitar set, so the caller needs no
// separate call to begin.
void add_tab_string_info(int letter, int accidental, int nticks, int octave, SSV *ssv_p)
{
    if (ssv_p == nullptr) {
        return;
    }
    if (Tab_ssv_p != ssv_p || Tab_guitar) {
        reset_tab_strings();
        Tab_ssv_p = ssv_p;
    }
    // The limit comes before the duplicate test, so strings with 9 and 10 ticks both count as 8
    // and are reported as duplicates.
    if (nticks > 8) {
        nticks = 8;
    }
    // The octave plays no part in the comparison: two strings with the same letter, accidental and
    // ticks are duplicates even in different octaves. The string is still added after the error.
    for (const STRINGINFO &earlier : Tab_strings) {
        if (earlier.letter == letter && earlier.accidental == accidental
            && earlier.nticks == nticks) {
            l_yyerror(Curr_filename, yylineno, "duplicate %c%c%sstring, use ' marks to distinguish",
                      letter, accidental != 0 ? accidental : ' ', accidental != 0 ? " " : "");
        }
    }
    STRINGINFO info;
    info.letter = (char)letter;
    info.accidental = (char)accidental;
    info.nticks = (short)nticks;
    // A string written without an octave (-1) gets octave 4.
    info.octave = (short)(octave < 0 ? 4 : octave);
    Tab_strings.push_back(info);
}

void drop_tab_strings()
{
    reset_tab_strings();
}

void set_guitar_strings(MAINLL *mll_p)
{
    reset_tab_strings();
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    Tab_ssv_p = mll_p->u.ssv_p;
    Tab_guitar = true;
    // Copies the six entries, so nothing done to Tab_strings can change the shared Guitar table.
    Tab_strings.assign(Guitar, Guitar + 6);
}

// Decides whether the staff is tablature from what was gathered earlier, not from `count`: either
// strings were collected for this same record, or its strinfo points to Guitar. It then stores the
// lines and clef form and lets chk_tab check and apply them.
void asgn_stafflines(int count, int showclef, MAINLL *mll_p)
{
    // Comparing the record addresses keeps strings left over from another statement from turning
    // this staff into a tablature staff.
    bool tab = mll_p != nullptr && mll_p->str == S_SSV && Tab_ssv_p == mll_p->u.ssv_p
               && !Tab_strings.empty();
    // The grammar may have given the record the guitar table itself.
    if (!tab && mll_p != nullptr && mll_p->str == S_SSV && mll_p->u.ssv_p->strinfo == Guitar) {
        Tab_strings.assign(Guitar, Guitar + 6);
        tab = true;
    }
    std::vector<STRINGINFO> strings;
    // Takes the strings and clears the builder state before any return, so a refused statement
    // can't pass them on to a later one.
    strings.swap(Tab_strings);
    reset_tab_strings();
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    // Tablature is accepted only for single staffs, while a plain line count may also be set for
    // the whole score.
    if (tab) {
        if (contextcheck(C_STAFF, "stafflines=tab") == 0) {
            return;
        }
    } else if (contextcheck(C_SCORE | C_STAFF, "stafflines parameter") == 0) {
        return;
    }
    used_check(mll_p, STAFFLINES, "stafflines");
    if (tab) {
        rangecheck(count, 1, 9, "number of tab strings specified");
    } else if (count != 1 && count != 5) {
        l_yyerror(Curr_filename, yylineno, "stafflines must be 1 or 5");
    }
    // Tablature gets its own array, which also replaces a pointer to the shared Guitar table.
    // Without tablature, NULL marks the staff as an ordinary one.
    ssv_p->strinfo = tab ? list_copy(strings) : nullptr;
    // For tablature the number of lines is the number of strings collected, not `count`.
    ssv_p->stafflines = (short)(tab ? strings.size() : count);
    // A one-line staff drops the ordinary clef: count 1 with showclef 1 stores 0, but count 1 with
    // showclef 2 keeps the drum clef.
    ssv_p->showclef = (short)((count == 1 && showclef == 1) ? 0 : showclef);
    ssv_p->used[STAFFLINES] = 1;
    // chk_tab reads the flag and fields set above and applies the record, so it has to come last.
    chk_tab(mll_p);
}

// Looks at the rule from both sides: a staff that becomes tablature is checked against the staffs
// above and below, and a staff that stops having 5 lines is checked against a tablature staff
// below it. Neighbours are looked up before this record is applied, and it is applied even after
// an error.
void chk_tab(MAINLL *mll_p)
{
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    int s = ssv_p->staffno;
    bool in_range = ssv_p->context != C_SCORE && s >= 1 && s <= MAXSTAFFS;
    if (in_range && ssv_p->used[STAFFLINES] == 1 && ssv_p->strinfo != nullptr) {
        // Staff 1 is handled apart because the other tests look at staff s - 1, and there is no
        // staff 0.
        if (s == 1) {
            l_yyerror(Curr_filename, yylineno, "staff 1 can't be a tablature staff");
        } else {
            if (is_tab_staff(s - 1)) {
                l_yyerror(Curr_filename, yylineno,
                          "can't have two consecutive tablature staffs (%d-%d)", s - 1, s);
            }
            // The limit on s keeps s + 1 within the staffs that can exist.
            if (s < MAXSTAFFS && is_tab_staff(s + 1)) {
                l_yyerror(Curr_filename, yylineno,
                          "can't have two consecutive tablature staffs (%d-%d)", s, s + 1);
            }
            if (svpath(s - 1, STAFFLINES)->stafflines != 5) {
                l_yyerror(Curr_filename, yylineno,
                          "staff %d before a tablature staff must be a 5-line staff", s - 1);
            }
        }
        if (ssv_p->used[CLEF] == 1) {
            l_warning(Curr_filename, yylineno,
                      "Previously set clef will be ignored on tablature staff");
            // The flag is cleared before apply_at_once, so the clef is no longer marked as set
            // when the record is applied.
            ssv_p->used[CLEF] = 0;
        }
    } else if (in_range && ssv_p->used[STAFFLINES] == 1 && ssv_p->stafflines != 5
               && s < MAXSTAFFS && is_tab_staff(s + 1)) {
        l_yyerror(Curr_filename, yylineno,
                  "staff %d before a tablature staff must be a 5-line staff", s);
    }
    apply_at_once(ssv_p);
}

void assign_key(int count, int accidental, int minor, MAINLL *mll_p)
{
    if (contextcheck(C_SCORE | C_STAFF, "key parameter") == 0) {
        return;
    }
    used_check(mll_p, KEY, "key");
    if (rangecheck(count, 0, 7, "number of flats or sharps in key signature") == 0) {
        return;
    }
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    // One signed number holds the whole signature: 3 with '#' is stored as 3, 3 with '&' as -3.
    ssv_p->sharps = (short)(accidental == '#' ? count : -count);
    ssv_p->used[KEY] = 1;
    ssv_p->is_minor = (short)minor;
    apply_at_once(ssv_p);
}

// Turns a key name into a count of sharps or flats by its place in the circle of fifths, then
// hands over to assign_key, which does the context check and the storing.
void assign_key_letter(int letter, int accidental, int minor, MAINLL *mll_p)
{
    static const char order[] = "fcgdaeb";
    // Letter 0 is excluded first because strchr would find the string's closing null and return a
    // valid pointer.
    const char *pos = letter != 0 ? std::strchr(order, letter) : nullptr;
    if (pos == nullptr) {
        pfatal("invalid key letter %d", letter);
    }
    // The major keys from f to b get -1 to 5: f is -1 (one flat), c is 0 and d is 2.
    int k = (int)(pos - order) - 1;
    // An accidental moves the key by seven fifths: f# is -1 + 7 = 6 sharps, b& is 5 - 7 = -2, two
    // flats.
    if (accidental == '#') {
        k += 7;
    } else if (accidental == '&') {
        k -= 7;
    } else if (accidental != 0) {
        l_yyerror(Curr_filename, yylineno, "key letter can only be followed by # or &");
        return;
    }
    // A minor key has the signature of the major key three fifths lower: a minor is 3 - 3 = 0, c
    // minor is 0 - 3 = -3.
    if (minor) {
        k -= 3;
    }
    // This must follow the minor adjustment: g# major gives 8 and is refused, but g# minor gives 5
    // and is valid.
    if (k > 7 || k < -7) {
        l_yyerror(Curr_filename, yylineno, "invalid key--too many sharps or flats");
        return;
    }
    assign_key(k >= 0 ? k : -k, k >= 0 ? '#' : '&', minor, mll_p);
}

void assign_transpose(int var, int direction, int type, int number, MAINLL *mll_p)
{
    const char *name = var == TRANSPOSE ? "transpose" : "addtranspose";
    if (var != TRANSPOSE && var != ADDTRANSPOSE) {
        pfatal("invalid transpose variable %d", var);
    }
    if (contextcheck(C_SCORE | C_STAFF, name) == 0) {
        return;
    }
    if (Context == C_STAFF && has_tab_staff()) {
        l_warning(Curr_filename, yylineno, "%s not allowed on tablature staff; ignoring", name);
    }
    used_check(mll_p, var, name);
    // Called before the test for a record, so the interval is checked even when there is nothing
    // to store it in.
    chk_interval(type, number);
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    if (var == TRANSPOSE) {
        ssv_p->transtype = (short)type;
        // The direction becomes the sign of the number: a third down is stored as -3, with its
        // type kept apart.
        ssv_p->transnum = (short)(number * direction);
    } else {
        ssv_p->addtranstype = (short)type;
        ssv_p->addtransnum = (short)(number * direction);
    }
    ssv_p->used[var] = 1;
    apply_at_once(ssv_p);
}

void assign_vscheme(int number, int qualifier, MAINLL *mll_p)
{
    if (contextcheck(C_SCORE | C_STAFF, "vscheme parameter") == 0) {
        return;
    }
    used_check(mll_p, VSCHEME, "vscheme");
    if (rangecheck(number, 1, 3, "vscheme value") == 0) {
        return;
    }
    if (number == 1 && qualifier != 0) {
        l_yyerror(Curr_filename, yylineno, "can't have 'o' or 'f' qualifier when vscheme=1");
        return;
    }
    if (number != 1 && qualifier == 0) {
        l_yyerror(Curr_filename, yylineno,
                  "'o' or 'f' qualifier required when vscheme=2 or vscheme=3");
        return;
    }
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    // The checks above leave qualifier 1 or 2 here for schemes 2 and 3, so 2o, 2f, 3o and 3f
    // become 1, 2, 3 and 4.
    ssv_p->vscheme = (short)(number == 1 ? V_1 : (number - 2) * 2 + qualifier);
    ssv_p->used[VSCHEME] = 1;
    apply_at_once(ssv_p);
}

void assign_vcombine(int qualifier, MAINLL *mll_p)
{
    // The voices in the order they were written: the list is newest first.
    std::vector<int> voices;
    std::vector<RANGELIST *> ranges;
    for (RANGELIST *r_p = Vnorange_p; r_p != nullptr; r_p = r_p->next) {
        ranges.push_back(r_p);
    }
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        // The limit of 64 keeps a huge range from filling memory.
        for (int v = (*it)->begin; v <= (*it)->end && voices.size() < 64; v++) {
            voices.push_back(v);
        }
    }
    if (contextcheck(C_SCORE | C_STAFF, "voicecombine parameter") == 0) {
        // The voices are already copied, so the range list can be released. That has to happen on
        // this early return too, or its ranges would still be there for the next statement.
        free_vnorange();
        return;
    }
    used_check(mll_p, VCOMBINE, "voicecombine");
    // Slots beyond the last voice given stay 0, and all MAXVOICES slots are copied, so no older
    // voice remains in the record.
    short slots[MAXVOICES] = {};
    int taken = 0;
    for (int v : voices) {
        bool seen = false;
        for (int i = 0; i < taken; i++) {
            seen = seen || slots[i] == v;
        }
        if (seen) {
            l_yyerror(Curr_filename, yylineno, "voice %d specified more than once", v);
        }
        // A repeated voice still takes a slot after its error. Once all slots are full, further
        // voices are not stored.
        if (taken < MAXVOICES) {
            slots[taken++] = (short)v;
        }
    }
    free_vnorange();
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    for (int i = 0; i < MAXVOICES; i++) {
        ssv_p->vcombine[i] = slots[i];
    }
    ssv_p->vcombinequal = (short)qualifier;
    ssv_p->used[VCOMBINE] = 1;
    // A single voice has nothing to be combined with, so only two or more set the flag.
    if (taken >= 2) {
        Vcombused = 1;
    }
}

void begin_order(int place, MAINLL *mll_p)
{
    if (place < 0 || place >= NUM_PLACE) {
        pfatal("invalid order place %d", place);
    }
    Order_place = place;
    Order_level = 1;
    Order_first = true;
    if (mll_p != nullptr && mll_p->str == S_SSV) {
        // The flag is found by adding the place to ABOVEORDER, so the three order parameters must
        // keep consecutive numbers in the order of the places.
        mll_p->u.ssv_p->used[ABOVEORDER + place] = 1;
    }
}

// Gives the item a level: the first gets 1, one after '&' shares the level before it, and any
// other starts a new one. For a, b & c, d the levels are 1, 2, 2, 3.
void add_order_item(int kind, int same_level, MAINLL *mll_p)
{
    if (kind < 0 || kind >= NUM_MARK) {
        pfatal("invalid order item %d", kind);
    }
    if (!Order_first && !same_level) {
        Order_level++;
    }
    Order_first = false;
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    char &cell = mll_p->u.ssv_p->markorder[Order_place][kind];
    if (cell != 0) {
        l_yyerror(Curr_filename, yylineno, "order item %s specified more than once",
                  markname(kind));
    }
    // The level is kept in a char, and where char is signed 128 would turn negative, so it stops
    // at 127.
    cell = (char)std::min(Order_level, 127);
}

void end_order(MAINLL *mll_p)
{
    if (mll_p != nullptr && mll_p->str == S_SSV) {
        chk_order(mll_p->u.ssv_p, Order_place);
    }
}

int order_modifier_kind(int modifier)
{
    if (modifier == MOD_DYN) {
        return MK_DYN;
    }
    if (modifier != MOD_CHORD) {
        l_yyerror(Curr_filename, yylineno, "invalid text modifier in order list");
    }
    // After the error an invalid modifier is treated as chord, so the caller gets a mark kind that
    // add_order_item accepts.
    return MK_CHORD;
}

void set_mnum(BAR *bar_p, int number)
{
    if (bar_p == nullptr) {
        return;
    }
    if (number <= 0) {
        l_yyerror(Curr_filename, yylineno, "mnum must be > 0");
        return;
    }
    // Since numbers below 1 are refused above, 0 in mnum can stand for "not set yet".
    if (bar_p->mnum != 0) {
        l_yyerror(Curr_filename, yylineno, "mnum cannot be specified more than once per bar");
        return;
    }
    // The bar holds a short, so 40000 is kept there as 32767, while the running count in Meas_num
    // gets the full number.
    bar_p->mnum = (short)std::min(number, 32767);
    Meas_num = number;
    // A rehearsal mark that shows the measure number already has its text, so the text is rebuilt
    // with the new number.
    if (bar_p->reh_type == REH_MNUM && bar_p->reh_string != nullptr) {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", number);
        char *old_p = bar_p->reh_string;
        bar_p->reh_string = copy_string(text, old_p[0], old_p[1]);
        // Freed only now because the new string takes over the first two bytes of the old one.
        std::free(old_p);
    }
}
