// The parameter store: defaults, applying parameter records, inherited
// lookups for staffs and voices, and saving and replaying states.
#include "core/ssv.h"

#include <cstring>

#include "core/errors.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/parmstate.h"
#include "core/place.h"
#include "core/staffscale.h"
#include "text/keymap.h"

// Holds parameters on three levels, one Score record, one record per staff and one per voice,
// where a `used` flag per parameter tells whether that record's value is in force. Records enter
// through asgnssv, which walks Apply_order and passes each index to the score-wide or the
// inherited rules. svpath and vvpath read back the innermost record whose flag is 1 and fall back
// on Score, so initstructs has to fill Score before lookups mean anything. A saved copy of the
// store, tracked by Ssvs_equal, serves save and restore, while setssvstate and restoreparms
// rebuild a state by replaying the main list.
const STRINGINFO Guitar[6] = {
    {'e', 0, 0, 5}, {'b', 0, 0, 4}, {'g', 0, 0, 4},
    {'d', 0, 0, 4}, {'a', 0, 0, 3}, {'e', 0, 1, 3},
};

SSV Score;
SSV Staff[MAXSTAFFS];
SSV Voice[MAXSTAFFS][MAXVOICES];

// 1 while the live store and the saved copy agree, which lets save and restore return at once. It
// starts at 1 because both stores begin zeroed. initstructs and asgnssv clear it; code that
// changes Score, Staff or Voice directly must clear it too, or the next save or restore is
// skipped.
int Ssvs_equal = 1;
// While nonzero, asgnssv passes over STAFFSCALE entirely, so a record can neither set nor unset
// it.
int Ignore_staffscale = 0;
int Vcombused = 0;
int Tuning_used = 0;
char *Alt_timesig_list = nullptr;
char *Next_alt_timesig = nullptr;
short Tsig_visibility = 1;

// Stacking level per mark kind, copied by initstructs to each place. Equal numbers share a level:
// the third, fourth and fifth kinds are all on level 3. No entry is 0, because setorder reads 0 as
// "left out".
const char Defmarkorder[NUM_MARK] = {1, 2, 3, 3, 3, 4, 5, 6, 7};
const char Dflt_timerep[] = {4, 0x66, 4, 0};

