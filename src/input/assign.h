// Parameter assignment: each parameter statement of a score, staff or voice
// context is checked (context, duplicate setting, value) and stored into the
// pending parameter record `mll_p` (NULL when the context has none), with
// the parameter's used flag set.  `var` is the parameter index the scanner
// gives the keyword.
#pragma once

struct MAINLL;

// Integer and yes/no parameters (yes 1, no 0; -1 for an empty restcombine or
// gridfret).
void assign_int(int var, int value, MAINLL *mll_p);
// Floating parameters; page sizes and margins are in the current units.
void assign_float(int var, double value, MAINLL *mll_p);
// leftspace and beamslope, which take two numbers.
void assign_2floats(int var, double value1, double value2, MAINLL *mll_p);
// firstpage with its page side (0 none, 1 leftpage, 2 rightpage).
void assign_firstpage(int page, int side, MAINLL *mll_p);
// noteinputdir: 0 any, 1 up, 2 down.
void assign_direction(int var, int value, MAINLL *mll_p);
// units: 0 inches, 1 cm; governs how later page sizes and margins are read.
void assign_unit(int units, MAINLL *mll_p);
// label, label2, acctable, noteheads, emptymeas; `string` is an internal
// string (font and size bytes first) or NULL.
void assign_string(int var, char *string, MAINLL *mll_p);
// The eight keymap parameters; `string` names a keymap or is NULL.
void set_keymap(int var, char *string, MAINLL *mll_p);
// font and family parameters: style 1..4 or family 0, 4, .. 24.
void set_font(int var, int value, MAINLL *mll_p);
// A length in the current units turned into inches.
double adjust2inches(double value);
// 1 when some staff of the current context's staff range is a tablature staff.
int has_tab_staff();
// A new internal string: font byte, size byte, then `text`; NULL gives NULL.
char *copy_string(const char *text, int font, int size);
// Text of an internal string after its font and size bytes ("" for NULL or
// a string cut short).
const char *plain_text(const char *string);

// Statements whose value the grammar reads in its own syntax.
// pagesize: size code 0..6 (letter, legal, flsa, halfletter, a4, a5, a6),
// orientation 0 portrait, 1 landscape; any other size code is refused.
void assign_pagesize(int size, int orientation, MAINLL *mll_p);
// scoresep (var 17) or scorepad (var 19): minimum, and maximum when has_max.
void assign_scoresep(int var, double min, int has_max, double max, MAINLL *mll_p);
// stemshorten = beamed [, protrude [, begin, end]]; `count` is 1, 2 or 4.
void assign_stemshorten(int count, double beamed, double protrude,
                        int begin, int end, MAINLL *mll_p);
// pad, in steps as written (signed).
void assign_pad(double steps, MAINLL *mll_p);
// visible: 1 y, 0 n, 2 whereused.
void assign_visible(int value, MAINLL *mll_p);
// measnum: 10001 for y, 0 for n, else N of "every N" (checked here).
void assign_measnum(int value, MAINLL *mll_p);
// useaccs code 0..3; `n_with_qualifier` when n was followed by a qualifier.
void assign_useaccs(int value, int n_with_qualifier, MAINLL *mll_p);
// endingstyle 0 top, 1 barred, 2 grouped.
void assign_endingstyle(int value, MAINLL *mll_p);
// rehstyle (var 61) or measnumstyle (var 32): 0 plain, 1 boxed, 2 circled.
void assign_rehstyle(int var, int value, MAINLL *mll_p);
// repeatdots: 0 standard, 1 all.
void assign_repeatdots(int value, MAINLL *mll_p);
// pedstyle: 0 line, 1 pedstar, 2 alt pedstar.
void assign_pedstyle(int value, MAINLL *mll_p);
// tuning: 0 equal, 1 pythagorean, 2 meantone.
void assign_tuning(int value, MAINLL *mll_p);
// clef code of the scanner; applied to the store at once.
void assign_clef(int clef, MAINLL *mll_p);
// unset of the parameter named by a keyword token: `token` is the token
// kind of the grammar (T_NUMVAR, T_ORDER, T_PSVAR, ...) and `value` the
// value the scanner gave it.  Valid in staff and voice contexts; the record
// is applied to the store at once.
void assign_unset(int token, int value, MAINLL *mll_p);
// The parameter indexes such a keyword names, into `out` (room for 4); the
// count, 0 when the token names no parameter.  A parameter written as one
// statement over several indexes is named whole: scoresep 17 and 18,
// scorepad 19 and 20, stemshorten 98..101, pagesize 3 and 2; the order
// lists carry their place as value, so they name 77 + place.
int unset_indexes(int token, int value, int out[4]);
