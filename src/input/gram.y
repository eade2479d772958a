%{
// Grammar of the qev input language.
//
// The grammar is LALR(1) with no conflicts: bison is run with conflicts
// treated as errors, so any new conflict must be settled in the rules.
// Where two readings of the input overlap the rules are shaped so that one
// token decides:
//   - A "(" after a note always belongs to that note (parenthesised
//     accidentals or octave); "c(d" is read by pushing "(" and "d" back to
//     the scanner, so that the next note is a parenthesised one.  A bare
//     note (no options after it) is therefore never followed directly by a
//     parenthesised note in the rules (notes_b / notes_n).
//   - Every token whose text is needed (numbers, strings, letters, tag
//     names) carries its text or letter in its value (gram_next_token), so
//     no action depends on when the look-ahead is read.
// Actions that change the scanner run in states whose only action is the
// reduction, so the parser reads the next token after them: the raw-string
// switch of "postscript" (ps_kw), expression mode on at a location's "("
// (loc_begin) and off at its ")" (location), the emptymeas text pushed at a
// bar (bar_em_start, and em_list at each T_EM_END), and the pushback of
// keywords read as notes (kw_note) and of "c(d" (note_trick).
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/parmstate.h"
#include "core/place.h"
#include "core/range.h"
#include "core/rangecheck.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "input/assign.h"
#include "input/check.h"
#include "input/gram_defs.h"
#include "input/gram_state.h"
#include "input/gram_print.h"
#include "input/lex.h"
#include "input/noteopts.h"
#include "input/parstssv.h"
#include "input/timesig.h"
#include "music/bar.h"
#include "music/grpsyl.h"
#include "music/map.h"
#include "music/tuplet.h"
#include "text/fonts.h"
#include "music/parstuff.h"
#include "music/lyrics.h"
#include "music/roll.h"
#include "text/usersym.h"

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

static int gram_next_token();
#define yylex gram_next_token
%}

%code requires {
#include <cstdint>
struct EXPR;
struct INPCOORD;
// A RATIONAL as a plain cell, so that the value stack stays trivially copyable.
struct RATCELL {
    int32_t n;
    int32_t d;
};
}

%define parse.trace

%union {
    int intval;
    double floatval;
    char *stringval;
    RATCELL ratval;
    EXPR *exprval;
    INPCOORD *locval;
}
%code {
// Helpers of the actions (defined after the rules).
namespace {
MAINLL *ssv_rec();
int number_value(const char *text);
double fraction_value(char *whole, char *frac);
char *letter_text(int letter);
char *make_string(char *token);
char *join_string(char *string, char *token);
char *star_string();
int yesno_value(int letter, const char *message);
RATIONAL to_rat(RATCELL cell);
RATCELL to_cell(RATIONAL r);
const char *block_keyword(int value);
const char *clef_keyword(int value);
void keyword_notes(const char *text);
int til_bars(double value);
int typed_octave(int value);
void end_syllable(int is_space);
void alt_timesig_at_bar();
void syntax_error_reset();
void staffs_all();
}  // namespace

extern int N_letter, N_accs_given, N_accs_after_oct, N_octave, N_ticks, N_paren;
extern int Notes_given, Brack_items, Slur_targets, Extra_pending, Tab_strings;
extern GRPSYL *Lyrics_p;
extern double Dist;
extern int Dist_usage, Aligntag, Til_bars, End_gracebackup, Print_nl;
extern double Til_offset, Til_steps;
extern char *Reh_string, *Line_label;

}
%token <intval> T_1ARG_FUNC
%token <intval> T_2ARG_FUNC
%token <intval> T_2FNUMVAR
%token <intval> T_ACCIDENTALS
%token <intval> T_ADDSUB_OP
%token <intval> T_ALIGN
%token <intval> T_ALL
%token <intval> T_ALT
%token <intval> T_AMPERSAND
%token <intval> T_ANY
%token <intval> T_AUTO
%token <intval> T_BARSTLISTVAR
%token <intval> T_BARTYPE
%token <intval> T_BBOX
%token <intval> T_BLOCKHEAD
%token <intval> T_BM
%token <intval> T_BULGE
%token <intval> T_CENTS
%token <intval> T_CLEF
%token <intval> T_CLEFVAR
%token <intval> T_COLON
%token <intval> T_COMMA
%token <intval> T_COMMON
%token <intval> T_CONTROL
%token <intval> T_CUE
%token <intval> T_CURVE
%token <intval> T_CUT
%token <intval> T_DASH
%token <intval> T_DBLFLAT
%token <intval> T_DIAM
%token <intval> T_DOT
%token <intval> T_DOWN
%token <intval> T_DOWNWARD
%token <intval> T_DRUM
%token <intval> T_EBM
%token <intval> T_EM_BEGIN
%token <intval> T_EM_END
%token <intval> T_ENDENDING
%token <intval> T_ENDING
%token <intval> T_ENDSTYLE
%token <intval> T_ENDTYPE
%token <intval> T_EPH
%token <intval> T_EQUAL
%token <intval> T_ESBM
%token <intval> T_EVERY
%token <intval> T_EXCLAM
%token <intval> T_FAMILY
%token <intval> T_FFAMILY
%token <intval> T_FIRSTPAGE
%token <intval> T_FNUMVAR
%token <intval> T_FONT
%token <intval> T_FONTVAR
%token <intval> T_GRACE
%token <intval> T_GRIDS
%token <intval> T_HAT
%token <intval> T_HEADSHAPES
%token <intval> T_HIDECHANGES
%token <intval> T_HO
%token <intval> T_HS
%token <intval> T_INPUTDIR
%token <intval> T_KEY
%token <intval> T_KEYMAP
%token <intval> T_KEYMAPVAR
%token <intval> T_LBRACE
%token <intval> T_LBRACKET
%token <intval> T_LEN
%token <intval> T_LET
%token <intval> T_LETTER
%token <intval> T_LET_M
%token <intval> T_LET_N
%token <intval> T_LET_R
%token <intval> T_LET_S
%token <intval> T_LET_U
%token <intval> T_LET_X
%token <intval> T_LINE
%token <intval> T_LINETYPE
%token <intval> T_LPAREN
%token <stringval> T_LVAR
%token <intval> T_LYRICS
%token <intval> T_L_ANGLE
%token <intval> T_L_DBLANGLE
%token <intval> T_MEASNUM
%token <intval> T_MIDI
%token <intval> T_MNUM
%token <intval> T_MODIFIER
%token <intval> T_MULDIV_OP
%token <intval> T_MULTIREST
%token <intval> T_MULTIWHOLE
%token <intval> T_MUSIC
%token <intval> T_MUSSYM
%token <intval> T_NEWLINE
%token <intval> T_NL
%token <intval> T_NONE
%token <intval> T_NONNAT
%token <intval> T_NOWHERE_SLIDE
%token <intval> T_NUM
%token <stringval> T_NUMBER
%token <intval> T_NUMVAR
%token <intval> T_OCTAVE
%token <intval> T_OPTSTRVAR
%token <intval> T_ORDER
%token <intval> T_ORIENTATION
%token <intval> T_OTHERTEXT
%token <intval> T_PAD
%token <intval> T_PAGESIDE
%token <intval> T_PAGESIZE
%token <intval> T_PARAGRAPH
%token <intval> T_PARATYPE
%token <intval> T_PEDAL
%token <intval> T_PEDSTAR
%token <intval> T_PEDSTYLE
%token <intval> T_PH
%token <intval> T_PHRASE
%token <intval> T_PITCH
%token <intval> T_PLACE
%token <intval> T_PLUS
%token <intval> T_POSTSCRIPT
%token <intval> T_PRINTTYPE
%token <intval> T_PSVAR
%token <intval> T_QUESTION
%token <intval> T_RANGELISTVAR
%token <intval> T_RATNUMLISTVAR
%token <intval> T_RBRACE
%token <intval> T_RBRACKET
%token <intval> T_REHEARSAL
%token <intval> T_REHTYPE
%token <intval> T_REH_STYLE
%token <intval> T_REPEATDOTS
%token <intval> T_RESTOREPARMS
%token <intval> T_ROLL
%token <intval> T_RPAREN
%token <intval> T_RPT
%token <intval> T_R_ANGLE
%token <intval> T_R_DBLANGLE
%token <intval> T_SAVEPARMS
%token <intval> T_SCORE
%token <intval> T_SCOREFEED
%token <intval> T_SCOREPAD
%token <intval> T_SCORESEP
%token <intval> T_SEMICOLON
%token <intval> T_SHARP
%token <intval> T_SHORTEN
%token <intval> T_SLASH
%token <intval> T_SLASHMARK
%token <intval> T_SLOPE
%token <intval> T_SLUR
%token <intval> T_STAFF
%token <intval> T_STAFFLINES
%token <intval> T_STANDARD
%token <intval> T_STAR
%token <intval> T_STEMOFFSET
%token <stringval> T_STRING
%token <intval> T_STRVAR
%token <intval> T_SWINGUNIT
%token <intval> T_SYMBOL
%token <intval> T_TAB
%token <intval> T_TICKS
%token <intval> T_TIE
%token <intval> T_TIL
%token <intval> T_TILDE
%token <intval> T_TIME
%token <intval> T_TIMEUNIT
%token <intval> T_TITLE
%token <intval> T_TO
%token <intval> T_TRANSPOSE
%token <intval> T_TUNINGTYPE
%token <intval> T_TUNINGVAR
%token <intval> T_UNITS
%token <intval> T_UNITTYPE
%token <intval> T_UNSET
%token <intval> T_UP
%token <intval> T_UPWARD
%token <intval> T_USEACCS
%token <intval> T_USING
%token <intval> T_VCOMBINE
%token <intval> T_VCOMBVAL
%token <intval> T_VISVAR
%token <intval> T_VOICE
%token <intval> T_VVAR
%token <intval> T_WHEREUSED
%token <intval> T_WITH
%token <intval> T_XNOTE
%token <intval> T_XPOS_INT
%token <intval> T_YESNOVAR

