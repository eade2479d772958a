// Actions of music lines: the checks and the building behind each piece of
// a group, a tuplet and a "<< >>" change, in the order the grammar meets them.
#include "input/noteopts.h"

#include <cmath>
#include <cstring>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/place.h"
#include "core/rangecheck.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "input/assign.h"
#include "input/lex.h"
#include "input/timedssv.h"
#include "music/bar.h"
#include "music/beaming.h"
#include "music/grpsyl.h"
#include "music/tuplet.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "input/check.h"
#include "input/gram_state.h"
#include "core/parmstate.h"

// Turns each piece of a music line, as the grammar reads it, into fields of a group, reporting bad
// input with yyerror or l_warning and mostly carrying on with a usable value. The functions share
// the parser state below instead of passing it along, so call order matters. ml_begin_group makes
// a new group current, the attribute, time, note and option functions fill it, and ml_end_group
// links it and splits it if added time values are pending. Tuplet durations reuse the time
// functions while Getting_tup_dur keeps them off the group. ml_line_end or ml_syntax_error_reset
// clears the state between lines.
GRPSYL *Curr_grpsyl_p = nullptr;
GRPSYL *Last_grpsyl_p = nullptr;
GRPSYL *Prev_grpsyl_p = nullptr;
TIMELIST *Extra_time_p = nullptr;
TIMELIST *Curr_timelist_p = nullptr;
// Serves as an ownership mark: free_extra_time deletes the pending list only when its head equals
// this pointer, so a list obtained elsewhere is dropped without being deleted.
TIMELIST *Last_alloced_timelist_p = nullptr;
int Extra_basictime = 0;
int User_meas_time = 0;
int Getting_tup_dur = 0;
int Good_till_canceled = 0;
int Doing_tab_staff = 0;
TIMEDSSV *Curr_tssv_p = nullptr;
char **Curr_marklist = nullptr;
int Item_count = 0;
int Max_items = 0;
// Holds up to four accidentals as byte pairs, the font first and then the character code, which is
// why Acc_offset moves in steps of two.
char Curr_accs[8] = {};
int Acc_offset = 0;

namespace {

constexpr int MAXBASICTIME = 256;
constexpr int MAXPHS = 7;

// Gives the entry at the end of the current group's notelist, or null when there is no group or it
// has no notes. Note options act on this entry, so they must come after the note they belong to.
NOTE *last_note()
{
    if (Curr_grpsyl_p == nullptr || Curr_grpsyl_p->nnotes <= 0) {
        return nullptr;
    }
    return &Curr_grpsyl_p->notelist[Curr_grpsyl_p->nnotes - 1];
}

// Yields -1 both for a missing group and for a group without notes, so callers pass that value on
// to the slur functions when there is nothing to point at.
int last_index()
{
    return Curr_grpsyl_p == nullptr ? -1 : Curr_grpsyl_p->nnotes - 1;
}

// The checks of a basic time value; returns the value to use.
int checked_basictime(int n)
{
    // A value that is not a power of two is replaced by 2, so later arithmetic still gets a usable
    // denominator.
    if (!power_of2check(n, "note basic time value")) {
        return 2;
    }
    // An oversized power of two is reported but not brought down to the limit: 512 comes back as
    // 512, while 2048 comes back as 1024.
    if (n > MAXBASICTIME) {
        yyerror("time value must be between 1 and %d, or 1/2 or 1/4 or m", MAXBASICTIME);
        if (n > 1024) {
            n = 1024;
        }
    }
    return n;
}

// Decides whether a time value being read belongs to the current group. Between a tuplet's "}" and
// its ";" the answer is no, because the last group inside the tuplet is still current and its time
// must not be overwritten.
bool group_takes_time()
{
    return Curr_grpsyl_p != nullptr && !Getting_tup_dur;
}

// Appends a mark to the "with" list, starting a list if none is open. The pointer itself is
// stored, so the string has to outlive this call.
void add_mark(char *mark)
{
    if (Curr_marklist == nullptr || Max_items <= 0) {
        ml_with_begin();
    }
    // A full list grows by four: with 4 marks in 4 places, an array of 8 is made, the 4 pointers
    // move over and only the old array is deleted, not the strings.
    if (Item_count >= Max_items) {
        char **grown_pp = new char *[Max_items + 4];
        for (int i = 0; i < Item_count; i++) {
            grown_pp[i] = Curr_marklist[i];
        }
        delete[] Curr_marklist;
        Curr_marklist = grown_pp;
        Max_items += 4;
    }
    Curr_marklist[Item_count++] = mark;
}

// Drops the records of changes read on the current line (their offsets are
// not computed yet), so that none points at a group that will not be kept.
void discard_line_changes()
{
    for (TIMEDSSV *t_p = Timedssv_p; t_p != nullptr; t_p = t_p->next) {
        // A negative numerator marks a record whose offset is still to be computed. The walk stops
        // right after the discard, so t_p is not followed once it has been handed over.
        if (t_p->time_off.n < 0) {
            tssv_discard(t_p);
            break;
        }
    }
    Curr_tssv_p = nullptr;
}

}  // namespace

// ---- staff/voice part and line ----

void ml_reset_group_pointers()
{
    Curr_grpsyl_p = nullptr;
    Last_grpsyl_p = nullptr;
}

void ml_line_end()
{
    // Unlike the error path, which discards the line's pending changes, a line that ends normally
    // hands them to tssv_line.
    tssv_line();
    Defining_multiple = 0;
    Curr_grpsyl_p = nullptr;
    Last_grpsyl_p = nullptr;
    // Cleared here so that a "..." on one line does not carry its attributes into the next.
    Good_till_canceled = 0;
    free_extra_time();
    Prev_grpsyl_p = nullptr;
    Curr_tssv_p = nullptr;
}

