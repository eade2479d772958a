// Accidentals tables, control contexts and string pairs.
#include "input/gram_defs.h"

#include <cstring>

#include "core/defines.h"
#include "core/errors.h"
#include "core/parmstate.h"
#include "core/place.h"
#include "input/check.h"
#include "input/lex.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/keymap.h"

// Builds the accidentals tables while their contexts are parsed, keeps track of the restores in a
// control context, and passes string pairs on to whatever the current context collects. The tables
// form a linked list with the newest at the head, and entries and offsets go into that head table
// alone. The calls must come in the order new_acc_context, new_acc_entry, add_acc_offset, because
// Curr_acc_index carries the chosen entry from one call to the next. reset_control_state has to
// run on entry to a control context, or its warnings would depend on the context before.
ACC_TABLE *Acc_contexts_list_p = nullptr;

namespace {

// -1 means that no entry is open, and add_acc_offset then drops its value.
int Curr_acc_index = -1;      // entry being filled in the newest table
int Saw_restoreparms = 0;     // a restoreparms was seen in this control context
int Prev_control_parms = 0;   // 1 the last item was restoreparms, 2 already warned

char *copy_text(const char *text)
{
    // The length plus one takes the terminating null along. The copy comes from new[], so it has
    // to be released with delete[].
    size_t len = std::strlen(text);
    char *copy = new char[len + 1];
    std::memcpy(copy, text, len + 1);
    return copy;
}

}  // namespace

int find_acctable(const char *name)
{
    if (name == nullptr) {
        return 0;
    }
    for (ACC_TABLE *t_p = Acc_contexts_list_p; t_p != nullptr; t_p = t_p->next) {
        if (std::strcmp(t_p->name, name) == 0) {
            return 1;
        }
    }
    return 0;
}

void new_acc_context(const char *name)
{
    // An older table of this name is emptied but stays linked. The new table goes in front of it,
    // so a search from the head meets the new one first.
    for (ACC_TABLE *t_p = Acc_contexts_list_p; t_p != nullptr; t_p = t_p->next) {
        if (std::strcmp(t_p->name, name) == 0) {
            l_warning(Curr_filename, yylineno, "accidental context name %s re-defined; using last", name);
            delete[] t_p->info;
            t_p->info = nullptr;
            t_p->room = 0;
            t_p->count = 0;
            break;
        }
    }
    ACC_TABLE *table_p = new ACC_TABLE{};
    table_p->name = copy_text(name);
    table_p->room = 4;
    table_p->info = new ACC_ENTRY[4];
    table_p->next = Acc_contexts_list_p;
    Acc_contexts_list_p = table_p;
    Curr_acc_index = -1;
}

void new_acc_entry(const char *name)
{
    // Cleared before the checks, so that the offsets following a refused entry are not added to
    // the entry before it.
    Curr_acc_index = -1;
    if (Context != C_ACCIDENTALS || Acc_contexts_list_p == nullptr) {
        l_yyerror(Curr_filename, yylineno,
                  "something like looks like an accidentals entry when not in accidentals context");
        return;
    }
    ACC_TABLE *table_p = Acc_contexts_list_p;
    // A symbol given twice reuses its entry, and its later offsets join the earlier ones.
    for (int i = 0; i < table_p->count; i++) {
        // An entry whose symbol was not found has no name to compare.
        if (table_p->info[i].code == BAD_CHAR) {
            continue;
        }
        const char *entname = get_charname(table_p->info[i].code, table_p->info[i].font);
        if (entname != nullptr && std::strcmp(entname, name) == 0) {
            Curr_acc_index = i;
            return;
        }
    }
    // Grows by four: the fifth entry finds count 4 equal to room 4 and moves the table to an array
    // of 8. Entries change address here, so only their index may be kept between calls.
    if (table_p->count >= table_p->room) {
        int room = table_p->room + 4;
        ACC_ENTRY *info = new ACC_ENTRY[room];
        for (int i = 0; i < table_p->count; i++) {
            info[i] = table_p->info[i];
        }
        delete[] table_p->info;
        table_p->info = info;
        table_p->room = room;
    }
    ACC_ENTRY *entry_p = &table_p->info[table_p->count];
    *entry_p = ACC_ENTRY{};
    int font = FONT_MUSIC0;
    int small = 0;
    entry_p->code = find_char(name, &font, &small, 1);
    // Read after the call, because find_char is given the address of font. The entry is counted
    // even for an unknown symbol, so its offsets still have a place.
    entry_p->font = font;
    Curr_acc_index = table_p->count++;
}

