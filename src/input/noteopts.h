// Actions of music lines: what the grammar does for each piece of a group
// (bracket attributes, time value, notes and note options, after-attributes,
// the group's ";"), for tuplets and for "<< >>" changes.  The grammar keeps
// the syntax; these functions hold the checks and the building.
//
// Where the grammar calls each (one group is:
//   [<<...>>] [ [items] [...] [[items]...] ] [time] notes [, after-attrs] ;):
//   after each staff/voice item ...... ml_reset_group_pointers
//   at the line's ":" ................ Doing_tab_staff = is_tab_range()
//   "<<" score|staff|voice ........... ml_tssv_begin(C_SCORE|C_STAFF|C_VOICE)
//     each "clef=name" ............... ml_tssv_clef(index, clef)
//     each numeric "param=n" ......... ml_tssv_number(index, n)
//     each yes/no "param=y|n" ........ ml_tssv_yesno(index, 0|1)
//     any other parameter ............ ml_tssv_other()
//   ">>" ............................. ml_tssv_end()
//   group start (after any << >>) .... ml_begin_group
//   no brackets at all ............... ml_no_brackets
//   "[-]" ............................ ml_bracket_cancel
//   "[]" ............................. ml_empty_brackets
//   after the first "[...]" .......... ml_bracket_carry(1 if "..." follows, else 0)
//   at each further "[" .............. ml_more_brackets
//   bracket items: "with" ............ ml_with_begin; each mark ml_with_string(s)
//                                      or ml_with_shorthand('.'|'-'|'>'|'^');
//                                      end of the marks ml_with_end
//     "=tag" ml_group_tag(name); "cue" ml_cue; "grace" ml_grace; "diam" ml_diam;
//     "xnote" ml_xnote; "up"/"down" ml_stemdir(UP|DOWN); "pad x" ml_pad(x);
//     "dist n" ml_dist(is_dist_name, n); "ho+" ml_ho(HO_RIGHT,0), "ho-"
//     ml_ho(HO_LEFT,0), "ho x" ml_ho(HO_VALUE,x); "hs s" ml_group_hs(s);
//     "len x" ml_len(x); "slash n" ml_slash(n)
//   time value: basic time n ......... t = ml_basictime(n) (1/2, 1/4: ml_multiwhole(code))
//     each additive "+"|"-" item ..... b = ml_extra_basictime(n) for its basic time,
//                                      then ml_extra_time(+1|-1, b, its dots)
//     the whole value ................ r = ml_time_item(basic, dots, has_extra)
//                                      (for a group the first value; the added ones stay
//                                      pending and split the group at its ";"; for a tuplet
//                                      time or a parameter the total; with Doing_timeunit
//                                      the first value, the list left in Extra_time_p)
//     "m" after a value .............. ml_meas_after
//     "m" alone ...................... r = ml_meas_alone()
//     a group's time value, once read  ml_set_time(r)
//     no time value .................. ml_no_time
//   notes: before each note's accidentals ..... clear_curr_accs; each add_acc(name)
//     each note ...................... ml_note(letter, accs_given, accs_after_octave,
//                                      octave code or ML_NO_OCTAVE, ticks, paren, bend)
//                                      (paren ML_NOPAREN / ML_PAREN_ACCS / ML_PAREN_OCTAVE;
//                                      accs_after_octave: "c4#" or "c4(#)" forms)
//     "pitch ... (pitch2": pushback the letter, then "(", and add the first
//                                      note with ML_NO_OCTAVE
//     "(" note ")" ................... ml_note_paren (after the note)
//     "r" ml_rest; "s" ml_space(0); "us" ml_space(1); "rpt" ml_rpt
//     a string after a note on a non-tab staff: pass ml_bend_string(s) as bend
//   note options: "?" ml_opt_small; "~" ml_opt_tie(style, dir, voice);
//     "=tag" ml_note_tag(name); "^pitch" ml_opt_bend(letter, octave);
//     "^/" ml_opt_smallbend; "hs s" ml_note_hs(s) (strings stay the caller's);
//     "<" ml_slur_begin(style); each target ml_slur_target(letter, octave code
//     or USE_DFLT_OCTAVE);
//     empty "<>" ml_slur_empty; slide token ml_slur_nowhere(code);
//     ">" [dir] [to voice] ml_slur_end(dir, voice)
//     "to voice n" ................... v = ml_to_voice(n)
//   cross-staff stem: "with" ......... ml_cross_begin; after above|below|between
//                                      ml_cross_end(CS_ABOVE|CS_BELOW|CS_SAME)
//   a group of note options only ..... ml_special_group (before the options)
//   end of a note list ............... ml_notelist_done(number of notes given)
//   after-attributes: "bm" ml_bm(0, 0); "bm with staff above|below|between"
//     ml_bm(1, PL_ABOVE|PL_BELOW|PL_BETWEEN); "esbm" ml_esbm; "ebm" ml_ebm;
//     "slope x" ml_slope(x); "alt n" ml_alt(n); "ph [place]" ml_ph(place or
//     PL_UNKNOWN); "eph" ml_eph; "slur" ml_group_slur(style, dir, voice);
//     "tie" ml_group_tie(style, dir, voice)
//   group ";" ........................ ml_end_group
//   tuplet "{" ....................... begin_tuplet (tuplet.h)
//   tuplet "}" ....................... ml_tuplet_close
//   side "above"|"below"|"between" ... s = ml_tuplet_side(PL_...), none PL_UNKNOWN
//   qualifier letter ................. q = ml_tuplet_qualifier(text), none PRINTTUP_DEFAULT
//   tuplet ";" ....................... ml_tuplet_end(n, time or 0/1, side, q)
//   end of the group list ............ link_groups
//   the line's newline ............... contextcheck(C_MUSIC, "music information"),
//                                      then ml_line_end
//   "error T_NEWLINE" recovery ....... ml_syntax_error_reset
//   a location tag check .............. var_valid (uses Defining_multiple, Chord_at_a_time)
#pragma once
#include "core/mainll.h"
#include "core/rational.h"

