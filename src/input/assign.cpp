// Parameter assignment: the common procedure of every scalar parameter
// (context check, duplicate-setting warning, value check, store, used
// flag), the parameters with effects at once, and unset.
#include "input/assign.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/mainll.h"
#include "core/parmstate.h"
#include "core/place.h"
#include "core/range.h"
#include "core/rangecheck.h"
#include "core/ssv.h"
#include "input/check.h"
#include "input/gram_state.h"
#include "input/gram.tab.h"
#include "input/lex.h"
#include "input/noteopts.h"
#include "input/parstssv.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/keymap.h"
#include "music/parstuff.h"
#include "input/gram_defs.h"
#include "music/lyrics.h"

namespace {

// The context masks below are shorthands for the parameter tables and range functions: a bit that
// is set allows the parameter in that context. S admits the score, ST adds staffs and STV adds
// voices.
constexpr int S = C_SCORE;
constexpr int ST = C_SCORE | C_STAFF;
constexpr int STV = C_SCORE | C_STAFF | C_VOICE;
// Contexts in which print statements have their own current settings. When one of these bits is in
// Context, size and font changes go to the Curr_ variables and the print keymap goes straight to
// Score, and no record is touched.
constexpr int BLOCKS = 0x1ff;

// Range and contexts of an integer parameter; `empty` is the value that
// stands for "set to nothing" (0 when the parameter has none).
struct IntParm {
    // Because 0 in `empty` means that there is no such value, a parameter cannot use 0 itself as
    // its set-to-nothing value; do_assign picks its range check by this field. The value may lie
    // outside min and max, as -1 does for 2 to 1000, or inside them, as 6 does for -4 to 50.
    int var, min, max, mask, empty;
};
// A parameter listed here also needs a case in int_field, since assign_int hands that result to
// do_assign, which writes through it without a null test. The limits fit a short, so the narrowing
// store after the range check loses nothing.
constexpr IntParm Int_parms[] = {
    {PANELSPERPAGE, 1, 2, S, 0},     {MAXSCORES, 1, 1000, S, 0},
    {MAXMEASURES, 1, 1000, S, 0},    {SLASHESBETWEEN, 0, 1, S, 0},
    {FLIPMARGINS, 0, 1, S, 0},       {INDENTRESTART, 0, 1, S, 0},
    {RESTCOMBINE, 2, 1000, S, -1},   {FIRSTPAGE, 1, 5000, S, 0},
    {STAFFS, 1, MAXSTAFFS, S, 0},    {DIVISION, 1, 1536, S, 0},
    {GRIDSATEND, 0, 1, S, 0},        {MEASNUM, 0, 10001, S, 0},
    {MEASNUMSIZE, 1, 100, S, 0},     {BRACKETREPEATS, 0, 1, S, 0},
    {WARN, 0, 1, S, 0},              {VISIBLE, 0, 1, STV, 0},
    {GRIDSWHEREUSED, 0, 1, ST, 0},   {GRIDFRET, 2, 99, ST, -1},
    {MINGRIDHEIGHT, 2, 99, ST, 0},   {NUMBERMRPT, 0, 1, ST, 0},
    {PRINTMULTNUM, 0, 1, ST, 0},     {RESTSYMMULT, 0, 1, ST, 0},
    {CANCELKEY, 0, 1, ST, 0},        {USEACCS, 0, 3, ST, 0},
    {CARRYACCS, 0, 1, ST, 0},        {SIZE, 1, 100, ST, 0},
    {LYRICSSIZE, 1, 100, ST, 0},     {SYLPOSITION, -100, 100, ST, 0},
    {BEGPROTRUDE, -4, 50, STV, 1},   {ENDPROTRUDE, -4, 50, STV, 6},
    {DEFOCT, 0, 9, STV, 0},          {WITHSIZE, 1, 100, STV, 0},
    {ALIGNRESTS, 0, 1, STV, 0},      {RELEASE, 0, 500, STV, 0},
    {ONTHELINE, 0, 1, STV, 0},       {TABWHITEBOX, 0, 1, STV, 0},
};

// A linear search is enough for so short a table. NULL means that the index is not an integer
// parameter, which assign_int treats as an internal error and not as a mistake in the input.
const IntParm *find_int_parm(int var)
{
    for (const IntParm &p : Int_parms) {
        if (p.var == var) {
            return &p;
        }
    }
    return nullptr;
}

// The short field of an integer parameter, NULL for an index without one.
short *int_field(SSV *ssv_p, int var)
{
    // Keep these cases in step with Int_parms: an index found there but absent here would give
    // do_assign a null pointer to store through.
    switch (var) {
    case PANELSPERPAGE: return &ssv_p->panelsperpage;
    case MAXSCORES: return &ssv_p->maxscores;
    case MAXMEASURES: return &ssv_p->maxmeasures;
    case SLASHESBETWEEN: return &ssv_p->slashesbetween;
    case FLIPMARGINS: return &ssv_p->flipmargins;
    case INDENTRESTART: return &ssv_p->indentrestart;
    case RESTCOMBINE: return &ssv_p->restcombine;
    case FIRSTPAGE: return &ssv_p->firstpage;
    case STAFFS: return &ssv_p->staffs;
    case DIVISION: return &ssv_p->division;
    case GRIDSATEND: return &ssv_p->gridsatend;
    case MEASNUM: return &ssv_p->measnum;
    case MEASNUMSIZE: return &ssv_p->measnumsize;
    case BRACKETREPEATS: return &ssv_p->bracketrepeats;
    case WARN: return &ssv_p->warn;
    case VISIBLE: return &ssv_p->visible;
    case GRIDSWHEREUSED: return &ssv_p->gridswhereused;
    case GRIDFRET: return &ssv_p->gridfret;
    case MINGRIDHEIGHT: return &ssv_p->mingridheight;
    case NUMBERMRPT: return &ssv_p->numbermrpt;
    case PRINTMULTNUM: return &ssv_p->printmultnum;
    case RESTSYMMULT: return &ssv_p->restsymmult;
    case CANCELKEY: return &ssv_p->cancelkey;
    case USEACCS: return &ssv_p->useaccs;
    case CARRYACCS: return &ssv_p->carryaccs;
    case SIZE: return &ssv_p->size;
    case LYRICSSIZE: return &ssv_p->lyricssize;
    case SYLPOSITION: return &ssv_p->sylposition;
    case BEGPROTRUDE: return &ssv_p->begprotrude;
    case ENDPROTRUDE: return &ssv_p->endprotrude;
    case DEFOCT: return &ssv_p->defoct;
    case WITHSIZE: return &ssv_p->withsize;
    case ALIGNRESTS: return &ssv_p->alignrests;
    case RELEASE: return &ssv_p->release;
    case ONTHELINE: return &ssv_p->ontheline;
    case TABWHITEBOX: return &ssv_p->tabwhitebox;
    default: return nullptr;
    }
}

// The float field of a floating parameter, NULL for an index without one.
float *float_field(SSV *ssv_p, int var)
{
    // The cases cover the same indexes as float_range, which assign_float calls first, so an
    // unknown index ends in pfatal there before the null result could be used.
    switch (var) {
    case SCALE: return &ssv_p->scale;
    case PAGEHEIGHT: return &ssv_p->pageheight;
    case PAGEWIDTH: return &ssv_p->pagewidth;
    case TOPMARGIN: return &ssv_p->topmargin;
    case BOTTOMMARGIN: return &ssv_p->botmargin;
    case LEFTMARGIN: return &ssv_p->leftmargin;
    case RIGHTMARGIN: return &ssv_p->rightmargin;
    case MINSCSEP: return &ssv_p->minscsep;
    case MAXSCSEP: return &ssv_p->maxscsep;
    case MINSCPAD: return &ssv_p->minscpad;
    case MAXSCPAD: return &ssv_p->maxscpad;
    case PACKFACT: return &ssv_p->packfact;
    case PACKEXP: return &ssv_p->packexp;
    case A4FREQ: return &ssv_p->a4freq;
    case STAFFSCALE: return &ssv_p->staffscale;
    case GRIDSCALE: return &ssv_p->gridscale;
    case LYRICSALIGN: return &ssv_p->lyricsalign;
    case MINALIGNSCALE: return &ssv_p->minalignscale;
    case STAFFSEP: return &ssv_p->staffsep;
    case STAFFPAD: return &ssv_p->staffpad;
    case CHORDDIST: return &ssv_p->chorddist;
    case DIST: return &ssv_p->dist;
    case DYNDIST: return &ssv_p->dyndist;
    case LYRICSDIST: return &ssv_p->lyricsdist;
    case PAD: return &ssv_p->pad;
    case STEMLEN: return &ssv_p->stemlen;
    case BEAMSHORTEN: return &ssv_p->beamshorten;
    case MAXPROTRUDE: return &ssv_p->maxprotrude;
    default: return nullptr;
    }
}

// Reads the store and not the record being filled. That works within a single context because
// assign_unit writes Score.units at once, so a units setting governs the values given after it.
bool is_cm()
{
    return Score.units != 0;
}

// The page height in steps at the score's scale: the bound of the score
// and staff spacing parameters.
double page_steps()
{
    // Score.pageheight is in inches whatever the units are, since assign_float converts it before
    // it is applied. With a height of 11 and a scale of 1 this gives 264 steps; at a scale of 0.5
    // the same page holds 528.
    return Score.pageheight * 24.0 / Score.scale;
}

// The upper bound of a margin in the current units: the page dimension in
// force less half an inch, in centimetres rounded to a quarter.
double margin_max(int var)
{
    // Top and bottom margins are bounded by the height, left and right ones by the width. Both
    // dimensions are held in inches.
    double dim = (var == TOPMARGIN || var == BOTTOMMARGIN) ? Score.pageheight
                                                              : Score.pagewidth;
    if (!is_cm()) {
        return dim - 0.5;
    }
    // The half inch is 1.27 cm. A height of 11 inches gives 27.94 - 1.27 = 26.67, and the rounding
    // below takes 106.68 + 0.5 down to 107 quarters, or 26.75. A width of 8.5 gives 20.32 and ends
    // at 20.25, so the rounded bound can fall on either side of the exact one.
    double x = dim * 2.54 - 1.27;
    return std::trunc(x * 4.0 + 0.5) / 4.0;
}

bool is_margin(int var)
{
    // Depends on the four margin constants being consecutive, with TOPMARGIN lowest and
    // RIGHTMARGIN highest. assign_float relies on the same numbering when it uses the distance
    // from TOPMARGIN as an array index.
    return var >= TOPMARGIN && var <= RIGHTMARGIN;
}

// Applies one parameter of the score at once through the store, so that
// the store's own handling (clearing the staffs beyond a new count,
// turning a sheet size into a panel size) runs on it as it will when the
// record is applied; the record itself is applied when its context ends.
void apply_score_value_at_once(int var, SSV *from_p)
{
    // A zeroed temporary record is used so that the other values already gathered in the caller's
    // record stay out of this early application. Only the one used flag set below marks a value as
    // present.
    SSV one{};
    one.context = C_SCORE;
    switch (var) {
    case STAFFS: one.staffs = from_p->staffs; break;
    case PAGEHEIGHT: one.pageheight = from_p->pageheight; break;
    case PAGEWIDTH: one.pagewidth = from_p->pagewidth; break;
    default: pfatal("no at-once application for parameter %d", var);
    }
    one.used[var] = 1;
    apply_at_once(&one);
}

// The checks every assignment of a number makes before its range: a
// record to store into, a context that allows the parameter, a first
// setting in this record.  false when the value is not to be stored.
bool may_assign(int var, int mask, const char *name, MAINLL *mll_p)
{
    // A missing record is reported before anything else, as both callers go on to write through
    // mll_p once this returns true.
    if (mll_p == nullptr) {
        wrong_context(name);
        return false;
    }
    std::string cname = std::string(name) + " parameter";
    if (contextcheck(mask, cname.c_str()) == 0) {
        return false;
    }
    // The result of the duplicate check is not consulted, so a second setting in one record still
    // replaces the first. The check has to come before the caller sets the used flag, or a first
    // setting would look like a repeat.
    used_check(mll_p, var, name);
    return true;
}

// The common integer procedure; 1 when the value was stored.
int do_assign(int var, int value, int min, int max, int mask, int empty,
              const char *name, short *field_p, MAINLL *mll_p)
{
    if (!may_assign(var, mask, name, mll_p)) {
        return 0;
    }
    // A parameter with a set-to-nothing value goes through erangecheck, which is also told that
    // value; for the rest combination limit that is -1 beside the range 2 to 1000. The others take
    // the plain check.
    if (empty != 0) {
        if (erangecheck(value, min, max, empty, name) == 0) {
            return 0;
        }
    } else if (rangecheck(value, min, max, name) == 0) {
        return 0;
    }
    *field_p = (short)value;
    // The flag is set only after the value has passed its checks, so a refused value leaves both
    // the field and the flag as they were. The return value lets assign_int hold back its
    // immediate effects in that case.
    mll_p->u.ssv_p->used[var] = 1;
    return 1;
}

// The common float procedure; 1 when the value was stored.
int do_fassign(int var, double value, double min, double max, int mask,
               const char *name, float *field_p, MAINLL *mll_p)
{
    if (!may_assign(var, mask, name, mll_p)) {
        return 0;
    }
    // The check runs on the double in the units the user wrote. Conversion to inches is left to
    // assign_float, so the limits and the value have to be in the same units here.
    if (frangecheck(value, min, max, name) == 0) {
        return 0;
    }
    *field_p = (float)value;
    mll_p->u.ssv_p->used[var] = 1;
    return 1;
}

// Range and contexts of a floating parameter (the page parameters and the
// spacing ones depend on the page in force).
void float_range(int var, double *min_p, double *max_p, int *mask_p)
{
    // Taken from the page height and scale in force in Score. As a page height is applied at once,
    // spacing values later in the same context are bounded by the new page: on an 11 inch page at
    // scale 1, h is 264.
    double h = page_steps();
    *mask_p = S;
    switch (var) {
    case SCALE: *min_p = 0.1; *max_p = 10.0; break;
    case PAGEHEIGHT:
    case PAGEWIDTH:
        // The limits are in the user's units, because the value is converted to inches only after
        // the check.
        if (is_cm()) {
            *min_p = 5.0; *max_p = 61.0;
        } else {
            *min_p = 2.0; *max_p = 24.0;
        }
        break;
    case TOPMARGIN:
    case BOTTOMMARGIN:
    case LEFTMARGIN:
    // The bound depends on which margin it is and on the page in force, so a page size given
    // before a margin changes what that margin may be.
    case RIGHTMARGIN: *min_p = 0.0; *max_p = margin_max(var); break;
    case MINSCSEP:
    case MAXSCSEP: *min_p = 6.0; *max_p = h; break;
    case MINSCPAD:
    // A pad may be negative down to the full page height in steps, unlike the separations, which
    // start at 6.
    case MAXSCPAD: *min_p = -h; *max_p = h; break;
    case PACKFACT: *min_p = 0.0; *max_p = 10.0; break;
    case PACKEXP: *min_p = 0.0; *max_p = 1.0; break;
    case A4FREQ: *min_p = 100.0; *max_p = 1000.0; break;
    case STAFFSCALE:
    case GRIDSCALE: *min_p = 0.1; *max_p = 10.0; *mask_p = ST; break;
    case LYRICSALIGN: *min_p = 0.0; *max_p = 1.0; *mask_p = ST; break;
    case MINALIGNSCALE: *min_p = 0.1; *max_p = 1.0; *mask_p = ST; break;
    case STAFFSEP: *min_p = 6.0; *max_p = h; *mask_p = ST; break;
    case STAFFPAD: *min_p = -h; *max_p = h; *mask_p = ST; break;
    case CHORDDIST:
    case DIST:
    case DYNDIST:
    case LYRICSDIST: *min_p = 0.0; *max_p = 50.0; *mask_p = ST; break;
    case PAD: *min_p = -5.0; *max_p = 50.0; *mask_p = STV; break;
    case STEMLEN: *min_p = 0.0; *max_p = 100.0; *mask_p = STV; break;
    case BEAMSHORTEN: *min_p = 0.0; *max_p = 2.0; *mask_p = STV; break;
    case MAXPROTRUDE: *min_p = 0.0; *max_p = 7.0; *mask_p = STV; break;
    default: pfatal("invalid float variable type %d", var);
    }
}

// The staff whose lyric fonts follow a lyrics font or size change: the
// record's staff, 0 (every staff) in score context.
int lyrics_staff(const SSV *ssv_p)
{
    // In score context staffno does not select a staff, so 0 is returned in its place; the same 0
    // serves setlyrsize, setlyrfont and svpath.
    return ssv_p->context == C_SCORE ? 0 : ssv_p->staffno;
}

char *copy_text(const char *text)
{
    // Returns a malloc'd copy that the record keeps, so the stored text does not depend on the
    // buffer it came from. The extra byte carries the terminator, and an empty text gives a valid
    // one-byte string.
    size_t len = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(len + 1));
    if (copy == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    std::memcpy(copy, text, len + 1);
    return copy;
}

// The note-head names of a noteheads value into the record's seven slots.
void store_noteheads(const char *text, SSV *ssv_p)
{
    static const char white[] = " \t\r\n";
    // Counts the names stored so far, and is also the next free slot. It cannot pass 7 because the
    // loop stops there before reading another name.
    int count = 0;
    const char *p = text;
    while (true) {
        // Leading and repeated white space is skipped before the end test, so trailing blanks
        // after the last name do not count as another name. After seven names this also moves p to
        // an eighth one, if there is one, for the test after the loop.
        p += std::strspn(p, white);
        if (*p == '\0' || count == 7) {
            break;
        }
        size_t len = std::strcspn(p, white);
        // A name may have at most 99 characters; strcspn measures it up to the next white space or
        // the end of the text.
        if (len > 99) {
            l_ufatal(Curr_filename, yylineno, "note head name too long");
        }
        std::string name(p, len);
        int shape = get_shape_num(name.c_str());
        if (shape == 0) {
            l_yyerror(Curr_filename, yylineno, "'%s' is not a valid headshape name",
                      name.c_str());
            shape = 0;
        }
        ssv_p->noteheads[count++] = (short)shape;
        p += len;
    }
    // A single name stands for all seven slots, so it is copied into slots 1 to 6. Otherwise
    // exactly seven are needed: three names fail on the count, and eight fail because p is left on
    // the eighth and not on the terminator.
    if (count == 1) {
        for (int i = 1; i < 7; i++) {
            ssv_p->noteheads[i] = ssv_p->noteheads[0];
        }
    } else if (count != 7 || *p != '\0') {
        l_yyerror(Curr_filename, yylineno,
                  "wrong number of notehead names: expecting either 1 or 7");
    }
}

// Page sizes in inches, width by height in portrait, by size code.
constexpr double Pagesztbl[7][2] = {
    {8.5, 11.0}, {8.5, 14.0}, {8.5, 13.0}, {5.5, 8.5},
    {8.26, 11.69}, {5.84, 8.26}, {4.12, 5.84},
};

}  // namespace