void add_acc_offset(int letter, double factor)
{
    if (Context != C_ACCIDENTALS || Acc_contexts_list_p == nullptr || Curr_acc_index < 0 ||
        letter < 'a' || letter > 'g') {
        return;
    }
    ACC_ENTRY *entry_p = &Acc_contexts_list_p->info[Curr_acc_index];
    // Letter a uses slot 0 and g slot 6; the range check above keeps the index within these seven.
    float *slot_p = &entry_p->offsets[letter - 'a'];
    // A value of zero or more marks a slot as already set, so an unset slot must hold a negative
    // number.
    if (*slot_p >= 0.0f) {
        const char *name = entry_p->code == BAD_CHAR ? "" : get_charname(entry_p->code, entry_p->font);
        l_warning(Curr_filename, yylineno,
                  "offset for accidental '%s' specified more than once, using last",
                  name != nullptr ? name : "");
    }
    // The limits are the ratio 5/4 of a pure major third and its inverse 4/5. A factor outside
    // them is stored all the same.
    if (factor < 0.8 || factor > 1.25) {
        l_warning(Curr_filename, yylineno,
                  "dubious accidental offset (factor of %f alters pitch by more than a major third)",
                  factor);
    }
    *slot_p = static_cast<float>(factor);
}

void reset_control_state()
{
    Saw_restoreparms = 0;
    Prev_control_parms = 0;
}

void control_saveparms(const char *name)
{
    if (contextcheck(C_CONTROL, "saveparms")) {
        add_saveparms(name);
    }
    // A saveparms between two restores makes them no longer consecutive. State 2 is kept, because
    // it silences further warnings until the next control context.
    if (Prev_control_parms != 2) {
        Prev_control_parms = 0;
    }
}

void control_restoreparms(const char *name)
{
    // do_restoreparms runs only if the context is right, and a restore that it reports as failed
    // does not count below.
    if (contextcheck(C_CONTROL, "restoreparms") && do_restoreparms(name)) {
        if (Saw_restoreparms) {
            // Two restores in a row find state 1 and get the first message; with a saveparms
            // between them the state is 0 and they get the second. Either way a third restore is
            // silent.
            if (Prev_control_parms == 1) {
                l_warning(Curr_filename, yylineno,
                          "consecutive instances of 'restoreparms' in the same control context; only the last is effective");
                Prev_control_parms = 2;
            } else if (Prev_control_parms != 2) {
                l_warning(Curr_filename, yylineno,
                          "multiple instances of 'restorparms is of dubious usefulness");
                Prev_control_parms = 2;
            }
        }
        if (Prev_control_parms != 2) {
            Prev_control_parms = 1;
        }
        Saw_restoreparms = 1;
    }
}

void string_pair(char *first, char *second)
{
    switch (Context) {
    case C_GRIDS:
        add_grid(first, second);
        break;
    case C_HEADSHAPES:
        // The text of an internal string starts after a two-byte prefix, which is skipped here;
        // the other two calls pass the whole strings.
        add_shape(first + 2, second + 2);
        break;
    case C_KEYMAP:
        add_to_keymap(first, second);
        break;
    default:
        // Reduced before its newline is counted: this is the line of the pair.
        l_warning(Curr_filename, yylineno,
                  "unexpected pair of text strings (possibly intended to be in grids, headshapes, or keymap context, or missing + for concatenation?)");
        break;
    }
}