void ml_syntax_error_reset()
{
    // An error between a tuplet's "}" and its ";" would otherwise leave this set, and the groups
    // of the following lines would ignore their time values.
    Getting_tup_dur = 0;
    Good_till_canceled = 0;
    Defining_multiple = 0;
    Curr_grpsyl_p = nullptr;
    Last_grpsyl_p = nullptr;
    Prev_grpsyl_p = nullptr;
    // The line's groups are dropped: nothing may keep pointing into them.
    Curr_gs_list_p = nullptr;
    tuplet_reset();
    discard_line_changes();
    free_extra_time();
}

// Checks that a location tag can name a single object, which it cannot when the line defines
// several voices or chords one at a time. The tag functions call it after addsym, so the tag is
// already entered when the error is reported.
void var_valid()
{
    if (Defining_multiple) {
        yyerror("location tag is only allowed when defining a single voice");
        // Clearing the flag keeps further tags from repeating the same error until it is set
        // again.
        Defining_multiple = 0;
    } else if (Chord_at_a_time) {
        yyerror("location tag not allowed with chord-at-a-time input");
    }
}

// ---- mid-measure changes ----

void ml_tssv_begin(int context)
{
    // The change is read before its group exists, so it waits in Curr_tssv_p until ml_end_group
    // ties it to the finished group.
    Curr_tssv_p = tssv_create(context);
}

void ml_tssv_clef(int param, int clef)
{
    // The group before the change is the last one finished on the line.
    if (Curr_grpsyl_p != nullptr && Curr_grpsyl_p->grpvalue == ZERO) {
        yyerror("mid-measure clef change not allowed after grace note\n");
    }
    tssv_update(Curr_tssv_p, param, clef);
}

void ml_tssv_number(int param, int value)
{
    // These two are the only numeric parameters accepted in the middle of a measure; the rest go
    // to the warning in ml_tssv_other and change nothing.
    if (param == DEFOCT || param == RELEASE) {
        tssv_update(Curr_tssv_p, param, value);
    } else {
        ml_tssv_other();
    }
}

void ml_tssv_yesno(int param, int value)
{
    if (param == ALIGNRESTS) {
        tssv_update(Curr_tssv_p, param, value);
    } else {
        ml_tssv_other();
    }
}

void ml_tssv_other()
{
    l_warning(Curr_filename, yylineno, "parameter type cannot be changed mid-measure; ignoring");
}

void ml_tssv_end()
{
    if (Chord_at_a_time) {
        yyerror("mid-measure changes not allowed on chord-at-a-time input");
        // The chords of such a line are freed once distributed.
        discard_line_changes();
    }
}

// ---- bracket attributes ----

void ml_begin_group()
{
    // The shift must come before the new group is made, because attribute copying, beaming and
    // linking all look back through Last_grpsyl_p. If the previous group was split by added time
    // values, ml_end_group has already made its last piece current, so that piece becomes the
    // predecessor.
    Last_grpsyl_p = Curr_grpsyl_p;
    Curr_grpsyl_p = newGRPSYL(GROUP);
    // Reset for each group, so an "m" after a time value on one chord does not cause warnings on
    // the next.
    User_meas_time = 0;
}

// Without brackets a group gets plain attributes, unless an earlier "[...]..." is still in force,
// in which case it copies those of the group before it and is marked as having copied them.
void ml_no_brackets()
{
    if (!Good_till_canceled) {
        Curr_grpsyl_p->grpvalue = NORMAL;
        Curr_grpsyl_p->grpsize = NORMAL;
        Curr_grpsyl_p->headshape = 0;
    } else {
        copy_attributes(Curr_grpsyl_p, Last_grpsyl_p);
        Curr_grpsyl_p->attrcopied = 1;
    }
}

void ml_bracket_cancel()
{
    Good_till_canceled = 0;
}

// Asks for the previous group's attributes once, whatever Good_till_canceled says. The copied mark
// is left alone when there is no group before this one.
void ml_empty_brackets()
{
    copy_attributes(Curr_grpsyl_p, Last_grpsyl_p);
    if (Last_grpsyl_p != nullptr) {
        Curr_grpsyl_p->attrcopied = 1;
    }
}

void ml_bracket_carry(int dots)
{
    Good_till_canceled = dots ? 1 : 0;
}

void ml_more_brackets()
{
    if (Good_till_canceled) {
        yyerror("can't use ... and more than one [] on same chord");
    }
}

// Starts an empty list with room for four marks; add_mark enlarges it when needed.
void ml_with_begin()
{
    Curr_marklist = new char *[4];
    Item_count = 0;
    Max_items = 4;
}

void ml_with_string(char *string)
{
    add_mark(string);
}

void ml_with_shorthand(int ch)
{
    // The size is tested when the mark is read, so a "cue" or "grace" counts here only if it came
    // earlier in the brackets.
    bool small = Curr_grpsyl_p != nullptr && Curr_grpsyl_p->grpsize == SMALL;
    const char *text = nullptr;
    switch (ch) {
    case '.':
        text = small ? "\\(smdot)" : "\\(dot)";
        break;
    case '-':
        text = small ? "\\(smleg)" : "\\(leg)";
        break;
    case '>':
        text = small ? "\\(smacc_gt)" : "\\(acc_gt)";
        break;
    case '^':
        text = small ? "\\(smacc_hat)" : "\\(acc_hat)";
        break;
    default:
        pfatal("unknown with-list shorthand %d", ch);
    }
    // The text chosen above is a constant literal, while the list holds modifiable strings, so a
    // copy is added.
    add_mark(copy_string(text, 1, 12));
}