%type <intval> num signed_num pitch letter opt_place opt_dir opt_linetype opt_family
%type <intval> opt_fontstyle opt_size opt_pageside key_acc opt_keyacc opt_keymode
%type <intval> opt_ticks opt_tab_octave opt_range_end updown useaccs_qual opt_orientation
%type <intval> dots add_sign opt_meas opt_ellipsis tup_qual opt_tovoice octave minuses pluses
%type <intval> opt_octave opt_rs order_item opt_modifier dist_name opt_exclam roll_dir
%type <intval> opt_rollvoice opt_gback opt_equal opt_sign reh_mark opt_paratype opt_s
%type <intval> stuff_kind mid_ctx opt_tsig_vis opt_voice_list opt_precbar
%type <floatval> number signed_number opt_steps acc_factor
%type <stringval> strtok string tag opt_str_star opt_bend opt_stuffstr
%type <ratval> time_val time_item basic_time extra_basic opt_tup_time
%type <exprval> expr term factor primary
%type <locval> location opt_printloc
%%

song
    : item
    | song item
    ;

item
    : context opt_semi
    | assignment terminator
    | title_cmd
    | para_cmd
    | music_input
    | directive T_NEWLINE
        { Defining_multiple = 0; }
    | stringpair T_NEWLINE
    | acc_entry T_NEWLINE
    | control_item terminator
    | os_directive opt_semi T_NEWLINE
    | T_NEWLINE
    | error T_NEWLINE
        {
            syntax_error_reset();
        }
    ;

terminator : T_SEMICOLON | T_NEWLINE ;
opt_semi : %empty | T_SEMICOLON ;

/* ---------------- contexts ---------------- */
context
    : T_SCORE
        { end_prev_context(); ctx_score(); }
    | T_STAFF ctx_begin ctx_staff_parts
        { ctx_staff_end(); }
    | T_VOICE ctx_begin ctx_voice_parts
        { ctx_voice_end(); }
    | T_MUSIC
        { end_prev_context(); ctx_music(); }
    | T_BLOCKHEAD opt_pageside
        { end_prev_context(); ctx_block($1, $2); }
    | T_GRIDS
        { end_prev_context(); ctx_simple(C_GRIDS); }
    | T_HEADSHAPES
        { end_prev_context(); ctx_simple(C_HEADSHAPES); }
    | T_CONTROL
        { end_prev_context(); ctx_simple(C_CONTROL); }
    | T_SYMBOL strtok
        { end_prev_context(); ctx_symbol(stripquotes($2)); std::free($2); }
    | T_KEYMAP strtok
        { end_prev_context(); ctx_keymap(stripquotes($2)); std::free($2); }
    | T_ACCIDENTALS strtok
        { end_prev_context(); ctx_accidentals(stripquotes($2)); std::free($2); }
    ;
ctx_begin
    : %empty
        { end_prev_context(); begin_sv_list(); ctx_staff_begin(); }
    ;
ctx_staff_parts
    : staff_list
        { add_to_sv_list(); }
    | ctx_staff_parts T_AMPERSAND sv_next staff_list
        { add_to_sv_list(); }
    ;
ctx_voice_parts
    : staff_list voice_list
        { add_to_sv_list(); }
    | ctx_voice_parts T_AMPERSAND sv_next staff_list voice_list
        { add_to_sv_list(); }
    ;
sv_next
    : %empty
        { begin_range(Place); Defining_multiple = 1; }
    ;
opt_pageside : %empty { $$ = 0; } | T_PAGESIDE { $$ = $1; } ;

/* ---------------- tokens with text ---------------- */
num : T_NUMBER { $$ = number_value($1); std::free($1); } ;
strtok : T_STRING { $$ = $1; } ;
pitch : T_PITCH { $$ = $1; } ;
letter
    : pitch { $$ = $1; }
    | T_LETTER { $$ = $1; }
    | T_LET_M { $$ = $1; }
    | T_LET_N { $$ = $1; }
    | T_LET_R { $$ = $1; }
    | T_LET_S { $$ = $1; }
    | T_LET_U { $$ = $1; }
    | T_LET_X { $$ = $1; }
    ;
tag
    : letter { $$ = letter_text($1); }
    | T_LVAR { $$ = $1; }
    ;
string
    : strtok { $$ = make_string($1); }
    | string T_PLUS strtok { $$ = join_string($1, $3); }
    ;
number
    : T_NUMBER
        { $$ = std::atof($1); std::free($1); }
    | T_NUMBER T_DOT T_NUMBER
        { $$ = fraction_value($1, $3); }
    | T_DOT T_NUMBER
        { $$ = fraction_value(nullptr, $2); }
    ;
signed_number : number { $$ = $1; } | T_DASH number { $$ = -$2; } ;
signed_num : num { $$ = $1; } | T_DASH num { $$ = -$2; } ;
opt_place : %empty { $$ = PL_UNKNOWN; } | T_PLACE { $$ = $1; } ;
opt_dir : %empty { $$ = 0; } | T_UP { $$ = UP; } | T_DOWN { $$ = DOWN; } ;
opt_linetype : %empty { $$ = LINE_NORMAL; } | T_LINETYPE { $$ = $1; } ;
opt_family : %empty { $$ = -1; } | T_FFAMILY { $$ = $1; } ;
opt_fontstyle : %empty { $$ = 0; } | T_FONT { $$ = $1; } ;
opt_size : %empty { $$ = -1; } | T_LPAREN num T_RPAREN { $$ = $2; } ;
title_font
    : opt_family opt_fontstyle opt_size
        { set_title_font($1, $2, $3); }
    ;

