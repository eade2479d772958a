// Stuff items while parsing: header and item checks, the statement's
// templates, their copies on each staff, "til" clauses across bars and the
// pedal state.

#include "music/parstuff.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/place.h"
#include "core/range.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "input/assign.h"
#include "input/check.h"
#include "input/gram_state.h"
#include "input/lex.h"
#include "text/charnames.h"
#include "text/chordstr.h"
#include "text/fonts.h"
#include "text/istring.h"

// Turns the items of a stuff statement into STUFF records on the staffs it names, and checks them
// as they are parsed. set_stuff_type fixes the kind, chk_stuff_header settles modifier, size and
// place and empties the template list, add_stuff_item adds one template per item, and attach_stuff
// clones the templates for each staff or voice and then frees them. The steps pass data through
// file-level state such as Curr_stuff_type, Modifier, Place and Stuff_size, so they must run in
// that order. At the end of a measure meas_stuff_chk advances Measnum, settles "til" clauses that
// end there and checks pedal order.
int Curr_stuff_type = -1;
// For a phrase this holds a line type (LINE_NORMAL, LINE_DOTTED or LINE_DASHED) instead of a MOD_
// value, so code that tests for a MOD_ value must first rule out ST_PHRASE.
int Modifier = MOD_NONE;
// -1 means the header gave no size; clone_stufflist then takes the size in force on each staff.
int Stuff_size = -1;
// Number of the measure being parsed. "til" ends are stored as absolute measure numbers based on
// it, so it may advance only in meas_stuff_chk, after the clauses ending in that measure were
// tested.
int Measnum = 1;

