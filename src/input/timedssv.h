// Mid-measure parameter changes ("<< ... >>"): the TIMEDSSV records of the
// measure being read, tied to the group that follows, timed at the end of
// each line and sorted onto the bar.
#pragma once

struct TIMEDSSV;
struct GRPSYL;

extern TIMEDSSV *Timedssv_p;        // records not yet handed to a bar, in creation order
extern TIMEDSSV **Timed_tail_p_p;   // where the next record is appended

// After "<<" and its context word (C_SCORE, C_STAFF, C_VOICE): the first record made.
TIMEDSSV *tssv_create(int context);
// One "param=value" item: sets it in tssv_p and every later record.
void tssv_update(TIMEDSSV *tssv_p, int param, int value);
// At the ";" of the group after the change: ties untied records to gs_p.
void tssv_setgrpsyl(GRPSYL *gs_p);
// At the end of each music line: the time offsets still missing.
void tssv_line();
// Before a group list is freed while its line is read: the pending records
// tied to its groups take their time offsets now.
void tssv_groups_freed(const GRPSYL *list_p);
// At the bar: the sorted list (becomes the bar's timedssv); pending list emptied.
TIMEDSSV *tssv_sort();
// Removes and frees first_p and every later pending record (a refused change).
void tssv_discard(TIMEDSSV *first_p);