/* ---------------- parameters ---------------- */
assignment
    : T_NUMVAR T_EQUAL signed_num
        {
            if ($3 < 0 && $1 != SYLPOSITION) {
                yyerror("negative value not allowed");
            } else {
                assign_int($1, $3, ssv_rec());
            }
        }
    | T_NUMVAR T_EQUAL
        {
            if ($1 == RESTCOMBINE || $1 == GRIDFRET) {
                assign_int($1, -1, ssv_rec());
            } else {
                yyerror("parameter value required");
            }
        }
    | T_FNUMVAR T_EQUAL signed_number
        {
            if ($3 < 0.0 && $1 != STAFFPAD) {
                yyerror("negative value not allowed");
            } else {
                assign_float($1, $3, ssv_rec());
            }
        }
    | T_2FNUMVAR T_EQUAL number T_COMMA number
        { assign_2floats($1, $3, $5, ssv_rec()); }
    | T_FIRSTPAGE T_EQUAL num opt_pageside
        { assign_firstpage($3, $4, ssv_rec()); }
    | T_INPUTDIR T_EQUAL T_ANY
        { assign_direction($1, 0, ssv_rec()); }
    | T_INPUTDIR T_EQUAL T_UP
        { assign_direction($1, 1, ssv_rec()); }
    | T_INPUTDIR T_EQUAL T_DOWN
        { assign_direction($1, 2, ssv_rec()); }
    | T_YESNOVAR T_EQUAL letter
        { assign_int($1, yesno_value($3, "flag value must be y or n"), ssv_rec()); }
    | T_FONTVAR T_EQUAL T_FONT
        { set_font($1, $3, ssv_rec()); }
    | T_FAMILY T_EQUAL T_FFAMILY
        { set_font($1, $3, ssv_rec()); }
    | T_STRVAR T_EQUAL string
        { assign_string($1, $3, ssv_rec()); }
    | T_OPTSTRVAR T_EQUAL opt_str_star
        { assign_string($1, $3, ssv_rec()); }
    | T_KEYMAPVAR T_EQUAL opt_str_star
        { set_keymap($1, $3, ssv_rec()); }
    | T_UNITS T_EQUAL T_UNITTYPE
        { assign_unit($3, ssv_rec()); }
    | T_VVAR T_EQUAL num
        { assign_vscheme($3, 0, ssv_rec()); }
    | T_VVAR T_EQUAL num letter
        {
            int qual = 0;
            if ($4 == 'o') {
                qual = 1;
            } else if ($4 == 'f') {
                qual = 2;
            } else {
                yyerror("invalid voice qualifier: must be f or o");
            }
            assign_vscheme($3, qual, ssv_rec());
        }
    | T_VCOMBINE T_EQUAL vcomb_begin vcomb_value
    | T_USEACCS T_EQUAL letter useaccs_qual
        {
            if ($3 == 'n') {
                assign_useaccs(0, $4 != 0, ssv_rec());
            } else {
                if ($3 != 'y') {
                    yyerror("flag value must be y or n");
                }
                assign_useaccs($4 == 0 ? 1 : $4, 0, ssv_rec());
            }
        }
    | T_MEASNUM T_EQUAL letter
        {
            int code = 0;
            if ($3 == 'y') {
                code = 10001;
            } else if ($3 != 'n') {
                yyerror("measnum value must be y, n, or every N");
            }
            assign_measnum(code, ssv_rec());
        }
    | T_MEASNUM T_EQUAL T_EVERY num
        {
            int code = $4;
            if (code < 1 || code > 10000) {
                yyerror("for measnum=every N, N must be between %d and %d", 1, 10000);
                code = 0;
            }
            assign_measnum(code, ssv_rec());
        }
    | T_PAD T_EQUAL signed_number
        { assign_pad($3, ssv_rec()); }
    | T_SHORTEN T_EQUAL number
        { assign_stemshorten(1, $3, 0.0, 0, 0, ssv_rec()); }
    | T_SHORTEN T_EQUAL number T_COMMA number
        { assign_stemshorten(2, $3, $5, 0, 0, ssv_rec()); }
    | T_SHORTEN T_EQUAL number T_COMMA number T_COMMA signed_num T_COMMA signed_num
        { assign_stemshorten(4, $3, $5, $7, $9, ssv_rec()); }
    | T_PSVAR T_EQUAL T_PAGESIZE opt_orientation
        { assign_pagesize($3, $4, ssv_rec()); }
    | T_PSVAR T_EQUAL pitch num opt_orientation
        {
            if ($3 == 'a' && $4 >= 4 && $4 <= 6) {
                assign_pagesize($4, $5, ssv_rec());
            } else {
                yyerror("unsupported pagesize");
            }
        }
    | T_SCORESEP T_EQUAL number
        { assign_scoresep($1, $3, 0, 0.0, ssv_rec()); }
    | T_SCORESEP T_EQUAL number T_COMMA number
        { assign_scoresep($1, $3, 1, $5, ssv_rec()); }
    | T_SCOREPAD T_EQUAL signed_number
        { assign_scoresep($1, $3, 0, 0.0, ssv_rec()); }
    | T_SCOREPAD T_EQUAL signed_number T_COMMA signed_number
        { assign_scoresep($1, $3, 1, $5, ssv_rec()); }
    | T_REPEATDOTS T_EQUAL T_STANDARD
        { assign_repeatdots(0, ssv_rec()); }
    | T_REPEATDOTS T_EQUAL T_ALL
        { assign_repeatdots(1, ssv_rec()); }
    | T_CLEFVAR T_EQUAL T_CLEF
        { assign_clef($3, ssv_rec()); }
    | T_TIMEUNIT T_EQUAL timeunit_begin time_val
        {
            TIMELIST *extra_p = Extra_time_p;
            // The record takes over the additive list.
            Extra_time_p = nullptr;
            Curr_timelist_p = nullptr;
            Last_alloced_timelist_p = nullptr;
            Doing_timeunit = 0;
            assign_timeunit(to_rat($4), extra_p, ssv_rec());
        }
    | T_SWINGUNIT T_EQUAL
        { assign_swingunit(Zero, ssv_rec()); }
    | T_SWINGUNIT T_EQUAL time_val
        { assign_swingunit(to_rat($3), ssv_rec()); }
    | T_ENDSTYLE T_EQUAL T_ENDTYPE
        { assign_endingstyle($3, ssv_rec()); }
    | T_ENDSTYLE T_EQUAL T_BLOCKHEAD
        {
            if ($3 != C_TOP) {
                yyerror("%s not valid here", block_keyword($3));
            }
            // Refused or not, the statement sets the first style.
            assign_endingstyle(0, ssv_rec());
        }
    | T_REH_STYLE T_EQUAL T_REHTYPE
        { assign_rehstyle($1, $3, ssv_rec()); }
    | T_PEDSTYLE T_EQUAL T_LINE
        { assign_pedstyle(0, ssv_rec()); }
    | T_PEDSTYLE T_EQUAL T_PEDSTAR
        { assign_pedstyle(1, ssv_rec()); }
    | T_PEDSTYLE T_EQUAL T_ALT T_PEDSTAR
        { assign_pedstyle(2, ssv_rec()); }
    | T_TUNINGVAR T_EQUAL T_TUNINGTYPE
        { assign_tuning($3, ssv_rec()); }
    | T_TRANSPOSE T_EQUAL updown T_XPOS_INT num
        { assign_transpose($1, $3, $4, $5, ssv_rec()); }
    | T_UNSET unset_param
    | T_VISVAR T_EQUAL letter
        {
            if ($3 == 'y' || $3 == 'n') {
                assign_visible($3 == 'y' ? 1 : 0, ssv_rec());
            } else {
                yyerror("visible value must be y, n, or whereused");
            }
        }
    | T_VISVAR T_EQUAL T_WHEREUSED
        { assign_visible(2, ssv_rec()); }
    | T_KEY T_EQUAL num key_acc opt_keymode
        {
            if ($4 != '#' && $4 != '&') {
                yyerror("key signature must include # or &");
            }
            assign_key($3, $4, $5, ssv_rec());
        }
    | T_KEY T_EQUAL pitch opt_keyacc opt_keymode
        {
            assign_key_letter($3, $4, $5, ssv_rec());
        }
    | T_STAFFLINES T_EQUAL num
        { asgn_stafflines($3, 1, ssv_rec()); }
    | T_STAFFLINES T_EQUAL num T_LET_N
        { asgn_stafflines($3, 0, ssv_rec()); }
    | T_STAFFLINES T_EQUAL num T_DRUM
        { asgn_stafflines($3, 2, ssv_rec()); }
    | T_STAFFLINES T_EQUAL T_TAB
        {
            if (ssv_rec() != nullptr) {
                set_guitar_strings(ssv_rec());
                asgn_stafflines(6, 0, ssv_rec());
            }
        }
    | T_STAFFLINES T_EQUAL T_TAB T_LPAREN tab_strings T_RPAREN
        {
            if (ssv_rec() != nullptr) {
                asgn_stafflines(Tab_strings, 0, ssv_rec());
            }
            Tab_strings = 0;
        }
    | T_RANGELISTVAR T_EQUAL staffset_begin staffset_list
        { set_staffset($1, ssv_rec()); }
    | T_BARSTLISTVAR T_EQUAL barst_begin barst_list
        { set_barstlist(ssv_rec()); }
    | T_RATNUMLISTVAR T_EQUAL beam_begin beam_list opt_rs
        {
            set_beamlist(ssv_rec());
            if (ssv_rec() != nullptr) {
                ssv_rec()->u.ssv_p->beamrests = ($5 & 1) ? 1 : 0;
                ssv_rec()->u.ssv_p->beamspaces = ($5 & 2) ? 1 : 0;
            }
        }
    | T_ORDER T_EQUAL order_begin order_list
        { end_order(ssv_rec()); }
    | T_TIME T_EQUAL tsig opt_tsig_vis
        { end_tsig($4, ssv_rec()); }
    | ps_kw T_EQUAL string
        {
            end_raw();
            if (Context != C_SYMBOL) {
                yyerror("postscript= only valid in symbol context; maybe you meant without '=' ?");
            } else {
                usym_postscript($3);
            }
        }
    | T_BBOX T_EQUAL signed_num T_COMMA signed_num T_COMMA signed_num T_COMMA signed_num
        {
            if (Context != C_SYMBOL) {
                yyerror("bbox= only valid in symbol context");
            } else {
                usym_bbox($3, $5, $7, $9);
            }
        }
    | T_STEMOFFSET T_EQUAL signed_num T_COMMA signed_num
        {
            if (Context != C_SYMBOL) {
                yyerror("stemoffset= only valid in symbol context");
            } else {
                usym_stemoffset($3, $5);
            }
        }
    ;

opt_str_star
    : %empty { $$ = nullptr; }
    | string { $$ = $1; }
    | T_STAR { $$ = star_string(); }
    ;
vcomb_begin : %empty { begin_range(PL_UNKNOWN); } ;
vcomb_value
    : %empty
        { assign_vcombine(0, ssv_rec()); }
    | voice_list
        { Defining_multiple = 0; assign_vcombine(0, ssv_rec()); }
    | voice_list T_VCOMBVAL
        { Defining_multiple = 0; assign_vcombine($2, ssv_rec()); }
    ;
useaccs_qual
    : %empty { $$ = 0; }
    | T_NONE { $$ = 1; }
    | T_NONNAT { $$ = 2; }
    | T_ALL { $$ = 3; }
    ;
opt_orientation : %empty { $$ = 0; } | T_ORIENTATION { $$ = $1; } ;
timeunit_begin : %empty { Doing_timeunit = 1; } ;
updown : T_UP { $$ = 1; } | T_DOWN { $$ = -1; } ;
key_acc
    : T_SHARP { $$ = '#'; }
    | T_AMPERSAND { $$ = '&'; }
    | T_LET_N { $$ = 'n'; }
    | T_LET_X { $$ = 'x'; }
    | T_DBLFLAT { $$ = 'B'; }
    ;
opt_keyacc : %empty { $$ = 0; } | key_acc { $$ = $1; } ;
opt_keymode
    : %empty { $$ = 0; }
    | T_XPOS_INT
        {
            if ($1 == 1) {
                $$ = 1;
            } else {
                if ($1 != 3) {
                    yyerror("must be major or minor");
                }
                $$ = 0;
            }
        }
    ;
tab_strings : tab_string | tab_strings tab_string ;
tab_string
    : pitch opt_keyacc opt_ticks opt_tab_octave
        {
            int acc = $2;
            if (acc != 0 && acc != '#' && acc != '&') {
                yyerror("accidental on string can only be & or #");
                acc = 0;
            }
            int ticks = $3;
            if (ticks > 8) {
                yyerror("too many ' marks (%d max)", 8);
                ticks = 8;
            }
            if (ssv_rec() != nullptr) {
                add_tab_string_info($1, acc, ticks, $4, ssv_rec()->u.ssv_p);
            }
            Tab_strings++;
        }
    ;
opt_ticks : %empty { $$ = 0; } | T_TICKS { $$ = $1; } ;
opt_tab_octave : %empty { $$ = -1; } | num { $$ = $1; } ;
staffset_begin : %empty { new_staffset(); } ;
staffset_list : %empty | staffset_items ;
staffset_items : staffset_item | staffset_items T_COMMA staffset_item ;
staffset_item
    : num opt_range_end
        { add_staffset($1, $2 > 0 ? $2 : $1, nullptr, nullptr); }
    | num opt_range_end T_LPAREN string T_RPAREN
        { add_staffset($1, $2 > 0 ? $2 : $1, $4, nullptr); }
    | num opt_range_end T_LPAREN string T_COMMA string T_RPAREN
        { add_staffset($1, $2 > 0 ? $2 : $1, $4, $6); }
    ;
opt_range_end
    : %empty { $$ = 0; }
    | T_DASH num
        {
            if ($2 == 0) {
                yyerror("second number of range may not be zero");
            }
            $$ = $2;
        }
    ;
barst_begin : %empty { new_barstlist(); } ;
barst_list : %empty | barst_items ;
barst_items : barst_item | barst_items T_COMMA barst_item ;
barst_item : num opt_range_end { add_barst($1, $2 != 0 ? $2 : $1); } ;
beam_begin : %empty { new_beamlist(); } ;
beam_list : %empty | beam_items ;
beam_items : beam_item | beam_items T_COMMA beam_item ;
/* Parentheses are items of their own, so that an unbalanced or nested one
 * reaches the sub-beam functions and gets their message. */
beam_item : beam_opens time_val { add_beamlist(to_rat($2)); } beam_closes ;
beam_opens : %empty | beam_opens T_LPAREN { begin_subbeam(); } ;
beam_closes : %empty | beam_closes T_RPAREN { end_subbeam(); } ;
opt_rs
    : %empty { $$ = 0; }
    | T_LET_R { $$ = 1; }
    | T_LET_S { $$ = 2; }
    | T_LET_R T_LET_S { $$ = 3; }
    | T_LET_S T_LET_R { $$ = 3; }
    ;
