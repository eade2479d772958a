// Constants shared by every pass: limits, record codes, positions, bar and
// line types, context bits, places, directions, parameter indexes and the
// small codes that the main-list, group, note and stuff records hold.
#pragma once

constexpr int YES = 1;
constexpr int NO = 0;

// Limits of the store and of the records.
constexpr int MAXSTAFFS = 40;   // staffs 1..40
constexpr int MAXVOICES = 3;    // voices 1..3 of a staff
constexpr int NUMFLDS = 115;    // parameter indexes 0..114
constexpr int NUMCTYPE = 13;    // entries of a coordinate array

// Coordinate array indexes: relative, then absolute, then inches per whole.
constexpr int RX = 0;
constexpr int RY = 1;
constexpr int RN = 2;
constexpr int RS = 3;
constexpr int RE = 4;
constexpr int RW = 5;
constexpr int AX = 6;
constexpr int AY = 7;
constexpr int AN = 8;
constexpr int AS = 9;
constexpr int AE = 10;
constexpr int AW = 11;
constexpr int INCHPERWHOLE = 12;

// Main-list record codes (MAINLL.str).
constexpr int S_SSV = 0;
constexpr int S_FEED = 1;
constexpr int S_CLEFSIG = 2;
constexpr int S_PRHEAD = 3;
constexpr int S_CHHEAD = 4;
constexpr int S_STAFF = 5;
constexpr int S_LINE = 6;
constexpr int S_CURVE = 7;
constexpr int S_BAR = 8;
constexpr int S_BLOCKHEAD = 9;

// Place of an item in a run of beamed groups, tuplets, rolls or endings.
constexpr int NOITEM = 0;
constexpr int STARTITEM = 1;
constexpr int INITEM = 2;
constexpr int ENDITEM = 3;
constexpr int LONEITEM = 4;

// Bar types (BAR.bartype, BAR.precbartype).
constexpr int INVISBAR = 0;
constexpr int SINGLEBAR = 1;
constexpr int DOUBLEBAR = 2;
constexpr int REPEATSTART = 3;
constexpr int REPEATEND = 4;
constexpr int REPEATBOTH = 5;
constexpr int ENDBAR = 6;
constexpr int RESTART = 7;

// Line types of lines, curves, bars, ties and slurs.
constexpr int LINE_NORMAL = 0;
constexpr int LINE_MEDIUM = 1;
constexpr int LINE_WIDE = 2;
constexpr int LINE_WAVY = 3;
constexpr int LINE_DOTTED = 4;
constexpr int LINE_DASHED = 5;

// Context bits: the context of an SSV, the parser's Context, check masks.
constexpr int C_HEADER = 1;
constexpr int C_FOOTER = 2;
constexpr int C_HEADER2 = 4;
constexpr int C_FOOTER2 = 8;
constexpr int C_TOP = 16;
constexpr int C_BOTTOM = 32;
constexpr int C_TOP2 = 64;
constexpr int C_BOTTOM2 = 128;
constexpr int C_BLOCK = 256;
constexpr int C_SCORE = 512;
constexpr int C_STAFF = 1024;
constexpr int C_VOICE = 2048;
constexpr int C_MUSIC = 4096;
constexpr int C_GRIDS = 8192;
constexpr int C_HEADSHAPES = 16384;
constexpr int C_SYMBOL = 32768;
constexpr int C_KEYMAP = 65536;
constexpr int C_ACCIDENTALS = 131072;
constexpr int C_CONTROL = 262144;

// Places (of stuff, lyrics, ranges, phrase marks, tuplet sides, markorder).
constexpr int PL_ABOVE = 0;
constexpr int PL_BELOW = 1;
constexpr int PL_BETWEEN = 2;
constexpr int PL_UNKNOWN = 3;

// Directions of stems, ties, slurs and rolls.
constexpr int UNKNOWN = 0;
constexpr int UP = 1;
constexpr int DOWN = 2;