namespace {

// A "til" clause whose end lies in a later measure.
struct TIL_INFO {
    // Position of the item that holds the clause, kept because the clause is judged measures
    // later, when the parser's own file and line have moved on.
    const char *inputfile = nullptr;
    int inputlineno = 0;
    int end_meas = 0;
    float end_beat = 0;
    TIL_INFO *next = nullptr;
};

// Order matters: add_stuff_item appends items placed below and MIDI items but prepends others, so
// a, b, c is stored as a, b, c below and as c, b, a above.
STUFF *Head_stufflist_p = nullptr;   // templates of the statement
// Family given in the header, -1 none.  Taken when the kind is set, since
// making the item strings changes Curr_family to the score's family.
int Stuff_family = -1;
STUFF *Tail_stufflist_p = nullptr;
TIL_INFO *Til_info_list_p = nullptr; // newest first
// Extra measures covered by a multirest, held back until meas_stuff_chk adds them to Measnum at
// the end of that measure.
int Multi_adjust = 0;
// Indexed by staff number from 1; nonzero while a pedal is down at the current point of the input.
int Pedal_state[MAXSTAFFS + 1] = {};
char *Ped_begin_str = nullptr;
char *Ped_up_down_str = nullptr;
int Endped_code = -1;                 // glyph code of "endped" in font 117

[[noreturn]] void no_mem()
{
    l_no_mem("parstuff", yylineno);
}

// Uses malloc, not new, because free_stufflist releases item strings with free.
char *dup_string(const char *string)
{
    size_t len = std::strlen(string);
    char *copy = static_cast<char *>(std::malloc(len + 1));
    if (copy == nullptr) {
        no_mem();
    }
    std::memcpy(copy, string, len + 1);
    return copy;
}

// A raw string with the header bytes of `old` and the text `text`.
char *remake(const char *old, const std::string &text)
{
    // Two header bytes, the text and its terminating null: text.size() + 3.
    char *s = static_cast<char *>(std::malloc(text.size() + 3));
    if (s == nullptr) {
        no_mem();
    }
    s[0] = old[0];
    s[1] = old[1];
    std::memcpy(s + 2, text.c_str(), text.size() + 1);
    return s;
}

// 1 when a staff of the statement's staff list is a tablature staff.
bool names_tab_staff()
{
    for (const RANGELIST *r_p = Staffrange_p; r_p != nullptr; r_p = r_p->next) {
        // A range whose end is below its begin stands for the single staff begin; the other loops
        // over ranges in this code read it the same way.
        int last = r_p->end < r_p->begin ? r_p->begin : r_p->end;
        for (int s = r_p->begin; s <= last && s <= MAXSTAFFS; s++) {
            if (s >= 1 && is_tab_staff(s)) {
                return true;
            }
        }
    }
    return false;
}

// "all" in the staff list chose its staff by the default place before the
// header's modifier was known (analysis and figured bass go below); hang
// the item on the staff that its final place calls for.
void rechoose_all_staff(int place)
{
    if (place != PL_ABOVE && place != PL_BELOW) {
        return;
    }
    int nstaffs = Score.staffs < MAXSTAFFS ? Score.staffs : MAXSTAFFS;
    for (RANGELIST *r_p = Staffrange_p; r_p != nullptr; r_p = r_p->next) {
        if (!r_p->all || r_p->place == place) {
            continue;
        }
        for (int i = 1; i <= nstaffs; i++) {
            // Above searches from the top staff down, below from the bottom staff up. With 4
            // staffs and staff 4 invisible, an item placed below goes to i = 2, staff 3. If no
            // staff is visible the range keeps its staff and only its place changes.
            int s = place == PL_ABOVE ? i : nstaffs + 1 - i;
            if (svpath(s, VISIBLE)->visible == YES) {
                r_p->begin = r_p->end = static_cast<short>(s);
                break;
            }
        }
        r_p->place = static_cast<short>(place);
    }
}

bool is_text_kind(int kind)
{
    return kind >= ST_ROM && kind <= ST_BOLDITAL;
}

// Accepts the bare name as well as the \( ) form, since add_stuff_item calls this before it wraps
// a bare mussym name.
bool is_trill(const char *text)
{
    return std::strcmp(text, "tr") == 0 || std::strcmp(text, "\\(tr)") == 0 ||
           std::strcmp(text, "smtr") == 0 || std::strcmp(text, "\\(smtr)") == 0;
}

void free_stufflist(STUFF *stuff_p)
{
    while (stuff_p != nullptr) {
        // The link is read before the record is deleted. Strings belong to their STUFF, while
        // inputfile is only pointed to and is not freed.
        STUFF *next_p = stuff_p->next;
        std::free(stuff_p->string);
        delete stuff_p;
        stuff_p = next_p;
    }
}

int endped_code()
{
    // The lookup is made on first use and its result kept; a negative value means it has not been
    // made yet.
    if (Endped_code < 0) {
        int font = FONT_MUSIC0;
        int small = 0;
        Endped_code = find_char("endped", &font, &small, 0);
    }
    return Endped_code;
}

// Pedal copies of one staff: an item without a string begins a pedal, or
// releases and presses again when one is down; the pedal-up mark ends it.
void fix_pedal(int staff, STUFF *stuff_p)
{
    // Starting with no pedal down, the items blank, blank, endped become begin, up-and-down, end,
    // and the state goes 1, 1, 0. The two mark strings come from reset_ped_state, which must have
    // run first, since dup_string can't take a null pointer. Each item gets its own duplicate
    // because free_stufflist frees strings one by one.
    for (; stuff_p != nullptr; stuff_p = stuff_p->next) {
        if (stuff_p->string != nullptr) {
            if (string_is_sym(stuff_p->string, endped_code(), FONT_MUSIC0)) {
                if (Pedal_state[staff] == 0) {
                    l_yyerror(stuff_p->inputfile, stuff_p->inputlineno,
                              "can't end pedal -- none in progress");
                }
                Pedal_state[staff] = 0;
            }
        } else if (Pedal_state[staff] != 0) {
            stuff_p->string = dup_string(Ped_up_down_str);
        } else {
            stuff_p->string = dup_string(Ped_begin_str);
            Pedal_state[staff] = 1;
        }
    }
}

// The pedal marks of each staff of the measure must come in time order.
void ped_order_chk()
{
    for (MAINLL *mll_p = List_of_staffs_p; mll_p != nullptr && mll_p->str == S_STAFF;
         mll_p = mll_p->next) {
        const STUFF *prev_p = nullptr;
        for (const STUFF *st_p = mll_p->u.staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
            if (st_p->stuff_type != ST_PEDAL) {
                continue;
            }
            // At an equal count the larger gracebackup is the earlier moment, so it must strictly
            // fall: at beat 2, backup 2 followed by backup 1 passes, while 1 followed by 2 is
            // reported. Two marks at the same count and backup are reported too.
            if (prev_p != nullptr &&
                (st_p->start.count < prev_p->start.count ||
                 (st_p->start.count == prev_p->start.count &&
                  st_p->start.gracebackup >= prev_p->start.gracebackup))) {
                l_yyerror(st_p->inputfile, st_p->inputlineno,
                          "pedal must be specified in ascending order");
            }
            prev_p = st_p;
        }
    }
}

// The copies of the templates for one staff, in the font and size in
// force there.
STUFF *clone_stufflist(int staff, int all)
{
    // Each staff needs its own strings, since family and size can differ from staff to staff and
    // the font number, style + family, is built into the string. The caller owns the returned list
    // until connect_stuff links it to a staff. The result is NULL when there are no templates.
    STUFF *head_p = nullptr;
    STUFF **tail_pp = &head_p;
    for (const STUFF *t_p = Head_stufflist_p; t_p != nullptr; t_p = t_p->next) {
        char *string = nullptr;
        if (t_p->string != nullptr) {
            int style = FONT_TR;
            switch (t_p->stuff_type) {
            case ST_BOLD: style = FONT_TB; break;
            case ST_BOLDITAL: style = FONT_TX; break;
            case ST_ITAL:
            case ST_OCTAVE: style = FONT_TI; break;
            default: break;
            }
            int family = Stuff_family;
            // A family from the header wins. Otherwise a score-wide item uses the score's value,
            // so that it doesn't depend on the staff it happens to hang on, and other items use
            // the staff's value. The size below is chosen in the same way.
            if (family == -1) {
                family = all ? Score.fontfamily : svpath(staff, FONTFAMILY)->fontfamily;
            }
            int size = Stuff_size;
            if (size == -1) {
                size = all ? Score.size : svpath(staff, SIZE)->size;
            }
            // An octave string is set at size 12 whatever the staff's size is.
            if (t_p->stuff_type == ST_OCTAVE) {
                size = 12;
            }
            int font = style + family;
            string = copy_string(plain_text(t_p->string), font, size);
            // The modifier of a phrase is a line type, whose number must not be taken for a
            // chord-like modifier.
            int mod = t_p->stuff_type == ST_PHRASE ? MOD_NONE : t_p->modifier;
            if (mod == MOD_CHORD || mod == MOD_ANALYSIS || mod == MOD_FIGBASS) {
                string = modify_chstr(string, mod);
            }
            string = fix_string(string, font, size, t_p->inputfile, t_p->inputlineno);
            if (mod == MOD_ANALYSIS || mod == MOD_FIGBASS) {
                // acc_trans may hand back the string it was given, so the old one is freed only
                // when the pointer has changed; freeing it regardless would leave the copy with a
                // dead string.
                char *rewritten = acc_trans(string);
                if (rewritten != string) {
                    std::free(string);
                    string = rewritten;
                }
            }
        }
        STUFF *copy_p = newSTUFF(string, t_p->dist, t_p->dist_usage, t_p->aligntag,
                                 t_p->start.count, t_p->start.steps, t_p->start.gracebackup,
                                 t_p->end.bars, t_p->end.count, t_p->end.steps,
                                 t_p->end.gracebackup, t_p->stuff_type, t_p->modifier,
                                 t_p->place, t_p->inputfile, t_p->inputlineno);
        // connect_stuff reads this mark to keep score-wide items apart from the staff's own.
        copy_p->all = all ? YES : 0;
        *tail_pp = copy_p;
        tail_pp = &copy_p->next;
    }
    return head_p;
}

bool has_staff_rec(int staff)
{
    return Staffmap_p[staff] != nullptr && Staffmap_p[staff]->str == S_STAFF;
}

STAFF *staff_rec(int staff)
{
    // The record is required here, and its absence is fatal; callers that can meet a staff without
    // one test has_staff_rec first.
    MAINLL *mll_p = Staffmap_p[staff];
    if (mll_p == nullptr || mll_p->str != S_STAFF) {
        pfatal("no STAFF record for staff %d", staff);
    }
    return mll_p->u.staff_p;
}

void attach_midi_voice(int staff, int voice, int all)
{
    if (voice < 1 || voice > MAXVOICES) {
        pfatal("illegal vno for midi");
    }
    // A fresh clone is made for each voice, because connect_stuff links the list itself into the
    // staff and the same records can't hang in two places.
    STUFF *list_p = clone_stufflist(staff, all);
    for (STUFF *st_p = list_p; st_p != nullptr; st_p = st_p->next) {
        // A MIDI item has no vertical place, so the field carries the voice index from 0: voice 2
        // is stored as 1. Code reading place must therefore look at stuff_type first.
        st_p->place = static_cast<short>(voice - 1);
    }
    if (list_p != nullptr) {
        connect_stuff(staff_rec(staff), list_p);
    }
}

void attach_midi(int staff, const RANGELIST *vranges, int all)
{
    // A score-wide MIDI item is attached just once, to the first visible voice of the topmost
    // visible staff that has a record; the return in the loop keeps it from being repeated on
    // other voices.
    if (all) {
        int nstaffs = Score.staffs < MAXSTAFFS ? Score.staffs : MAXSTAFFS;
        for (int s = 1; s <= nstaffs; s++) {
            if (svpath(s, VISIBLE)->visible != YES || !has_staff_rec(s)) {
                continue;
            }
            int nv = staff_voices(s);
            for (int v = 1; v <= nv; v++) {
                if (vvpath(s, v, VISIBLE)->visible == YES) {
                    attach_midi_voice(s, v, all);
                    return;
                }
            }
        }
        pfatal("failed to find top visible staff/voice");
    }
    // Without a voice list the item goes to voice 1.
    if (vranges == nullptr) {
        attach_midi_voice(staff, 1, all);
        return;
    }
    for (const RANGELIST *v_p = vranges; v_p != nullptr; v_p = v_p->next) {
        int last = v_p->end < v_p->begin ? v_p->begin : v_p->end;
        for (int v = v_p->begin; v <= last; v++) {
            attach_midi_voice(staff, v, all);
        }
    }
}

void attach_staff(int staff, const RANGELIST *vranges, int all)
{
    if (Curr_stuff_type == ST_MIDI) {
        attach_midi(staff, vranges, all);
        return;
    }
    STUFF *list_p = clone_stufflist(staff, all);
    if (list_p == nullptr) {
        return;
    }
    // Pedal strings are filled in on the copies and not on the templates, because the choice
    // between begin and up-and-down depends on the pedal state of each staff. It must be done
    // before the copies join the staff's older items, which fix_pedal would otherwise walk through
    // again.
    if (Curr_stuff_type == ST_PEDAL) {
        fix_pedal(staff, list_p);
    }
    connect_stuff(staff_rec(staff), list_p);
}

} // namespace