order_begin : %empty { begin_order($<intval>-1, ssv_rec()); } ;
order_list
    : order_item
        { add_order_item($1, 0, ssv_rec()); }
    | order_list T_COMMA order_item
        { add_order_item($3, 0, ssv_rec()); }
    | order_list T_AMPERSAND order_item
        { add_order_item($3, 1, ssv_rec()); }
    ;
order_item
    : T_MUSSYM { $$ = MK_MUSSYM; }
    | T_OCTAVE { $$ = MK_OCTAVE; }
    | T_MODIFIER { $$ = order_modifier_kind($1); }
    | T_OTHERTEXT { $$ = MK_OTHERTEXT; }
    | T_LYRICS { $$ = MK_LYRICS; }
    | T_ENDING { $$ = MK_ENDING; }
    | T_REHEARSAL { $$ = MK_REHEARSAL; }
    | T_PEDAL { $$ = MK_PEDAL; }
    ;
tsig : tsig_alt | tsig tsig_alt_sep tsig_alt ;
tsig_alt_sep : %empty { tsig_item(TSR_ALTERNATING); } ;
tsig_alt : tsig_frac | tsig_alt T_PLUS tsig_add tsig_frac ;
tsig_add : %empty { tsig_item(TSR_ADD); } ;
tsig_frac
    : T_CUT { tsig_item(TSR_CUT); }
    | T_COMMON { tsig_item(TSR_COMMON); }
    | T_MULTIWHOLE { tsig_item(1); tsig_item(TSR_SLASH); tsig_item($1); }
    | tsig_nums T_SLASH num { tsig_denominator($3); }
    | tsig_nums T_PLUS T_MULTIWHOLE { tsig_item(1); tsig_item(TSR_SLASH); tsig_item($3); }
    ;
tsig_nums
    : num { tsig_numerator($1); }
    | tsig_nums T_PLUS num { tsig_numerator($3); }
    ;
opt_tsig_vis
    : %empty { $$ = 1; }
    | letter
        {
            if ($1 == 'y') {
                $$ = 2;
            } else if ($1 == 'n') {
                $$ = 0;
            } else {
                yyerror("time signature visibility must be y or n");
                $$ = 1;
            }
        }
    ;
ps_kw : T_POSTSCRIPT { begin_raw(); } ;
unset_param
    : T_NUMVAR { assign_unset(T_NUMVAR, $1, ssv_rec()); }
    | T_FNUMVAR { assign_unset(T_FNUMVAR, $1, ssv_rec()); }
    | T_2FNUMVAR { assign_unset(T_2FNUMVAR, $1, ssv_rec()); }
    | T_YESNOVAR { assign_unset(T_YESNOVAR, $1, ssv_rec()); }
    | T_FONTVAR { assign_unset(T_FONTVAR, $1, ssv_rec()); }
    | T_FAMILY { assign_unset(T_FAMILY, $1, ssv_rec()); }
    | T_STRVAR { assign_unset(T_STRVAR, $1, ssv_rec()); }
    | T_OPTSTRVAR { assign_unset(T_OPTSTRVAR, $1, ssv_rec()); }
    | T_KEYMAPVAR { assign_unset(T_KEYMAPVAR, $1, ssv_rec()); }
    | T_RANGELISTVAR { assign_unset(T_RANGELISTVAR, $1, ssv_rec()); }
    | T_BARSTLISTVAR { assign_unset(T_BARSTLISTVAR, $1, ssv_rec()); }
    | T_RATNUMLISTVAR { assign_unset(T_RATNUMLISTVAR, $1, ssv_rec()); }
    | T_FIRSTPAGE { assign_unset(T_FIRSTPAGE, $1, ssv_rec()); }
    | T_SCORESEP { assign_unset(T_SCORESEP, $1, ssv_rec()); }
    | T_SCOREPAD { assign_unset(T_SCOREPAD, $1, ssv_rec()); }
    | T_TIME { assign_unset(T_TIME, $1, ssv_rec()); }
    | T_ENDSTYLE { assign_unset(T_ENDSTYLE, $1, ssv_rec()); }
    | T_MEASNUM { assign_unset(T_MEASNUM, $1, ssv_rec()); }
    | T_REH_STYLE { assign_unset(T_REH_STYLE, $1, ssv_rec()); }
    | T_TUNINGVAR { assign_unset(T_TUNINGVAR, $1, ssv_rec()); }
    | T_VISVAR { assign_unset(T_VISVAR, $1, ssv_rec()); }
    | T_STAFFLINES { assign_unset(T_STAFFLINES, $1, ssv_rec()); }
    | T_VVAR { assign_unset(T_VVAR, $1, ssv_rec()); }
    | T_VCOMBINE { assign_unset(T_VCOMBINE, $1, ssv_rec()); }
    | T_KEY { assign_unset(T_KEY, $1, ssv_rec()); }
    | T_TRANSPOSE { assign_unset(T_TRANSPOSE, $1, ssv_rec()); }
    | T_USEACCS { assign_unset(T_USEACCS, $1, ssv_rec()); }
    | T_CLEFVAR { assign_unset(T_CLEFVAR, $1, ssv_rec()); }
    | T_REPEATDOTS { assign_unset(T_REPEATDOTS, $1, ssv_rec()); }
    | T_ORDER { assign_unset(T_ORDER, $1, ssv_rec()); }
    | T_PEDSTYLE { assign_unset(T_PEDSTYLE, $1, ssv_rec()); }
    | T_PAD { assign_unset(T_PAD, $1, ssv_rec()); }
    | T_SHORTEN { assign_unset(T_SHORTEN, $1, ssv_rec()); }
    | T_INPUTDIR { assign_unset(T_INPUTDIR, $1, ssv_rec()); }
    | T_TIMEUNIT { assign_unset(T_TIMEUNIT, $1, ssv_rec()); }
    | T_SWINGUNIT { assign_unset(T_SWINGUNIT, $1, ssv_rec()); }
    | T_UNITS { assign_unset(T_UNITS, $1, ssv_rec()); }
    | T_PSVAR { assign_unset(T_PSVAR, $1, ssv_rec()); }
    ;

/* ---------------- time values ---------------- */
time_val
    : time_item opt_meas { $$ = $1; }
    | T_LET_M { $$ = to_cell(ml_meas_alone()); }
    ;
time_item
    : basic_time dots extra_times
        { $$ = to_cell(ml_time_item(to_rat($1), $2, Extra_pending)); Extra_pending = 0; }
    ;
opt_meas : %empty { $$ = 0; } | T_LET_M { ml_meas_after(); $$ = 1; } ;
basic_time
    : num { $$ = to_cell(ml_basictime($1)); }
    | T_MULTIWHOLE { $$ = to_cell(ml_multiwhole($1 == 2 ? 0 : -1)); }
    ;
dots : %empty { $$ = 0; } | dots T_DOT { $$ = $1 + 1; } ;
extra_times
    : %empty
    | extra_times add_sign extra_basic dots
        { ml_extra_time($2, to_rat($3), $4); Extra_pending = 1; }
    ;
add_sign : T_PLUS { $$ = 1; } | T_DASH { $$ = -1; } ;
extra_basic
    : num { $$ = to_cell(ml_extra_basictime($1)); }
    | T_MULTIWHOLE
        {
            Extra_basictime = ($1 == 2) ? 0 : -1;
            $$ = to_cell($1 == 2 ? Two : Four);
        }
    ;

/* ---------------- staff and voice lists ---------------- */
staff_list : staff_range | staff_list T_COMMA staff_range { Defining_multiple = 1; } ;
staff_range
    : num
        { save_staff_range($1, $1); }
    | num T_DASH num
        {
            if ($3 == 0) {
                yyerror("staff of 0 is illegal");
            } else {
                save_staff_range($1, $3);
            }
            Defining_multiple = 1;
        }
    ;
voice_list : voice_range | voice_list T_COMMA voice_range { Defining_multiple = 1; } ;
voice_range
    : num
        {
            if (rangecheck($1, 1, MAXVOICES, "voice")) {
                save_vno_range($1, $1);
            }
        }
    | num T_DASH num
        {
            if (rangecheck($1, 1, MAXVOICES, "voice") && rangecheck($3, 1, MAXVOICES, "voice")) {
                if ($3 < $1) {
                    yyerror("end of voice range is smaller than beginning");
                } else {
                    save_vno_range($1, $3);
                }
            }
            Defining_multiple = 1;
        }
    ;
sv_plain
    : sv_item
    | sv_plain T_AMPERSAND sv_next sv_item
    ;
sv_item
    : staff_list opt_voice_list
        {
            if ($2 == 0) {
                save_vno_range(1, 1);
            }
            if (Vnorange_p != nullptr) {
                add_to_sv_list();
            }
            ml_reset_group_pointers();
        }
    ;
opt_voice_list : %empty { $$ = 0; } | voice_list { $$ = 1; } ;
map_list : map | map_list map ;
map : T_LBRACKET map_begin map_items T_RBRACKET { end_map(); } ;
map_begin : %empty { begin_map(); } ;
map_items
    : map_item
    | map_items T_SEMICOLON map_item
        { Defining_multiple = 1; }
    ;
map_item
    : staff_list opt_voice_list
        {
            if ($2 == 0) {
                save_vno_range(1, 1);
            }
            add_to_sv_list();
            map_item();
            ml_reset_group_pointers();
        }
    ;
ps_staffs : T_ALL { staffs_all(); } | ps_items ;
ps_items : ps_item | ps_items T_COMMA ps_item ;
ps_item
    : num
        { chk_range_type(0); save_staff_range($1, $1); }
    | num T_DASH num
        {
            chk_range_type(0);
            if ($3 == 0) {
                yyerror("staff of 0 is illegal");
            } else {
                save_staff_range($1, $3);
            }
        }
    | num T_AMPERSAND num
        { chk_range_type(1); save_staff_range($1, $3); }
    ;

/* ---------------- music input ---------------- */
music_input
    : noteinfo T_NEWLINE
        {
            contextcheck(C_MUSIC, "music information");
            ml_line_end();
        }
    ;