// Cross-staff stems and beams.
constexpr int CS_SAME = 0;
constexpr int CS_ABOVE = 1;
constexpr int CS_BELOW = 2;

// "Not given" values of groups.
constexpr int NOTSET = 11111;  // restdist, sylposition
constexpr int NOCLEF = -99;    // clef before a group

// GRPSYL kind, content, value and size.
constexpr int GROUP = 0;
constexpr int SYLLABLE = 1;
constexpr int NOTES = 0;
constexpr int REST = 1;
constexpr int SPACE = 2;
constexpr int NORMAL = 0;   // grpvalue, grpsize, notesize
constexpr int ZERO = 1;     // grpvalue of a grace group
constexpr int SMALL = 1;    // grpsize, notesize: cue size

// Horizontal offset of a group (ho_usage).
constexpr int HO_NONE = 0;
constexpr int HO_LEFT = 1;
constexpr int HO_RIGHT = 2;
constexpr int HO_VALUE = 3;

// Tuplet number printing (printtup).
constexpr int PRINTTUP_NO = 0;
constexpr int PRINTTUP_DEFAULT = 1;
constexpr int PRINTTUP_YES = 2;
constexpr int PRINTTUP_NUM = 3;

// How a distance was given (BAR.dist_usage, STUFF.dist_usage).
constexpr int SD_NONE = 0;
constexpr int SD_DIST = 1;
constexpr int SD_FORCE = 2;

// Rehearsal mark kinds (BAR.reh_type).
constexpr int REH_NONE = 0;
constexpr int REH_STRING = 1;
constexpr int REH_NUM = 2;
constexpr int REH_LET = 3;
constexpr int REH_MNUM = 4;
constexpr int REH_BAR_MNUM = 5;

// Justification of print items (PRINTDATA.justifytype).
constexpr int J_LEFT = 1;
constexpr int J_RIGHT = 2;
constexpr int J_CENTER = 3;
constexpr int J_NONE = 4;
constexpr int J_RAGGED = 5;
constexpr int J_PARAGRAPH = 6;

// Coordinate expression operations (EXPR.op): bit 16 two operands, bit 32 one.
constexpr int OP_ADD = 16;
constexpr int OP_SUB = 17;
constexpr int OP_MUL = 18;
constexpr int OP_DIV = 19;
constexpr int OP_MOD = 20;
constexpr int OP_ATAN2 = 21;
constexpr int OP_HYPOT = 22;
constexpr int OP_SQRT = 32;
constexpr int OP_SIN = 33;
constexpr int OP_COS = 34;
constexpr int OP_TAN = 35;
constexpr int OP_ASIN = 36;
constexpr int OP_ACOS = 37;
constexpr int OP_ATAN = 38;
constexpr int OP_FLOAT = 64;
constexpr int OP_TAG_REF = 65;
constexpr int OP_TIME_OFFSET = 66;
constexpr int OP_BINARY = 16;   // bit of the two-operand operations
constexpr int OP_UNARY = 32;    // bit of the one-operand operations

// Stuff item kinds (STUFF.stuff_type).
constexpr int ST_ROM = 0;
constexpr int ST_BOLD = 1;
constexpr int ST_ITAL = 2;
constexpr int ST_BOLDITAL = 3;
constexpr int ST_CRESC = 4;
constexpr int ST_DECRESC = 5;
constexpr int ST_MUSSYM = 6;
constexpr int ST_PEDAL = 7;
constexpr int ST_TIESLUR = 8;
constexpr int ST_TABSLUR = 9;
constexpr int ST_BEND = 10;
constexpr int ST_PHRASE = 11;
constexpr int ST_OCTAVE = 12;
constexpr int ST_MIDI = 13;

// Text modifiers of stuff items (STUFF.modifier).
constexpr int MOD_NONE = 0;
constexpr int MOD_CHORD = 1;
constexpr int MOD_ANALYSIS = 2;
constexpr int MOD_FIGBASS = 3;
constexpr int MOD_DYN = 4;

