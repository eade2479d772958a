// List and compound parameters: the grammar builds such a value piece by
// piece with the functions here, then a closing function checks the whole
// value, stores it into the pending parameter record `mll_p` and sets its
// used flag.  One value is built at a time.
#pragma once
#include "core/rational.h"

struct MAINLL;
struct SSV;
struct STRINGINFO;
struct BAR;
struct STAFFSET;

// The six strings of stafflines=tab, top string first.
// Guitar, the string table of a plain "tab" staff, is in core/ssv.h.

// brace (21) and bracket (22): ranges of staffs with optional labels
// (internal strings, converted here).
void new_staffset();
void add_staffset(int first, int second, char *label, char *label2);
void set_staffset(int var, MAINLL *mll_p);

// barstyle: ranges of staffs whose bar lines are joined.
void new_barstlist();
void add_barst(int first, int second);
void set_barstlist(MAINLL *mll_p);

// beamstyle: durations, parenthesised groups split into sub-beams; after
// set_beamlist the grammar sets beamrests and beamspaces when there is a
// record.  A list that does not add up to a measure is refused.
void new_beamlist();
void add_beamlist(RATIONAL value);
void begin_subbeam();
void end_subbeam();
void set_beamlist(MAINLL *mll_p);

// stafflines: a tablature string (letter a..g, accidental '#', '&' or 0,
// tick marks, octave or -1 when none) appended to the record's strings.
void add_tab_string_info(int letter, int accidental, int nticks, int octave, SSV *ssv_p);
// stafflines=tab: the standard six guitar strings for the record (the
// grammar may instead set the record's strinfo to Guitar).
void set_guitar_strings(MAINLL *mll_p);
// Forgets the strings of a stafflines=tab( ... ) list cut short by a syntax
// error, so they cannot reach a later stafflines statement.
void drop_tab_strings();
// The line count with the clef form (0 no clef, 1 clef, 2 drum clef).
void asgn_stafflines(int count, int showclef, MAINLL *mll_p);
// Checks a record that may make its staff a tablature staff against its
// neighbours, and applies it.
void chk_tab(MAINLL *mll_p);

// key: count 0..7, accidental '#' (else flats), minor 1 or 0.
void assign_key(int count, int accidental, int minor, MAINLL *mll_p);
// The letter form: pitch letter a..g, the accidental written after it ('#',
// '&', 0 for none, any other character is refused), minor 1 or 0.
void assign_key_letter(int letter, int accidental, int minor, MAINLL *mll_p);
// transpose (56) or addtranspose (57): direction 1 up, -1 down; interval
// type 0 dim .. 4 aug; interval number.
void assign_transpose(int var, int direction, int type, int number, MAINLL *mll_p);
// vscheme: 1..3, qualifier 0 none, 1 o, 2 f.
void assign_vscheme(int number, int qualifier, MAINLL *mll_p);
// vcombine: the voices come from the statement's voice range list.
void assign_vcombine(int qualifier, MAINLL *mll_p);

// aboveorder, beloworder, betweenorder: place 0..2 starts the list; each
// item is a mark kind (0..8), `same_level` 1 after '&'; end_order checks.
void begin_order(int place, MAINLL *mll_p);
void add_order_item(int kind, int same_level, MAINLL *mll_p);
void end_order(MAINLL *mll_p);
// A text modifier item of an order list (1 chord, 2 analysis, 3 figbass,
// 4 dyn): its mark kind; only chord and dyn are valid.
int order_modifier_kind(int modifier);

// mnum on a bar line: the number of the measure after the bar.
void set_mnum(BAR *bar_p, int number);