// Appends a space, first closing a toggle left open. The given string is freed unless it is
// returned unchanged, so the caller must go on with the result. Text that ends in \] or \} is
// returned as it is.
char *pad_string(char *string, int modifier)
{
    size_t len = std::strlen(string);
    if (len > 5 && (std::strcmp(string + len - 2, "\\]") == 0 ||
                    std::strcmp(string + len - 2, "\\}") == 0)) {
        return string;
    }
    bool plain_colon = modifier == MOD_CHORD || modifier == MOD_ANALYSIS ||
                       modifier == MOD_FIGBASS;
    // Figured bass starts with one toggle already counted, so the text 6 with no colon is odd and
    // becomes "6: ". For a chord, C:7 has one toggle and becomes "C:7: ", while C:7: is even and
    // gets just the space.
    int toggles = modifier == MOD_FIGBASS ? 1 : 0;
    const char *text = plain_text(string);
    for (const char *p = text; *p != '\0'; p++) {
        if (*p == '\\') {
            // A character name may hold ':' (the scanner's names for
            // accented letters do); it toggles nothing.
            const char *close = p[1] == '(' ? std::strchr(p + 2, ')') : nullptr;
            if (close != nullptr) {
                p = close;
                continue;
            }
            if (p[1] == ':' && !plain_colon) {
                toggles++;
            }
            // The character after a backslash is skipped so that it isn't examined as a plain
            // colon; the test for the null keeps a trailing backslash from carrying the scan past
            // the end.
            if (p[1] != '\0') {
                p++;
            }
        } else if (*p == ':' && plain_colon) {
            toggles++;
        }
    }
    std::string padded(text);
    if (toggles % 2 == 1) {
        padded += plain_colon ? ":" : "\\:";
    }
    padded += ' ';
    char *result = remake(string, padded);
    std::free(string);
    return result;
}

