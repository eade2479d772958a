// Definition contexts handled by the grammar itself: the accidentals
// tables (pitch factors of accidental symbols, for tuning), the
// restoreparms bookkeeping of control contexts, and the string pairs of
// grids, headshapes and keymap contexts.
#pragma once

#include "core/acctable.h"   // ACC_TABLE and the list of accidentals contexts

// 1 when an accidentals context of that name was defined.
int find_acctable(const char *name);
// Entering an accidentals context named `name`.
void new_acc_context(const char *name);
// An entry line: the symbol `name` (plain text) ...
void new_acc_entry(const char *name);
// ... and the factor for letter a..g.
void add_acc_offset(int letter, double factor);
// Entering a control context.
void reset_control_state();
// saveparms / restoreparms items of a control context.
void control_saveparms(const char *name);
void control_restoreparms(const char *name);
// A line of two strings (internal strings).
void string_pair(char *first, char *second);
