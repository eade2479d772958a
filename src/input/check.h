// Value and context checks made before a parameter or statement is stored.
// Each check reports its own message and returns 1 when the value may be
// used; the caller stores or skips.
#pragma once

struct MAINLL;
struct SSV;

extern int Context;  // context bit of the input being parsed (C_MUSIC at the start)

// min <= value <= max, else "%s (%d) is out of range ..." at the current line.
int rangecheck(int value, int min, int max, const char *name);
// The same, reported at file and line.
int l_rangecheck(int value, int min, int max, const char *name, const char *file, int line);
// As rangecheck, but `empty` (a parameter set to nothing) passes too.
int erangecheck(int value, int min, int max, int empty, const char *name);
// Float range check in single precision.
int frangecheck(double value, double min, double max, const char *name);
// value > 0 with exactly one bit set.
int power_of2check(int value, const char *name);
// 1 when statement `name` may appear in the current context (mask of
// allowed context bits); counts music-only statements met outside music
// context and switches to music context at the sixth in a row.
int contextcheck(int mask, const char *name);
// Name of one context bit; "unknown" for none or several.
const char *contextname(int context);
// "%s parameter not valid in %s context".
void wrong_context(const char *name);
// Warns when parameter `index` was already set in the record of mll_p.
void used_check(MAINLL *mll_p, int index, const char *name);
// Error when music or block data has been entered (page-layout parameters).
void chg_too_late(const char *name);
// "page size minus margins is too small"; a negative margin means the one in force.
void chkmargin(double top, double bottom, double left, double right);
// transpose/addtranspose interval: type 0 dim .. 4 aug, interval number.
void chk_interval(int type, int number);
// "no staffs visible" when no staff is visible.
void check_at_least1visible();
// Name of a mark kind of the order lists.
const char *markname(int kind);
// 0 when mark kind `kind` may not be stacked in `place`.
int valid_mark_item(int kind, int place);
// Checks one place's row of the record's markorder.
void chk_order(SSV *ssv_p, int place);