// Input strings start with two bytes, font and size, as copy_string writes them. The result points
// past these into the same buffer, so it lives only as long as the argument; callers that store it
// take a copy first. Null, or a string that ends within the two bytes, gives an empty text and no
// read beyond the terminator.
const char *plain_text(const char *string)
{
    if (string == nullptr || string[0] == '\0' || string[1] == '\0') {
        return "";
    }
    return string + 2;
}

// Checks the context, looks up the limits, stores through do_assign and then carries out what
// cannot wait for the record to be applied. A null record is accepted for SIZE alone, since print
// statements have a current size but no SSV record.
void assign_int(int var, int value, MAINLL *mll_p)
{
    const char *name = parm_name(var);
    if ((Context & (C_MUSIC | C_GRIDS | C_HEADSHAPES | C_KEYMAP | C_ACCIDENTALS)) != 0
        || (mll_p == nullptr && var != SIZE)) {
        wrong_context(name);
        return;
    }
    if (mll_p != nullptr) {
        debug(4, "assign_int file=%s line=%d var=%d (%s) value=%d", Curr_filename,
              yylineno, var, name, value);
    }
    const IntParm *parm_p = find_int_parm(var);
    if (parm_p == nullptr) {
        pfatal("invalid int variable type %d", var);
    }

    if (var == SIZE) {
        // The size of the print statements that follow, in every context;
        // a size the strings cannot hold is refused.
        if ((Context & BLOCKS) != 0) {
            if (rangecheck(value, 1, 100, name) != 0) {
                Curr_size = value;
            }
            return;
        }
        // Outside a print context the current size follows the value too, but an unsuitable one is
        // passed over silently here, as do_assign reports it below when there is a record.
        if (value >= 1 && value <= 100) {
            Curr_size = value;
        }
        if (mll_p == nullptr) {
            return;
        }
    }
    // From here on mll_p is not null: the first test ruled that out for all parameters but SIZE,
    // and SIZE has returned by now without a record.
    if (mll_p->str != S_SSV) {
        wrong_context(name);
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    // These two must be settled early in the input, so lateness is checked before the value is
    // stored.
    if (var == PANELSPERPAGE) {
        chg_too_late("panelsperpage");
    } else if (var == DIVISION) {
        chg_too_late("division");
    }
    int ok = do_assign(var, value, parm_p->min, parm_p->max, parm_p->mask, parm_p->empty,
                       name, int_field(ssv_p, var), mll_p);

    switch (var) {
    case DIVISION:
        // Divisible by 2 and by 3 means divisible by 6: 192 leaves no remainder and passes
        // quietly, while 128 leaves 2 and draws the warning.
        if (value % 6 != 0) {
            l_warning(Curr_filename, yylineno,
                      "dubious division value (usually it should be divisible by both 2 and 3)");
        }
        break;
    case STAFFS:
        // The new count is applied to the store first, so that the two calls after it run with the
        // new number of staffs. While List_of_staffs_p is set, the count stays in the record and
        // takes effect when that is applied.
        if (ok && List_of_staffs_p == nullptr) {
            apply_score_value_at_once(STAFFS, ssv_p);
            chk4dangling_til_clauses("change in number of staffs");
            reset_ped_state();
        }
        break;
    case SIZE:
        // A score-wide size is put into Score at once, so that it is in force for input read
        // before the record is applied. A staff's own size waits in its record.
        if (ok && ssv_p->context == C_SCORE) {
            Score.size = (short)value;
        }
        break;
    case LYRICSSIZE:
        if (ok) {
            if (ssv_p->context == C_SCORE) {
                Score.lyricssize = (short)value;
            }
            setlyrsize(lyrics_staff(ssv_p), value);
        }
        break;
    case DEFOCT:
        if (ssv_p->context != C_SCORE && has_tab_staff()) {
            l_warning(Curr_filename, yylineno, "defoct not allowed on tablature staff; ignoring");
        }
        apply_at_once(ssv_p);
        break;
    case WARN:
        // Applied at once so that the setting already governs the warnings given while the rest of
        // the input is being read.
        apply_at_once(ssv_p);
        break;
    default:
        break;
    }
}

// Values arrive in the user's units, are checked in those units, and are then converted in the
// record where needed. Page sizes and margins also go to the store at once, since the limits of
// later values are computed from them.
void assign_float(int var, double value, MAINLL *mll_p)
{
    const char *name = parm_name(var);
    if (mll_p == nullptr || Context == C_MUSIC || mll_p->str != S_SSV) {
        wrong_context(name);
        return;
    }
    debug(4, "assign_float file=%s line=%d var=%d (%s) value=%f", Curr_filename, yylineno,
          var, name, value);
    SSV *ssv_p = mll_p->u.ssv_p;
    bool page = var == PAGEHEIGHT || var == PAGEWIDTH;
    if (var == SCALE) {
        chg_too_late("scale");
    } else if (page) {
        chg_too_late("page size");
    } else if (is_margin(var)) {
        chg_too_late("margin");
    }

    double min = 0.0, max = 0.0;
    int mask = S;
    // Must come before the field is used: an index that is no float parameter stops here in
    // pfatal.
    float_range(var, &min, &max, &mask);
    float *field_p = float_field(ssv_p, var);
    if (do_fassign(var, value, min, max, mask, name, field_p, mll_p) == 0) {
        return;
    }

    // Lengths tied to the page are kept in inches. In centimetres, a width of 21.59 passes the
    // check as such and is stored as 8.5.
    if (page || is_margin(var)) {
        if (is_cm()) {
            *field_p = (float)(*field_p / 2.54);
        }
        if (page) {
            // The page is applied before the margins are checked, so the check sees the new
            // dimension. No margin is being given here, which is what the four -1 values tell
            // chkmargin.
            apply_score_value_at_once(var, ssv_p);
            chkmargin(-1.0, -1.0, -1.0, -1.0);
        } else {
            // The margin checked is the one just given, against the page
            // and the other margins in force.
            double m[4] = {-1.0, -1.0, -1.0, -1.0};
            // Places the new margin in the slot for its side, in the order top, bottom, left,
            // right; the other three stay -1.
            m[var - TOPMARGIN] = *field_p;
            chkmargin(m[0], m[1], m[2], m[3]);
            // The margin goes straight to Score after the check, so that the next margin or page
            // size is compared with it and not with the old one.
            switch (var) {
            case TOPMARGIN: Score.topmargin = *field_p; break;
            case BOTTOMMARGIN: Score.botmargin = *field_p; break;
            case LEFTMARGIN: Score.leftmargin = *field_p; break;
            default: Score.rightmargin = *field_p; break;
            }
        }
    } else if (var == A4FREQ) {
        Tuning_used = 1;
    } else if (var == PAD) {
        // The pad is kept net of the standard padding every group has.
        *field_p = (float)(*field_p - 1.0 / 72.0);
    }
}

// Stores a pair of values that share one parameter index and therefore one used flag. Each half
// has its own field, name and upper limit, and both start at 0.
void assign_2floats(int var, double value1, double value2, MAINLL *mll_p)
{
    const char *name = parm_name(var);
    if (mll_p == nullptr || Context == C_MUSIC || mll_p->str != S_SSV) {
        wrong_context(name);
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    float *first_p, *second_p;
    const char *name1, *name2;
    double max1, max2;
    int mask;
    if (var == LEFTSPACE) {
        first_p = &ssv_p->leftspace;
        second_p = &ssv_p->leftmax;
        name1 = "leftspace portion";
        name2 = "leftspace maximum space in stepsizes";
        max1 = 0.5;
        max2 = 100.0;
        mask = S;
    } else if (var == BEAMSLOPE) {
        first_p = &ssv_p->beamfact;
        second_p = &ssv_p->beammax;
        name1 = "beamslope factor";
        name2 = "beamslope maximum slope angle";
        max1 = 1.0;
        max2 = 45.0;
        mask = STV;
    } else {
        pfatal("bad var value for assign_2floats %d", var);
    }
    // A pair whose second value is refused leaves the record as it was.
    float old_first = *first_p;
    // The flag is saved along with the first field because the second store below needs it cleared
    // for a while.
    char old_used = ssv_p->used[var];
    if (do_fassign(var, value1, 0.0, max1, mask, name1, first_p, mll_p) == 0) {
        return;
    }
    // Storing the first half has just set the flag. Without clearing it, the duplicate check for
    // the second half would take the first half of the same pair for an earlier setting.
    ssv_p->used[var] = 0;
    if (do_fassign(var, value2, 0.0, max2, mask, name2, second_p, mll_p) == 0) {
        *first_p = old_first;
        ssv_p->used[var] = old_used;
    }
}

void assign_firstpage(int page, int side, MAINLL *mll_p)
{
    const char *name = parm_name(FIRSTPAGE);
    std::string cname = std::string(name) + " parameter";
    if (contextcheck(C_SCORE, cname.c_str()) == 0) {
        return;
    }
    chg_too_late("firstpage");
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        used_check(nullptr, FIRSTPAGE, name);
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    do_assign(FIRSTPAGE, page, 1, 5000, S, 0, name, &ssv_p->firstpage, mll_p);
    ssv_p->firstside = (short)side;
}

void assign_direction(int var, int value, MAINLL *mll_p)
{
    if (contextcheck(STV, "noteinputdir") == 0) {
        return;
    }
    used_check(mll_p, var, "noteinputdir");
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    mll_p->u.ssv_p->noteinputdir = (short)value;
    mll_p->u.ssv_p->used[NOTEINPUTDIR] = 1;
}

// The unit is stored in the record and also written to Score at once, with or without a record,
// because is_cm reads it from there. Lengths given earlier are already in inches and are not
// affected by the change.
void assign_unit(int units, MAINLL *mll_p)
{
    if (contextcheck(C_SCORE, "units parameter") == 0) {
        return;
    }
    if (mll_p != nullptr && mll_p->str == S_SSV) {
        mll_p->u.ssv_p->units = units;
        mll_p->u.ssv_p->used[UNITS] = 1;
    }
    Score.units = units;
}

void assign_string(int var, char *string, MAINLL *mll_p)
{
    int mask;
    const char *cname;
    const char *uname;
    // Sets the allowed contexts and the two names for messages. A null uname, used for noteheads,
    // skips the duplicate check when there is a record to store into; used_check is then called
    // only when there is none.
    switch (var) {
    case NOTEHEADS: mask = STV; cname = "noteheads parameter"; uname = nullptr; break;
    case EMPTYMEAS: mask = STV; cname = "emptymeas parameter"; uname = "emptymeas"; break;
    case ACCTABLE: mask = S; cname = "acctable parameter"; uname = "acctable"; break;
    case LABEL: mask = ST; cname = "label parameter"; uname = "label"; break;
    case LABEL2: mask = ST; cname = "label2 parameter"; uname = "label2"; break;
    default: pfatal("invalid string variable type");
    }
    if (contextcheck(mask, cname) == 0) {
        return;
    }
    // The two leading bytes are passed as font and size, so a string that is not null must come
    // with them, as those from copy_string do.
    if (string != nullptr) {
        string = fix_string(string, string[0], string[1], Curr_filename, yylineno);
    }
    if (uname != nullptr) {
        used_check(mll_p, var, uname);
    }
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        if (uname == nullptr) {
            used_check(mll_p, var, "noteheads");
        }
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    // Labels keep the string with its font and size bytes, as they are printed text. The other
    // strings are stored without these bytes, and emptymeas and acctable as separate copies. A
    // null string stores null for these four, and the used flag is still set.
    switch (var) {
    case LABEL: ssv_p->label = string; break;
    case LABEL2: ssv_p->label2 = string; break;
    case EMPTYMEAS:
        ssv_p->emptymeas = string == nullptr ? nullptr : copy_text(plain_text(string));
        break;
    case ACCTABLE:
        if (string == nullptr) {
            ssv_p->acctable = nullptr;
        } else {
            ssv_p->acctable = copy_text(plain_text(string));
            if (find_acctable(ssv_p->acctable) == 0) {
                l_yyerror(Curr_filename, yylineno, "acctable '%s' has not been defined",
                          ssv_p->acctable);
            }
        }
        Tuning_used = 1;
        break;
    case NOTEHEADS: {
        const char *text = string == nullptr ? "" : plain_text(string);
        // On tablature staffs just these two values go without a warning. The warning does not
        // stop the store: the names are parsed and kept in the record in either case.
        if (has_tab_staff() && std::strcmp(text, "allx") != 0 && std::strcmp(text, "norm") != 0) {
            l_warning(Curr_filename, yylineno,
                      "noteheads parameter ignored on tablature staffs (unless allx or norm)");
        }
        store_noteheads(text, ssv_p);
        break;
    }
    default:
        break;
    }
    ssv_p->used[var] = 1;
}

// Handles the print keymap, which goes to Score in a print context, and the staff keymaps, which
// go to the record. A null string stores a null keymap, which clears the setting; an unknown name
// is reported and stores null as well.
void set_keymap(int var, char *string, MAINLL *mll_p)
{
    // Relies on the keymap constants from LABELKEYMAP to LYRICSKEYMAP being consecutive.
    // PRINTKEYMAP is tested apart from that range.
    if (var != PRINTKEYMAP && (var < LABELKEYMAP || var > LYRICSKEYMAP)) {
        pfatal("Invalid keymap which value passed to set_keymap");
    }
    int mask = var == PRINTKEYMAP ? (BLOCKS | C_SCORE) : ST;
    if (contextcheck(mask, parm_name(var)) == 0) {
        return;
    }
    KEYMAP *map_p = nullptr;
    if (string != nullptr) {
        const char *name = plain_text(string);
        map_p = get_keymap(name);
        Keymap_used = 1;
        if (map_p == nullptr) {
            l_yyerror(Curr_filename, yylineno, "keymap %s has not been defined", name);
        }
    }
    if ((Context & BLOCKS) != 0) {
        Score.printkeymap = map_p;
        return;
    }
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        used_check(mll_p, var, parm_name(var));
        return;
    }
    KEYMAP **field_p = keymap_field(mll_p->u.ssv_p, var);
    if (field_p == nullptr) {
        pfatal("invalid case for assignment in set_keymap");
    }
    *field_p = map_p;
    mll_p->u.ssv_p->used[var] = 1;
}

void set_font(int var, int value, MAINLL *mll_p)
{
    const char *name = parm_name(var);
    std::string cname = std::string(name) + " parameter";
    // Print contexts are left out of the duplicate check, as fonts may change there any number of
    // times without a record.
    if ((Context & STV) != 0) {
        used_check(mll_p, var, name);
    }
    int mask;
    switch (var) {
    // FONT and FONTFAMILY also set the current font or family for print statements. In a print
    // context that is the whole effect, and the function returns below before it looks for a
    // record.
    case FONTFAMILY:
        Curr_family = value;
        mask = ST | BLOCKS;
        break;
    case FONT:
        Curr_font = value;
        mask = ST | BLOCKS;
        break;
    case LYRICSFONTFAMILY:
    case LYRICSFONT: mask = ST; break;
    case MEASNUMFONTFAMILY:
    case MEASNUMFONT: mask = S; break;
    case WITHFONTFAMILY:
    case WITHFONT: mask = STV; break;
    default: pfatal("unknown font variable");
    }
    if (contextcheck(mask, cname.c_str()) == 0 || (Context & BLOCKS) != 0) {
        return;
    }
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    switch (var) {
    case FONTFAMILY: ssv_p->fontfamily = (short)value; break;
    case FONT: ssv_p->font = (short)value; break;
    case LYRICSFONTFAMILY: ssv_p->lyricsfamily = (short)value; break;
    case LYRICSFONT: ssv_p->lyricsfont = (short)value; break;
    case MEASNUMFONTFAMILY: ssv_p->measnumfamily = (short)value; break;
    case MEASNUMFONT: ssv_p->measnumfont = (short)value; break;
    case WITHFONTFAMILY: ssv_p->withfamily = (short)value; break;
    default: ssv_p->withfont = (short)value; break;
    }
    ssv_p->used[var] = 1;
    // The record is applied first so that svpath finds the new setting. The font is then read back
    // from the store and not taken from `value`, because after a family change `value` is a
    // family, while setlyrfont needs the font in force.
    if (var == LYRICSFONTFAMILY || var == LYRICSFONT) {
        apply_at_once(ssv_p);
        int staff = lyrics_staff(ssv_p);
        SSV *in_force_p = svpath(staff, LYRICSFONT);
        setlyrfont(staff, in_force_p->lyricsfont);
    }
}

double adjust2inches(double value)
{
    return is_cm() ? value / 2.54 : value;
}

int has_tab_staff()
{
    // Looks at the staffs of the statement being read, held in Svrangelist_p, and stops at the
    // first tablature staff. An empty list gives 0. The bound on s keeps a range that runs past
    // MAXSTAFFS from asking about staffs that do not exist.
    for (SVRANGELIST *sv_p = Svrangelist_p; sv_p != nullptr; sv_p = sv_p->next) {
        for (RANGELIST *r_p = sv_p->sranges; r_p != nullptr; r_p = r_p->next) {
            for (int s = r_p->begin; s <= r_p->end && s <= MAXSTAFFS; s++) {
                if (is_tab_staff(s)) {
                    return 1;
                }
            }
        }
    }
    return 0;
}

// Builds the form that plain_text undoes: one byte of font, one byte of size, then the text. The
// length of 3 beyond the text covers those two bytes and the terminator. The result comes from
// malloc; null in gives null out.
char *copy_string(const char *text, int font, int size)
{
    if (text == nullptr) {
        return nullptr;
    }
    size_t len = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(len + 3));
    if (copy == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    copy[0] = (char)font;
    copy[1] = (char)size;
    std::memcpy(copy + 2, text, len + 1);
    return copy;
}

void assign_pagesize(int size, int orientation, MAINLL *mll_p)
{
    if (size < 0 || size > 6) {
        l_yyerror(Curr_filename, yylineno, "unsupported pagesize");
        return;
    }
    // The orientation becomes a column index. Size 0 in portrait is 8.5 wide and 11 high; with o =
    // 1 the columns swap, giving 11 wide and 8.5 high.
    int o = orientation != 0 ? 1 : 0;
    // assign_float expects the user's units, so the table's inches are turned into centimetres
    // here and back again there: 8.5 goes in as 21.59 and is stored as 8.5.
    double f = is_cm() ? 2.54 : 1.0;
    assign_float(PAGEWIDTH, Pagesztbl[size][o] * f, mll_p);
    assign_float(PAGEHEIGHT, Pagesztbl[size][1 - o] * f, mll_p);
}

// Sets the minimum and maximum of a separation or pad as two float parameters. Using var + 1 for
// the maximum relies on each maximum's constant directly following its minimum's.
void assign_scoresep(int var, double min, int has_max, double max, MAINLL *mll_p)
{
    bool sep = var == MINSCSEP;
    if (!sep && var != MINSCPAD) {
        pfatal("invalid scoresep variable %d", var);
    }
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        l_warning(Curr_filename, yylineno, sep ? "wrong context for setting scoresep; ignoring"
                                               : "wrong context for setting scorepad; ignoring");
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    float *min_p = sep ? &ssv_p->minscsep : &ssv_p->minscpad;
    float *max_p = sep ? &ssv_p->maxscsep : &ssv_p->maxscpad;
    // The minimum is stored first, as the comparisons below read it back from the record and not
    // from the argument.
    assign_float(var, min, mll_p);
    if (has_max) {
        if (*min_p > max) {
            l_yyerror(Curr_filename, yylineno, sep ? "scoresep maximum smaller than minimum"
                                                   : "scorepad maximum smaller than minimum");
        }
        assign_float(var + 1, max, mll_p);
    } else if (*min_p > *max_p) {
        // The maximum in force is left as it is: the record's field follows
        // the minimum without being marked as set.
        *max_p = *min_p;
    } else {
        assign_float(var + 1, sep ? 20.0 : 2.0, mll_p);
    }
}

// The number of values given decides how many parameters are set: the beamed amount in any case,
// the protrusion limit from two on, and the begin and end distances only with four. Parameters
// without a value are left alone.
void assign_stemshorten(int count, double beamed, double protrude, int begin, int end,
                        MAINLL *mll_p)
{
    assign_float(BEAMSHORTEN, beamed, mll_p);
    if (count >= 2) {
        assign_float(MAXPROTRUDE, protrude, mll_p);
    }
    if (count >= 4) {
        // With begin 5 and end 3, both are stored as 5, so the shortening range never runs
        // backwards.
        if (begin > end) {
            l_warning(Curr_filename, yylineno,
                      "distance to begin shortening protruding stems cannot be greater than "
                      "ending distance; making them equal");
            end = begin;
        }
        assign_int(BEGPROTRUDE, begin, mll_p);
        assign_int(ENDPROTRUDE, end, mll_p);
    }
}

void assign_pad(double steps, MAINLL *mll_p)
{
    // Converts steps to inches at 24 to the inch, after which assign_float takes off the standard
    // 1/72 inch. Two steps become 0.0833 and are stored as about 0.0694.
    assign_float(PAD, steps / 24.0, mll_p);
}

void assign_visible(int value, MAINLL *mll_p)
{
    short hidesilent;
    // The value 2 means visible where used. It is stored as visible = 1 with hidesilent set, since
    // the integer table accepts just 0 and 1, and it is not allowed for a single voice.
    if (value == 2) {
        if (contextcheck(ST, "visible=whereused") == 0) {
            return;
        }
        value = 1;
        hidesilent = 1;
    } else {
        if (contextcheck(STV, "visible parameter") == 0) {
            return;
        }
        hidesilent = 0;
    }
    assign_int(VISIBLE, value, mll_p);
    // hidesilent has no used flag of its own, so it is written next to a visible value that is
    // marked as set. Plain yes or no writes 0, which clears a whereused given earlier in the same
    // record.
    if (mll_p != nullptr && mll_p->str == S_SSV && mll_p->u.ssv_p->used[VISIBLE] == 1) {
        mll_p->u.ssv_p->hidesilent = hidesilent;
    }
}

void assign_measnum(int value, MAINLL *mll_p)
{
    // 0 and 10001 are special values outside the "every N" range and pass unchanged. Anything else
    // must be 1 to 10000: -3 is reported and replaced by 0, so assign_int then finds it within its
    // own limits.
    if (value != 10001 && value != 0 && (value < 1 || value > 10000)) {
        l_yyerror(Curr_filename, yylineno, "for measnum=every N, N must be between %d and %d",
                  1, 10000);
        value = 0;
    }
    assign_int(MEASNUM, value, mll_p);
}

void assign_useaccs(int value, int n_with_qualifier, MAINLL *mll_p)
{
    // The qualifier is dropped by falling back to 0, the plain "n" value; the assignment itself
    // still goes ahead.
    if (n_with_qualifier) {
        l_warning(Curr_filename, yylineno,
                  "can't use useaccs qualifier with n; ignoring the qualifier");
        value = 0;
    }
    assign_int(USEACCS, value, mll_p);
}

namespace {

// The grammar-stored parameters: context check, duplicate check, store.
SSV *styled_target(int mask, const char *cname, int var, const char *uname, MAINLL *mll_p)
{
    if (contextcheck(mask, cname) == 0) {
        return nullptr;
    }
    // A null uname means no duplicate check when the record is usable; repeatdots is stored this
    // way. In that case used_check is called further down, with cname, only when there is no
    // record to store into.
    if (uname != nullptr) {
        used_check(mll_p, var, uname);
    }
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        if (uname == nullptr) {
            used_check(mll_p, var, cname);
        }
        return nullptr;
    }
    return mll_p->u.ssv_p;
}

}  // namespace