void ml_with_end()
{
    if (Curr_grpsyl_p == nullptr) {
        return;
    }
    // The group takes over the array here. ml_end_group later just clears Curr_marklist without
    // deleting it, since the group still uses it.
    Curr_grpsyl_p->nwith = static_cast<short>(Item_count);
    Curr_grpsyl_p->withlist = Curr_marklist;
}

void ml_group_tag(char *name)
{
    addsym(name, Curr_grpsyl_p->c, CT_GRPSYL);
    var_valid();
}

// Cue and grace both use the small size and differ in grpvalue: NORMAL for cue, ZERO for grace.
// Each function therefore sets both fields, so that the last one given wins completely.
void ml_cue()
{
    if (Curr_grpsyl_p->grpvalue == ZERO) {
        l_warning(Curr_filename, yylineno, "both grace and cue specified; using last instance");
    }
    Curr_grpsyl_p->grpvalue = NORMAL;
    Curr_grpsyl_p->grpsize = SMALL;
}

void ml_grace()
{
    // Both fields are tested because a small size alone could also mean that "grace" was given
    // twice, which is no conflict.
    if (Curr_grpsyl_p->grpsize == SMALL && Curr_grpsyl_p->grpvalue == NORMAL) {
        l_warning(Curr_filename, yylineno, "both cue and grace specified; using last instance");
    }
    Curr_grpsyl_p->grpsize = SMALL;
    Curr_grpsyl_p->grpvalue = ZERO;
}

void ml_diam()
{
    if (Curr_grpsyl_p->headshape != 0) {
        l_warning(Curr_filename, yylineno, "diam is overriding previous headshapes specification");
    }
    Curr_grpsyl_p->headshape = static_cast<short>(get_shape_num("diam"));
}

void ml_xnote()
{
    if (Curr_grpsyl_p->headshape != 0) {
        l_warning(Curr_filename, yylineno, "xnote is overriding previous headshapes specification");
    }
    // Tablature staffs use their own shape name, in line with ml_group_hs, which accepts only
    // "allx" there.
    Curr_grpsyl_p->headshape = static_cast<short>(get_shape_num(Doing_tab_staff ? "allx" : "x"));
}

void ml_stemdir(int dir)
{
    // UNKNOWN means no direction has been given yet; repeating the same direction is accepted
    // silently.
    if (Curr_grpsyl_p->stemdir != UNKNOWN && Curr_grpsyl_p->stemdir != dir) {
        l_warning(Curr_filename, yylineno, "both stem directions specified; using last instance");
    }
    if (Doing_tab_staff) {
        l_warning(Curr_filename, yylineno,
                  "stem direction specification is pointless on tab staff; ignoring");
        return;
    }
    Curr_grpsyl_p->stemdir = static_cast<short>(dir);
}

// Stores the value divided by 24, so 12 becomes 0.5. A stored 0.0 counts as not given, and the
// small tolerance keeps a repeated equal value from warning merely because the field is a float.
void ml_pad(double value)
{
    double padding = value / 24.0;
    if (Curr_grpsyl_p->padding != 0.0 && std::fabs(Curr_grpsyl_p->padding - padding) > 0.0001) {
        l_warning(Curr_filename, yylineno, "padding specified more than once; using last instance");
    }
    Curr_grpsyl_p->padding = static_cast<float>(padding);
}

void ml_dist(int is_dist_name, int value)
{
    if (!is_dist_name) {
        l_warning(Curr_filename, yylineno, "unexpected parameter name; ignoring");
        return;
    }
    if (Curr_grpsyl_p->restdist != NOTSET && Curr_grpsyl_p->restdist != value) {
        l_warning(Curr_filename, yylineno, "more than one dist value specified; using last instance");
    }
    Curr_grpsyl_p->restdist = static_cast<short>(value);
}

// The type and the value are checked separately: "ho+" then "ho-" warns about the type, while "ho
// 2" then "ho 3" warns about the value. ho_value is written only for HO_VALUE.
void ml_ho(int usage, double value)
{
    GRPSYL *gs_p = Curr_grpsyl_p;
    if (gs_p->ho_usage != HO_NONE && gs_p->ho_usage != usage) {
        l_warning(Curr_filename, yylineno, "More than one ho type specified; last instance used");
    }
    if (usage == HO_VALUE) {
        if (gs_p->ho_usage == HO_VALUE && std::fabs(gs_p->ho_value - value) > 0.0001) {
            l_warning(Curr_filename, yylineno, "More than one ho value specified; last instance used");
        }
        gs_p->ho_value = static_cast<float>(value);
    }
    gs_p->ho_usage = static_cast<short>(usage);
}

void ml_group_hs(char *string)
{
    if (Curr_grpsyl_p == nullptr) {
        pfatal("Curr_grpsyl_p was null for setting hs");
    }
    const char *name = plain_text(string);
    if (Curr_grpsyl_p->headshape != 0) {
        l_warning(Curr_filename, yylineno, "multiple head shapes specified, using last");
    }
    if (Doing_tab_staff && std::strcmp(name, "allx") != 0) {
        yyerror("allx is the only headshape allowed on tab staffs");
    }
    int shape = get_shape_num(name);
    // Zero is the lookup's answer for an unknown name and also the field's "no shape" value, so a
    // bad name leaves the group without a head shape.
    if (shape == 0) {
        yyerror("'%s' is not a valid head shape name", name);
    }
    Curr_grpsyl_p->headshape = static_cast<short>(shape);
}

