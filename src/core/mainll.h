// The main list and the records that hang on it: score and page starts,
// clef/key/time groups, bars, staffs of a measure, chord lists, print
// commands, blocks, lines and curves, coordinate expressions and the
// mid-measure parameter changes of a bar.
#pragma once

#include <new>

#include "core/defines.h"
#include "core/errors.h"
#include "core/rational.h"
#include "core/ssv.h"

struct GRPSYL;
struct STUFF;
struct BLOCKHEAD;

// A reference to one coordinate of a tagged item.
struct TAGREF {
    float *coordlist_p = nullptr;   // the tagged coordinate array
    short index = 0;                // index into it (AX..AW, or another)
};

// One node of a coordinate expression.  The operand slots are separate
// fields: `left` for operations with operands, `value` for OP_FLOAT and
// OP_TIME_OFFSET, `tagref` for OP_TAG_REF; `right` is the right operand of
// two-operand operations and `right_tagref` the horizontal tag reference an
// OP_TIME_OFFSET counts from.
struct EXPR {
    int op = 0;
    EXPR *left = nullptr;
    double value = 0.0;
    TAGREF *tagref = nullptr;
    EXPR *right = nullptr;
    TAGREF *right_tagref = nullptr;
};

// A point given in the input as expressions in location tags.
struct INPCOORD {
    float *hor_p = nullptr;     // array of the x expression's first tag
    EXPR *hexpr_p = nullptr;
    float hor = 0;              // x in inches once evaluated
    float *vert_p = nullptr;    // array of the y expression's first tag
    EXPR *vexpr_p = nullptr;
    float vert = 0;             // y in inches once evaluated
};

// The start of a score, and of a page when pagefeed is set.
struct FEED {
    short pagefeed = 0;
    short leftmargin_mode = 0;      // 0 no override, 1 override
    short rightmargin_mode = 0;     // 0 no override, 1 override, 3 automatic
    float leftmargin = 0;           // -1.0 none
    float rightmargin = 0;          // -1.0 none, -2.0 automatic
    BLOCKHEAD *top = nullptr, *top_l = nullptr, *top_r = nullptr;
    BLOCKHEAD *bot = nullptr, *bot_l = nullptr, *bot_r = nullptr;
    BLOCKHEAD *top2 = nullptr, *top2_l = nullptr, *top2_r = nullptr;
    BLOCKHEAD *bot2 = nullptr, *bot2_l = nullptr, *bot2_r = nullptr;
    short firstvis = 0;             // first visible staff of the score
    short lastvis = 0;              // last visible staff of the score
    // Distance from the bottom line of the last visible staff down to the
    // score's south edge (vertical layout).
    float below_last = 0;
    float c[NUMCTYPE] = {};
    // Top and bottom y of the page's music area, on the first FEED of a page.
    float music_top = 0;
    float music_bot = 0;
    // y of the slashes between this score and the one above: 0 none,
    // -1.0 once they are decided, then the y where they are drawn.
    float slash_y = 0;
};

// One entry of a bar's ending or rehearsal height list (pushed at the head).
struct MARKCOORD {
    short staffno = 0;
    float ry = 0;                   // relative to the staff's middle line
    MARKCOORD *next = nullptr;
};

// A mid-measure parameter change, listed on the bar that ends its measure.
struct TIMEDSSV {
    SSV ssv;
    RATIONAL time_off;              // -1/1 until computed
    GRPSYL *grpsyl_p = nullptr;     // the group before which it takes effect
    TIMEDSSV *next = nullptr;
};

// A bar line.
struct BAR {
    short bartype = 0;
    short linetype = 0;             // LINE_NORMAL, LINE_DOTTED, LINE_DASHED
    short precbartype = 0;          // bar type ending the preceding score
    float c[NUMCTYPE] = {};
    float padding = 0;              // inches
    short hidechanges = 0;
    short endingloc = 0;            // NOITEM, STARTITEM, INITEM, ENDITEM
    char *endinglabel = nullptr;    // internal string
    short reh_type = 0;             // REH_NONE .. REH_BAR_MNUM
    char *reh_string = nullptr;     // internal string
    float dist = 0;                 // steps
    short dist_usage = 0;           // SD_NONE, SD_DIST, SD_FORCE
    short mnum = 0;                 // number of the measure after this bar
    MARKCOORD *ending_p = nullptr;
    MARKCOORD *reh_p = nullptr;
    TIMEDSSV *timedssv = nullptr;   // in time order
};

// Clefs, key signatures and time signature at a score start or a bar;
// arrays indexed by staff number 1..40.
struct CLEFSIG {
    short prclef[MAXSTAFFS + 1] = {};
    short clefsize = 0;             // 12 full size, 7 small
    short sharps[MAXSTAFFS + 1] = {};
    short naturals[MAXSTAFFS + 1] = {};
    short prtimesig = 0;
    float west = 0;
    float effwidth = 0;
    float widestclef = 0;
    short hide = 0;
    short multinum = 0;
    BAR *bar_p = nullptr;           // pseudo bar at the start of a score
};

