// Context and statement checks of the grammar, made before a parameter or
// statement is stored.  Each check reports its own message and returns 1
// when the statement may be used; the caller stores or skips.  The value
// checks are in core/rangecheck.h, the context in force in core/place.h.
#pragma once

struct MAINLL;
struct SSV;

// 1 when statement `name` may appear in the current context (mask of
// allowed context bits); counts music-only statements met outside music
// context and switches to music context at the sixth in a row.
int contextcheck(int mask, const char *name);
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