noteinfo
    : line_begin sv_spec T_COLON line_colon group_list
        { link_groups(); }
    | T_MULTIREST num opt_semi
        { multirest_statement($2); Currstruct_p = nullptr; }
    | lyricinfo
    ;
line_begin
    : %empty
        { begin_sv_list(); begin_range(PL_UNKNOWN); Chord_at_a_time = 0; }
    ;
line_colon : %empty { Doing_tab_staff = is_tab_range(); } ;
sv_spec : sv_plain { Chord_at_a_time = 0; } | map_list { Chord_at_a_time = 1; } ;
group_list : group_item | group_list group_item ;
group_item : group | tuplet ;
tuplet
    : T_LBRACE tup_begin tup_groups T_RBRACE tup_close opt_place num tup_qual opt_tup_time T_SEMICOLON
        { ml_tuplet_end($7, to_rat($9), ml_tuplet_side($6), $8); }
    ;
tup_begin : %empty { begin_tuplet(); } ;
tup_close : %empty { ml_tuplet_close(); } ;
tup_groups : group | tup_groups group ;
tup_qual
    : %empty { $$ = PRINTTUP_DEFAULT; }
    | letter { char text[2] = {static_cast<char>($1), '\0'}; $$ = ml_tuplet_qualifier(text); }
    | T_NUM { $$ = ml_tuplet_qualifier("num"); }
    ;
opt_tup_time : %empty { $$ = to_cell(Zero); } | T_COMMA time_val { $$ = $2; } ;

group
    : mid_changes group_begin brackets time_opt content after_opt T_SEMICOLON
        { ml_end_group(); }
    ;
group_begin : %empty { ml_begin_group(); Notes_given = 0; } ;
mid_changes : %empty | mid_changes mid_change ;
mid_change : T_L_DBLANGLE mid_ctx mid_items T_R_DBLANGLE { ml_tssv_end(); } ;
mid_ctx
    : T_SCORE { ml_tssv_begin(C_SCORE); $$ = C_SCORE; }
    | T_STAFF { ml_tssv_begin(C_STAFF); $$ = C_STAFF; }
    | T_VOICE { ml_tssv_begin(C_VOICE); $$ = C_VOICE; }
    ;
mid_items : mid_item | mid_items T_SEMICOLON mid_item ;
mid_item
    : T_CLEFVAR T_EQUAL T_CLEF
        { ml_tssv_clef($1, $3); }
    | T_NUMVAR T_EQUAL signed_num
        { ml_tssv_number($1, $3); }
    | T_YESNOVAR T_EQUAL letter
        { ml_tssv_yesno($1, yesno_value($3, "flag value must be y or n")); }
    | mid_other T_EQUAL mid_value
        { ml_tssv_other(); }
    ;
mid_other : T_FNUMVAR | T_FONTVAR | T_FAMILY | T_STRVAR | T_VVAR | T_KEY | T_TIME | T_VISVAR | T_STAFFLINES ;
mid_value : signed_number | letter | string | T_FONT | T_FFAMILY | num key_acc | T_CLEF ;

brackets
    : %empty
        { ml_no_brackets(); }
    | T_LBRACKET T_DASH T_RBRACKET
        { ml_bracket_cancel(); }
    | bracket_seq
    ;
bracket_seq
    : bracket opt_ellipsis
        { ml_bracket_carry($2); }
    | bracket_seq more_brackets bracket
    ;
more_brackets : %empty { ml_more_brackets(); } ;
opt_ellipsis : %empty { $$ = 0; } | T_DOT T_DOT T_DOT { $$ = 1; } ;
bracket
    : T_LBRACKET brack_start brack_items T_RBRACKET
        {
            if (Brack_items == 0) {
                ml_empty_brackets();
            }
        }
    ;
brack_start : %empty { Brack_items = 0; } ;
brack_items : brack_item | brack_items T_SEMICOLON brack_item ;
brack_item
    : %empty
    | T_WITH with_begin marks
        { ml_with_end(); Brack_items++; }
    | T_EQUAL tag
        { ml_group_tag($2); std::free($2); Brack_items++; }
    | T_CUE { ml_cue(); Brack_items++; }
    | T_GRACE { ml_grace(); Brack_items++; }
    | T_DIAM { ml_diam(); Brack_items++; }
    | T_XNOTE { ml_xnote(); Brack_items++; }
    | T_UP { ml_stemdir(UP); Brack_items++; }
    | T_DOWN { ml_stemdir(DOWN); Brack_items++; }
    | T_PAD signed_number { ml_pad($2); Brack_items++; }
    | T_FNUMVAR signed_num { ml_dist($1 == DIST, $2); Brack_items++; }
    | T_HO T_PLUS { ml_ho(HO_RIGHT, 0.0); Brack_items++; }
    | T_HO T_DASH { ml_ho(HO_LEFT, 0.0); Brack_items++; }
    | T_HO number { ml_ho(HO_VALUE, $2); Brack_items++; }
    | T_HO T_PLUS number { ml_ho(HO_VALUE, $3); Brack_items++; }
    | T_HO T_DASH number { ml_ho(HO_VALUE, -$3); Brack_items++; }
    | T_HS string { ml_group_hs($2); Brack_items++; }
    | T_LEN number { ml_len($2); Brack_items++; }
    | T_SLASHMARK num { ml_slash($2); Brack_items++; }
    ;
with_begin : %empty { ml_with_begin(); } ;
marks : mark | marks T_COMMA mark ;
mark
    : string { ml_with_string($1); }
    | T_DOT { ml_with_shorthand('.'); }
    | T_DASH { ml_with_shorthand('-'); }
    | T_R_ANGLE { ml_with_shorthand('>'); }
    | T_HAT { ml_with_shorthand('^'); }
    ;

time_opt
    : %empty { ml_no_time(); }
    | time_val { ml_set_time(to_rat($1)); }
    ;

content
    : note_list cross_opt
        { ml_notelist_done(Notes_given); }
    | special_begin opts_ne
    ;
special_begin : %empty { ml_special_group(); } ;
// Rests, spaces and repeats are notes with reserved letters while the line
// is read, so they may stand among pitches; linking the line to its voices
// reports a voice that gets such a mixture.
rest_kind
    : T_LET_R { ml_rest(); Notes_given++; }
    | T_LET_S { ml_space(0); Notes_given++; }
    | T_LET_U T_LET_S { ml_space(1); Notes_given++; }
    | T_RPT { ml_rpt(); Notes_given++; }
    ;
opts_ne : note_opt | opts_ne note_opt ;
cross_opt
    : %empty
    | T_WITH cross_begin note_list T_PLACE
        {
            int stemto = CS_SAME;
            if ($4 == PL_ABOVE) {
                stemto = CS_ABOVE;
            } else if ($4 == PL_BELOW) {
                stemto = CS_BELOW;
            }
            ml_cross_end(stemto);
        }
    ;
cross_begin : %empty { ml_cross_begin(); } ;

note_list : %empty | notes_ne ;
notes_ne : notes_b | notes_n ;
notes_b : note_body | notes_ne note_body ;
notes_n
    : paren_note
    | notes_n paren_note
    | note_trick
    | notes_ne note_trick
    | kw_note
    | notes_ne kw_note
    | rest_kind
    | notes_ne rest_kind
    | notes_ne note_opt
    ;
paren_note : T_LPAREN note_body T_RPAREN { ml_note_paren(); } ;
note_body
    : note_pre note_fin opt_bend
        {
            ml_note(N_letter, N_accs_given, N_accs_after_oct, N_octave, N_ticks, N_paren, $3);
            Notes_given++;
        }
    ;
note_trick
    : note_pre T_LPAREN pitch
        {
            // "c(d": c ends here and "(d" is read again as the next note.
            ml_note(N_letter, N_accs_given, N_accs_after_oct, N_octave, N_ticks, ML_NOPAREN, nullptr);
            Notes_given++;
            pushback($3);
            pushback('(');
        }
    ;
note_pre
    : note_start
    | note_start accs
        { N_accs_given = 1; }
    | note_start accs T_TICKS
        { N_accs_given = 1; N_ticks = $3; }
    | note_start T_TICKS
        { N_ticks = $2; }
    | note_start octave
        { N_octave = $2; }
    | note_start octave accs
        { N_octave = $2; N_accs_given = 1; N_accs_after_oct = 1; }
    | note_start accs octave
        { N_accs_given = 1; N_octave = $3; }
    | note_start accs T_TICKS octave
        { N_accs_given = 1; N_ticks = $3; N_octave = $4; }
    | note_start T_TICKS octave
        { N_ticks = $2; N_octave = $3; }
    ;
note_start
    : pitch
        {
            N_letter = $1;
            N_accs_given = 0;
            N_accs_after_oct = 0;
            N_octave = ML_NO_OCTAVE;
            N_ticks = 0;
            N_paren = ML_NOPAREN;
            clear_curr_accs();
        }
    ;
note_fin
    : %empty
    | T_LPAREN accs T_RPAREN opt_octave
        {
            N_paren = ML_PAREN_ACCS;
            N_accs_given = 1;
            if ($4 != ML_NO_OCTAVE) {
                N_octave = $4;
            }
        }
    | T_LPAREN octave T_RPAREN
        { N_paren = ML_PAREN_OCTAVE; N_octave = $2; }
    ;
opt_bend
    : %empty { $$ = nullptr; }
    | string { $$ = const_cast<char *>(ml_bend_string($1)); }
    ;
accs : acc | accs acc ;
acc
    : T_SHARP { add_acc("sharp"); }
    | T_AMPERSAND { add_acc("flat"); }
    | T_LET_N { add_acc("nat"); }
    | T_LET_X { add_acc("dblsharp"); }
    | T_DBLFLAT { add_acc("dblflat"); }
    | T_LBRACE string T_RBRACE
        {
            add_acc($2 + 2);
            Tuning_used = 1;
            std::free($2);
        }
    ;
octave
    : num { $$ = typed_octave($1); }
    | minuses { $$ = -$1; }
    | pluses { $$ = USE_DFLT_OCTAVE + $1; }
    ;
