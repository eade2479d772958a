%{
// Grammar of the qev input language.  This first version only declares the
// tokens the scanner returns and accepts lines of tokens; the full grammar
// replaces the rules below.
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

items
    : /* empty */
    | items item
    ;

item
    : T_NEWLINE
    | error T_NEWLINE
        { yyerrok; }
    ;

%%