void set_stuff_type(int stuff_type)
{
    // The kind must be stored before the header is checked, since chk_stuff_header, dflt_place and
    // add_stuff_item all choose their rules by it.
    Curr_stuff_type = stuff_type;
    // Only the font kinds have a family in their header.
    Stuff_family = is_text_kind(stuff_type) ? Curr_family : -1;
    contextcheck(C_MUSIC, "statement");
}

int get_stuff_type()
{
    return Curr_stuff_type;
}

const char *stuff_modifier(int modifier)
{
    switch (modifier) {
    case MOD_NONE: return "(no modifier)";
    case MOD_CHORD: return "chord";
    case MOD_ANALYSIS: return "analysis";
    case MOD_FIGBASS: return "figbass";
    case MOD_DYN: return "dyn";
    default: return "(invalid modifier)";
    }
}

// Checks the header against the kind and stores what the items will use. Errors are reported and
// parsing goes on, with some values replaced so that later steps have something usable: a modifier
// that doesn't fit is dropped, and "between" on an octave or phrase becomes above.
void chk_stuff_header(int size, int modifier, int place, int dist_usage)
{
    debug(4, "chk_stuff_header");
    switch (Curr_stuff_type) {
    case ST_ROM:
    case ST_BOLD:
    case ST_ITAL:
    case ST_BOLDITAL:
        break;
    case ST_MUSSYM:
        if (modifier != MOD_NONE) {
            l_warning(Curr_filename, yylineno, "can't specify %s except with a font; ignoring",
                      stuff_modifier(modifier));
            modifier = MOD_NONE;
        }
        break;
    case ST_PEDAL:
        if (place != PL_BELOW && place != PL_UNKNOWN) {
            yyerror("pedal must be below");
        }
        [[fallthrough]];
    default:
        if (size != -1) {
            yyerror("can't specify size except with a font or mussym");
        }
        if (Curr_stuff_type == ST_PHRASE) {
            if (modifier != LINE_NORMAL && modifier != LINE_DOTTED && modifier != LINE_DASHED) {
                yyerror("only dotted or dashed line type can be specified for phrase");
            }
        } else if (modifier != MOD_NONE) {
            l_warning(Curr_filename, yylineno, "can't specify %s except with a font; ignoring",
                      stuff_modifier(modifier));
            modifier = MOD_NONE;
        }
        break;
    }

    if (Curr_stuff_type == ST_OCTAVE) {
        if (names_tab_staff()) {
            yyerror("octave not allowed on tablature staff");
        } else if (place == PL_BETWEEN) {
            yyerror("octave must be above or below");
            // Replacing the place here also keeps the later test for dist with "between" from
            // giving a second message about the same header.
            place = PL_ABOVE;
        }
    }
    if (Curr_stuff_type == ST_PHRASE && place == PL_BETWEEN) {
        yyerror("phrase must be above, below, or omitted");
        place = PL_ABOVE;
    }
    if (dist_usage != SD_NONE) {
        if (Curr_stuff_type == ST_PEDAL) {
            yyerror("dist not allowed on pedal");
        } else if (Curr_stuff_type == ST_PHRASE) {
            yyerror("dist not allowed on phrase");
        } else if (Curr_stuff_type == ST_MIDI) {
            yyerror("dist not allowed on midi");
        }
        if (place == PL_BETWEEN) {
            yyerror("dist not allowed with 'between'");
        }
    }

    // Must be set before dflt_place is called, which reads Modifier to put analysis and figured
    // bass below.
    Modifier = modifier;
    if (place == PL_UNKNOWN) {
        // "all" in the staff list has already chosen a place for an octave
        // line (and reported a missing one): keep it, so that the message
        // is not given twice.
        if (Curr_stuff_type == ST_OCTAVE && Place != PL_UNKNOWN) {
            place = Place;
        } else {
            place = dflt_place();
            rechoose_all_staff(place);
        }
    }
    Stuff_size = size;
    Place = static_cast<short>(place);
    // Drops templates still left from an earlier statement, so that they can't be attached with
    // this one.
    free_stufflist(Head_stufflist_p);
    Head_stufflist_p = nullptr;
    Tail_stufflist_p = nullptr;
}