minuses : T_DASH { $$ = 1; } | minuses T_DASH { $$ = $1 + 1; } ;
pluses : T_PLUS { $$ = 1; } | pluses T_PLUS { $$ = $1 + 1; } ;
opt_octave : %empty { $$ = ML_NO_OCTAVE; } | octave { $$ = $1; } ;
kw_note
    : T_BARTYPE
        {
            if ($1 == SINGLEBAR) {
                keyword_notes("bar");
            } else if ($1 == ENDBAR) {
                clear_curr_accs();
                add_acc("nat");
                ml_note('e', 1, 0, ML_NO_OCTAVE, 0, ML_NOPAREN, nullptr);
                keyword_notes("dbar");
            } else {
                yyerror("bar type not valid here");
            }
            Notes_given++;
        }
    | T_GRACE { keyword_notes("grace"); Notes_given++; }
    | T_ENDTYPE
        {
            if ($1 == 1) {
                keyword_notes("barred");
            } else {
                yyerror("%s not valid here", "grouped");
            }
            Notes_given++;
        }
    | T_PARATYPE
        {
            if ($1 == J_RAGGED) {
                keyword_notes("ragged");
            } else {
                yyerror("%s not valid here", "justified");
            }
            Notes_given++;
        }
    | T_RANGELISTVAR
        {
            if ($1 == BRACE) {
                keyword_notes("brace");
            } else {
                yyerror("%s not valid here", "bracket");
            }
            Notes_given++;
        }
    | T_CLEF
        {
            if ($1 == 12) {
                keyword_notes("bass");
            } else {
                yyerror("%s not valid here", clef_keyword($1));
            }
            Notes_given++;
        }
    | T_USEACCS { keyword_notes("useaccs"); Notes_given++; }
    ;

note_opt
    : T_QUESTION
        { ml_opt_small(); }
    | T_TILDE opt_dir opt_tovoice
        { ml_opt_tie($1, $2, $3); }
    | T_EQUAL tag
        { ml_note_tag($2); std::free($2); }
    | T_HAT pitch opt_octave
        { ml_opt_bend($2, $3 == ML_NO_OCTAVE ? USE_DFLT_OCTAVE : $3); }
    | T_HAT T_SLASH
        { ml_opt_smallbend(); }
    | T_HS string
        { ml_note_hs($2); }
    | T_L_ANGLE slur_begin slur_targets T_R_ANGLE opt_dir opt_tovoice
        {
            if (Slur_targets == 0) {
                ml_slur_empty();
            }
            ml_slur_end($5, $6);
        }
    ;
slur_begin : %empty { ml_slur_begin($<intval>0); Slur_targets = 0; } ;
slur_targets : %empty | slur_targets slur_target { Slur_targets++; } ;
slur_target
    : pitch opt_octave
        { ml_slur_target($1, $2 == ML_NO_OCTAVE ? USE_DFLT_OCTAVE : $2); }
    | T_NOWHERE_SLIDE
        { ml_slur_nowhere($1); }
    ;
opt_tovoice : %empty { $$ = 0; } | T_TO T_VOICE num { $$ = ml_to_voice($3); } ;

after_opt : %empty | after_list ;
after_list : after_attr | after_list T_COMMA after_attr ;
after_attr
    : T_BM { ml_bm(0, 0); }
    | T_BM T_WITH T_STAFF T_PLACE { ml_bm(1, $4); }
    | T_ESBM { ml_esbm(); }
    | T_EBM { ml_ebm(); }
    | T_SLOPE signed_number { ml_slope($2); }
    | T_ALT num { ml_alt($2); }
    | T_PH opt_place { ml_ph($2); }
    | T_EPH { ml_eph(); }
    | T_SLUR opt_dir opt_tovoice { ml_group_slur($1, $2, $3); }
    | T_TIE opt_dir opt_tovoice { ml_group_tie($1, $2, $3); }
    ;

/* ---------------- lyrics ---------------- */
lyricinfo
    : T_LYRICS lyr_parts opt_using T_COLON lyr_times verses
        {
            if (Place == PL_UNKNOWN) {
                Place = PL_BELOW;
            }
            free_grpsyls(Lyrics_p);
            Lyrics_p = nullptr;
            free_staffrange();
        }
    ;
lyr_parts
    : lyr_first
        { ml_reset_group_pointers(); }
    | lyr_parts T_SEMICOLON opt_place lyr_place ps_staffs
        { ml_reset_group_pointers(); }
    ;
lyr_first : opt_place lyr_begin ps_staffs ;
lyr_begin : %empty { begin_range($<intval>0); set_stuff_type(-1); } ;
lyr_place : %empty { Place = static_cast<short>($<intval>0); } ;
opt_using
    : %empty { Using_staff = -1; Using_voice = -1; }
    | T_USING num { Using_staff = static_cast<short>($2); Using_voice = 1; }
    | T_USING num num { Using_staff = static_cast<short>($2); Using_voice = static_cast<short>($3); }
    ;
lyr_times
    : %empty { Lyrics_p = derive_lyrtime(); }
    | lyr_tlist { not_derived(); }
    ;
lyr_tlist : lyr_titem | lyr_tlist lyr_titem ;
lyr_titem
    : syl_begin time_opt_syl opt_s T_SEMICOLON
        { end_syllable($3); }
    | T_LBRACE tup_begin lyr_tlist T_RBRACE lyr_tup_close num opt_tup_time T_SEMICOLON
        {
            end_tuplet($6, to_rat($7), PRINTTUP_NUM, PL_ABOVE);
            Getting_tup_dur = 0;
        }
    ;
lyr_tup_close : %empty { Getting_tup_dur = 1; } ;
syl_begin
    : %empty
        {
            Last_grpsyl_p = Curr_grpsyl_p;
            Curr_grpsyl_p = newGRPSYL(SYLLABLE);
            if (Lyrics_p == nullptr) {
                Lyrics_p = Curr_grpsyl_p;
            }
        }
    ;
time_opt_syl
    : %empty
        { Extra_time_p = copy_timeunit(Curr_grpsyl_p, Prev_grpsyl_p, Extra_time_p); }
    | time_val
        { Curr_grpsyl_p->fulltime = to_rat($1); }
    ;
opt_s : %empty { $$ = 0; } | T_LET_S { $$ = 1; } ;
verses : verse | verses verse ;
verse
    : string T_SEMICOLON
        { lyr_verse(-1, -1); proc_lyrics(Lyrics_p, $1); }
    | T_LBRACKET verse_spec T_RBRACKET string T_SEMICOLON
        { proc_lyrics(Lyrics_p, $4); }
    ;
verse_spec : verse_item | verse_spec T_COMMA verse_item ;
verse_item
    : num { lyr_verse($1, $1); }
    | num T_DASH num { lyr_verse($1, $3); }
    | letter
        {
            if ($1 == 'c') {
                save_vno_range(0, 0);
            } else {
                yyerror("verse must be 'c' or number(s)");
            }
        }
    ;

/* ---------------- stuff and rolls ---------------- */
directive : stuff_info { attach_stuff(); } | roll_cmd ;
stuff_info : stuff_header T_COLON stuff_items ;
stuff_header
    : stuff_kind opt_size opt_modifier opt_place stuff_begin ps_staffs opt_dist opt_align
        { chk_stuff_header($2, $3, $4, Dist_usage); add_to_sv_list(); }
    | opt_linetype T_PHRASE opt_size opt_place stuff_begin ps_staffs opt_dist
        {
            set_stuff_type(ST_PHRASE);
            chk_stuff_header($3, $1, $4, Dist_usage);
            add_to_sv_list();
            Aligntag = -1;
        }
    | T_MIDI midi_begin midi_staffs
        { chk_stuff_header(-1, MOD_NONE, PL_UNKNOWN, SD_NONE); Aligntag = -1; }
    ;
stuff_begin : %empty { begin_sv_list(); begin_range($<intval>0); } ;
midi_begin : %empty { set_stuff_type(ST_MIDI); begin_sv_list(); begin_range(PL_UNKNOWN); } ;
stuff_kind
    : opt_family T_FONT
        {
            Curr_family = $1;
            int kind = ST_ROM;
            switch ($2) {
            case 1: kind = ST_ROM; break;
            case 2: kind = ST_ITAL; break;
            case 3: kind = ST_BOLD; break;
            case 4: kind = ST_BOLDITAL; break;
            default: pfatal("unknown font");
            }
            set_stuff_type(kind);
            $$ = kind;
        }
    | T_L_ANGLE
        {
            if ($1 != 0) {
                yyerror("syntax error");
            }
            set_stuff_type(ST_CRESC);
            $$ = ST_CRESC;
        }
    | T_R_ANGLE { set_stuff_type(ST_DECRESC); $$ = ST_DECRESC; }
    | T_PEDAL { set_stuff_type(ST_PEDAL); $$ = ST_PEDAL; }
    | T_MUSSYM { set_stuff_type(ST_MUSSYM); $$ = ST_MUSSYM; }
    | T_OCTAVE { set_stuff_type(ST_OCTAVE); $$ = ST_OCTAVE; }
    ;
opt_modifier : %empty { $$ = MOD_NONE; } | T_MODIFIER { $$ = $1; } ;
midi_staffs : T_ALL { staffs_all(); add_to_sv_list(); } | sv_plain ;
opt_dist
    : %empty
        { Dist = 0.0; Dist_usage = SD_NONE; }
    | dist_name signed_number opt_exclam
        {
            if ($1 != DIST) {
                yyerror("unexpected parameter name instead of 'dist'");
            }
            double value = $2;
            Dist_usage = $3 ? SD_FORCE : SD_DIST;
            if (value < 0.0 && !$3) {
                l_warning(Curr_filename, yylineno, "negative dist requires !, setting to 0");
                value = 0.0;
            }
            if (frangecheck(value, -50.0, 50.0, "dist")) {
                Dist = value;
            }
        }
    ;
dist_name : T_FNUMVAR { $$ = $1; } | T_NUMVAR { $$ = $1; } ;
opt_exclam : %empty { $$ = 0; } | T_EXCLAM { $$ = 1; } ;
opt_align
    : %empty { Aligntag = -1; }
    | T_ALIGN num { Aligntag = rangecheck($2, 0, 10000, "align tag number") ? $2 : -1; }
    ;
stuff_items : stuff_item | stuff_items stuff_item ;
stuff_item
    : number stuff_beat opt_gback opt_steps opt_stuffstr opt_til T_SEMICOLON
        {
            add_stuff_item($1, $4, $3, $5, Til_bars, Til_offset, Til_steps,
                           End_gracebackup, Dist, Dist_usage, Aligntag);
        }
    ;
