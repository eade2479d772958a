// The parameter record SSV and the parameter store: the fixed records
// Score, Staff and Voice that hold the values in force where a pass stands,
// their defaults, applying records, inherited lookups, and saving and
// replaying states.
#pragma once

#include "core/defines.h"
#include "core/rational.h"

struct KEYMAP;
struct MAINLL;

// One staff range of a brace or bracket, with its labels (internal strings).
struct STAFFSET {
    short top = 0;
    short bottom = 0;
    char *label = nullptr;
    char *label2 = nullptr;
};

// One range of staffs whose bar lines are joined (barstyle).
struct TOP_BOT {
    short top = 0;
    short bottom = 0;
};

// One string of a tablature staff, from the top string down.
struct STRINGINFO {
    char letter = 0;        // pitch letter a..g
    char accidental = 0;    // '#', '&' or 0
    short nticks = 0;       // ' marks that tell strings of one name apart
    short octave = 0;
};

// The standard guitar tuning of stafflines=tab, top string first.
extern const STRINGINFO Guitar[6];

// One item of an additive time value (negative items are subtracted).
struct TIMELIST {
    RATIONAL fulltime;
    TIMELIST *next = nullptr;
};

// A parameter record.  In records of the main list used[i] says whether
// parameter i is given (1), unset (2) or absent (0); in the fixed records
// Staff and Voice, 1 means "this level holds a value in force".
struct SSV {
    int context = 0;            // C_SCORE, C_STAFF, C_VOICE (or another context bit)
    short staffno = 0;          // 1..40 for staff and voice records
    short voiceno = 0;          // 1..3 for voice records
    char used[NUMFLDS] = {};
    short saved_ssv_index = 0;  // only shown by the dump of control records

    // Parameter fields, in the order asgnssv applies them.
    float scale = 0;                    // 0 scale
    int units = 0;                      // 1 units: 0 inches, 1 cm
    float pageheight = 0;               // 2 (of one panel)
    float pagewidth = 0;                // 3 (of one panel)
    short panelsperpage = 0;            // 4
    short slashesbetween = 0;           // 7
    short maxscores = 0;                // 5
    short maxmeasures = 0;              // 6
    float topmargin = 0;                // 8
    float botmargin = 0;                // 9
    float leftmargin = 0;               // 10
    float rightmargin = 0;              // 11
    short flipmargins = 0;              // 12
    short indentrestart = 0;            // 13
    short restcombine = 0;              // 14: -1 not set
    short firstpage = 0;                // 15: 0 not set
    short firstside = 0;                // 15: 0 none, 1 leftpage, 2 rightpage
    short staffs = 0;                   // 16
    float minscsep = 0;                 // 17
    float maxscsep = 0;                 // 18
    float minscpad = 0;                 // 19
    float maxscpad = 0;                 // 20
    short nbrace = 0;                   // 21
    STAFFSET *bracelist = nullptr;
    short nbrack = 0;                   // 22
    STAFFSET *bracklist = nullptr;
    short nbarst = 0;                   // 23
    TOP_BOT *barstlist = nullptr;
    short timenum = 0;                  // 24
    short timeden = 0;
    const char *timerep = nullptr;      // time-signature bytes
    short timevis = 0;                  // 0 not printed, 1 normal, 2 alternating
    RATIONAL time;                      // measure length
    short division = 0;                 // 25
    short endingstyle = 0;              // 26: 0 top, 1 barred, 2 grouped
    short gridsatend = 0;               // 27
    short measnum = 0;                  // 28: 0 none, N every N, 10001 y
    short measnumfamily = 0;            // 29
    short measnumfont = 0;              // 30
    short measnumsize = 0;              // 31
    short measnumstyle = 0;             // 32: 0 plain, 1 boxed, 2 circled
    short bracketrepeats = 0;           // 33
    float packfact = 0;                 // 34
    float packexp = 0;                  // 35
    float leftspace = 0;                // 36
    float leftmax = 0;                  // 36
    short warn = 0;                     // 37
    KEYMAP *printkeymap = nullptr;      // 38
    float a4freq = 0;                   // 39
    short tuning = 0;                   // 40: 0 equal, 1 pythagorean, 2 meantone
    char *acctable = nullptr;           // 41: accidentals context name
    float staffscale = 0;               // 42
    short stafflines = 0;               // 44
    STRINGINFO *strinfo = nullptr;      // 44: non-NULL on a tablature staff
    short showclef = 0;                 // 44: 0 none, 1 normal, 2 drum
    short gridswhereused = 0;           // 45
    float gridscale = 0;                // 46
    short gridfret = 0;                 // 47
    short mingridheight = 0;            // 48
    short numbermrpt = 0;               // 49
    short printmultnum = 0;             // 50
    short restsymmult = 0;              // 51
    short vscheme = 0;                  // 52: V_1 .. V_3FREESTEM
    short vcombine[MAXVOICES] = {};     // 53: voice numbers, 0 after the last
    short vcombinequal = 0;             // 53
    short sharps = 0;                   // 54: negative for flats
    short is_minor = 0;                 // 54
    short cancelkey = 0;                // 55
    short transtype = 0;                // 56
    short transnum = 0;                 // 56
    short addtranstype = 0;             // 57
    short addtransnum = 0;              // 57
    short useaccs = 0;                  // 58
    short carryaccs = 0;                // 59
    short clef = 0;                     // 60
    short rehstyle = 0;                 // 61
    short repeatdots = 0;               // 62
    short fontfamily = 0;               // 63
    short font = 0;                     // 64
    short size = 0;                     // 65
    short lyricsfamily = 0;             // 69
    short lyricsfont = 0;               // 70
    short lyricssize = 0;               // 71
    float lyricsalign = 0;              // 72
    short sylposition = 0;              // 73
    float minalignscale = 0;            // 74
    float staffsep = 0;                 // 75
    float staffpad = 0;                 // 76
    char markorder[NUM_PLACE][NUM_MARK] = {};  // 77..79: [place][mark kind] = level
    short pedstyle = 0;                 // 80
    float chorddist = 0;                // 81
    float dist = 0;                     // 82
    float dyndist = 0;                  // 83
    float lyricsdist = 0;               // 84
    char *label = nullptr;              // 85: internal string
    char *label2 = nullptr;             // 86: internal string
    KEYMAP *labelkeymap = nullptr;      // 87
    KEYMAP *endingkeymap = nullptr;     // 88
    KEYMAP *rehearsalkeymap = nullptr;  // 89
    KEYMAP *defaultkeymap = nullptr;    // 90
    KEYMAP *withkeymap = nullptr;       // 91
    KEYMAP *textkeymap = nullptr;       // 92
    KEYMAP *lyricskeymap = nullptr;     // 93
    short visible = 0;                  // 43 (applied after 93)
    short hidesilent = 0;               // 43: 1 for "whereused"
    short nbeam = 0;                    // 94
    RATIONAL *beamstlist = nullptr;
    short beamrests = 0;
    short beamspaces = 0;
    short nsubbeam = 0;
    RATIONAL *subbeamstlist = nullptr;
    float beamfact = 0;                 // 95
    float beammax = 0;                  // 95
    float pad = 0;                      // 96
    float stemlen = 0;                  // 97
    float beamshorten = 0;              // 98
    float maxprotrude = 0;              // 99
    short begprotrude = 0;              // 100
    short endprotrude = 0;              // 101
    short defoct = 0;                   // 102
    short noteinputdir = 0;             // 103
    RATIONAL timeunit;                  // 104
    TIMELIST *extra_time_p = nullptr;   // 104: further values of an additive unit
    RATIONAL swingunit;                 // 105: 0/1 no swing
    short withfamily = 0;               // 106
    short withfont = 0;                 // 107
    short withsize = 0;                 // 108
    short alignrests = 0;               // 109
    short release = 0;                  // 110
    short ontheline = 0;                // 111
    short tabwhitebox = 0;              // 112
    short noteheads[7] = {};            // 113: head-shape numbers
    char *emptymeas = nullptr;          // 114
};

