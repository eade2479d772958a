// Bars and complete measures: the BAR record of a bar line, completion and
// checking of every voice of the measure, empty measures, measure repeats,
// multirests, the final bar of the piece, and the parse-time logic of bar
// lines, new scores and pages and multirest statements.
//
// Where the grammar calls these (in input order of a statement):
//   bar line:  prec = bar_prec_type(inner line type, inner bar type) when a
//              "(...)" preceding-score type is given, else prec = -1;
//              on reading the bar type: EM_staff = start_emptymeas(bartype);
//              after each pushed emptymeas line is parsed (T_EM_END):
//              EM_staff = proc_emptymeas(EM_staff); when it returns 0 (or
//              after a restart) proc_emptymeas(41);
//              then Currstruct_p = bar_line(bartype, linetype, prec);
//              each option: bar_pad / bar_tag / bar_ending / bar_endending /
//              bar_hidechanges / bar_mnum / bar_let / bar_num / bar_reh
//              with Currstruct_p (they do nothing unless it is a BAR);
//              at the newline: end_bar_line(Currstruct_p) (automatic measure
//              numbers); Currstruct_p = NULL; then, while Alt_timesig_list is
//              set, the grammar closes the context, makes the score SSV with
//              line -1, alt_timesig_step(it), asgnssv, links it and returns
//              to music context (its own context machinery).
//   newscore / newpage: Currstruct_p = newscore_feed(pagefeed) (steps 1-4;
//              the grammar then starts the new block in block context);
//              each margin override: feed_margin(Currstruct_p, param index,
//              sign, value, is_auto); then Currstruct_p = NULL.
//   multirest N: multirest_statement(N); Currstruct_p = NULL.
//   after parsing (driver): check4barline_at_end().
//   message reporters: emptym_err("error") / emptym_err("warning") after
//              each message.
#pragma once

#include "core/mainll.h"
#include "core/rational.h"

struct MAINLL;
struct GRPSYL;

// Measure state, reset at every bar.
extern int Got_group;      // 1 once a music line was linked in this measure
extern int Got_multirest;  // 0 none; 1 multirest measure; 2 mix error reported
// Meas_num, the number of the measure after the next bar, is in core/mainll.h.

// Bar-line parser state.
extern int Endingloc;      // place of the next bar in a run of endings
extern int Got_ending;     // an ending option was given on the current bar
extern int Linetype;       // line type of a "(...)" preceding-score bar type

// Emptymeas machinery.
extern const char *const EM_begin_marker;  // "|||-.->>"
extern const char *const EM_end_marker;    // "<<-.-|||"
extern const char *Curr_emptymeas;  // emptymeas text being parsed; NULL none
extern int EM_staff;   // staff of the last pushed text; 0 none, 41 restart
extern int EM_voice;

// Makes the S_BAR node after `where_p`, stores the types, attaches the
// measure's mid-measure changes and completes the measure (do_bar).
MAINLL *add_bar(int bartype, int linetype, int endingloc, MAINLL *where_p);
// Completes the measure being entered at a bar of type `bartype`.
void do_bar(int bartype);
// Verifies and repairs every voice list of one S_STAFF node.
void fix_grpsyl_list(MAINLL *mll_p);
// Enters a multirest of `nummeas` measures.
void add_multirest(int nummeas);
// Pushes the emptymeas text of the next empty voice from `staffno` on;
// returns its staff number, or 0 when none is left (nothing pushed).
int proc_emptymeas(int staffno);
// 1 when `text` is one of the two emptymeas marker texts.
int is_internal_token(const char *text);
// Note after a message while an emptymeas text is being parsed.
void emptym_err(const char *kind);
// 1 when the first measure is a pickup (every voice begins with a space).
int has_pickup();
// The same for the measures that begin at mll_p (the MIDI leading measure
// of spaces is no pickup).
int has_pickup_from(const MAINLL *mll_p);
// A measure repeat: a NOTES group with is_meas and no notes.
int is_mrpt(const GRPSYL *gs_p);
// An absent list or a measure space.
int is_ms(const GRPSYL *gs_p);
// Puts a measure space for staff and voice into *where_p.
void add_meas_space(GRPSYL **where_p, int staff, int voice);
// "can't mix music data and multi-rest in same measure", once per measure.
void report_mix_error();
// After parsing: checks (and supplies) the final bar of the piece.
void check4barline_at_end();

// Grammar-side logic of bar lines (see the call list at the top).
int bar_prec_type(int inner_linetype, int inner_bartype);
int start_emptymeas(int bartype);
MAINLL *bar_line(int bartype, int linetype, int precbartype);
void bar_pad(MAINLL *mll_p, double steps);        // signed value
void bar_tag(MAINLL *mll_p, const char *tagname);
// label: a string as the grammar builds it (header bytes, raw text); it
// is converted here and kept by the bar.
void bar_ending(MAINLL *mll_p, char *label);
void bar_endending(MAINLL *mll_p);
void bar_hidechanges(MAINLL *mll_p);
void bar_mnum(MAINLL *mll_p, int num);
void bar_let(MAINLL *mll_p, const char *text);
void bar_num(MAINLL *mll_p, int num);
// reh_type REH_STRING/REH_NUM/REH_LET/REH_MNUM; family/style/size -1/0/-1
// when not given; string only for REH_STRING; dist from the stuff syntax.
void bar_reh(MAINLL *mll_p, int reh_type, int family, int style, int size,
             const char *string, float dist, int dist_usage);
void end_bar_line(MAINLL *mll_p);

// newscore (0) / newpage (1): the new S_FEED node, appended at the tail.
MAINLL *newscore_feed(int pagefeed);
// One margin override: `param` the parameter index read (leftmargin or
// rightmargin; anything else is refused), sign 0 none, 1 '+', -1 '-'.
void feed_margin(MAINLL *mll_p, int param, int sign, double value, int is_auto);

// The multirest statement: add_multirest and the alternating time signature.
void multirest_statement(int nummeas);