stuff_beat : %empty { Til_bars = 0; Til_offset = 0.0; Til_steps = 0.0; } ;
opt_gback : %empty { $$ = 0; } | T_LPAREN T_DASH num T_RPAREN { $$ = $3; } ;
opt_steps
    : %empty { $$ = 0.0; }
    | T_LBRACKET T_PLUS number T_RBRACKET { $$ = $3; }
    | T_LBRACKET T_DASH number T_RBRACKET { $$ = -$3; }
    ;
opt_stuffstr
    : %empty { $$ = nullptr; }
    | string { $$ = $1; }
    | T_STAR { $$ = star_string(); }
    ;
opt_til
    : %empty
        { End_gracebackup = 0; }
    | T_TIL number opt_gback opt_steps
        { Til_offset = $2; End_gracebackup = $3; Til_steps = $4; }
    | T_TIL number T_LET_M
        { Til_bars = til_bars($2); Til_offset = 0.0; End_gracebackup = 0; Til_steps = 0.0; }
    | T_TIL number T_LET_M T_PLUS number opt_gback opt_steps
        { Til_bars = til_bars($2); Til_offset = $5; End_gracebackup = $6; Til_steps = $7; }
    ;
roll_cmd : T_ROLL roll_dir roll_start opt_rollto T_COLON roll_beats ;
roll_dir
    : %empty { newROLLINFO(); $$ = 0; }
    | T_UP { newROLLINFO(); setrolldir(1); $$ = 1; }
    | T_DOWN { newROLLINFO(); setrolldir(2); $$ = 2; }
    ;
roll_start : num opt_rollvoice { rollparam($1, $2, -1, -1); } ;
opt_rollvoice : %empty { $$ = 1; } | num { $$ = $1; } ;
opt_rollto : %empty | T_TO num opt_rollvoice { rollparam(-1, -1, $2, $3); } ;
roll_beats
    : number T_SEMICOLON { rolloffset($1); }
    | roll_beats number T_SEMICOLON { rolloffset($2); }
    ;

/* ---------------- other directives ---------------- */
os_directive : barinfo | line_cmd | curve_cmd | feed_cmd | print_cmd ;

barinfo
    : opt_linetype opt_precbar T_BARTYPE bar_em_start em_list bar_made bar_opts
        {
            end_bar_line(Currstruct_p);
            Currstruct_p = nullptr;
            alt_timesig_at_bar();
        }
    ;
bar_em_start : %empty { start_emptymeas($<intval>0); } ;
bar_made
    : %empty
        {
            proc_emptymeas(41);
            MAINLL *bar_p = bar_line($<intval>-2, $<intval>-4, $<intval>-3);
            if (bar_p != nullptr) {
                Currstruct_p = bar_p;
            }
        }
    ;
opt_precbar
    : %empty
        { $$ = -1; Linetype = LINE_NORMAL; }
    | T_LPAREN opt_linetype T_BARTYPE T_RPAREN
        { $$ = bar_prec_type($2, $3); }
    ;
em_list
    : %empty
    | em_list T_EM_BEGIN music_input T_EM_END
        { EM_staff = proc_emptymeas(EM_staff); }
    ;
bar_opts : %empty | bar_opts bar_opt ;
bar_opt
    : T_PAD signed_number { bar_pad(Currstruct_p, $2); }
    | T_EQUAL tag { bar_tag(Currstruct_p, $2); std::free($2); }
    | T_ENDING string { bar_ending(Currstruct_p, $2); }
    | T_ENDENDING { bar_endending(Currstruct_p); }
    | T_HIDECHANGES { bar_hidechanges(Currstruct_p); }
    | T_MNUM T_EQUAL num { bar_mnum(Currstruct_p, $3); }
    | T_LET T_EQUAL string { bar_let(Currstruct_p, $3); }
    | T_NUM T_EQUAL num { bar_num(Currstruct_p, $3); }
    | T_REHEARSAL title_font reh_mark opt_dist
        {
            bar_reh(Currstruct_p, $3, Tf_family, Tf_style, Tf_size,
                    $3 == REH_STRING ? Reh_string : nullptr,
                    static_cast<float>(Dist), Dist_usage);
            Reh_string = nullptr;
        }
    ;
reh_mark
    : string { Reh_string = $1; $$ = REH_STRING; }
    | T_MNUM { $$ = REH_MNUM; }
    | T_NUM { $$ = REH_NUM; }
    | T_LET { $$ = REH_LET; }
    ;

line_cmd
    : opt_linetype T_LINE line_begin_rec location T_TO location opt_linelabel
        { line_end($1, $4, $6, Line_label); Line_label = nullptr; }
    ;
line_begin_rec : %empty { line_begin(); } ;
opt_linelabel
    : %empty { Line_label = nullptr; }
    | T_WITH title_font string { Line_label = $3; }
    ;
curve_cmd
    : opt_linetype T_CURVE curve_begin location curve_pt T_TO location curve_pt curve_rest
        { curve_end($1); }
    ;
curve_begin : %empty { curve_begin(); } ;
curve_pt : %empty { curve_point($<locval>0); } ;
curve_rest : curve_tos | T_BULGE bulges ;
curve_tos
    : T_TO location { curve_point($2); }
    | curve_tos T_TO location { curve_point($3); }
    ;
bulges
    : signed_number { curve_bulge($1); }
    | bulges T_COMMA signed_number { curve_bulge($3); }
    ;

location
    : T_LPAREN loc_begin expr T_COMMA loc_mid expr T_RPAREN
        {
            $$ = Curr_loc_info_p;
            $$->hexpr_p = $3;
            $$->vexpr_p = $6;
            set_lex_mode(0);
        }
    ;
loc_begin : %empty { new_location(); set_lex_mode(1); } ;
loc_mid : %empty { loc_x_done(); } ;
expr
    : expr T_ADDSUB_OP term { $$ = binary_node($2, $1, $3); }
    | term { $$ = $1; }
    ;
term
    : term T_MULDIV_OP factor { $$ = binary_node($2, $1, $3); }
    | factor { $$ = $1; }
    ;
factor
    : T_ADDSUB_OP factor
        { $$ = ($1 == OP_SUB) ? binary_node(OP_MUL, float_node(-1.0), $2) : $2; }
    | primary { $$ = $1; }
    ;
primary
    : T_LPAREN expr T_RPAREN { $$ = $2; }
    | number { $$ = float_node($1); }
    | T_1ARG_FUNC T_LPAREN expr T_RPAREN { $$ = binary_node($1, $3, nullptr); }
    | T_2ARG_FUNC T_LPAREN expr T_COMMA expr T_RPAREN { $$ = binary_node($1, $3, $5); }
    | tag T_DOT letter { $$ = tagref_node($1, $3); std::free($1); }
    | T_TIME number { $$ = time_offset_node($2); }
    ;

feed_cmd
    : T_SCOREFEED feed_begin margins
        { Currstruct_p = nullptr; }
    ;
feed_begin
    : %empty
        {
            Currstruct_p = newscore_feed($<intval>0);
            if (Context == C_BLOCK) {
                new_block_after_feed();
            }
        }
    ;
margins : %empty | margins margin ;
margin
    : dist_name opt_equal opt_sign number
        { feed_margin(Currstruct_p, $1, $3, $4, 0); }
    | dist_name opt_equal opt_sign T_AUTO
        { feed_margin(Currstruct_p, $1, $3, 0.0, 1); }
    ;
opt_equal : %empty { $$ = 0; } | T_EQUAL { $$ = 1; } ;
opt_sign : %empty { $$ = 0; } | T_PLUS { $$ = 1; } | T_DASH { $$ = -1; } ;

print_cmd
    : T_PRINTTYPE opt_printloc string
        { print_command($1, $2, Print_nl, $3); }
    | ps_kw opt_printloc string
        { postscript_command($2, Print_nl, $3); end_raw(); }
    ;
opt_printloc
    : %empty { $$ = nullptr; Print_nl = 0; }
    | location { $$ = $1; Print_nl = 0; }
    | T_NL { $$ = nullptr; Print_nl = 1; }
    ;

title_cmd
    : T_TITLE title_font title_strings opt_semi T_NEWLINE
    ;
title_strings
    : string
        { title_command($1, nullptr, nullptr); }
    | string string
        { title_command($1, $2, nullptr); }
    | string string string
        { title_command($1, $2, $3); }
    ;
para_cmd
    : opt_paratype T_PARAGRAPH title_font string opt_semi T_NEWLINE
        { paragraph_command($1, $4); }
    ;
opt_paratype : %empty { $$ = 0; } | T_PARATYPE { $$ = $1; } ;

/* ---------------- definitions contexts ---------------- */
stringpair : string string { string_pair($1, $2); } ;
acc_entry
    : acc_name T_ALL acc_factor
        {
            for (int letter = 'a'; letter <= 'g'; letter++) {
                add_acc_offset(letter, $3);
            }
        }
    | acc_name acc_letters
    ;
acc_name : string { new_acc_entry($1 + 2); std::free($1); } ;
acc_letters
    : pitch acc_factor { add_acc_offset($1, $2); }
    | acc_letters pitch acc_factor { add_acc_offset($2, $3); }
    ;
acc_factor
    : number { $$ = $1; }
    | number T_SLASH number
        {
            if ($3 == 0.0) {
                yyerror("denominator cannot be zero");
                $$ = $1;
            } else {
                $$ = $1 / $3;
            }
        }
    | T_MULTIWHOLE { $$ = ($1 == 2) ? 0.5 : 0.25; }
    | T_PLUS number T_CENTS { $$ = cents2value($2); }
    | T_DASH number T_CENTS { $$ = cents2value(-$2); }
    ;
control_item
    : T_SAVEPARMS strtok { control_saveparms(stripquotes($2)); std::free($2); }
    | T_RESTOREPARMS strtok { control_restoreparms(stripquotes($2)); std::free($2); }
    ;

%%

// ---------------------------------------------------------------------------
// Helpers of the actions.