int dflt_place()
{
    switch (Curr_stuff_type) {
    case ST_PHRASE:
        // A phrase without a place stays PL_UNKNOWN; the side is left open here.
        return PL_UNKNOWN;
    case ST_OCTAVE:
        yyerror("must specify above or below with octave");
        return PL_ABOVE;
    case ST_PEDAL:
    case -1:
        return PL_BELOW;
    default:
        return (Modifier == MOD_ANALYSIS || Modifier == MOD_FIGBASS) ? PL_BELOW : PL_ABOVE;
    }
}

// Checks one item and adds it to the templates. Most errors are only reported and the item is
// still stored, but one lacking a string it needs is dropped. The string passes to the template,
// and on the way it may be freed and replaced, so the caller must not use its pointer afterwards.
void add_stuff_item(double start, double steps, int gracebackup, char *string, int til_bars,
                    double til_offset, double til_steps, int til_gracebackup, double dist,
                    int dist_usage, int aligntag)
{
    const int kind = Curr_stuff_type;
    // One beat past the numerator is the end of the measure, counting beats from 1: in 4/4 the
    // limit is 5.
    const double limit = Score.timenum + 1.0;
    // A clause of 0 bars and offset 0 is the same as no clause.
    const bool has_til = til_bars != 0 || til_offset != 0.0;

    if (has_til) {
        if (kind == ST_MUSSYM) {
            if (string == nullptr) {
                yyerror("missing string");
                return;
            }
            if (!is_trill(plain_text(string))) {
                yyerror("til not allowed on mussym except on trills");
            }
        }
        if (kind == ST_PEDAL) {
            yyerror("til not allowed on pedal");
        }
        if (kind != ST_PHRASE && (Modifier == MOD_CHORD || Modifier == MOD_ANALYSIS)) {
            yyerror("til not allowed with %s", stuff_modifier(Modifier));
        }
        // Only a clause ending in this measure can be checked here. For a later end, the numerator
        // of that measure isn't known yet, and an end beat smaller than the start is quite normal.
        if (til_bars == 0) {
            if (til_offset > limit) {
                yyerror("'til' value must be <= numerator of time signature + 1");
            }
            if (start > til_offset) {
                yyerror("til value must be >= start value");
            }
        }
    } else if (kind == ST_CRESC || kind == ST_DECRESC) {
        yyerror("til required on cresc/decresc");
    }
    if (start > limit) {
        yyerror("beat offset must be <= numerator of time signature + 1");
    }

    switch (kind) {
    case ST_CRESC:
    case ST_DECRESC:
        if (string != nullptr) {
            yyerror("string not allowed with cresc/decresc");
            std::free(string);
            string = nullptr;
        }
        // The modifier is set here and not from the header, which allows none for these kinds;
        // newSTUFF below takes it from Modifier.
        Modifier = MOD_DYN;
        break;
    case ST_PHRASE:
        if (string != nullptr) {
            yyerror("string not allowed with phrase");
            std::free(string);
            string = nullptr;
        }
        break;
    case ST_PEDAL:
        // A missing string is valid: it means pedal down, or up and down, and fix_pedal supplies
        // the mark for each staff later.
        if (string != nullptr && std::strcmp(plain_text(string), "\\(endped)") != 0) {
            yyerror("pedal string must be either blank or *");
            std::free(string);
            string = nullptr;
        }
        break;
    default:
        if (string == nullptr) {
            yyerror("string is required");
            return;
        }
        break;
    }

    if ((gracebackup != 0 || til_gracebackup != 0) && Place == PL_BETWEEN) {
        yyerror("grace backup not allowed with 'between'");
    }
    if (aligntag != -1 && !is_text_kind(kind) && kind != ST_CRESC && kind != ST_DECRESC) {
        l_warning(Curr_filename, yylineno,
                  "align is only effective on rom, bold, ital, boldital, < and >");
    }
    if (kind == ST_PHRASE && (steps != 0.0 || til_steps != 0.0)) {
        l_warning(Curr_filename, yylineno, "step offset ignored on phrase mark");
        steps = 0.0;
        til_steps = 0.0;
    }

    if (is_text_kind(kind)) {
        const char *text = plain_text(string);
        size_t len = std::strlen(text);
        bool tail_mark = len > 0 && (text[len - 1] == '~' || text[len - 1] == '_');
        // With a til clause, a final ~ or _ must remain the last character, and the space from
        // pad_string would come after it. Without a clause the text is padded like any other.
        if (!(has_til && tail_mark)) {
            string = pad_string(string, Modifier);
        }
    } else if (kind == ST_MUSSYM && std::strncmp(plain_text(string), "\\(", 2) != 0) {
        // A bare symbol name is wrapped, so tr becomes \(tr), and the header bytes are set to
        // FONT_TR and size 12. Text that already starts with \( is left alone.
        std::string text = "\\(";
        text += plain_text(string);
        text += ')';
        char *rewritten = remake(string, text);
        rewritten[0] = static_cast<char>(FONT_TR);
        rewritten[1] = 12;
        std::free(string);
        string = rewritten;
    }

    STUFF *stuff_p = newSTUFF(string, dist, dist_usage, aligntag, start, steps, gracebackup,
                              til_bars, til_offset, til_steps, til_gracebackup, kind, Modifier,
                              Place, Curr_filename, yylineno);

    // One record for each item, however many staffs get a copy, so a bad end is reported once. In
    // measure 7 a clause of 2 bars and beat 3 is stored as measure 9, beat 3.
    if (til_bars > 0) {
        TIL_INFO *til_p = new (std::nothrow) TIL_INFO{};
        if (til_p == nullptr) {
            no_mem();
        }
        til_p->inputfile = Curr_filename;
        til_p->inputlineno = yylineno;
        til_p->end_meas = Measnum + til_bars;
        til_p->end_beat = static_cast<float>(til_offset);
        til_p->next = Til_info_list_p;
        Til_info_list_p = til_p;
    }

    if (Place == PL_BELOW || kind == ST_MIDI) {
        if (Tail_stufflist_p == nullptr) {
            Head_stufflist_p = stuff_p;
        } else {
            Tail_stufflist_p->next = stuff_p;
        }
        Tail_stufflist_p = stuff_p;
    } else {
        stuff_p->next = Head_stufflist_p;
        Head_stufflist_p = stuff_p;
        if (Tail_stufflist_p == nullptr) {
            Tail_stufflist_p = stuff_p;
        }
    }
}