void ml_len(double value)
{
    double len = value / 24.0;
    // -1.0 is the unset mark and is compared exactly. Lengths are divided by 24 before the
    // comparison, so 48 is kept as 2.0.
    if (Curr_grpsyl_p->stemlen != -1.0f && std::fabs(Curr_grpsyl_p->stemlen - len) > 0.0001) {
        l_warning(Curr_filename, yylineno, "more than one len specified; using last instance");
    }
    Curr_grpsyl_p->stemlen = static_cast<float>(len);
}

// slash_alt holds two kinds of count in one field: positive for slashes, negative for alt, zero
// for neither. That is why a count must be positive before it is stored here or in ml_alt.
void ml_slash(int n)
{
    if (n <= 0) {
        // Zero or a negative count would read as no slash or as an alt.
        yyerror("slash number must be > 0");
        return;
    }
    if (n > 8) {
        l_warning(Curr_filename, yylineno, "number of slashes only allowed to be <= 8; limiting to 8");
        n = 8;
    }
    if (Curr_grpsyl_p->slash_alt > 0 && Curr_grpsyl_p->slash_alt != n) {
        l_warning(Curr_filename, yylineno, "more than one slash value specified; using last instance");
    }
    // An earlier alt is reported, and the slash count then replaces it.
    if (Curr_grpsyl_p->slash_alt < 0) {
        yyerror("only one slash/alt allowed per group");
    }
    Curr_grpsyl_p->slash_alt = static_cast<short>(n);
}

// ---- time values ----

RATIONAL ml_basictime(int n)
{
    // The value is corrected before use, so the group and the returned fraction agree: 8 stores 8
    // and returns 1/8.
    n = checked_basictime(n);
    if (group_takes_time()) {
        Curr_grpsyl_p->basictime = static_cast<short>(n);
    }
    return RATIONAL{1, n};
}

// Notes longer than a whole cannot be written as 1/n, so basictime uses the codes 0 and -1 for
// them, while the returned value is Two or Four.
RATIONAL ml_multiwhole(int code)
{
    if (group_takes_time()) {
        Curr_grpsyl_p->basictime = static_cast<short>(code == 0 ? 0 : -1);
    }
    return code == 0 ? Two : Four;
}

// Works like ml_basictime but leaves the group alone, since the group keeps the basic time of the
// first value.
RATIONAL ml_extra_basictime(int n)
{
    n = checked_basictime(n);
    Extra_basictime = n;
    return RATIONAL{1, n};
}

// Appends one added value to the pending list. A subtraction is stored as a negative time, so
// "2-8" leaves one item of -1/8 and summing needs no special case. The first item also sets the
// ownership mark.
void ml_extra_time(int sign, RATIONAL basic, int dots)
{
    // The first added value of a time value starts a new list.
    if (Curr_timelist_p == nullptr) {
        free_extra_time();
    }
    TIMELIST *item_p = new TIMELIST{};
    item_p->fulltime = calcfulltime(basic, dots);
    if (sign < 0) {
        item_p->fulltime = rneg(item_p->fulltime);
    }
    if (Curr_timelist_p == nullptr) {
        Extra_time_p = item_p;
        Last_alloced_timelist_p = item_p;
    } else {
        Curr_timelist_p->next = item_p;
    }
    Curr_timelist_p = item_p;
}

// Finishes a whole time value, with a result that depends on who asked. For "2+8" a group gets 1/2
// and keeps 1/8 pending, a tuplet duration gets the total 5/8 and the list is freed, and with
// Doing_timeunit 1/2 is returned and the list stays.
RATIONAL ml_time_item(RATIONAL basic, int dots, int has_extra)
{
    RATIONAL full = calcfulltime(basic, dots);
    bool group = group_takes_time();
    if (group) {
        Curr_grpsyl_p->dots = static_cast<short>(dots);
        // Replaces the value set by ml_basictime with one derived from the dotted time, so the
        // field matches what is returned.
        Curr_grpsyl_p->basictime = static_cast<short>(reconstruct_basictime(full));
    }
    // Curr_timelist_p is non-null only when items were added for this very value, so a list left
    // over from an earlier group is not counted.
    bool extra = has_extra && Extra_time_p != nullptr && Curr_timelist_p != nullptr;
    // Closes the list; the next added value will then start a fresh one in ml_extra_time.
    Curr_timelist_p = nullptr;
    if (!extra) {
        if (!Doing_timeunit) {
            free_extra_time();
        }
        return full;
    }
    RATIONAL total = full;
    for (TIMELIST *t_p = Extra_time_p; t_p != nullptr; t_p = t_p->next) {
        total = radd(total, t_p->fulltime);
    }
    // "4-4" adds up to 0 and "8-4" to -1/8; both are errors. Unless Doing_timeunit is set, the
    // list is then freed and the first value returned.
    if (total.n <= 0) {
        yyerror("Time values must add up to more than zero");
    }
    if (Doing_timeunit) {
        return full;
    }
    if (group && total.n > 0) {
        // The group takes the first value; the added ones split it into
        // tied groups at its ";" (expandgrp).
        return full;
    }
    free_extra_time();
    return total.n > 0 ? total : full;
}

void ml_meas_after()
{
    if (!group_takes_time()) {
        yyerror("'m' is not valid here");
        return;
    }
    // Once is_meas is set, ml_set_time uses the score's time for the group instead of the value
    // read. User_meas_time lets ml_space and ml_rpt warn that the explicit value was pointless.
    Curr_grpsyl_p->is_meas = 1;
    User_meas_time = 1;
}

