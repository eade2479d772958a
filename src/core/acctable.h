// The accidentals contexts of the input: named tables of accidental
// symbols with their pitch ratios.  The grammar builds them; the passes
// after parsing (transposition, the MIDI tuning) read them.
#pragma once

#include "core/accidentals.h"   // ACC_ENTRY, one accidental symbol of a table

// One accidentals context.
struct ACC_TABLE {
    char *name = nullptr;
    ACC_ENTRY *info = nullptr;
    int count = 0;
    int room = 0;
    ACC_TABLE *next = nullptr;    // next (older) table
};

extern ACC_TABLE *Acc_contexts_list_p;  // newest first