// Copies the finished templates to every staff of the statement, then frees the range lists and
// the templates. The copies share no strings with the templates, so freeing these leaves the
// staffs intact.
void attach_stuff()
{
    debug(4, "attach_stuff");
    create_staffs();
    for (const SVRANGELIST *sv_p = Svrangelist_p; sv_p != nullptr; sv_p = sv_p->next) {
        for (const RANGELIST *r_p = sv_p->sranges; r_p != nullptr; r_p = r_p->next) {
            int last = r_p->end < r_p->begin ? r_p->begin : r_p->end;
            // An item between staffs hangs on the upper staff of the pair, so only the first staff
            // of the range is used.
            if (Place == PL_BETWEEN) {
                last = r_p->begin;
            }
            // Limits the loop to MAXSTAFFS staffs, however large the end of the range is.
            if (last > r_p->begin + MAXSTAFFS - 1) {
                last = r_p->begin + MAXSTAFFS - 1;
            }
            for (int s = r_p->begin; s <= last; s++) {
                // A staff the measure has no STAFF record for (the number of
                // staffs changed after the measure began) is out of range too.
                if (s < 1 || s > Score.staffs || s > MAXSTAFFS || !has_staff_rec(s)) {
                    if (Head_stufflist_p != nullptr) {
                        l_yyerror(Head_stufflist_p->inputfile, Head_stufflist_p->inputlineno,
                                  "staff number out of range");
                    } else {
                        yyerror("staff number out of range");
                    }
                    // Leaving the loop gives one message for a range instead of one for each staff
                    // beyond the end.
                    break;
                }
                // Both the staff and its lower neighbour must exist and be visible; otherwise
                // there is no space between them and the item is skipped without a message.
                if (Place == PL_BETWEEN &&
                    (s + 1 > Score.staffs || s + 1 > MAXSTAFFS ||
                     svpath(s, VISIBLE)->visible != YES ||
                     svpath(s + 1, VISIBLE)->visible != YES)) {
                    continue;
                }
                attach_staff(s, sv_p->vranges, r_p->all);
            }
        }
    }
    free_rlists();
    free_stufflist(Head_stufflist_p);
    Head_stufflist_p = nullptr;
    Tail_stufflist_p = nullptr;
    Defining_multiple = 0;
}