void assign_endingstyle(int value, MAINLL *mll_p)
{
    SSV *ssv_p = styled_target(S, "endingstyle parameter", ENDINGSTYLE, "endingstyle", mll_p);
    if (ssv_p != nullptr) {
        ssv_p->endingstyle = (short)value;
        ssv_p->used[ENDINGSTYLE] = 1;
    }
}

void assign_rehstyle(int var, int value, MAINLL *mll_p)
{
    SSV *ssv_p;
    if (var == REHSTYLE) {
        ssv_p = styled_target(ST, "rehstyle parameter", var, "rehstyle", mll_p);
        if (ssv_p != nullptr) {
            ssv_p->rehstyle = (short)value;
        }
    } else if (var == MEASNUMSTYLE) {
        ssv_p = styled_target(S, "measnumstyle parameter", var, "measnumstyle", mll_p);
        if (ssv_p != nullptr) {
            ssv_p->measnumstyle = (short)value;
        }
    } else {
        pfatal("invalid style variable %d", var);
    }
    // The flag is set once here for both styles, and only if styled_target returned a record.
    if (ssv_p != nullptr) {
        ssv_p->used[var] = 1;
    }
}

void assign_repeatdots(int value, MAINLL *mll_p)
{
    SSV *ssv_p = styled_target(ST, "repeatdots", REPEATDOTS, nullptr, mll_p);
    if (ssv_p != nullptr) {
        ssv_p->repeatdots = (short)value;
        ssv_p->used[REPEATDOTS] = 1;
    }
}