// One staff in one measure.
struct STAFF {
    short staffno = 0;
    short visible = 0;
    float c[NUMCTYPE] = {};
    GRPSYL *groups_p[MAXVOICES] = {};
    short nsyllists = 0;
    short *sylplace = nullptr;      // place of each lyric list
    GRPSYL **syls_p = nullptr;      // each lyric list
    STUFF *stuff_p = nullptr;
    float betweenheight = 0;
    // Place in a run of measure repeats: 0 none, 2 the first, then 3, 4 ...
    short mrptnum = 0;
};

// All groups and syllables of all staffs that start at one time.
struct CHORD {
    float c[NUMCTYPE] = {};
    float width = 0;
    float fullwidth = 0;
    RATIONAL starttime;
    RATIONAL duration;
    float pseudodur = 0;
    short expandable = 0;
    CHORD *ch_p = nullptr;          // next chord in time order
    GRPSYL *gs_p = nullptr;         // first member, chained through gs_p
};

// The chord list of one measure.
struct CHHEAD {
    CHORD *ch_p = nullptr;
};

// One print item.
struct PRINTDATA {
    INPCOORD location;
    float width = 0;
    short justifytype = 0;          // J_LEFT .. J_PARAGRAPH
    char *string = nullptr;         // internal string, or PostScript text
    short isPostScript = 0;
    const char *inputfile = nullptr;
    int inputlineno = 0;
    PRINTDATA *next = nullptr;
};

// A print command of the music body.
struct PRHEAD {
    PRINTDATA *printdata_p = nullptr;
};

// A block of print items: a block of the music, a header or footer, a
// top or bottom block.
struct BLOCKHEAD {
    PRINTDATA *printdata_p = nullptr;
    float c[NUMCTYPE] = {};         // the block's window
    float height = 0;
};

// A user line.
struct LINE {
    short linetype = 0;
    INPCOORD start;
    INPCOORD end;
    char *string = nullptr;         // label along the line
};

// A user curve.
struct CURVE {
    short curvetype = 0;
    short ncoord = 0;
    INPCOORD *coordlist = nullptr;
    short nbulge = 0;
    float *bulgelist = nullptr;     // steps
};

// One node of the main list.
struct MAINLL {
    short str = 0;                  // record code S_SSV .. S_BLOCKHEAD
    int inputlineno = 0;            // 0 or less: none
    const char *inputfile = nullptr;
    union {
        SSV *ssv_p;
        FEED *feed_p;
        CLEFSIG *clefsig_p;
        PRHEAD *prhead_p;
        CHHEAD *chhead_p;
        STAFF *staff_p;
        LINE *line_p;
        CURVE *curve_p;
        BAR *bar_p;
        BLOCKHEAD *blockhead_p;
    } u = {nullptr};
    MAINLL *prev = nullptr;
    MAINLL *next = nullptr;
};

extern MAINLL *Mainllhc_p;   // head of the main list
extern MAINLL *Mainlltc_p;   // tail of the main list

// Header and footer blocks, with their left- and right-page forms.
extern BLOCKHEAD Header, Footer, Header2, Footer2;
extern BLOCKHEAD Leftheader, Rightheader, Leftfooter, Rightfooter;
extern BLOCKHEAD Leftheader2, Rightheader2, Leftfooter2, Rightfooter2;
// Which of them the input gave (set by the grammar): 0x1 Header,
// 0x2 Leftheader, 0x4 Rightheader, 0x8 Header2, 0x10 Leftheader2,
// 0x20 Rightheader2, 0x40 Footer, 0x80 Leftfooter, 0x100 Rightfooter,
// 0x200 Footer2, 0x400 Leftfooter2, 0x800 Rightfooter2.
extern int Gotheadfoot;
// Side of the first page: 1 a left page, 2 a right page (set by the driver
// from set_firstpageside before any block height or page is worked out).
extern int Firstpageside;

extern int CSSused;       // some group has a cross-staff stem (set while parsing)
extern int CSBused;       // some beam crosses staffs (set while parsing)
extern int CSSpass;       // 1 once the cross-staff pass reruns the stem pass
extern int Total_pages;   // pages of the piece (1 until the layout counts them)
// While parsing: the number of the measure after the next bar (from 1).
// While printing: the measure number printed at score starts, set to 1 at
// the start of each print walk and kept up to date at every bar.
extern int Meas_num;
// Pedal states at a first ending: [0] YES while a snapshot is held, [s] YES
// when staff s had its pedal down; cleared at the start of every walk.
extern short Ped_snapshot[MAXSTAFFS + 1];

// A new zeroed record of type T; running out of memory ends the run with
// the place of the call.  Records made so live until exit.
template <typename T>
T *new_zeroed_record(const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
    T *rec_p = new (std::nothrow) T{};
    if (rec_p == nullptr) {
        l_no_mem(file, line);
    }
    return rec_p;
}

// A new unlinked node with its zeroed record of type `structtype`.
MAINLL *newMAINLLstruct(int structtype, int lineno);
// Links new_p after where_p (NULL: at the head).
void insertMAINLL(MAINLL *new_p, MAINLL *where_p);
// Takes mll_p out of the list; it keeps its links and record.
void unlinkMAINLL(MAINLL *mll_p);