// Inserts the list as one block, keeping its inner order, and takes it over. The block is treated
// alike throughout, so its first item must speak for all in kind and in the score-wide mark.
void connect_stuff(STAFF *staff_p, STUFF *stuff_p)
{
    if (staff_p == nullptr || stuff_p == nullptr) {
        return;
    }
    STUFF *last_p = stuff_p;
    while (last_p->next != nullptr) {
        last_p = last_p->next;
    }
    if (staff_p->stuff_p == nullptr) {
        staff_p->stuff_p = stuff_p;
        return;
    }
    // at_pp is the link the block will go into. If neither branch below moves it, as for a staff's
    // own items above, the block goes to the head of the list.
    STUFF **at_pp = &staff_p->stuff_p;
    if (Place == PL_BELOW || stuff_p->stuff_type == ST_MIDI) {
        // Below: after the staff's own items, ahead of the score-wide ones.
        while (*at_pp != nullptr &&
               (stuff_p->all || !((*at_pp)->place == PL_BELOW && (*at_pp)->all))) {
            at_pp = &(*at_pp)->next;
        }
    } else if (stuff_p->all) {
        // Above, score-wide: ahead of the score-wide items already there.
        while (*at_pp != nullptr && !((*at_pp)->place == PL_ABOVE && (*at_pp)->all)) {
            at_pp = &(*at_pp)->next;
        }
    }
    last_p->next = *at_pp;
    *at_pp = stuff_p;
}

// Stores the string pointer itself, so the record becomes its owner and free_stufflist later frees
// it. Fields that have no argument, such as next and all, start at zero.
STUFF *newSTUFF(char *string, double dist, int dist_usage, int aligntag, double start_count,
                double start_steps, int start_gracebackup, int end_bars, double end_count,
                double end_steps, int end_gracebackup, int stuff_type, int modifier, int place,
                const char *inputfile, int inputlineno)
{
    STUFF *stuff_p = new (std::nothrow) STUFF{};
    if (stuff_p == nullptr) {
        no_mem();
    }
    stuff_p->string = string;
    stuff_p->dist = static_cast<float>(dist);
    stuff_p->dist_usage = static_cast<short>(dist_usage);
    stuff_p->aligntag = static_cast<short>(aligntag);
    stuff_p->start.count = static_cast<float>(start_count);
    stuff_p->start.steps = static_cast<float>(start_steps);
    stuff_p->start.gracebackup = static_cast<short>(start_gracebackup);
    // The field is a short: a longer "til" clause keeps the largest count
    // rather than wrapping round to a negative one.
    stuff_p->end.bars = static_cast<short>(end_bars > SHRT_MAX ? SHRT_MAX : end_bars);
    stuff_p->end.count = static_cast<float>(end_count);
    stuff_p->end.steps = static_cast<float>(end_steps);
    stuff_p->end.gracebackup = static_cast<short>(end_gracebackup);
    stuff_p->stuff_type = static_cast<short>(stuff_type);
    stuff_p->modifier = static_cast<short>(modifier);
    stuff_p->place = static_cast<short>(place);
    stuff_p->inputfile = inputfile;
    stuff_p->inputlineno = inputlineno;
    stuff_p->horzscale = 1.0f;
    return stuff_p;
}