namespace {

// The counterpart of the live store. Records are copied whole, pointers included, so both copies
// refer to the same lists, strings and keymaps.
SSV Saved_score;
SSV Saved_staff[MAXSTAFFS];
SSV Saved_voice[MAXSTAFFS][MAXVOICES];

// Scratch records of the computed visibility (svpath, vvpath).
SSV Svpath_vis;
// Being separate from Svpath_vis, a hidden-voice result from vvpath outlives a later svpath call.
// The next vvpath call for a hidden voice returns this same record.
SSV Vvpath_vis;

// The position in the table is the parameter index, so a new parameter needs its entry at exactly
// its own index. An empty string marks an index without a name here. A table that is too short
// would still compile and leave null pointers at its end.
constexpr const char *Parm_names[NUMFLDS] = {
    "scale factor", "",
    "pageheight", "pagewidth", "panelsperpage", "maxscores", "maxmeasures",
    "slashesbetween", "topmargin", "bottommargin", "leftmargin", "rightmargin",
    "flipmargins", "indentrestart", "restcombine", "firstpage", "staffs",
    "minimum scoresep", "maximum scoresep", "minimum scorepad", "maximum scorepad",
    "", "", "", "",
    "division",
    "",
    "gridsatend", "measnum", "measnumfontfamily", "measnumfont", "measnumsize",
    "",
    "bracketrepeats", "packfact", "packexp", "leftspace", "warn", "printkeymap",
    "a4freq", "tuning", "acctable", "staffscale", "visible",
    "",
    "gridswhereused", "gridscale", "gridfret", "mingridheight", "numbermrpt",
    "printmultnum", "restsymmult",
    "", "", "",
    "cancelkey",
    "", "",
    "useaccs", "carryaccs",
    "", "", "",
    "fontfamily", "font", "size",
    "", "", "",
    "lyricsfontfamily", "lyricsfont", "lyricssize", "lyricsalign", "sylposition",
    "minalignscale", "staffsep", "staffpad",
    "", "", "", "",
    "chorddist", "dist", "dyndist", "lyricsdist",
    "", "",
    "labelkeymap", "endingkeymap", "rehearsalkeymap", "defaultkeymap",
    "withkeymap", "textkeymap", "lyricskeymap",
    "",
    "beamslope", "pad", "stemlen",
    "stemshorten for beamed notes", "stemshorten maximum protruding stem shortening",
    "stemshorten shortening protruding stem begin steps",
    "stemshorten shortening protruding stem end steps",
    "defoct", "noteinputdir",
    "", "",
    "withfontfamily", "withfont", "withsize", "alignrests", "release",
    "ontheline", "tabwhitebox",
    "", "",
};

// The order in which a record's parameters are applied: index order, except
// that 7 comes before 5 and 6, 66..68 do not exist and 43 follows 93.
constexpr int Apply_order[] = {
    0, 1, 2, 3, 4, 7, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
    21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
    40, 41, 42, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59,
    60, 61, 62, 63, 64, 65, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81,
    82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 43, 94, 95, 96, 97, 98, 99,
    100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114,
};

// The staffs in use, as a safe bound for loops over the store.
int staffs_in_use()
{
    // A staff count below 0 gives 0 and one above MAXSTAFFS gives MAXSTAFFS, so callers can index
    // Staff and Voice up to the result without a check of their own.
    int n = Score.staffs;
    return n < 0 ? 0 : (n > MAXSTAFFS ? MAXSTAFFS : n);
}

// Only forgets the lists and does not free them, since copy_value and whole-record copies let
// several records point to the same list. beamrests and beamspaces keep their values.
void empty_beamstyle(SSV *ssv_p)
{
    ssv_p->nbeam = 0;
    ssv_p->beamstlist = nullptr;
    ssv_p->nsubbeam = 0;
    ssv_p->subbeamstlist = nullptr;
}

// Takes a staff number from 1, not an array index. It clears all MAXVOICES voices whatever the
// staff's vscheme is, so a later scheme with more voices finds no old settings.
void zap_staff_and_voices(int s)
{
    zapssv(&Staff[s - 1]);
    for (int v = 0; v < MAXVOICES; v++) {
        zapssv(&Voice[s - 1][v]);
    }
}

bool is_tab_record(const SSV *ssv_p)
{
    // Both tests are needed: zapssv clears flags only, so strinfo can be left over in a record
    // whose stafflines are no longer in force.
    return ssv_p->used[STAFFLINES] == 1 && ssv_p->strinfo != nullptr;
}

// Copies row `place` of the order list and stacks the kinds it leaves out
// after all named ones, each on a level of its own.
void setorder(int place, const SSV *from_p, SSV *to_p)
{
    // For example, a row starting 1, 0, 2, 0 with no higher level has a highest of 2; the zeros
    // then become 3, 4 and so on, from left to right.
    int highest = 0;
    for (int m = 0; m < NUM_MARK; m++) {
        to_p->markorder[place][m] = from_p->markorder[place][m];
        if (to_p->markorder[place][m] > highest) {
            highest = to_p->markorder[place][m];
        }
    }
    // This needs a second pass, as the highest named level is known only after the whole row has
    // been seen.
    for (int m = 0; m < NUM_MARK; m++) {
        if (to_p->markorder[place][m] == 0) {
            to_p->markorder[place][m] = static_cast<char>(++highest);
        }
    }
}

// stafflines given in from_p, applied to to_p.
void apply_stafflines(const SSV *from_p, SSV *to_p)
{
    to_p->stafflines = from_p->stafflines;
    // A string table in the record is what makes the staff a tablature staff; the number of lines
    // plays no part in the choice.
    if (from_p->strinfo != nullptr) {
        // A tablature staff: these parameters are fixed for it.
        to_p->showclef = 1;
        to_p->strinfo = from_p->strinfo;
        // Each fixed value gets its flag set as well, so that svpath stops at this record and does
        // not inherit, say, a key from Score.
        to_p->sharps = 0;
        to_p->is_minor = 0;
        to_p->used[KEY] = 1;
        to_p->transtype = 2;
        to_p->transnum = 1;
        to_p->used[TRANSPOSE] = 1;
        to_p->addtranstype = 2;
        to_p->addtransnum = 1;
        to_p->used[ADDTRANSPOSE] = 1;
        to_p->clef = TABCLEF;
        to_p->used[CLEF] = 1;
        // An empty beam style with its flag on keeps the score's beam style from reaching the
        // tablature staff. apply_time leaves this pair alone for the same reason.
        empty_beamstyle(to_p);
        to_p->used[BEAMSTYLE] = 1;
        to_p->defoct = 4;
        to_p->used[DEFOCT] = 1;
        // A score record has staff number 0 in this store, so the range tests skip the voice and
        // staff-above steps for it.
        int s = from_p->staffno;
        if (s >= 1 && s <= MAXSTAFFS) {
            // vvpath looks at the voice before the staff, so a voice's own beam style or default
            // octave would hide the values just fixed for the staff.
            for (int v = 0; v < MAXVOICES; v++) {
                if (Voice[s - 1][v].used[BEAMSTYLE] == 1) {
                    Voice[s - 1][v].used[BEAMSTYLE] = 0;
                }
                Voice[s - 1][v].used[DEFOCT] = 0;
            }
        }
        // The staff above carries the notes; staff 1 has none above it.
        if (s >= 2 && s <= MAXSTAFFS) {
            // With s counted from 1, this staff is Staff[s - 1] and the one above is Staff[s - 2];
            // for staff 3 that is Staff[1], which is staff 2.
            SSV *above_p = &Staff[s - 2];
            if (above_p->used[STAFFLINES] == 0) {
                // A plain five-line staff.  The record's string table is
                // not in force and may be left from a record applied
                // earlier (one a later pass does not replay): it must not
                // be read with this line count.
                above_p->stafflines = 5;
                above_p->strinfo = nullptr;
                above_p->showclef = 1;
            }
            // The flag gives the staff above its own stafflines, so it no longer takes them from
            // Score. If it already had its own, those values stay.
            above_p->used[STAFFLINES] = 1;
        }
    } else {
        // Going from tablature back to an ordinary staff drops the flags the tablature branch set,
        // so these parameters are inherited again. The test must come before strinfo is cleared
        // below, since is_tab_record depends on it.
        if (is_tab_record(to_p)) {
            to_p->used[KEY] = 0;
            to_p->used[TRANSPOSE] = 0;
            to_p->used[ADDTRANSPOSE] = 0;
            to_p->used[CLEF] = 0;
            to_p->used[BEAMSTYLE] = 0;
            to_p->used[DEFOCT] = 0;
        }
        to_p->strinfo = nullptr;
        to_p->showclef = from_p->showclef;
    }
    to_p->used[STAFFLINES] = 1;
}

// time given in from_p, applied to to_p: the time unit and beam styles that
// belonged to the old time signature are dropped.
void apply_time(const SSV *from_p, SSV *to_p)
{
    to_p->timenum = from_p->timenum;
    to_p->timeden = from_p->timeden;
    to_p->timerep = from_p->timerep;
    to_p->timevis = from_p->timevis;
    to_p->time = from_p->time;
    // The time unit becomes one beat of the new denominator: 6/8 gives 1/8 and 4/4 gives 1/4. A
    // denominator of 0 or less keeps the old unit, which avoids a fraction with an invalid
    // denominator.
    if (to_p->timeden > 0) {
        to_p->timeunit = RATIONAL{1, to_p->timeden};
    }
    to_p->extra_time_p = nullptr;

    int nstaffs = staffs_in_use();
    // Staffs and voices give up their own time units, so lookups reach the unit just set. A
    // timeunit in the same record still takes effect, because its index comes later in
    // Apply_order.
    for (int s = 1; s <= nstaffs; s++) {
        Staff[s - 1].used[TIMEUNIT] = 0;
        for (int v = 0; v < MAXVOICES; v++) {
            Voice[s - 1][v].used[TIMEUNIT] = 0;
        }
    }
    // Score keeps its flag and only loses its lists, since it is the last fallback and has nothing
    // further out to inherit from. Staffs and voices below lose the flag as well.
    if (Score.used[BEAMSTYLE] == 1 && Score.nbeam > 0) {
        empty_beamstyle(&Score);
    }
    for (int s = 1; s <= nstaffs; s++) {
        SSV *st_p = &Staff[s - 1];
        // On a tablature staff the flag stands for the forced empty beam style; clearing it would
        // let a beam style of the score through.
        if (st_p->used[BEAMSTYLE] == 1 && !is_tab_record(st_p)) {
            empty_beamstyle(st_p);
            st_p->used[BEAMSTYLE] = 0;
        }
        for (int v = 0; v < MAXVOICES; v++) {
            SSV *vo_p = &Voice[s - 1][v];
            if (vo_p->used[BEAMSTYLE] == 1) {
                empty_beamstyle(vo_p);
                vo_p->used[BEAMSTYLE] = 0;
            }
        }
    }
}

// vscheme given in from_p: voices of staffs whose number of voices changes
// lose their settings.
void apply_vscheme(const SSV *from_p, SSV *to_p)
{
    // What matters is the number of voices, not the scheme itself: a change between two schemes
    // with the same count keeps the voice settings.
    int newvoices = vscheme_voices(from_p->vscheme);
    if (from_p->context == C_SCORE) {
        int nstaffs = staffs_in_use();
        for (int s = 1; s <= nstaffs; s++) {
            // svpath still returns the scheme in force before this record, because to_p->vscheme
            // is written only at the end. Moving that assignment up would make the comparison see
            // the new scheme.
            if (vscheme_voices(svpath(s, VSCHEME)->vscheme) != newvoices) {
                for (int v = 0; v < MAXVOICES; v++) {
                    zapssv(&Voice[s - 1][v]);
                }
            }
        }
    } else {
        int s = from_p->staffno;
        if (vscheme_voices(svpath(s, VSCHEME)->vscheme) != newvoices) {
            for (int v = 0; v < MAXVOICES; v++) {
                zapssv(&Voice[s - 1][v]);
            }
        }
    }
    to_p->vscheme = from_p->vscheme;
}

// Copies the value fields of parameter `index`.  The indexes with rules of
// their own are handled by the caller.
void copy_value(int index, const SSV *f, SSV *t)
{
    // Pointers are copied, not what they point to, so lists, labels and maps are shared with the
    // record and must live as long as the store uses them. An index without a case falls through
    // to default and copies nothing, yet apply_inherited would still set its flag; a new parameter
    // therefore needs a case here.
    switch (index) {
    case SCALE: t->scale = f->scale; break;
    case UNITS: t->units = f->units; break;
    case MAXSCORES: t->maxscores = f->maxscores; break;
    case MAXMEASURES: t->maxmeasures = f->maxmeasures; break;
    case SLASHESBETWEEN: t->slashesbetween = f->slashesbetween; break;
    case TOPMARGIN: t->topmargin = f->topmargin; break;
    case BOTTOMMARGIN: t->botmargin = f->botmargin; break;
    case LEFTMARGIN: t->leftmargin = f->leftmargin; break;
    case RIGHTMARGIN: t->rightmargin = f->rightmargin; break;
    case FLIPMARGINS: t->flipmargins = f->flipmargins; break;
    case INDENTRESTART: t->indentrestart = f->indentrestart; break;
    case RESTCOMBINE: t->restcombine = f->restcombine; break;
    // Some parameters consist of several fields, which must be copied together: one flag covers
    // them all, and a missed field would keep its old value beside the new one.
    case FIRSTPAGE:
        t->firstpage = f->firstpage;
        t->firstside = f->firstside;
        break;
    case MINSCSEP: t->minscsep = f->minscsep; break;
    case MAXSCSEP: t->maxscsep = f->maxscsep; break;
    case MINSCPAD: t->minscpad = f->minscpad; break;
    case MAXSCPAD: t->maxscpad = f->maxscpad; break;
    case BRACE:
        t->nbrace = f->nbrace;
        t->bracelist = f->bracelist;
        break;
    case BRACKET:
        t->nbrack = f->nbrack;
        t->bracklist = f->bracklist;
        break;
    case BARSTYLE:
        t->nbarst = f->nbarst;
        t->barstlist = f->barstlist;
        break;
    case DIVISION: t->division = f->division; break;
    case ENDINGSTYLE: t->endingstyle = f->endingstyle; break;
    case GRIDSATEND: t->gridsatend = f->gridsatend; break;
    case MEASNUM: t->measnum = f->measnum; break;
    case MEASNUMFONTFAMILY: t->measnumfamily = f->measnumfamily; break;
    case MEASNUMFONT: t->measnumfont = f->measnumfont; break;
    case MEASNUMSIZE: t->measnumsize = f->measnumsize; break;
    case MEASNUMSTYLE: t->measnumstyle = f->measnumstyle; break;
    case BRACKETREPEATS: t->bracketrepeats = f->bracketrepeats; break;
    case PACKFACT: t->packfact = f->packfact; break;
    case PACKEXP: t->packexp = f->packexp; break;
    case LEFTSPACE:
        t->leftspace = f->leftspace;
        t->leftmax = f->leftmax;
        break;
    case WARN: t->warn = f->warn; break;
    case PRINTKEYMAP: t->printkeymap = f->printkeymap; break;
    case A4FREQ: t->a4freq = f->a4freq; break;
    case TUNING: t->tuning = f->tuning; break;
    case ACCTABLE: t->acctable = f->acctable; break;
    case STAFFSCALE: t->staffscale = f->staffscale; break;
    case VISIBLE:
        t->visible = f->visible;
        t->hidesilent = f->hidesilent;
        break;
    case GRIDSWHEREUSED: t->gridswhereused = f->gridswhereused; break;
    case GRIDSCALE: t->gridscale = f->gridscale; break;
    case GRIDFRET: t->gridfret = f->gridfret; break;
    case MINGRIDHEIGHT: t->mingridheight = f->mingridheight; break;
    case NUMBERMRPT: t->numbermrpt = f->numbermrpt; break;
    case PRINTMULTNUM: t->printmultnum = f->printmultnum; break;
    case RESTSYMMULT: t->restsymmult = f->restsymmult; break;
    case VCOMBINE:
        for (int v = 0; v < MAXVOICES; v++) {
            t->vcombine[v] = f->vcombine[v];
        }
        t->vcombinequal = f->vcombinequal;
        break;
    case KEY:
        t->sharps = f->sharps;
        t->is_minor = f->is_minor;
        break;
    case CANCELKEY: t->cancelkey = f->cancelkey; break;
    case TRANSPOSE:
        t->transtype = f->transtype;
        t->transnum = f->transnum;
        break;
    case ADDTRANSPOSE:
        t->addtranstype = f->addtranstype;
        t->addtransnum = f->addtransnum;
        break;
    case USEACCS: t->useaccs = f->useaccs; break;
    case CARRYACCS: t->carryaccs = f->carryaccs; break;
    case REHSTYLE: t->rehstyle = f->rehstyle; break;
    case REPEATDOTS: t->repeatdots = f->repeatdots; break;
    case FONTFAMILY: t->fontfamily = f->fontfamily; break;
    case FONT: t->font = f->font; break;
    case SIZE: t->size = f->size; break;
    case LYRICSFONTFAMILY: t->lyricsfamily = f->lyricsfamily; break;
    case LYRICSFONT: t->lyricsfont = f->lyricsfont; break;
    case LYRICSSIZE: t->lyricssize = f->lyricssize; break;
    case LYRICSALIGN: t->lyricsalign = f->lyricsalign; break;
    case SYLPOSITION: t->sylposition = f->sylposition; break;
    case MINALIGNSCALE: t->minalignscale = f->minalignscale; break;
    case STAFFSEP: t->staffsep = f->staffsep; break;
    case STAFFPAD: t->staffpad = f->staffpad; break;
    case PEDSTYLE: t->pedstyle = f->pedstyle; break;
    case CHORDDIST: t->chorddist = f->chorddist; break;
    case DIST: t->dist = f->dist; break;
    case DYNDIST: t->dyndist = f->dyndist; break;
    case LYRICSDIST: t->lyricsdist = f->lyricsdist; break;
    case LABEL: t->label = f->label; break;
    case LABEL2: t->label2 = f->label2; break;
    case BEAMSTYLE:
        t->nbeam = f->nbeam;
        t->beamstlist = f->beamstlist;
        t->beamrests = f->beamrests;
        t->beamspaces = f->beamspaces;
        t->nsubbeam = f->nsubbeam;
        t->subbeamstlist = f->subbeamstlist;
        break;
    case BEAMSLOPE:
        t->beamfact = f->beamfact;
        t->beammax = f->beammax;
        break;
    case PAD: t->pad = f->pad; break;
    case STEMLEN: t->stemlen = f->stemlen; break;
    case BEAMSHORTEN: t->beamshorten = f->beamshorten; break;
    case MAXPROTRUDE: t->maxprotrude = f->maxprotrude; break;
    case BEGPROTRUDE: t->begprotrude = f->begprotrude; break;
    case ENDPROTRUDE: t->endprotrude = f->endprotrude; break;
    case DEFOCT: t->defoct = f->defoct; break;
    case NOTEINPUTDIR: t->noteinputdir = f->noteinputdir; break;
    // extra_time_p travels with the time unit, so a plain time unit with a null pointer also
    // clears an earlier one.
    case TIMEUNIT:
        t->timeunit = f->timeunit;
        t->extra_time_p = f->extra_time_p;
        break;
    case SWINGUNIT: t->swingunit = f->swingunit; break;
    case WITHFONTFAMILY: t->withfamily = f->withfamily; break;
    case WITHFONT: t->withfont = f->withfont; break;
    case WITHSIZE: t->withsize = f->withsize; break;
    case ALIGNRESTS: t->alignrests = f->alignrests; break;
    case RELEASE: t->release = f->release; break;
    case ONTHELINE: t->ontheline = f->ontheline; break;
    case TABWHITEBOX: t->tabwhitebox = f->tabwhitebox; break;
    case NOTEHEADS:
        for (int i = 0; i < 7; i++) {
            t->noteheads[i] = f->noteheads[i];
        }
        break;
    case EMPTYMEAS: t->emptymeas = f->emptymeas; break;
    default:
        break;
    }
}

}  // namespace