// Returns the time from the first TIME setting that svpath finds, or One if it finds none. The
// value is returned after an error too, so the grammar can go on.
RATIONAL ml_meas_alone()
{
    const SSV *ssv_p = svpath(1, TIME);
    RATIONAL value = ssv_p != nullptr ? ssv_p->time : One;
    if (!group_takes_time()) {
        yyerror("'m' is not valid here");
        return value;
    }
    free_extra_time();
    Curr_grpsyl_p->basictime = 1;
    Curr_grpsyl_p->is_meas = 1;
    User_meas_time = 0;
    return value;
}

// Must follow the time functions, because it relies on is_meas to choose between the score's time
// and the value read.
void ml_set_time(RATIONAL value)
{
    if (!group_takes_time()) {
        return;
    }
    Curr_grpsyl_p->fulltime = Curr_grpsyl_p->is_meas ? Score.time : value;
}

// A group without a time value takes it from Prev_grpsyl_p, the last finished group, along with
// any added values still in Extra_time_p. The returned list does not touch
// Last_alloced_timelist_p, so ownership is still judged by comparing the two pointers.
void ml_no_time()
{
    Extra_time_p = copy_timeunit(Curr_grpsyl_p, Prev_grpsyl_p, Extra_time_p);
}

void free_extra_time()
{
    if (Extra_time_p != nullptr && Extra_time_p == Last_alloced_timelist_p) {
        TIMELIST *t_p = Extra_time_p;
        while (t_p != nullptr) {
            // The link is saved first because the item is gone after the delete.
            TIMELIST *next_p = t_p->next;
            delete t_p;
            t_p = next_p;
        }
    }
    Extra_time_p = nullptr;
    Curr_timelist_p = nullptr;
    Last_alloced_timelist_p = nullptr;
}

// ---- notes ----

void clear_curr_accs()
{
    // Must run before each note's accidentals, or bytes left by the previous note would be passed
    // on with the new one.
    std::memset(Curr_accs, 0, sizeof Curr_accs);
    Acc_offset = 0;
}

void add_acc(const char *name)
{
    // Offsets 0, 2, 4 and 6 take the four pairs; after the fourth the offset is 8 and a further
    // accidental is refused before anything is written.
    if (Acc_offset > 7) {
        yyerror("Too many accidentals (%d max)", 4);
        return;
    }
    int font = FONT_MUSIC0;
    int small = 0;
    int code = find_char(name, &font, &small, 0);
    if (is_bad_char(code)) {
        yyerror("No symbol named %s to use as accidental", name);
        return;
    }
    Curr_accs[Acc_offset] = static_cast<char>(font);
    Curr_accs[Acc_offset + 1] = static_cast<char>(code);
    Acc_offset += 2;
    if (accs_offset(Curr_accs) == -100) {
        Tuning_used = 1;
    }
}

// Works out the octave code and the parenthesis flag, then passes the note to add_note. When no
// octave is given, the code is NOFRET on tablature and USE_DFLT_OCTAVE elsewhere.
void ml_note(int letter, int accs_given, int accs_after_octave, int octave,
             int ticks, int paren, const char *bend)
{
    if (Curr_grpsyl_p == nullptr) {
        return;
    }
    // Accidentals are passed only when the caller says they were given, whatever the buffer holds.
    const char *accs = accs_given ? Curr_accs : nullptr;
    int code = octave;
    if (octave == ML_NO_OCTAVE) {
        code = Doing_tab_staff ? NOFRET : USE_DFLT_OCTAVE;
    }
    // The flag stays 0 where parentheses mean nothing. Around accidentals it is set except on
    // tablature with the accidentals before the fret. Around the octave it is set on tablature,
    // and elsewhere only for ticks without accidentals.
    int flag = 0;
    if (paren == ML_PAREN_ACCS) {
        // This form carries no bend, so one passed along with it is dropped.
        bend = nullptr;
        if (accs_after_octave) {
            flag = 1;
        } else if (Doing_tab_staff) {
            l_warning(Curr_filename, yylineno,
                      "parentheses around accidentals are extraneous on tab staffs; ignoring");
        } else {
            flag = 1;
        }
    } else if (paren == ML_PAREN_OCTAVE) {
        if (accs_given) {
            if (Doing_tab_staff) {
                flag = 1;
            } else {
                l_warning(Curr_filename, yylineno, "extraneous parentheses around octave; ignoring");
            }
        } else if (ticks > 0) {
            flag = 1;
        } else if (Doing_tab_staff) {
            flag = 1;
        } else {
            l_warning(Curr_filename, yylineno, "parentheses around octave are extraneous; ignoring");
        }
    }
    if (accs_after_octave && accs_given && Doing_tab_staff && octave != ML_NO_OCTAVE) {
        yyerror("accidental must be before fret number");
    }
    add_note(Curr_grpsyl_p, letter, accs, code, ticks, flag, bend);
}

void ml_note_paren()
{
    NOTE *note_p = last_note();
    if (note_p != nullptr) {
        note_p->note_paren = 1;
    }
}

void ml_rest()
{
    add_note(Curr_grpsyl_p, 'r', nullptr, USE_DFLT_OCTAVE, 0, 0, nullptr);
}

// A space has no octave, so that argument of add_note carries the uncompressible mark instead, as
// 1 or 0.
void ml_space(int uncompressible)
{
    if (User_meas_time) {
        l_warning(Curr_filename, yylineno, uncompressible
                  ? "specifying time value on measure uncollapseable space is pointless; ignoring"
                  : "specifying time value on measure space is pointless; ignoring");
    }
    add_note(Curr_grpsyl_p, 's', nullptr, uncompressible ? 1 : 0, 0, 0, nullptr);
}