int string_is_sym(const char *string, int code, int font)
{
    // Both header bytes must be present before the text from byte 2 on may be read.
    if (string == nullptr || string[0] == '\0' || string[1] == '\0') {
        return 0;
    }
    const unsigned char *s = reinterpret_cast<const unsigned char *>(string);
    int b = s[2];
    if (b == STR_MFONT0 || b == STR_MFONT1 || b == STR_MFONT2) {
        // Here the symbol is written as a music font marker, one more byte and the glyph code; the
        // null at byte 5 makes sure nothing follows it. In the other form, tested below, the font
        // is in header byte 0 and the code is the sole text byte.
        return s[3] != 0 && s[4] == code && s[5] == 0 && str2mfont(b) == font;
    }
    return s[0] == font && b == code && s[3] == 0;
}

void meas_stuff_chk()
{
    debug(2, "meas_chk_stuff");
    // The skipped measures are added before the clauses are tested. With Measnum 10 and a
    // multirest of 4, the tests run at measure 13 and the next measure is 14. Clauses that end at
    // 10 to 12 are removed without a check of their beat.
    Measnum += Multi_adjust;
    Multi_adjust = 0;
    // Points at the link to the current record, so an entry can be unlinked without special
    // treatment of the head. Clauses ending later are stepped over and stay in the list.
    TIL_INFO **til_pp = &Til_info_list_p;
    while (*til_pp != nullptr) {
        TIL_INFO *til_p = *til_pp;
        if (til_p->end_meas == Measnum) {
            if (til_p->end_beat > Score.timenum + 1) {
                l_yyerror(til_p->inputfile, til_p->inputlineno,
                          "beats in 'til' clause must be <= numerator of time signature + 1 of "
                          "the measure in which the 'til' clause ends (i.e., <= %d)",
                          Score.timenum + 1);
            }
        } else if (til_p->end_meas > Measnum) {
            til_pp = &til_p->next;
            continue;
        }
        *til_pp = til_p->next;
        delete til_p;
    }
    Measnum++;
    ped_order_chk();
}

void multi_stuff(int nummeas)
{
    // One less than the count, because meas_stuff_chk adds the usual 1 itself.
    Multi_adjust = nummeas - 1;
}

void chk4dangling_til_clauses(const char *reason)
{
    debug(2, "chk4dangling_til_clauses");
    while (Til_info_list_p != nullptr) {
        TIL_INFO *til_p = Til_info_list_p;
        // Measnum already names the measure after the last one, so an end at its very start
        // reaches just to the final bar line and is accepted. If measure 10 was the last, Measnum
        // is 11, and a clause ending at measure 12, beat 1.5 is reported as going beyond by 1m +
        // 1.500.
        if (!(til_p->end_meas == Measnum && til_p->end_beat < 0.001)) {
            l_warning(til_p->inputfile, til_p->inputlineno,
                      "'til' clause extends beyond %s by %dm + %.3f", reason,
                      til_p->end_meas - Measnum, static_cast<double>(til_p->end_beat));
        }
        Til_info_list_p = til_p->next;
        delete til_p;
    }
}

void ped_endings(int endingloc)
{
    if (endingloc == STARTITEM) {
        // Element 0 of Ped_snapshot tells whether a snapshot is held. The first ending saves the
        // pedal states, and each following ending starts again from them, since on a repeat it is
        // reached from the same point as the first. ENDITEM drops the snapshot, and the state left
        // by the last ending carries on.
        if (Ped_snapshot[0] != 0) {
            int nstaffs = Score.staffs < MAXSTAFFS ? Score.staffs : MAXSTAFFS;
            for (int s = 1; s <= nstaffs; s++) {
                Pedal_state[s] = Ped_snapshot[s];
            }
        } else {
            for (int s = 1; s <= MAXSTAFFS; s++) {
                Ped_snapshot[s] = s <= Score.staffs ? Pedal_state[s] : 0;
            }
            Ped_snapshot[0] = 1;
        }
    } else if (endingloc == ENDITEM) {
        Ped_snapshot[0] = 0;
    }
}

void reset_ped_state()
{
    // The mark strings are made once and kept for later calls; only the pedal states and the
    // snapshot flag are cleared each time.
    if (Ped_begin_str == nullptr) {
        Ped_begin_str = fix_string(copy_string("\\(begped)", FONT_MUSIC0, 12), FONT_MUSIC0, 12,
                                   Curr_filename, yylineno);
        Ped_up_down_str = fix_string(copy_string("\\(pedal)", FONT_MUSIC0, 12), FONT_MUSIC0, 12,
                                     Curr_filename, yylineno);
    }
    for (int s = 0; s <= MAXSTAFFS; s++) {
        Pedal_state[s] = 0;
    }
    Ped_snapshot[0] = 0;
}