// The store: values in force where the current pass stands.
extern SSV Score;
extern SSV Staff[MAXSTAFFS];              // element s-1 for staff s
extern SSV Voice[MAXSTAFFS][MAXVOICES];   // element [s-1][v-1]

extern int Ssvs_equal;          // 1 while the store equals the saved copy
extern int Ignore_staffscale;   // while 1, asgnssv leaves staffscale alone
extern int Vcombused;           // 1 once a vcombine names two or more voices
extern int Tuning_used;         // the input used a non-standard accidental or tuning

// The alternating time signature in force, which saveparms keeps with the
// store; the time statements and the bar lines move it on.
extern char *Alt_timesig_list;    // alternation in force, or NULL
extern char *Next_alt_timesig;    // where the next measure's alternative begins
extern short Tsig_visibility;     // visibility of the last `time` statement

extern const char Defmarkorder[NUM_MARK];   // default stacking level by mark kind
extern const char Dflt_timerep[];           // 4/4 in time-signature bytes

// Resets the store to the defaults (every staff and voice record cleared).
void initstructs();
// Sets all used flags of one record to 0; the values stay.
void zapssv(SSV *ssv_p);
// Name of parameter `index` for messages ("" for several; "" outside 0..114).
const char *parm_name(int index);
// The keymap field of a keymap parameter `index`, NULL for any other index.
KEYMAP **keymap_field(SSV *ssv_p, int index);

// Applies one score, staff or voice record to the store.
void asgnssv(const SSV *ssv_p);
// The record holding parameter `index` in force for `staff` (0: Score).
// The scratch record returned for `visible` is overwritten by the next call:
// read it at once.  staff outside 0..40 is an internal error.
SSV *svpath(int staff, int index);
// The same for a voice (staff or voice 0: svpath); voice outside 0..3 is an
// internal error.
SSV *vvpath(int staff, int voice, int index);
// Rebuilds the store from the head of the main list up to, not including,
// mll_p; returns where it stopped (mll_p, or NULL when not on the list).
MAINLL *setssvstate(MAINLL *mll_p);
// Copies the store aside, and back.
void savessvstate();
void restoressvstate();
// Applies a record to the copy saved aside as well as to the store: a pass
// that goes back to a measure's start for each voice keeps that start in
// step with the records it meets.
void asgnssv_to_saved(const SSV *ssv_p);
// Re-creates at the tail of the main list the parameters in force at mll_p.
void restoreparms(MAINLL *mll_p);
// used flag of a staff's or a voice's fixed record (internal error when
// index, staff or voice is out of range).
int staff_field_used(int index, int staff);
int voice_field_used(int index, int staff, int voice);