void ml_rpt()
{
    // Tests the group's measure mark, so the time value must have been handled before this call.
    if (!Curr_grpsyl_p->is_meas) {
        yyerror("rpt can only be used with m");
    }
    if (User_meas_time) {
        l_warning(Curr_filename, yylineno, "specifying time value on measure repeat is pointless; ignoring");
    }
    add_note(Curr_grpsyl_p, 'p', nullptr, USE_DFLT_OCTAVE, 0, 0, nullptr);
}

// Tablature gets its string back unchanged. On other staffs the result is null and the text only
// picks the error: a known head shape name suggests a forgotten "hs", while "full" or a leading
// digit, as in "1/2", suggests a bend.
const char *ml_bend_string(const char *string)
{
    if (Doing_tab_staff) {
        return string;
    }
    const char *text = plain_text(string);
    if (get_shape_num(text) != 0) {
        yyerror("missing 'hs' before headshape string");
    } else if (std::strcmp(text, "full") == 0 || (text[0] >= '0' && text[0] <= '9')) {
        yyerror("bend string not allowed on non-tablature staff; use ^");
    } else {
        yyerror("unexpected string");
    }
    return nullptr;
}

// ---- note options ----

void ml_opt_small()
{
    if (Curr_grpsyl_p != nullptr && Curr_grpsyl_p->nnotes > 0) {
        last_note()->notesize = SMALL;
    } else if (Curr_grpsyl_p != nullptr && Curr_grpsyl_p->grpcont == REST) {
        Curr_grpsyl_p->grpsize = SMALL;
    } else {
        yyerror("no note specified for '?'");
    }
}

void ml_opt_tie(int style, int dir, int voice)
{
    NOTE *note_p = last_note();
    // Both the note's letter and the group's content are checked, because a rest or space group
    // may hold no note entries.
    if ((note_p != nullptr && (note_p->letter == 'r' || note_p->letter == 's'))
            || (Curr_grpsyl_p != nullptr
                && (Curr_grpsyl_p->grpcont == REST || Curr_grpsyl_p->grpcont == SPACE))) {
        yyerror("can't tie a rest or space");
    } else if (note_p != nullptr) {
        note_p->tie = 1;
        note_p->tiestyle = static_cast<short>(style);
        note_p->tiedir = static_cast<short>(dir);
        note_p->tied_to_voice = static_cast<short>(voice);
    } else {
        yyerror("no note specified for '~'");
    }
}

// The letter decides whose coordinates the name gets: the whole group's for 'p', 'h' and 's', a
// separate array for a rest, and the note's own otherwise. A rest without a note entry uses the
// group's.
void ml_note_tag(char *name)
{
    NOTE *note_p = last_note();
    if (note_p != nullptr) {
        int letter = note_p->letter;
        if (letter == 'p' || letter == 'h' || letter == 's') {
            addsym(name, Curr_grpsyl_p->c, CT_GRPSYL);
        } else if (letter == 'r') {
            // The rest's array is made only when a tag needs it, zero-filled, and reused if it is
            // already there.
            if (Curr_grpsyl_p->restc == nullptr) {
                Curr_grpsyl_p->restc = new float[NUMCTYPE]{};
            }
            addsym(name, Curr_grpsyl_p->restc, CT_NOTE);
        } else {
            addsym(name, note_p->c, CT_NOTE);
        }
        var_valid();
    } else if (Curr_grpsyl_p != nullptr && Curr_grpsyl_p->grpcont == REST) {
        addsym(name, Curr_grpsyl_p->c, CT_GRPSYL);
        var_valid();
    } else {
        yyerror("no note specified for location tag '%s'", name);
    }
}

void ml_opt_bend(int letter, int octave)
{
    if (Doing_tab_staff) {
        yyerror("^ bend not allowed on tablature staff; use quoted bend string");
    }
    // A bend is recorded as a slur target of the last note, with style 0 rather than Linetype;
    // is_bend then tells it apart from an ordinary slur.
    add_slurto(Curr_grpsyl_p, letter, octave, last_index(), 0);
    NOTE *note_p = last_note();
    if (note_p != nullptr) {
        note_p->is_bend = 1;
    }
}

void ml_opt_smallbend()
{
    if (Doing_tab_staff) {
        yyerror("^/ not allowed on tablature staff; use quoted bend string");
    }
    NOTE *note_p = last_note();
    if (note_p != nullptr) {
        note_p->smallbend = 1;
    }
}

void ml_note_hs(char *string)
{
    const char *name = plain_text(string);
    NOTE *note_p = last_note();
    if (note_p == nullptr) {
        yyerror("no note specified for headshape");
        return;
    }
    int shape = get_shape_num(name);
    if (shape == 0) {
        yyerror("'%s' is not a valid head shape name", name);
    }
    // Only the low five bits are kept, so stored shapes range from 0 to 31; an unknown name stores
    // 0.
    note_p->headshape = static_cast<short>(shape & 31);
}

void ml_slur_begin(int style)
{
    // The style is remembered here because the target functions, called once per target, read it
    // back from Linetype.
    Linetype = style;
    begin_slur(Curr_grpsyl_p, last_index());
}

void ml_slur_target(int letter, int octave)
{
    if (Doing_tab_staff) {
        yyerror("cannot specify string inside <> on tab staffs");
    }
    add_slurto(Curr_grpsyl_p, letter, octave, last_index(), Linetype);
}

void ml_slur_empty()
{
    // Empty "<>" names no pitch, so the letter 'U' stands in for one.
    add_slurto(Curr_grpsyl_p, 'U', UNSPEC_OCTAVE, last_index(), Linetype);
}

void ml_slur_nowhere(int code)
{
    // A slide with no target note has letter 0, and its code travels in the octave argument.
    add_slurto(Curr_grpsyl_p, 0, code, last_index(), Linetype);
}