// Bytes of a time-signature string (SSV.timerep) besides the numbers 1..99.
constexpr int TSR_CUT = 0x64;
constexpr int TSR_COMMON = 0x65;
constexpr int TSR_SLASH = 0x66;
constexpr int TSR_ADD = 0x67;
constexpr int TSR_ALTERNATING = 0x68;

// Coordinate type bits (COORD_INFO.flags).
constexpr int CT_BUILTIN = 1;
constexpr int CT_GRPSYL = 2;
constexpr int CT_BAR = 4;
constexpr int CT_NOTE = 8;
constexpr int CT_INVISIBLE = 0x80;

// Mark kinds: the second index of markorder.
constexpr int MK_MUSSYM = 0;
constexpr int MK_OCTAVE = 1;
constexpr int MK_DYN = 2;
constexpr int MK_OTHERTEXT = 3;
constexpr int MK_CHORD = 4;
constexpr int MK_LYRICS = 5;
constexpr int MK_ENDING = 6;
constexpr int MK_REHEARSAL = 7;
constexpr int MK_PEDAL = 8;
constexpr int NUM_MARK = 9;     // mark kinds
constexpr int NUM_PLACE = 3;    // places of markorder (above, below, between)

// Voice schemes (vscheme).
constexpr int V_1 = 0;
constexpr int V_2OPSTEM = 1;
constexpr int V_2FREESTEM = 2;
constexpr int V_3OPSTEM = 3;
constexpr int V_3FREESTEM = 4;

// Qualifiers of vcombine: how far the voices' notes may meet or cross.
constexpr int VC_NOOVERLAP = 0;
constexpr int VC_SHAREONE = 1;
constexpr int VC_OVERLAP = 2;
constexpr int VC_RESTSONLY = 3;

// Clef stored for tablature staffs only.
constexpr int TABCLEF = -1;

// Octave codes of notes and slur targets while parsing.
constexpr int IN_UPWARD = 101;
constexpr int IN_DOWNWARD = 102;
constexpr int OUT_UPWARD = 103;
constexpr int OUT_DOWNWARD = 104;
constexpr int UNSPEC_OCTAVE = 105;
constexpr int USE_DFLT_OCTAVE = 105;

// Fret of a tablature note that has none.
constexpr int NOFRET = 100;