void assign_pedstyle(int value, MAINLL *mll_p)
{
    SSV *ssv_p = styled_target(ST, "pedstyle parameter", PEDSTYLE, "pedstyle", mll_p);
    if (ssv_p == nullptr) {
        return;
    }
    ssv_p->pedstyle = (short)value;
    ssv_p->used[PEDSTYLE] = 1;
    if (value != 0) {
        // The pedal star marks are drawn in these two fonts.
        Fontinfo[font_index(FONT_ZI)].used = 1;
        Fontinfo[font_index(FONT_ZD1)].used = 1;
    }
}

void assign_tuning(int value, MAINLL *mll_p)
{
    SSV *ssv_p = styled_target(S, "tuning", TUNING, "tuning", mll_p);
    if (ssv_p == nullptr) {
        return;
    }
    // Besides the record, Tuning_used is raised, as acctable and a4freq also do, to note that the
    // input sets something about tuning.
    ssv_p->used[TUNING] = 1;
    ssv_p->tuning = (short)value;
    Tuning_used = 1;
}

void assign_clef(int clef, MAINLL *mll_p)
{
    if (contextcheck(ST, "clef parameter") == 0) {
        return;
    }
    used_check(mll_p, CLEF, "clef");
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    if (ssv_p->context == C_STAFF && has_tab_staff()) {
        l_yyerror(Curr_filename, yylineno, "can't set clef on tab staff");
    }
    ssv_p->clef = (short)clef;
    ssv_p->used[CLEF] = 1;
    // Applied at once so that input read before the context ends already sees the new clef.
    apply_at_once(ssv_p);
}

