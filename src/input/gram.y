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
//     names) carries its text or letter in its value, so no action depends
//     on when the look-ahead is read.
// Actions that change the scanner run in states whose only action is the
// reduction, so the parser reads the next token after them: the raw-string
// switch of "postscript" (ps_kw), expression mode on at a location's "("
// (loc_begin) and off at its ")" (location), the emptymeas text pushed at a
// bar (bar_em_start, and em_list at each T_EM_END), and the pushback of
// keywords read as notes (kw_note) and of "c(d" (note_trick).
#include "input/lex.h"
#include "core/errors.h"
%}
%union {
    int intval;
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
%token <intval> T_LVAR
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
%token <intval> T_NUMBER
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
%token <intval> T_STRING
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
    | stringpair T_NEWLINE
    | acc_entry T_NEWLINE
    | control_item terminator
    | os_directive opt_semi T_NEWLINE
    | T_NEWLINE
    | error T_NEWLINE
    ;

terminator : T_SEMICOLON | T_NEWLINE ;
opt_semi : %empty | T_SEMICOLON ;

/* ---------------- contexts ---------------- */
context
    : T_SCORE
    | T_STAFF ctx_begin ctx_staff_parts
    | T_VOICE ctx_begin ctx_voice_parts
    | T_MUSIC
    | T_BLOCKHEAD opt_pageside
    | T_GRIDS
    | T_HEADSHAPES
    | T_CONTROL
    | T_SYMBOL strtok
    | T_KEYMAP strtok
    | T_ACCIDENTALS strtok
    ;
ctx_begin : %empty ;
ctx_staff_parts : staff_list | ctx_staff_parts T_AMPERSAND staff_list ;
ctx_voice_parts : staff_list voice_list | ctx_voice_parts T_AMPERSAND staff_list voice_list ;
opt_pageside : %empty | T_PAGESIDE ;

/* ---------------- tokens with text ---------------- */
num : T_NUMBER ;
strtok : T_STRING ;
pitch : T_PITCH ;
letter : pitch | T_LETTER | T_LET_M | T_LET_N | T_LET_R | T_LET_S | T_LET_U | T_LET_X ;
tag : letter | T_LVAR ;
string : strtok | string T_PLUS strtok ;
number : T_NUMBER | T_NUMBER T_DOT T_NUMBER | T_DOT T_NUMBER ;
signed_number : number | T_DASH number ;
signed_num : num | T_DASH num ;
opt_place : %empty | T_PLACE ;
opt_dir : %empty | T_UP | T_DOWN ;
opt_linetype : %empty | T_LINETYPE ;
opt_family : %empty | T_FFAMILY ;
opt_fontstyle : %empty | T_FONT ;
opt_size : %empty | T_LPAREN num T_RPAREN ;
title_font : opt_family opt_fontstyle opt_size ;

/* ---------------- parameters ---------------- */
assignment
    : T_NUMVAR T_EQUAL signed_num
    | T_NUMVAR T_EQUAL
    | T_FNUMVAR T_EQUAL signed_number
    | T_2FNUMVAR T_EQUAL number T_COMMA number
    | T_FIRSTPAGE T_EQUAL num opt_pageside
    | T_INPUTDIR T_EQUAL T_ANY
    | T_INPUTDIR T_EQUAL T_UP
    | T_INPUTDIR T_EQUAL T_DOWN
    | T_YESNOVAR T_EQUAL letter
    | T_FONTVAR T_EQUAL T_FONT
    | T_FAMILY T_EQUAL T_FFAMILY
    | T_STRVAR T_EQUAL string
    | T_OPTSTRVAR T_EQUAL opt_str_star
    | T_KEYMAPVAR T_EQUAL opt_str_star
    | T_UNITS T_EQUAL T_UNITTYPE
    | T_VVAR T_EQUAL num
    | T_VVAR T_EQUAL num letter
    | T_VCOMBINE T_EQUAL vcomb_begin vcomb_value
    | T_USEACCS T_EQUAL letter useaccs_qual
    | T_MEASNUM T_EQUAL letter
    | T_MEASNUM T_EQUAL T_EVERY num
    | T_PAD T_EQUAL signed_number
    | T_SHORTEN T_EQUAL number
    | T_SHORTEN T_EQUAL number T_COMMA number
    | T_SHORTEN T_EQUAL number T_COMMA number T_COMMA num T_COMMA num
    | T_PSVAR T_EQUAL pagesize opt_orientation
    | T_SCORESEP T_EQUAL number
    | T_SCORESEP T_EQUAL number T_COMMA number
    | T_SCOREPAD T_EQUAL signed_number
    | T_SCOREPAD T_EQUAL signed_number T_COMMA signed_number
    | T_REPEATDOTS T_EQUAL T_STANDARD
    | T_REPEATDOTS T_EQUAL T_ALL
    | T_CLEFVAR T_EQUAL T_CLEF
    | T_TIMEUNIT T_EQUAL timeunit_begin time_val
    | T_SWINGUNIT T_EQUAL
    | T_SWINGUNIT T_EQUAL time_val
    | T_ENDSTYLE T_EQUAL T_ENDTYPE
    | T_ENDSTYLE T_EQUAL T_BLOCKHEAD
    | T_REH_STYLE T_EQUAL T_REHTYPE
    | T_PEDSTYLE T_EQUAL T_LINE
    | T_PEDSTYLE T_EQUAL T_PEDSTAR
    | T_PEDSTYLE T_EQUAL T_ALT T_PEDSTAR
    | T_TUNINGVAR T_EQUAL T_TUNINGTYPE
    | T_TRANSPOSE T_EQUAL updown T_XPOS_INT num
    | T_UNSET unset_param
    | T_VISVAR T_EQUAL letter
    | T_VISVAR T_EQUAL T_WHEREUSED
    | T_KEY T_EQUAL num key_acc opt_keymode
    | T_KEY T_EQUAL pitch opt_keyacc opt_keymode
    | T_STAFFLINES T_EQUAL num
    | T_STAFFLINES T_EQUAL num T_LET_N
    | T_STAFFLINES T_EQUAL num T_DRUM
    | T_STAFFLINES T_EQUAL T_TAB
    | T_STAFFLINES T_EQUAL T_TAB T_LPAREN tab_strings T_RPAREN
    | T_RANGELISTVAR T_EQUAL staffset_begin staffset_list
    | T_BARSTLISTVAR T_EQUAL barst_begin barst_list
    | T_RATNUMLISTVAR T_EQUAL beam_begin beam_list opt_rs
    | T_ORDER T_EQUAL order_begin order_list
    | T_TIME T_EQUAL tsig opt_tsig_vis
    | ps_kw T_EQUAL string
    | T_BBOX T_EQUAL signed_num T_COMMA signed_num T_COMMA signed_num T_COMMA signed_num
    | T_STEMOFFSET T_EQUAL signed_num T_COMMA signed_num
    ;

opt_str_star : %empty | string | T_STAR ;
vcomb_begin : %empty ;
vcomb_value : %empty | voice_list | voice_list T_VCOMBVAL ;
useaccs_qual : %empty | T_NONE | T_NONNAT | T_ALL ;
pagesize : T_PAGESIZE | pitch num ;
opt_orientation : %empty | T_ORIENTATION ;
timeunit_begin : %empty ;
updown : T_UP | T_DOWN ;
key_acc : T_SHARP | T_AMPERSAND | T_LET_N | T_LET_X | T_DBLFLAT ;
opt_keyacc : %empty | key_acc ;
opt_keymode : %empty | T_XPOS_INT ;
tab_strings : tab_string | tab_strings tab_string ;
tab_string : pitch opt_keyacc opt_ticks opt_tab_octave ;
opt_ticks : %empty | T_TICKS ;
opt_tab_octave : %empty | num ;
staffset_begin : %empty ;
staffset_list : %empty | staffset_items ;
staffset_items : staffset_item | staffset_items T_COMMA staffset_item ;
staffset_item : num opt_range_end opt_labels ;
opt_range_end : %empty | T_DASH num ;
opt_labels : %empty | T_LPAREN string T_RPAREN | T_LPAREN string T_COMMA string T_RPAREN ;
barst_begin : %empty ;
barst_list : %empty | barst_items ;
barst_items : barst_item | barst_items T_COMMA barst_item ;
barst_item : num opt_range_end ;
beam_begin : %empty ;
beam_list : %empty | beam_items ;
beam_items : beam_item | beam_items T_COMMA beam_item ;
beam_item : time_val | T_LPAREN subbeam_begin subbeam_items T_RPAREN ;
subbeam_begin : %empty ;
subbeam_items : time_val | subbeam_items T_COMMA time_val ;
opt_rs : %empty | T_LET_R | T_LET_S | T_LET_R T_LET_S | T_LET_S T_LET_R ;
order_begin : %empty ;
order_list : order_item | order_list T_COMMA order_item | order_list T_AMPERSAND order_item ;
order_item : T_MUSSYM | T_OCTAVE | T_MODIFIER | T_OTHERTEXT | T_LYRICS | T_ENDING | T_REHEARSAL | T_PEDAL ;
tsig : tsig_alt | tsig tsig_alt ;
tsig_alt : tsig_frac | tsig_alt T_PLUS tsig_frac ;
tsig_frac : T_CUT | T_COMMON | T_MULTIWHOLE | tsig_nums T_SLASH num | tsig_nums T_PLUS T_MULTIWHOLE ;
tsig_nums : num | tsig_nums T_PLUS num ;
opt_tsig_vis : %empty | letter ;
ps_kw : T_POSTSCRIPT ;
unset_param
    : T_NUMVAR | T_FNUMVAR | T_2FNUMVAR | T_YESNOVAR | T_FONTVAR | T_FAMILY
    | T_STRVAR | T_OPTSTRVAR | T_KEYMAPVAR | T_RANGELISTVAR | T_BARSTLISTVAR
    | T_RATNUMLISTVAR | T_FIRSTPAGE | T_SCORESEP | T_SCOREPAD | T_TIME
    | T_ENDSTYLE | T_MEASNUM | T_REH_STYLE | T_TUNINGVAR | T_VISVAR
    | T_STAFFLINES | T_VVAR | T_VCOMBINE | T_KEY | T_TRANSPOSE | T_USEACCS
    | T_CLEFVAR | T_REPEATDOTS | T_ORDER | T_PEDSTYLE | T_PAD | T_SHORTEN
    | T_INPUTDIR | T_TIMEUNIT | T_SWINGUNIT | T_UNITS | T_PSVAR
    ;

/* ---------------- time values ---------------- */
time_val : time_item opt_meas | T_LET_M ;
time_item : basic_time dots extra_times ;
opt_meas : %empty | T_LET_M ;
basic_time : num | T_MULTIWHOLE ;
dots : %empty | dots T_DOT ;
extra_times : %empty | extra_times add_sign extra_basic dots ;
add_sign : T_PLUS | T_DASH ;
extra_basic : num | T_MULTIWHOLE ;

/* ---------------- staff and voice lists ---------------- */
staff_list : staff_range | staff_list T_COMMA staff_range ;
staff_range : num | num T_DASH num ;
voice_list : voice_range | voice_list T_COMMA voice_range ;
voice_range : num | num T_DASH num ;
sv_plain : sv_item | sv_plain T_AMPERSAND sv_amp sv_item ;
sv_amp : %empty ;
sv_item : staff_list opt_voice_list ;
opt_voice_list : %empty | voice_list ;
map_list : map | map_list map ;
map : T_LBRACKET map_begin map_items T_RBRACKET ;
map_begin : %empty ;
map_items : map_item | map_items T_SEMICOLON map_item ;
map_item : staff_list opt_voice_list ;
ps_staffs : T_ALL | ps_items ;
ps_items : ps_item | ps_items T_COMMA ps_item ;
ps_item : num | num T_DASH num | num T_AMPERSAND num ;

/* ---------------- music input ---------------- */
music_input : noteinfo T_NEWLINE ;
noteinfo
    : line_begin sv_spec T_COLON line_colon group_list
    | T_MULTIREST num opt_semi
    | lyricinfo
    ;
line_begin : %empty ;
line_colon : %empty ;
sv_spec : sv_plain | map_list ;
group_list : group_item | group_list group_item ;
group_item : group | tuplet ;
tuplet : T_LBRACE tup_begin tup_groups T_RBRACE tup_close opt_place num tup_qual tup_time T_SEMICOLON ;
tup_begin : %empty ;
tup_close : %empty ;
tup_groups : group | tup_groups group ;
tup_qual : %empty | letter | T_NUM ;
tup_time : %empty | T_COMMA time_val ;

group : mid_changes group_begin brackets time_opt content after_opt T_SEMICOLON ;
group_begin : %empty ;
mid_changes : %empty | mid_changes mid_change ;
mid_change : T_L_DBLANGLE mid_ctx mid_items T_R_DBLANGLE ;
mid_ctx : T_SCORE | T_STAFF | T_VOICE ;
mid_items : mid_item | mid_items T_SEMICOLON mid_item ;
mid_item
    : T_CLEFVAR T_EQUAL T_CLEF
    | T_NUMVAR T_EQUAL signed_num
    | T_YESNOVAR T_EQUAL letter
    | mid_other T_EQUAL mid_value
    ;
mid_other : T_FNUMVAR | T_FONTVAR | T_FAMILY | T_STRVAR | T_VVAR | T_KEY | T_TIME | T_VISVAR | T_STAFFLINES ;
mid_value : signed_number | letter | string | T_FONT | T_FFAMILY | num key_acc | T_CLEF ;

brackets
    : %empty
    | T_LBRACKET T_DASH T_RBRACKET
    | bracket_seq
    ;
bracket_seq : bracket opt_ellipsis | bracket_seq more_brackets bracket ;
more_brackets : %empty ;
opt_ellipsis : %empty | T_DOT T_DOT T_DOT ;
bracket : T_LBRACKET brack_items T_RBRACKET ;
brack_items : brack_item | brack_items T_SEMICOLON brack_item ;
brack_item
    : %empty
    | T_WITH with_begin marks
    | T_EQUAL tag
    | T_CUE | T_GRACE | T_DIAM | T_XNOTE | T_UP | T_DOWN
    | T_PAD signed_number
    | T_FNUMVAR signed_num
    | T_HO T_PLUS
    | T_HO T_DASH
    | T_HO number
    | T_HO T_PLUS number
    | T_HO T_DASH number
    | T_HS string
    | T_LEN number
    | T_SLASHMARK num
    ;
with_begin : %empty ;
marks : mark | marks T_COMMA mark ;
mark : string | T_DOT | T_DASH | T_R_ANGLE | T_HAT ;

time_opt : %empty | time_val ;

content
    : note_list cross_opt
    | special_begin opts_ne
    | rest_kind opts
    ;
special_begin : %empty ;
rest_kind : T_LET_R | T_LET_S | T_LET_U T_LET_S | T_RPT ;
opts : %empty | opts note_opt ;
opts_ne : note_opt | opts_ne note_opt ;
cross_opt : %empty | T_WITH cross_begin note_list T_PLACE ;
cross_begin : %empty ;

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
    | notes_ne note_opt
    ;
paren_note : T_LPAREN note_body T_RPAREN ;
note_body : note_pre note_fin opt_bend ;
note_trick : note_pre T_LPAREN pitch ;
note_pre
    : note_start
    | note_start accs
    | note_start accs T_TICKS
    | note_start T_TICKS
    | note_start octave
    | note_start octave accs
    | note_start accs octave
    | note_start accs T_TICKS octave
    | note_start T_TICKS octave
    ;
note_start : pitch ;
note_fin
    : %empty
    | T_LPAREN accs T_RPAREN opt_octave
    | T_LPAREN octave T_RPAREN
    ;
opt_bend : %empty | string ;
accs : acc | accs acc ;
acc : T_SHARP | T_AMPERSAND | T_LET_N | T_LET_X | T_DBLFLAT | T_LBRACE string T_RBRACE ;
octave : num | minuses | pluses ;
minuses : T_DASH | minuses T_DASH ;
pluses : T_PLUS | pluses T_PLUS ;
opt_octave : %empty | octave ;
kw_note : T_BARTYPE | T_GRACE | T_ENDTYPE | T_PARATYPE | T_RANGELISTVAR | T_CLEF | T_USEACCS ;

note_opt
    : T_QUESTION
    | T_TILDE opt_dir opt_tovoice
    | T_EQUAL tag
    | T_HAT pitch opt_octave
    | T_HAT T_SLASH
    | T_HS string
    | T_L_ANGLE slur_begin slur_targets T_R_ANGLE opt_dir opt_tovoice
    ;
slur_begin : %empty ;
slur_targets : %empty | slur_targets slur_target ;
slur_target : pitch opt_octave | T_NOWHERE_SLIDE ;
opt_tovoice : %empty | T_TO T_VOICE num ;

after_opt : %empty | after_list ;
after_list : after_attr | after_list T_COMMA after_attr ;
after_attr
    : T_BM
    | T_BM T_WITH T_STAFF T_PLACE
    | T_ESBM
    | T_EBM
    | T_SLOPE signed_number
    | T_ALT num
    | T_PH opt_place
    | T_EPH
    | T_SLUR opt_dir opt_tovoice
    | T_TIE opt_dir opt_tovoice
    ;

/* ---------------- lyrics ---------------- */
lyricinfo : T_LYRICS lyr_parts opt_using T_COLON lyr_times verses ;
lyr_parts : lyr_first | lyr_parts T_SEMICOLON opt_place lyr_place ps_staffs ;
lyr_first : opt_place lyr_begin ps_staffs ;
lyr_begin : %empty ;
lyr_place : %empty ;
opt_using : %empty | T_USING num | T_USING num num ;
lyr_times : %empty | lyr_tlist ;
lyr_tlist : lyr_titem | lyr_tlist lyr_titem ;
lyr_titem
    : syl_begin time_opt opt_s T_SEMICOLON
    | T_LBRACE tup_begin lyr_tlist T_RBRACE tup_close num tup_time T_SEMICOLON
    ;
syl_begin : %empty ;
opt_s : %empty | T_LET_S ;
verses : verse | verses verse ;
verse : string T_SEMICOLON | T_LBRACKET verse_spec T_RBRACKET string T_SEMICOLON ;
verse_spec : verse_item | verse_spec T_COMMA verse_item ;
verse_item : num | num T_DASH num | letter ;

/* ---------------- stuff and rolls ---------------- */
directive : stuff_info | roll_cmd ;
stuff_info : stuff_header T_COLON stuff_items ;
stuff_header
    : stuff_kind opt_size opt_modifier opt_place stuff_begin ps_staffs opt_dist opt_align
    | opt_linetype T_PHRASE opt_size opt_place stuff_begin ps_staffs opt_dist
    | T_MIDI midi_begin midi_staffs
    ;
stuff_begin : %empty ;
midi_begin : %empty ;
stuff_kind : opt_family T_FONT | T_L_ANGLE | T_R_ANGLE | T_PEDAL | T_MUSSYM | T_OCTAVE ;
opt_modifier : %empty | T_MODIFIER ;
midi_staffs : T_ALL | sv_plain ;
opt_dist : %empty | dist_name signed_number opt_exclam ;
dist_name : T_FNUMVAR | T_NUMVAR ;
opt_exclam : %empty | T_EXCLAM ;
opt_align : %empty | T_ALIGN num ;
stuff_items : stuff_item | stuff_items stuff_item ;
stuff_item : number stuff_beat opt_gback opt_steps opt_stuffstr opt_til T_SEMICOLON ;
stuff_beat : %empty ;
opt_gback : %empty | T_LPAREN T_DASH num T_RPAREN ;
opt_steps : %empty | T_LBRACKET T_PLUS number T_RBRACKET | T_LBRACKET T_DASH number T_RBRACKET ;
opt_stuffstr : %empty | string | T_STAR ;
opt_til
    : %empty
    | T_TIL number opt_gback opt_steps
    | T_TIL number T_LET_M
    | T_TIL number T_LET_M T_PLUS number opt_gback opt_steps
    ;
roll_cmd : T_ROLL roll_dir num opt_rollvoice opt_rollto T_COLON roll_beats ;
roll_dir : %empty | T_UP | T_DOWN ;
opt_rollvoice : %empty | num ;
opt_rollto : %empty | T_TO num opt_rollvoice ;
roll_beats : number T_SEMICOLON | roll_beats number T_SEMICOLON ;

/* ---------------- other directives ---------------- */
os_directive : barinfo | line_cmd | curve_cmd | feed_cmd | print_cmd ;

barinfo : opt_linetype opt_precbar T_BARTYPE bar_em_start em_list bar_made bar_opts ;
bar_em_start : %empty ;
bar_made : %empty ;
opt_precbar : %empty | T_LPAREN opt_linetype T_BARTYPE T_RPAREN ;
em_list : %empty | em_list T_EM_BEGIN music_input T_EM_END ;
bar_opts : %empty | bar_opts bar_opt ;
bar_opt
    : T_PAD signed_number
    | T_EQUAL tag
    | T_ENDING string
    | T_ENDENDING
    | T_HIDECHANGES
    | T_MNUM T_EQUAL num
    | T_LET T_EQUAL string
    | T_NUM T_EQUAL num
    | T_REHEARSAL title_font reh_mark opt_dist
    ;
reh_mark : string | T_MNUM | T_NUM | T_LET ;

line_cmd : opt_linetype T_LINE line_begin_rec location T_TO location opt_linelabel ;
line_begin_rec : %empty ;
opt_linelabel : %empty | T_WITH title_font string ;
curve_cmd : opt_linetype T_CURVE curve_begin location T_TO location curve_rest ;
curve_begin : %empty ;
curve_rest : curve_tos | T_BULGE bulges ;
curve_tos : T_TO location | curve_tos T_TO location ;
bulges : signed_number | bulges T_COMMA signed_number ;

location : T_LPAREN loc_begin expr T_COMMA loc_mid expr T_RPAREN ;
loc_begin : %empty ;
loc_mid : %empty ;
expr : expr T_ADDSUB_OP term | term ;
term : term T_MULDIV_OP factor | factor ;
factor : T_ADDSUB_OP factor | primary ;
primary
    : T_LPAREN expr T_RPAREN
    | number
    | T_1ARG_FUNC T_LPAREN expr T_RPAREN
    | T_2ARG_FUNC T_LPAREN expr T_COMMA expr T_RPAREN
    | tag T_DOT letter
    | T_TIME number
    ;

feed_cmd : T_SCOREFEED feed_begin margins ;
feed_begin : %empty ;
margins : %empty | margins margin ;
margin : dist_name opt_equal opt_sign margin_val ;
opt_equal : %empty | T_EQUAL ;
opt_sign : %empty | T_PLUS | T_DASH ;
margin_val : number | T_AUTO ;

print_cmd : T_PRINTTYPE opt_printloc string | ps_kw opt_printloc string ;
opt_printloc : %empty | location | T_NL ;

title_cmd : T_TITLE title_font title_strings opt_semi T_NEWLINE ;
title_strings : string | string string | string string string ;
para_cmd : opt_paratype T_PARAGRAPH title_font string opt_semi T_NEWLINE ;
opt_paratype : %empty | T_PARATYPE ;

/* ---------------- definitions contexts ---------------- */
stringpair : string string ;
acc_entry : string T_ALL acc_factor | string acc_letters ;
acc_letters : pitch acc_factor | acc_letters pitch acc_factor ;
acc_factor
    : number
    | number T_SLASH number
    | T_MULTIWHOLE
    | T_PLUS number T_CENTS
    | T_DASH number T_CENTS
    ;
control_item : T_SAVEPARMS strtok | T_RESTOREPARMS strtok ;

%%