// Parameter indexes: the used flag, the scanner's keyword value, the
// argument of svpath/vvpath and of parm_name.  66..68 name no parameter.
constexpr int SCALE = 0;
constexpr int UNITS = 1;
constexpr int PAGEHEIGHT = 2;
constexpr int PAGEWIDTH = 3;
constexpr int PANELSPERPAGE = 4;
constexpr int MAXSCORES = 5;
constexpr int MAXMEASURES = 6;
constexpr int SLASHESBETWEEN = 7;
constexpr int TOPMARGIN = 8;
constexpr int BOTTOMMARGIN = 9;
constexpr int LEFTMARGIN = 10;
constexpr int RIGHTMARGIN = 11;
constexpr int FLIPMARGINS = 12;
constexpr int INDENTRESTART = 13;
constexpr int RESTCOMBINE = 14;
constexpr int FIRSTPAGE = 15;
constexpr int STAFFS = 16;
constexpr int MINSCSEP = 17;        // scoresep minimum
constexpr int MAXSCSEP = 18;        // scoresep maximum
constexpr int MINSCPAD = 19;        // scorepad minimum
constexpr int MAXSCPAD = 20;        // scorepad maximum
constexpr int BRACE = 21;
constexpr int BRACKET = 22;
constexpr int BARSTYLE = 23;
constexpr int TIME = 24;
constexpr int DIVISION = 25;
constexpr int ENDINGSTYLE = 26;
constexpr int GRIDSATEND = 27;
constexpr int MEASNUM = 28;
constexpr int MEASNUMFONTFAMILY = 29;
constexpr int MEASNUMFONT = 30;
constexpr int MEASNUMSIZE = 31;
constexpr int MEASNUMSTYLE = 32;
constexpr int BRACKETREPEATS = 33;
constexpr int PACKFACT = 34;
constexpr int PACKEXP = 35;
constexpr int LEFTSPACE = 36;
constexpr int WARN = 37;
constexpr int PRINTKEYMAP = 38;
constexpr int A4FREQ = 39;
constexpr int TUNING = 40;
constexpr int ACCTABLE = 41;
constexpr int STAFFSCALE = 42;
constexpr int VISIBLE = 43;
constexpr int STAFFLINES = 44;
constexpr int GRIDSWHEREUSED = 45;
constexpr int GRIDSCALE = 46;
constexpr int GRIDFRET = 47;
constexpr int MINGRIDHEIGHT = 48;
constexpr int NUMBERMRPT = 49;
constexpr int PRINTMULTNUM = 50;
constexpr int RESTSYMMULT = 51;
constexpr int VSCHEME = 52;
constexpr int VCOMBINE = 53;
constexpr int KEY = 54;
constexpr int CANCELKEY = 55;
constexpr int TRANSPOSE = 56;
constexpr int ADDTRANSPOSE = 57;
constexpr int USEACCS = 58;
constexpr int CARRYACCS = 59;
constexpr int CLEF = 60;
constexpr int REHSTYLE = 61;
constexpr int REPEATDOTS = 62;
constexpr int FONTFAMILY = 63;
constexpr int FONT = 64;
constexpr int SIZE = 65;
constexpr int LYRICSFONTFAMILY = 69;
constexpr int LYRICSFONT = 70;
constexpr int LYRICSSIZE = 71;
constexpr int LYRICSALIGN = 72;
constexpr int SYLPOSITION = 73;
constexpr int MINALIGNSCALE = 74;
constexpr int STAFFSEP = 75;
constexpr int STAFFPAD = 76;
constexpr int ABOVEORDER = 77;
constexpr int BELOWORDER = 78;
constexpr int BETWEENORDER = 79;
constexpr int PEDSTYLE = 80;
constexpr int CHORDDIST = 81;
constexpr int DIST = 82;
constexpr int DYNDIST = 83;
constexpr int LYRICSDIST = 84;
constexpr int LABEL = 85;
constexpr int LABEL2 = 86;
constexpr int LABELKEYMAP = 87;
constexpr int ENDINGKEYMAP = 88;
constexpr int REHEARSALKEYMAP = 89;
constexpr int DEFAULTKEYMAP = 90;
constexpr int WITHKEYMAP = 91;
constexpr int TEXTKEYMAP = 92;
constexpr int LYRICSKEYMAP = 93;
constexpr int BEAMSTYLE = 94;
constexpr int BEAMSLOPE = 95;
constexpr int PAD = 96;
constexpr int STEMLEN = 97;
constexpr int BEAMSHORTEN = 98;     // stemshorten for beamed notes
constexpr int MAXPROTRUDE = 99;     // stemshorten maximum protruding shortening
constexpr int BEGPROTRUDE = 100;    // stemshorten protruding begin steps
constexpr int ENDPROTRUDE = 101;    // stemshorten protruding end steps
constexpr int DEFOCT = 102;
constexpr int NOTEINPUTDIR = 103;
constexpr int TIMEUNIT = 104;
constexpr int SWINGUNIT = 105;
constexpr int WITHFONTFAMILY = 106;
constexpr int WITHFONT = 107;
constexpr int WITHSIZE = 108;
constexpr int ALIGNRESTS = 109;
constexpr int RELEASE = 110;
constexpr int ONTHELINE = 111;
constexpr int TABWHITEBOX = 112;
constexpr int NOTEHEADS = 113;
constexpr int EMPTYMEAS = 114;