// Translates a grammar token into the parameter indexes it stands for and returns how many were
// written to `out`. Compound parameters give several; a return of 0 means that the token or value
// is not valid. At most four fit.
int unset_indexes(int token, int value, int out[4])
{
    int n = 0;
    switch (token) {
    case T_ORDER:
        // Three values map to three consecutive indexes, 77 to 79; value 1 gives 78.
        if (value < 0 || value > 2) {
            return 0;
        }
        out[n++] = 77 + value;
        return n;
    case T_PSVAR:
        out[n++] = PAGEWIDTH;
        out[n++] = PAGEHEIGHT;
        return n;
    case T_SCORESEP:
        out[n++] = MINSCSEP;
        out[n++] = MAXSCSEP;
        return n;
    case T_SCOREPAD:
        out[n++] = MINSCPAD;
        out[n++] = MAXSCPAD;
        return n;
    case T_SHORTEN:
        // The constants from BEAMSHORTEN to ENDPROTRUDE are the parameters assign_stemshorten
        // sets. The loop needs them consecutive and no more than four, the size of `out`.
        for (int i = BEAMSHORTEN; i <= ENDPROTRUDE; i++) {
            out[n++] = i;
        }
        return n;
    // For these tokens the value already is the parameter index and is passed on unchecked;
    // assign_unset tests it against NUMFLDS before using it.
    case T_NUMVAR: case T_FNUMVAR: case T_2FNUMVAR: case T_YESNOVAR:
    case T_FONTVAR: case T_FAMILY: case T_STRVAR: case T_OPTSTRVAR:
    case T_KEYMAPVAR: case T_RANGELISTVAR: case T_BARSTLISTVAR:
    case T_RATNUMLISTVAR: case T_FIRSTPAGE: case T_TIME: case T_ENDSTYLE:
    case T_MEASNUM: case T_REH_STYLE: case T_TUNINGVAR: case T_VISVAR:
    case T_STAFFLINES: case T_VVAR: case T_VCOMBINE: case T_KEY:
    case T_TRANSPOSE: case T_USEACCS: case T_CLEFVAR: case T_REPEATDOTS:
    case T_PEDSTYLE: case T_PAD: case T_INPUTDIR: case T_TIMEUNIT:
    case T_SWINGUNIT: case T_UNITS:
        out[n++] = value;
        return n;
    default:
        return 0;
    }
}