struct GRPSYL;
struct TIMELIST;
struct TIMEDSSV;

// Parser state of music lines, defined here and shared with the grammar.
// (The slur list's style goes in Linetype, declared in music/bar.h.)
extern GRPSYL *Curr_grpsyl_p;       // group being built
extern GRPSYL *Last_grpsyl_p;       // the group before it in the line
extern GRPSYL *Prev_grpsyl_p;       // the last finished group of the line
extern TIMELIST *Extra_time_p;      // pending additive time list: first item
extern TIMELIST *Curr_timelist_p;   // its last item
extern TIMELIST *Last_alloced_timelist_p;  // first item allocated here
extern int Extra_basictime;         // basic time of the additive item being read
extern int User_meas_time;          // "m" followed an explicit time value
extern int Getting_tup_dur;         // reading a tuplet's number and time
extern int Good_till_canceled;      // bracket attributes carry over ("...")
extern int Doing_tab_staff;         // the line's staffs are tablature staffs
extern TIMEDSSV *Curr_tssv_p;       // mid-measure change being built
extern char **Curr_marklist;        // "with" list being collected
extern int Item_count;              // marks in it
extern int Max_items;               // room in it
extern char Curr_accs[8];           // accidentals of the note being read
extern int Acc_offset;              // next free byte of Curr_accs
// CSSused and CSBused (cross-staff stems and beams seen) are in core/mainll.h.

// Paren codes of ml_note.
constexpr int ML_NOPAREN = 0;
constexpr int ML_PAREN_ACCS = 1;    // pitch ( accidentals )
constexpr int ML_PAREN_OCTAVE = 2;  // pitch ... ( octave )
// Octave argument of ml_note when none was given.
constexpr int ML_NO_OCTAVE = -1000;

void ml_reset_group_pointers();
void ml_tssv_begin(int context);
void ml_tssv_clef(int param, int clef);
void ml_tssv_number(int param, int value);
void ml_tssv_yesno(int param, int value);
void ml_tssv_other();
void ml_tssv_end();
void ml_begin_group();
void ml_no_brackets();
void ml_bracket_cancel();
void ml_empty_brackets();
void ml_bracket_carry(int dots);
void ml_more_brackets();
void ml_with_begin();
void ml_with_string(char *string);
void ml_with_shorthand(int ch);
void ml_with_end();
void ml_group_tag(char *name);
void ml_cue();
void ml_grace();
void ml_diam();
void ml_xnote();
void ml_stemdir(int dir);
void ml_pad(double value);
void ml_dist(int is_dist_name, int value);
void ml_ho(int usage, double value);
void ml_group_hs(char *string);
void ml_len(double value);
void ml_slash(int n);
RATIONAL ml_basictime(int n);
RATIONAL ml_multiwhole(int code);
RATIONAL ml_extra_basictime(int n);
void ml_extra_time(int sign, RATIONAL basic, int dots);
RATIONAL ml_time_item(RATIONAL basic, int dots, int has_extra);
void ml_meas_after();
RATIONAL ml_meas_alone();
void ml_set_time(RATIONAL value);
void ml_no_time();
void free_extra_time();
void clear_curr_accs();
void add_acc(const char *name);
void ml_note(int letter, int accs_given, int accs_after_octave, int octave,
             int ticks, int paren, const char *bend);
void ml_note_paren();
void ml_rest();
void ml_space(int uncompressible);
void ml_rpt();
const char *ml_bend_string(const char *string);
void ml_opt_small();
void ml_opt_tie(int style, int dir, int voice);
void ml_note_tag(char *name);
void ml_opt_bend(int letter, int octave);
void ml_opt_smallbend();
void ml_note_hs(char *string);
void ml_slur_begin(int style);
void ml_slur_target(int letter, int octave);
void ml_slur_empty();
void ml_slur_nowhere(int code);
void ml_slur_end(int dir, int voice);
int ml_to_voice(int n);
void ml_cross_begin();
void ml_cross_end(int stemto);
void ml_special_group();
void ml_notelist_done(int nnotes_given);
void ml_bm(int with_staff, int place);
void ml_esbm();
void ml_ebm();
void ml_slope(double value);
void ml_alt(int n);
void ml_ph(int place);
void ml_eph();
void ml_group_slur(int style, int dir, int voice);
void ml_group_tie(int style, int dir, int voice);
void ml_end_group();
void ml_tuplet_close();
int ml_tuplet_side(int place);
int ml_tuplet_qualifier(const char *text);
void ml_tuplet_end(int tupcont, RATIONAL tuptime, int tupside, int printtup);
void ml_line_end();
void ml_syntax_error_reset();
void var_valid();