namespace {

// The pending parameter record when the current statement has one.
MAINLL *ssv_rec()
{
    return (Currstruct_p != nullptr && Currstruct_p->str == S_SSV) ? Currstruct_p : nullptr;
}

int number_value(const char *text)
{
    errno = 0;
    char *end_p = nullptr;
    long value = std::strtol(text, &end_p, 10);
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN) {
        l_yyerror(Curr_filename, yylineno,
                  "Number %s is beyond the range of numbers that can be handled", text);
        return 0;
    }
    return static_cast<int>(value);
}

// "int.frac" or "0.frac" from the digit texts (both freed).
double fraction_value(char *whole, char *frac)
{
    std::string text;
    if (whole != nullptr) {
        text = std::to_string(number_value(whole));
        std::free(whole);
    } else {
        text = "0";
    }
    text += '.';
    text += frac;
    std::free(frac);
    return std::atof(text.c_str());
}

char *dup_text(const char *text)
{
    size_t len = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(len + 1));
    if (copy == nullptr) {
        l_no_mem("gram", __LINE__);
    }
    std::memcpy(copy, text, len + 1);
    return copy;
}

char *letter_text(int letter)
{
    char text[2] = {static_cast<char>(letter), '\0'};
    return dup_text(text);
}

// A string token as an internal string in the current font and size.
char *make_string(char *token)
{
    if (Curr_family == -1) {
        Curr_family = Score.fontfamily;
    }
    char *string = copy_string(stripquotes(token), Curr_font + Curr_family, Curr_size);
    std::free(token);
    return string;
}

// "+" joins a further string token onto an internal string.
char *join_string(char *string, char *token)
{
    const char *text = stripquotes(token);
    size_t oldlen = std::strlen(string + 2) + 2;
    size_t addlen = std::strlen(text);
    char *joined = static_cast<char *>(std::malloc(oldlen + addlen + 1));
    if (joined == nullptr) {
        l_no_mem("gram", __LINE__);
    }
    std::memcpy(joined, string, oldlen);
    std::memcpy(joined + oldlen, text, addlen + 1);
    std::free(string);
    std::free(token);
    return joined;
}

// "*" in a stuff item or an optional-string parameter: the pedal end mark.
char *star_string()
{
    if (get_stuff_type() != ST_PEDAL) {
        yyerror("'*' only valid with pedal");
    }
    return copy_string("\\(endped)", FONT_MUSIC0, 12);
}

int yesno_value(int letter, const char *message)
{
    if (letter == 'y') {
        return 1;
    }
    if (letter == 'n') {
        return 0;
    }
    yyerror("%s", message);
    return 1;
}

RATIONAL to_rat(RATCELL cell)
{
    RATIONAL r;
    r.n = cell.n;
    r.d = cell.d;
    return r;
}

RATCELL to_cell(RATIONAL r)
{
    RATCELL cell;
    cell.n = r.n;
    cell.d = r.d;
    return cell;
}

const char *block_keyword(int value)
{
    switch (value) {
    case C_HEADER: return "header";
    case C_FOOTER: return "footer";
    case C_HEADER2: return "header2";
    case C_FOOTER2: return "footer2";
    case C_TOP: return "top";
    case C_BOTTOM: return "bottom";
    case C_TOP2: return "top2";
    case C_BOTTOM2: return "bottom2";
    default: return "block";
    }
}

const char *clef_keyword(int value)
{
    switch (value) {
    case -7: return "8treble";
    case -2: return "frenchviolin";
    case 0: return "treble";
    case 2: return "soprano";
    case 4: return "mezzosoprano";
    case 6: return "alto";
    case 7: return "treble8";
    case 8: return "tenor";
    case 10: return "baritone";
    default: return "bass";
    }
}

// A keyword made of note letters where a note is expected: its letters
// are notes, a final pitch letter goes back to the scanner so that its
// accidentals and octave can follow.
void keyword_notes(const char *text)
{
    size_t len = std::strlen(text);
    for (size_t i = 0; i < len; i++) {
        if (text[i] == 'u' && text[i + 1] == 's') {
            i++;
            continue;
        }
        if (i == len - 1 && text[i] >= 'a' && text[i] <= 'g') {
            pushback(text[i]);
            continue;
        }
        ml_note(text[i], 0, 0, ML_NO_OCTAVE, 0, ML_NOPAREN, nullptr);
    }
}

// A typed octave or fret number past any valid one would otherwise be read
// as one of the octave codes above them (plus signs, no octave, slides).
int typed_octave(int value)
{
    if (value <= 99) {
        return value;
    }
    if (Doing_tab_staff) {
        yyerror("invalid fret number %d, must be %d-%d or have a bend", value, 0, 99);
        return 0;
    }
    yyerror("octave %d out of range (%d-%d)", value, 0, 9);
    return USE_DFLT_OCTAVE;
}

int til_bars(double value)
{
    // Converting a number beyond the range of int is undefined; such a
    // count is not a usable whole number of measures either.
    int bars = static_cast<int>(value < 1e9 ? value : 1e9);
    if (static_cast<double>(bars) != value) {
        yyerror("number of measures in til clause must be a whole number");
    }
    return bars;
}

// The end of one syllable of a lyrics time list.
void end_syllable(int is_space)
{
    GRPSYL *gs_p = Curr_grpsyl_p;
    if (gs_p == nullptr) {
        return;
    }
    gs_p->syllable = nullptr;
    if (is_space) {
        gs_p->grpcont = SPACE;
    }
    link_notegroup(gs_p, Last_grpsyl_p);
    Prev_grpsyl_p = gs_p;
    for (TIMELIST *t_p = Extra_time_p; t_p != nullptr; t_p = t_p->next) {
        gs_p->fulltime = radd(gs_p->fulltime, t_p->fulltime);
    }
}

// After a bar: while alternating time signatures are in effect, a score
// record switches to the next one.
void alt_timesig_at_bar()
{
    if (Alt_timesig_list == nullptr) {
        return;
    }
    end_prev_context();
    Context = C_SCORE;
    Currstruct_p = newMAINLLstruct(S_SSV, -1);
    Currstruct_p->u.ssv_p->context = C_SCORE;
    alt_timesig_step(Currstruct_p);
    MAINLL *alt_p = Currstruct_p;
    end_prev_context();
    // A record made by the program, not by an input line.
    alt_p->inputlineno = -1;
    Currstruct_p = nullptr;
    Context = C_MUSIC;
}

// The state a line dropped after a syntax error must not leave behind.
void syntax_error_reset()
{
    ml_syntax_error_reset();
    // A line or curve cut short is not put on the main list.
    if (Currstruct_p != nullptr &&
        (Currstruct_p->str == S_LINE || Currstruct_p->str == S_CURVE) &&
        Currstruct_p->prev == nullptr && Currstruct_p != Mainllhc_p) {
        Currstruct_p = nullptr;
    }
    Lyrics_p = nullptr;
    // An error inside an emptymeas text: the rest of the text is dropped,
    // so the input goes on where it was and no later message is taken as
    // one of that text.
    if (Curr_emptymeas != nullptr) {
        proc_emptymeas(41);
        EM_staff = 0;
    }
    Doing_timeunit = 0;
    // A stafflines=tab( ... ) list cut short keeps none of its strings.
    Tab_strings = 0;
    drop_tab_strings();
    set_lex_mode(0);
    end_raw();
    Tsig_offset = 0;
}

// "all" in a staff list: a statement that gave no place takes its default
// place (which may report an octave without one) before the staff is chosen.
void staffs_all()
{
    if (Place == PL_UNKNOWN) {
        Place = static_cast<short>(dflt_place());
    }
    all();
}

}  // namespace

int N_letter = 0;            // the note being read: letter,
int N_accs_given = 0;        // accidentals given,
int N_accs_after_oct = 0;    // after the octave,
int N_octave = ML_NO_OCTAVE; // octave code,
int N_ticks = 0;             // tick marks,
int N_paren = ML_NOPAREN;    // parentheses
int Notes_given = 0;         // notes written in the current group
int Brack_items = 0;         // items of the current [ ]
int Slur_targets = 0;        // targets of the current < >
int Extra_pending = 0;       // the time value being read has additive items
int Tab_strings = 0;         // strings of stafflines=tab( ... )
GRPSYL *Lyrics_p = nullptr;  // rhythm template of the lyrics line
double Dist = 0.0;           // dist of a stuff line or rehearsal mark
int Dist_usage = SD_NONE;
int Aligntag = -1;
int Til_bars = 0;
double Til_offset = 0.0;
double Til_steps = 0.0;
int End_gracebackup = 0;
char *Reh_string = nullptr;  // rehearsal mark text being read
char *Line_label = nullptr;  // "with" label of a line
int Print_nl = 0;            // "nl" was given on the print command

#undef yylex

// Tokens whose text the actions need carry it in their value: the digits
// of numbers, strings and tag names as copies, letters as the letter.
static int gram_next_token()
{
    int token = yylex();
    switch (token) {
    case T_NUMBER:
    case T_STRING:
    case T_LVAR:
        yylval.stringval = dup_text(yytext);
        break;
    case T_PITCH:
    case T_LETTER:
    case T_LET_M:
    case T_LET_N:
    case T_LET_R:
    case T_LET_S:
    case T_LET_U:
    case T_LET_X:
        yylval.intval = static_cast<unsigned char>(yytext[0]);
        break;
    default:
        break;
    }
    return token;
}

void yyerror(const char *fmt, ...)
{
    if (std::strncmp(fmt, "syntax error", 12) == 0 || std::strncmp(fmt, "parse error", 11) == 0) {
        if (yytext[0] == '\n' || yytext[0] == '\r') {
            l_yyerror(Curr_filename, yylineno,
                      "error detected at end of line (maybe missing semicolon or other required element?)");
        } else if (is_internal_token(yytext)) {
            l_yyerror(Curr_filename, yylineno,
                      "error detected during internal emptymeas parameter processing");
        } else {
            l_yyerror(Curr_filename, yylineno, "error detected at '%s'", yytext);
        }
        return;
    }
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    int len = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string message;
    if (len > 0) {
        std::vector<char> buffer(static_cast<size_t>(len) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
        message.assign(buffer.data());
    }
    va_end(args);
    l_yyerror(Curr_filename, yylineno, "%s", message.c_str());
}