// Marks parameters as unset in a staff or voice record. The used flag has three states here: 0 for
// not mentioned, 1 for set and 2 for unset.
void assign_unset(int token, int value, MAINLL *mll_p)
{
    if (contextcheck(C_STAFF | C_VOICE, "unset") == 0) {
        return;
    }
    int indexes[4];
    int n = unset_indexes(token, value, indexes);
    if (n == 0) {
        pfatal("invalid parameter index %d on line %d", value, yylineno);
    }
    // All indexes are tested before any flag is written, because they are about to be used as
    // subscripts of the used array.
    for (int i = 0; i < n; i++) {
        if (indexes[i] < 0 || indexes[i] >= NUMFLDS) {
            pfatal("invalid parameter index %d on line %d", indexes[i], yylineno);
        }
    }
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    bool warned = false;
    for (int i = 0; i < n; i++) {
        // Warns once per statement even if several parts of a compound parameter were set before.
        // A part already marked 2 draws no warning, as unsetting it again overrides nothing.
        if (ssv_p->used[indexes[i]] == 1 && !warned) {
            l_warning(Curr_filename, yylineno, "unsetting parameter overrides previous setting");
            warned = true;
        }
        ssv_p->used[indexes[i]] = 2;
    }
    // Applied at once so that what is read next already sees the parameters as unset.
    apply_at_once(ssv_p);
}