void ml_slur_end(int dir, int voice)
{
    set_slurdir(Curr_grpsyl_p, last_index(), dir, voice);
}

// A bad number gives 0, which lies outside the valid range and so cannot be taken for a real
// voice.
int ml_to_voice(int n)
{
    if (n < 1 || n > MAXVOICES) {
        yyerror("to voice must be between %d and %d", 1, MAXVOICES);
        return 0;
    }
    return n;
}

void ml_cross_begin()
{
    CSSused = 1;
    // Records how many notes came before "with". ml_cross_end compares this with the later count,
    // so it has to be set before any cross-staff note is added.
    Curr_grpsyl_p->stemto_idx = Curr_grpsyl_p->nnotes;
}

void ml_cross_end(int stemto)
{
    GRPSYL *gs_p = Curr_grpsyl_p;
    if (stemto != CS_ABOVE && stemto != CS_BELOW) {
        yyerror("cross staff stem must be with 'above' or 'below'");
        // Any other placement falls back to the group's own staff after the error.
        stemto = CS_SAME;
    }
    gs_p->stemto = static_cast<short>(stemto);
    // An unchanged count means that no note followed "with", so there is nothing to check.
    if (gs_p->nnotes <= gs_p->stemto_idx) {
        yyerror("cross-staff stem note list is empty");
        return;
    }
    int from = (stemto == CS_ABOVE) ? 0 : gs_p->stemto_idx;
    int to = (stemto == CS_BELOW) ? gs_p->nnotes - 1 : gs_p->stemto_idx;
    if (to > gs_p->nnotes - 1) {
        to = gs_p->nnotes - 1;
    }
    for (int n = from; n <= to; n++) {
        int letter = gs_p->notelist[n].letter;
        if (letter == 'r' || letter == 's') {
            yyerror("can't use with above/below on rest or space");
            break;
        }
    }
}

// Has to run before the options are handled: they act on the last note, so a group made of options
// alone first needs the previous group's notes copied in.
void ml_special_group()
{
    if (Curr_grpsyl_p == nullptr) {
        Curr_grpsyl_p = newGRPSYL(GROUP);
    }
    if (Last_grpsyl_p != nullptr && Last_grpsyl_p->nnotes > 0) {
        copy_notes(Curr_grpsyl_p, Last_grpsyl_p);
    } else if (Last_grpsyl_p != nullptr && Last_grpsyl_p->grpcont == REST) {
        Curr_grpsyl_p->grpcont = REST;
    }
}

void ml_notelist_done(int nnotes_given)
{
    Curr_grpsyl_p->grpcont = NOTES;
    // A group with no notes of its own repeats those of the group before it. After
    // ml_special_group the copies are already present, so only the resize is done.
    if (nnotes_given == 0 && Curr_grpsyl_p->nnotes == 0) {
        copy_notes(Curr_grpsyl_p, Last_grpsyl_p);
    } else {
        resize_notelist(Curr_grpsyl_p);
    }
}

// ---- after-attributes ----

void ml_bm(int with_staff, int place)
{
    GRPSYL *gs_p = Curr_grpsyl_p;
    GRPSYL *g_p = Last_grpsyl_p;
    // Looks back for the nearest group of the same kind, grace or not, so grace notes between the
    // notes of a normal beam do not hide that it is still open.
    while (g_p != nullptr && g_p->grpvalue != gs_p->grpvalue) {
        g_p = g_p->prev;
    }
    if (g_p != nullptr && (g_p->beamloc == STARTITEM || g_p->beamloc == INITEM)) {
        yyerror("custom beaming may not be nested");
    } else {
        gs_p->beamloc = STARTITEM;
        // The length limit is waived for a beam shared with another staff.
        if (gs_p->basictime < 8 && !with_staff) {
            yyerror("beamed notes must be 8th or shorter");
        }
    }
    gs_p->beamto = CS_SAME;
    if (with_staff) {
        CSBused = 1;
        if (place == PL_ABOVE) {
            gs_p->beamto = CS_ABOVE;
        } else if (place == PL_BELOW) {
            gs_p->beamto = CS_BELOW;
        } else {
            yyerror("bm with staff must be 'above' or 'below'");
        }
    }
}

void ml_esbm()
{
    Curr_grpsyl_p->breakbeam = 1;
}

void ml_ebm()
{
    GRPSYL *g_p = Last_grpsyl_p;
    // Grace groups are passed over, since they may stand inside the beam being ended.
    while (g_p != nullptr && g_p->grpvalue == ZERO) {
        g_p = g_p->prev;
    }
    if (g_p == nullptr || (g_p->beamloc != STARTITEM && g_p->beamloc != INITEM)) {
        l_warning(Curr_filename, yylineno, "'ebm' unexpected: no custom beaming in progress; ignoring");
        return;
    }
    Curr_grpsyl_p->beamloc = ENDITEM;
    // The end takes its staff setting from the group found in the beam, so both agree.
    // Last_grpsyl_p cannot be null below, as the search started from it and found a group.
    Curr_grpsyl_p->beamto = g_p->beamto;
    if (Curr_grpsyl_p->basictime < 8 && Last_grpsyl_p->beamto == CS_SAME) {
        yyerror("beamed notes must be 8th or shorter");
    }
}

void ml_slope(double value)
{
    // 90 marks a slope not yet given. It lies outside the accepted range of -45 to 45, so it
    // cannot clash with a real one.
    if (std::fabs(Curr_grpsyl_p->beamslope - 90.0) > 0.01) {
        l_warning(Curr_filename, yylineno, "multiple slope values specified; using last one");
    }
    if (frangecheck(value, -45.0, 45.0, "slope")) {
        Curr_grpsyl_p->beamslope = static_cast<float>(value);
    }
}