namespace {

// Whether keymap_field has a field for the index: a cheap test first, since
// nearly every lookup is of some other parameter.
bool is_keymap_index(int index)
{
    // Must list the same indexes as keymap_field. One missing here would make svpath skip the
    // fallback to the default map for it.
    switch (index) {
    case PRINTKEYMAP: case LABELKEYMAP: case ENDINGKEYMAP: case REHEARSALKEYMAP:
    case DEFAULTKEYMAP: case WITHKEYMAP: case TEXTKEYMAP: case LYRICSKEYMAP:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Returns the address of the field, so one function serves reading and writing. The result is NULL
// for an index that is no keymap, and callers that dereference it directly must have checked the
// index first.
KEYMAP **keymap_field(SSV *ssv_p, int index)
{
    switch (index) {
    case PRINTKEYMAP: return &ssv_p->printkeymap;
    case LABELKEYMAP: return &ssv_p->labelkeymap;
    case ENDINGKEYMAP: return &ssv_p->endingkeymap;
    case REHEARSALKEYMAP: return &ssv_p->rehearsalkeymap;
    case DEFAULTKEYMAP: return &ssv_p->defaultkeymap;
    case WITHKEYMAP: return &ssv_p->withkeymap;
    case TEXTKEYMAP: return &ssv_p->textkeymap;
    case LYRICSKEYMAP: return &ssv_p->lyricskeymap;
    default: return nullptr;
    }
}

namespace {

// Applies one parameter of a score-wide index (0..35, 37..41): only a set
// value counts, and the target's flags stay as they are.
void apply_scorewide(int index, const SSV *from_p, SSV *to_p)
{
    // Flags other than 1 are ignored, 2 included: a score-wide parameter cannot be unset, only
    // replaced.
    if (from_p->used[index] != 1) {
        return;
    }
    switch (index) {
    case PAGEHEIGHT:
        // With two panels per page the stored size is that of one panel, while the record gives
        // the size of the whole sheet. A sheet height of 11 becomes a panel width of 5.5, and a
        // sheet width of 8.5 becomes the panel height.
        if (to_p->panelsperpage == 2) {
            to_p->pagewidth = from_p->pageheight / 2.0f;
        } else {
            to_p->pageheight = from_p->pageheight;
        }
        break;
    case PAGEWIDTH:
        if (to_p->panelsperpage == 2) {
            to_p->pageheight = from_p->pagewidth;
        } else {
            to_p->pagewidth = from_p->pagewidth;
        }
        break;
    case PANELSPERPAGE: {
        // Both old sizes are saved first because width and height trade places. Going from 1 to 2
        // panels turns 11 high by 8.5 wide into 8.5 high by 5.5 wide, and going back doubles 5.5
        // to restore 11. If the panel count stays the same, neither branch runs and the size is
        // not converted twice.
        float oldheight = to_p->pageheight;
        float oldwidth = to_p->pagewidth;
        if (to_p->panelsperpage == 1 && from_p->panelsperpage == 2) {
            to_p->pagewidth = oldheight / 2.0f;
            to_p->pageheight = oldwidth;
        } else if (to_p->panelsperpage == 2 && from_p->panelsperpage == 1) {
            to_p->pagewidth = oldheight;
            to_p->pageheight = oldwidth * 2.0f;
        }
        to_p->panelsperpage = from_p->panelsperpage;
        break;
    }
    case STAFFS: {
        // The old count has to be read before it is replaced, since those are the staffs to clear.
        // They are cleared even when the new count equals the old one, so a staffs parameter
        // discards earlier staff and voice settings.
        int oldcount = to_p->staffs;
        if (oldcount > MAXSTAFFS) {
            oldcount = MAXSTAFFS;
        }
        for (int s = 1; s <= oldcount; s++) {
            zap_staff_and_voices(s);
        }
        to_p->staffs = from_p->staffs;
        break;
    }
    case TIME:
        apply_time(from_p, to_p);
        break;
    default:
        copy_value(index, from_p, to_p);
        break;
    }
}

// Applies one parameter of an inherited index (36, 42..114).
void apply_inherited(int index, const SSV *from_p, SSV *to_p)
{
    int flag = from_p->used[index];
    // Flag 2 means "unset": the parameter goes back to being inherited. The old value stays in the
    // record but is no longer looked at.
    if (flag == 2) {
        to_p->used[index] = 0;
        // Setting a clef also sets defoct, so unsetting the clef has to release that octave with
        // it.
        if (index == CLEF) {
            to_p->used[DEFOCT] = 0;
        }
        return;
    }
    if (flag != 1) {
        return;
    }

    switch (index) {
    case STAFFLINES:
        apply_stafflines(from_p, to_p);
        // Returns early because apply_stafflines sets the flag itself, after it has adjusted the
        // related parameters.
        return;
    case VSCHEME:
        apply_vscheme(from_p, to_p);
        break;
    case CLEF:
        // Clefs above 6 get octave 3, negative ones octave 5 and the rest octave 4. A defoct in
        // the same record still wins, because Apply_order reaches it after the clef.
        to_p->clef = from_p->clef;
        // The clef decides the default octave.
        to_p->defoct = from_p->clef > 6 ? 3 : (from_p->clef < 0 ? 5 : 4);
        to_p->used[DEFOCT] = 1;
        break;
    case ABOVEORDER:
    case BELOWORDER:
    case BETWEENORDER:
        // The subtraction gives rows 0, 1 and 2, which relies on the three order indexes being
        // consecutive, in this sequence.
        setorder(index - ABOVEORDER, from_p, to_p);
        break;
    case LABELKEYMAP:
    case ENDINGKEYMAP:
    case REHEARSALKEYMAP:
    case DEFAULTKEYMAP:
    case WITHKEYMAP:
    case TEXTKEYMAP:
    case LYRICSKEYMAP: {
        // The cast is only there to share keymap_field; nothing is written through it to the
        // record.
        KEYMAP *map_p = *keymap_field(const_cast<SSV *>(from_p), index);
        // A null map on a staff or voice means "inherit", so the flag is cleared. On the score it
        // stays set, and svpath turns to the default map for it.
        if (from_p->context != C_SCORE && map_p == nullptr) {
            to_p->used[index] = 0;
            return;
        }
        *keymap_field(to_p, index) = map_p;
        break;
    }
    default:
        copy_value(index, from_p, to_p);
        break;
    }
    to_p->used[index] = 1;
}

}  // namespace

void zapssv(SSV *ssv_p)
{
    // Clears the flags only. Values, context, staffno and voiceno remain, so a cleared record can
    // be filled again without being identified anew, and a value must not be read while its flag
    // is 0.
    std::memset(ssv_p->used, 0, sizeof(ssv_p->used));
}

const char *parm_name(int index)
{
    // An index out of range gives the same empty string as an index without a name, so the result
    // is never null.
    if (index < 0 || index >= NUMFLDS) {
        return "";
    }
    return Parm_names[index];
}

// Resets the live store to the defaults and leaves the saved copy alone, which is why Ssvs_equal
// goes to 0. Staff and voice records need only their flags cleared, while Score needs a value for
// each parameter because lookups end there.
void initstructs()
{
    Ssvs_equal = 0;

    // Every staff and voice record, not only those of the staffs in use,
    // so that nothing of an earlier pass or of a larger staff count stays.
    for (int s = 1; s <= MAXSTAFFS; s++) {
        zap_staff_and_voices(s);
        Staff[s - 1].context = C_STAFF;
        Staff[s - 1].staffno = static_cast<short>(s);
        for (int v = 1; v <= MAXVOICES; v++) {
            Voice[s - 1][v - 1].context = C_VOICE;
            Voice[s - 1][v - 1].staffno = static_cast<short>(s);
            Voice[s - 1][v - 1].voiceno = static_cast<short>(v);
        }
    }

    zapssv(&Score);
    SSV &sc = Score;
    sc.context = C_SCORE;
    sc.staffno = 0;
    sc.voiceno = 0;
    sc.scale = 1.0f;
    sc.units = 0;
    sc.pageheight = 11.0f;
    sc.pagewidth = 8.5f;
    sc.panelsperpage = 1;
    sc.slashesbetween = 0;
    sc.maxscores = 1000;
    sc.maxmeasures = 1000;
    sc.topmargin = 0.5f;
    sc.botmargin = 0.5f;
    sc.leftmargin = 0.5f;
    sc.rightmargin = 0.5f;
    sc.flipmargins = 0;
    sc.indentrestart = 0;
    sc.restcombine = -1;
    sc.firstpage = 0;
    sc.firstside = 0;
    sc.staffs = 1;
    sc.minscsep = 12.0f;
    sc.maxscsep = 20.0f;
    sc.minscpad = 2.0f;
    sc.maxscpad = 2.0f;
    sc.nbrace = 0;
    sc.bracelist = nullptr;
    sc.nbrack = 0;
    sc.bracklist = nullptr;
    sc.nbarst = 0;
    sc.barstlist = nullptr;
    sc.timenum = 4;
    // The default time fields must agree with each other and with timeunit below: 4/4 makes a time
    // of 1/1 and a unit of 1/4.
    sc.timeden = 4;
    sc.timerep = Dflt_timerep;
    sc.timevis = 1;
    sc.time = RATIONAL{1, 1};
    sc.division = 192;
    sc.endingstyle = 0;
    sc.gridsatend = 0;
    sc.measnum = 0;
    sc.measnumfamily = 0;
    sc.measnumfont = 1;
    sc.measnumsize = 11;
    sc.measnumstyle = 0;
    sc.bracketrepeats = 0;
    sc.packfact = 1.0f;
    sc.packexp = 0.8f;
    sc.leftspace = 0.15f;
    sc.leftmax = 5.0f;
    sc.warn = 1;
    sc.printkeymap = nullptr;
    sc.a4freq = 440.0f;
    sc.tuning = 0;
    sc.acctable = nullptr;
    sc.staffscale = 1.0f;
    sc.stafflines = 5;
    sc.strinfo = nullptr;
    sc.showclef = 1;
    sc.gridswhereused = 0;
    sc.gridscale = 1.0f;
    sc.gridfret = 4;
    sc.mingridheight = 4;
    sc.numbermrpt = 1;
    sc.printmultnum = 1;
    sc.restsymmult = 0;
    sc.vscheme = V_1;
    for (int v = 0; v < MAXVOICES; v++) {
        sc.vcombine[v] = 0;
    }
    sc.vcombinequal = 0;
    sc.sharps = 0;
    sc.is_minor = 0;
    sc.cancelkey = 0;
    sc.transtype = 2;
    sc.transnum = 1;
    sc.addtranstype = 2;
    sc.addtransnum = 1;
    sc.useaccs = 0;
    sc.carryaccs = 1;
    sc.clef = 0;
    sc.rehstyle = 1;
    sc.repeatdots = 0;
    sc.fontfamily = 0;
    sc.font = 1;
    sc.size = 12;
    sc.lyricsfamily = 0;
    sc.lyricsfont = 1;
    sc.lyricssize = 12;
    sc.lyricsalign = 0.25f;
    sc.sylposition = -5;
    sc.minalignscale = 2.0f / 3.0f;
    sc.staffsep = 10.0f;
    sc.staffpad = 0.0f;
    for (int p = 0; p < NUM_PLACE; p++) {
        for (int m = 0; m < NUM_MARK; m++) {
            sc.markorder[p][m] = Defmarkorder[m];
        }
    }
    sc.pedstyle = 0;
    sc.chorddist = 3.0f;
    sc.dist = 2.0f;
    sc.dyndist = 0.0f;
    sc.lyricsdist = 2.0f;
    sc.label = nullptr;
    sc.label2 = nullptr;
    sc.labelkeymap = nullptr;
    sc.endingkeymap = nullptr;
    sc.rehearsalkeymap = nullptr;
    sc.defaultkeymap = get_keymap("");
    sc.withkeymap = nullptr;
    sc.textkeymap = nullptr;
    sc.lyricskeymap = nullptr;
    sc.visible = 1;
    sc.hidesilent = 0;
    empty_beamstyle(&sc);
    // No default in the table; a stale value would survive otherwise.
    sc.beamrests = 0;
    sc.beamspaces = 0;
    sc.beamfact = 0.7f;
    sc.beammax = 20.0f;
    sc.pad = 0.0f;
    sc.stemlen = 7.0f;
    sc.beamshorten = 1.0f;
    sc.maxprotrude = 2.0f;
    sc.begprotrude = 1;
    sc.endprotrude = 6;
    sc.defoct = 4;
    sc.noteinputdir = 0;
    sc.timeunit = RATIONAL{1, 4};
    sc.extra_time_p = nullptr;
    sc.swingunit = RATIONAL{0, 1};
    sc.withfamily = 0;
    sc.withfont = 1;
    sc.withsize = 12;
    sc.alignrests = 0;
    sc.release = 20;
    sc.ontheline = 1;
    sc.tabwhitebox = 0;
    // The shape is looked up by name once, and its number serves for all seven noteheads.
    short norm = static_cast<short>(get_shape_num("norm"));
    for (int i = 0; i < 7; i++) {
        sc.noteheads[i] = norm;
    }
    sc.emptymeas = nullptr;

    // With all its flags set, Score counts as having each parameter, and a copy of it, as
    // restoreparms makes, applies all the defaults when it is replayed.
    std::memset(sc.used, 1, sizeof(sc.used));
}

// Applies a record to the store entry named by its context, staffno and voiceno. A record with an
// unknown context or a number out of range is ignored without a message, and the store stays
// unchanged.
void asgnssv(const SSV *ssv_p)
{
    SSV *to_p = nullptr;
    switch (ssv_p->context) {
    case C_SCORE:
        to_p = &Score;
        break;
    case C_STAFF:
        if (ssv_p->staffno < 1 || ssv_p->staffno > MAXSTAFFS) {
            return;
        }
        to_p = &Staff[ssv_p->staffno - 1];
        break;
    case C_VOICE:
        if (ssv_p->staffno < 1 || ssv_p->staffno > MAXSTAFFS ||
            ssv_p->voiceno < 1 || ssv_p->voiceno > MAXVOICES) {
            return;
        }
        to_p = &Voice[ssv_p->staffno - 1][ssv_p->voiceno - 1];
        break;
    default:
        return;
    }

    // Placed after the checks, so an ignored record does not force a needless save or restore.
    Ssvs_equal = 0;

    for (int index : Apply_order) {
        if (index == STAFFSCALE && Ignore_staffscale != 0) {
            continue;
        }
        // Index 36, leftspace, lies among the score-wide numbers but can be set and unset like the
        // inherited ones, hence the exception.
        if (index <= 41 && index != LEFTSPACE) {
            apply_scorewide(index, ssv_p, to_p);
        } else {
            apply_inherited(index, ssv_p, to_p);
        }
    }
}

namespace {

// The visibility a staff has from its voices' own settings, or NULL when
// the staff's (or the score's) value stands; kept out of the common lookup.
[[gnu::noinline]] SSV *visible_path(int staff, const SSV *st_p)
{
    // Set before any return, so both outcomes carry a hidesilent that follows the staff's own
    // setting, or else the score's. Only visible and hidesilent are filled in; the other fields of
    // the returned record mean nothing.
    Svpath_vis.hidesilent = st_p->used[VISIBLE] == 1 ? st_p->hidesilent
                                                      : Score.hidesilent;
    if (Staff_vis[staff] == 0) {
        Svpath_vis.visible = 0;
        return &Svpath_vis;
    }
    // This goes back into svpath, but with VSCHEME rather than VISIBLE, so it does not come round
    // to this function again.
    int n = vscheme_voices(svpath(staff, VSCHEME)->vscheme);
    bool all_hidden = true;
    for (int v = 1; v <= n; v++) {
        const SSV *vo_p = &Voice[staff - 1][v - 1];
        bool own = vo_p->used[VISIBLE] == 1;
        // One voice that is selected and explicitly visible shows the whole staff, even if the
        // staff itself is set invisible.
        if (Voice_vis[staff][v] != 0 && own && vo_p->visible == 1) {
            Svpath_vis.visible = 1;
            return &Svpath_vis;
        }
        // A voice counts as hidden if it is not selected or is itself set invisible. With voice 1
        // set invisible and voice 2 selected but without a setting, all_hidden becomes false and
        // the staff's own value decides; if voice 2 is not selected either, the staff is hidden.
        if (Voice_vis[staff][v] != 0 && !(own && vo_p->visible == 0)) {
            all_hidden = false;
        }
    }
    if (all_hidden) {
        Svpath_vis.visible = 0;
        return &Svpath_vis;
    }
    return nullptr;
}

}  // namespace

// Staff 0 means the score. For VISIBLE the result may be a shared scratch record that the next
// such call overwrites, so read the fields at once and do not write through the pointer.
SSV *svpath(int staff, int index)
{
    if (staff < 0 || staff > MAXSTAFFS) {
        pfatal("svpath: staff %d out of range", staff);
    }
    if (index < 0 || index >= NUMFLDS) {
        pfatal("svpath: parameter index %d out of range", index);
    }

    SSV *found_p = nullptr;
    if (staff == 0) {
        found_p = &Score;
    } else {
        SSV *st_p = &Staff[staff - 1];
        if (index == VISIBLE) {
            SSV *vis_p = visible_path(staff, st_p);
            if (vis_p != nullptr) {
                return vis_p;
            }
        }
        found_p = st_p->used[index] == 1 ? st_p : &Score;
    }

    // DEFAULTKEYMAP is left out because a null default map would otherwise make this function call
    // itself without end.
    if (is_keymap_index(index) && index != DEFAULTKEYMAP) {
        KEYMAP **map_pp = keymap_field(found_p, index);
        if (map_pp != nullptr && *map_pp == nullptr) {
            // The record returned is the one whose defaultkeymap is in force; its field for the
            // index asked for may still be null.
            return svpath(staff, DEFAULTKEYMAP);
        }
    }
    return found_p;
}

// Looks at voice, then staff, then Score. Voice 0 stands for the staff as a whole and is left to
// svpath. For a real voice the keymap fallback and the visibility worked out from all voices do
// not apply.
SSV *vvpath(int staff, int voice, int index)
{
    if (staff < 0 || staff > MAXSTAFFS) {
        pfatal("vvpath: staff %d out of range", staff);
    }
    if (voice < 0 || voice > MAXVOICES) {
        pfatal("vvpath: voice %d out of range", voice);
    }
    if (index < 0 || index >= NUMFLDS) {
        pfatal("vvpath: parameter index %d out of range", index);
    }
    if (staff == 0 || voice == 0) {
        return svpath(staff, index);
    }
    // A staff or voice that is not selected is hidden before any record is looked at, so not even
    // a voice's own visible setting can bring it back.
    if (index == VISIBLE && (Staff_vis[staff] == 0 || Voice_vis[staff][voice] == 0)) {
        Vvpath_vis.visible = 0;
        Vvpath_vis.hidesilent = 0;
        return &Vvpath_vis;
    }
    if (Voice[staff - 1][voice - 1].used[index] == 1) {
        return &Voice[staff - 1][voice - 1];
    }
    if (Staff[staff - 1].used[index] == 1) {
        return &Staff[staff - 1];
    }
    return &Score;
}

// Rebuilds the state in force just before mll_p, whose own record is not applied. It returns
// mll_p, or NULL when the list ended first, in which case the whole list has been applied.
MAINLL *setssvstate(MAINLL *mll_p)
{
    initstructs();
    MAINLL *m_p = Mainllhc_p;
    for (; m_p != nullptr && m_p != mll_p; m_p = m_p->next) {
        if (m_p->str == S_SSV) {
            asgnssv(m_p->u.ssv_p);
        } else if (m_p->str == S_BAR) {
            // Parameters that change inside a measure hang on its bar line, so they are in force
            // for whatever follows the bar.
            for (TIMEDSSV *t_p = m_p->u.bar_p->timedssv; t_p != nullptr; t_p = t_p->next) {
                asgnssv(&t_p->ssv);
            }
        }
    }
    return m_p;
}

void savessvstate()
{
    if (Ssvs_equal == 1) {
        return;
    }
    Saved_score = Score;
    // Staffs beyond the current count are not copied, so their saved records may be out of date.
    // restoressvstate therefore clears the live ones instead of copying them.
    int n = staffs_in_use();
    for (int s = 0; s < n; s++) {
        Saved_staff[s] = Staff[s];
        for (int v = 0; v < MAXVOICES; v++) {
            Saved_voice[s][v] = Voice[s][v];
        }
    }
    Ssvs_equal = 1;
}

void restoressvstate()
{
    if (Ssvs_equal == 1) {
        return;
    }
    Score = Saved_score;
    // Counted after Score is restored, so the loop covers the staffs that were in use at the save.
    // After a change from 2 staffs to 5, it copies 2 and the loop below clears the rest.
    int n = staffs_in_use();
    for (int s = 0; s < n; s++) {
        Staff[s] = Saved_staff[s];
        for (int v = 0; v < MAXVOICES; v++) {
            Voice[s][v] = Saved_voice[s][v];
        }
    }
    // Staffs beyond the saved count hold nothing in force.
    for (int s = n + 1; s <= MAXSTAFFS; s++) {
        zap_staff_and_voices(s);
    }
    Ssvs_equal = 1;
}

// Makes a record part of the saved state as well as the live one. Restoring first throws away live
// changes made since the last save, which would otherwise be saved along with the record.
void asgnssv_to_saved(const SSV *ssv_p)
{
    restoressvstate();
    asgnssv(ssv_p);
    savessvstate();
}

// Returns to an earlier set of parameters by appending records to the main list: first one with
// all the defaults, then copies of those from the start of the list up to and including mll_p. The
// live store is brought to the same state on the way. With a null mll_p only the defaults are
// appended.
void restoreparms(MAINLL *mll_p)
{
    // The walk below appends to the list; it must not go on into its own copies.
    MAINLL *oldtail_p = Mainlltc_p;

    // Must run before Score is copied into the reset record, which is meant to hold the defaults
    // and not the current values.
    initstructs();

    MAINLL *reset_p = newMAINLLstruct(S_SSV, yylineno);
    *reset_p->u.ssv_p = Score;
    reset_p->u.ssv_p->context = C_SCORE;
    insertMAINLL(reset_p, Mainlltc_p);
    remember_tsig_params(reset_p);
    // If no tuning has been used, the reset record does not mention these three parameters, so
    // replaying it leaves them alone. Only the copy in the list is changed; the live Score keeps
    // its flags.
    if (!Tuning_used) {
        reset_p->u.ssv_p->used[A4FREQ] = 0;
        reset_p->u.ssv_p->used[TUNING] = 0;
        reset_p->u.ssv_p->used[ACCTABLE] = 0;
    }

    if (mll_p == nullptr) {
        return;
    }

    // An empty list before the reset record was added leaves nothing to search, so the loop is
    // skipped and the call ends in the error below.
    for (MAINLL *m_p = oldtail_p != nullptr ? Mainllhc_p : nullptr; m_p != nullptr;
         m_p = m_p->next) {
        if (m_p->str == S_SSV) {
            MAINLL *copy_p = newMAINLLstruct(S_SSV, yylineno);
            *copy_p->u.ssv_p = *m_p->u.ssv_p;
            insertMAINLL(copy_p, Mainlltc_p);
            asgnssv(copy_p->u.ssv_p);
            remember_tsig_params(copy_p);
        } else if (m_p->str == S_BAR) {
            for (TIMEDSSV *t_p = m_p->u.bar_p->timedssv; t_p != nullptr; t_p = t_p->next) {
                // A change from inside a measure becomes an ordinary parameter record here, with
                // the bar's line number and without its time position.
                MAINLL *copy_p = newMAINLLstruct(S_SSV, m_p->inputlineno);
                *copy_p->u.ssv_p = t_p->ssv;
                insertMAINLL(copy_p, Mainlltc_p);
                asgnssv(copy_p->u.ssv_p);
            }
        }
        // Tested after the copying, so parameters held at mll_p itself are included, unlike in
        // setssvstate.
        if (m_p == mll_p) {
            return;
        }
        if (m_p == oldtail_p) {
            break;
        }
    }
    pfatal("unable to find saveparms point");
}

// Gives the flag of the staff's own record without inheritance: 0 does not mean there is no value,
// only that it comes from Score. A staff not in use is a fatal error here, whereas svpath accepts
// any number up to MAXSTAFFS.
int staff_field_used(int index, int staff)
{
    if (index < 0 || index >= NUMFLDS) {
        pfatal("staff_field_used: field not valid");
    }
    if (staff < 1 || staff > staffs_in_use()) {
        pfatal("staff_field_used: staffno %d not valid", staff);
    }
    return Staff[staff - 1].used[index];
}

int voice_field_used(int index, int staff, int voice)
{
    if (index < 0 || index >= NUMFLDS) {
        pfatal("voice_field_used: field not valid");
    }
    if (staff < 1 || staff > staffs_in_use()) {
        pfatal("voice_field_used: staffno %d not valid", staff);
    }
    // The upper limit is the number of voices in the staff's current scheme, not MAXVOICES. The
    // staff is checked first, because this svpath call already relies on it.
    if (voice < 1 || voice > vscheme_voices(svpath(staff, VSCHEME)->vscheme)) {
        pfatal("voice_field_used: voiceno %d not valid", voice);
    }
    return Voice[staff - 1][voice - 1].used[index];
}