void ml_alt(int n)
{
    if (n <= 0) {
        // Zero or a negative count would read as no alt or as slashes.
        yyerror("alt number must be > 0");
        return;
    }
    if (Curr_grpsyl_p->slash_alt != 0) {
        yyerror("only one slash/alt allowed per group");
    }
    if (Doing_tab_staff) {
        l_warning(Curr_filename, yylineno, "alt not allowed on tablature staff; ignoring");
        return;
    }
    if (n > 8) {
        l_warning(Curr_filename, yylineno, "alt value too large; limiting to 8");
        n = 8;
    }
    // The sign separates alt from slashes in the shared field: "alt 3" is stored as -3.
    Curr_grpsyl_p->slash_alt = static_cast<short>(-n);
}

void ml_ph(int place)
{
    if (place == PL_BETWEEN) {
        yyerror("place for ph, if specified, must be above or below, not between");
    }
    // nphs is both the count and the next free index of phplace, so the test has to come before
    // the write.
    if (Curr_grpsyl_p->nphs < MAXPHS) {
        Curr_grpsyl_p->phplace[Curr_grpsyl_p->nphs] = static_cast<char>(place);
        Curr_grpsyl_p->nphs++;
    } else {
        yyerror("too many ph marks on the same chord; limiting to %d", MAXPHS);
    }
}

void ml_eph()
{
    if (Curr_grpsyl_p->nephs < MAXPHS) {
        Curr_grpsyl_p->nephs++;
    } else {
        yyerror("too many eph marks on the same chord; limiting to %d", MAXPHS);
    }
}

void ml_group_slur(int style, int dir, int voice)
{
    // Each note gets its own target, with the letter 'M' in place of a pitch; the index -1 below
    // then applies the direction to the group rather than to one note.
    for (int n = 0; n < Curr_grpsyl_p->nnotes; n++) {
        add_slurto(Curr_grpsyl_p, 'M', USE_DFLT_OCTAVE, n, style);
    }
    set_slurdir(Curr_grpsyl_p, -1, dir, voice);
}

void ml_group_tie(int style, int dir, int voice)
{
    // The group's own mark is set even if it has no notes; the loop then gives every note the same
    // style, direction and voice.
    Curr_grpsyl_p->tie = 1;
    for (int n = 0; n < Curr_grpsyl_p->nnotes; n++) {
        NOTE *note_p = &Curr_grpsyl_p->notelist[n];
        note_p->tie = 1;
        note_p->tiestyle = static_cast<short>(style);
        note_p->tiedir = static_cast<short>(dir);
        note_p->tied_to_voice = static_cast<short>(voice);
    }
}

// ---- end of a group ----

void ml_end_group()
{
    GRPSYL *gs_p = Curr_grpsyl_p;
    if (gs_p == nullptr) {
        return;
    }
    if (Curr_tssv_p != nullptr) {
        tssv_setgrpsyl(gs_p);
        Curr_tssv_p = nullptr;
    }
    // A position set by "bm" or "ebm" is kept; otherwise it is worked out from the group before.
    if (gs_p->beamloc == NOITEM) {
        setbeamloc(gs_p, Last_grpsyl_p);
    }
    link_notegroup(gs_p, Last_grpsyl_p);
    Curr_marklist = nullptr;
    Item_count = 0;
    Max_items = 0;
    // Stays on the first piece even if the group is split below, so a following group without a
    // time value starts from this one. Extra_time_p is kept for the same purpose.
    Prev_grpsyl_p = gs_p;
    if (Extra_time_p != nullptr) {
        // Saved before the split so that the original position can still be tested afterwards.
        int firstbeam = gs_p->beamloc;
        GRPSYL *last_p = expandgrp(gs_p, Extra_time_p);
        // If a group ending a beam becomes three pieces, they are marked INITEM, INITEM, ENDITEM.
        if (last_p != gs_p && firstbeam == ENDITEM) {
            // The beam ends on the last piece of the expanded group.
            for (GRPSYL *g_p = gs_p; g_p != last_p; g_p = g_p->next) {
                g_p->beamloc = INITEM;
            }
            last_p->beamloc = ENDITEM;
        }
        // The last piece becomes current, so the next ml_begin_group takes it as the predecessor.
        Curr_grpsyl_p = last_p;
        Last_grpsyl_p = last_p->prev;
    }
    Curr_timelist_p = nullptr;
}

// ---- tuplets ----

void ml_tuplet_close()
{
    // From here until ml_tuplet_end, numbers and times describe the tuplet, and group_takes_time
    // keeps them out of its last group.
    Getting_tup_dur = 1;
}

int ml_tuplet_side(int place)
{
    if (place == PL_BETWEEN) {
        yyerror("between not allowed for tuplet side");
        return PL_UNKNOWN;
    }
    return place;
}

int ml_tuplet_qualifier(const char *text)
{
    if (std::strcmp(text, "n") == 0) {
        return PRINTTUP_NO;
    }
    if (std::strcmp(text, "num") == 0) {
        return PRINTTUP_NUM;
    }
    if (std::strcmp(text, "y") == 0) {
        return PRINTTUP_YES;
    }
    yyerror("tuplet number/bracket qualifier must be y or n or num");
    return PRINTTUP_DEFAULT;
}

void ml_tuplet_end(int tupcont, RATIONAL tuptime, int tupside, int printtup)
{
    // end_tuplet takes the qualifier before the side, the reverse of the order used here.
    end_tuplet(tupcont, tuptime, printtup, tupside);
    Getting_tup_dur = 0;
}
