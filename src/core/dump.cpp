// The debug dump of the main list (debug level 128): every record with its
// coordinates and most fields, then the header and footer blocks.  No
// addresses are printed, so that the dump of one input is always the same.
#include "core/dump.h"

#include <cstdio>
#include <string>

#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/place.h"
#include "core/range.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "core/symtbl.h"
#include "text/ascii.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

// A single bit, tested against Debuglevel with a bitwise and, so a combined level such as 129
// turns the dump on too. Lines go out either through debug(), which tests this bit and ends each
// message with a newline, or through plain fprintf to stderr, which does neither. The fprintf
// helpers rely on the test at the top of print_mainll, and both ways share one stream, so the
// order of the lines holds.
constexpr int DUMP = 128;

// Looks a code up in a table of names; a value outside 0..count-1 gives the text in other instead
// of reading past the table. The count is passed by hand, so a name added to a table needs its
// caller's count raised as well.
const char *name_of(const char *const *table, int count, int value, const char *other)
{
    return value >= 0 && value < count ? table[value] : other;
}

// The position in the table is the code: 0 gives NORMAL, 1 gives ZERO. The other tables here work
// the same way, so their entries must stay in the order of the codes.
const char *grpvalue_name(int v)
{
    static constexpr const char *names[] = {"NORMAL", "ZERO"};
    return name_of(names, 2, v, "unknown");
}

const char *size_name(int v)
{
    static constexpr const char *names[] = {"NORMAL", "SMALL"};
    return name_of(names, 2, v, "unknown");
}

const char *grpcont_name(int v)
{
    static constexpr const char *names[] = {"NOTES", "REST", "SPACE"};
    return name_of(names, 3, v, "unknown");
}

// Serves three fields of a group: beamloc, roll and tuploc.
const char *position_name(int v)
{
    static constexpr const char *names[] = {"NOITEM", "STARTITEM", "INITEM", "ENDITEM", "LONEITEM"};
    return name_of(names, 5, v, "unknown");
}

// Compares with the constants instead of indexing a table, so it does not depend on their numeric
// values.
const char *direction_name(int v)
{
    return v == UP ? "UP" : (v == DOWN ? "DOWN" : "UNKNOWN");
}

// Code 3 is a valid place called "unknown"; codes outside 0..3 give "invalid place". pr_staff
// passes -1 on purpose when a staff has no sylplace list.
const char *place_name(int v)
{
    static constexpr const char *names[] = {"above", "below", "between", "unknown"};
    return name_of(names, 4, v, "invalid place");
}

const char *stuff_type_name(int v)
{
    static constexpr const char *names[] = {"rom",     "bold",    "ital",   "boldital", "cresc",
                                            "decresc", "mussym",  "pedal",  "TIESLUR",  "TABSLUR",
                                            "BEND",    "phrase",  "octave", "MIDI"};
    return name_of(names, 14, v, "unknown stuff_type");
}

const char *modifier_name(int v)
{
    static constexpr const char *names[] = {"(no modifier)", "chord", "analysis", "figbass", "dyn"};
    return name_of(names, 5, v, "(invalid modifier)");
}

// Used for drawn lines and for the modifier of a phrase. Code 0 gives an empty string, so a line
// of that type prints no type name at all.
const char *linetype_name(int v)
{
    static constexpr const char *names[] = {"", "medium", "wide", "wavy", "dotted", "dashed"};
    return name_of(names, 6, v, "unknown");
}

const char *bartype_name(int v)
{
    static constexpr const char *names[] = {"INVISBAR",  "SINGLEBAR",  "DOUBLEBAR", "REPEATSTART",
                                            "REPEATEND", "REPEATBOTH", "ENDBAR",    "RESTART"};
    return name_of(names, 8, v, "unknown");
}

// These codes start at 1, hence the v - 1: 1 gives "left", 6 gives "justified paragraph", and 0
// becomes index -1 and gives "unknown".
const char *justify_name(int v)
{
    static constexpr const char *names[] = {"left", "right", "center", "none",
                                            "ragged paragraph", "justified paragraph"};
    return name_of(names, 6, v - 1, "unknown");
}

// Subtracts AX to get the table index, which needs AX, AY, AN, AS, AE and AW to be consecutive and
// in this order.
const char *coord_index_name(int v)
{
    static constexpr const char *names[] = {"AX", "AY", "AN", "AS", "AE", "AW"};
    return name_of(names, 6, v - AX, "unknown");
}

// Tells the built-in coordinate arrays apart by pointer, not by content. The result starts with
// its own space so that it can follow a word directly; other arrays give an empty string, which
// keeps addresses out of the dump.
const char *tag_name(const float *c_p)
{
    if (c_p == Header.c) return " (Header)";
    if (c_p == Footer.c) return " (Footer)";
    if (c_p == Header2.c) return " (Header2)";
    if (c_p == Footer2.c) return " (Footer2)";
    if (c_p == _Page) return " (Page)";
    if (c_p == _Cur) return " (Cur)";
    if (c_p == _Win) return " (Win)";
    return "";
}

// Returns nullptr for a code that is not an operator; pr_tree tests for that before it treats a
// node as one.
const char *op_name(int op)
{
    switch (op) {
    case OP_ADD: return "ADD";
    case OP_SUB: return "SUB";
    case OP_MUL: return "MUL";
    case OP_DIV: return "DIV";
    case OP_MOD: return "MOD";
    case OP_ATAN2: return "ATAN2";
    case OP_HYPOT: return "HYPOT";
    case OP_SQRT: return "SQRT";
    case OP_SIN: return "SIN";
    case OP_COS: return "COS";
    case OP_TAN: return "TAN";
    case OP_ASIN: return "ASIN";
    case OP_ACOS: return "ACOS";
    case OP_ATAN: return "ATAN";
    default: return nullptr;
    }
}

// Font and size bytes of an internal string (0 when there is none).
int str_font(const char *s)
{
    // The first byte is the font and the second the size. The cast keeps byte values above 127
    // from turning negative.
    return s != nullptr && s[0] != '\0' ? static_cast<unsigned char>(s[0]) : 0;
}

// Tests s[0] although it returns s[1]: an empty string ends at its first byte and has no size byte
// to read.
int str_size(const char *s)
{
    return s != nullptr && s[0] != '\0' ? static_cast<unsigned char>(s[1]) : 0;
}

// An internal string as input text.
const char *text_of(const char *s, int modifier)
{
    // Callers print the result with %s, so a null string becomes an empty one here.
    if (s == nullptr) {
        return "";
    }
    return ascii_str(s, YES, 0, modifier);
}

// ---- coordinate expressions ----

void pr_tree(const EXPR *ex_p)
{
    // Prints the tree in postfix order, operands before their operator: a tag reference plus 2
    // comes out as the c[...] line, then 2.000000, then OP_ADD. A null node prints nothing and
    // ends the recursion.
    if (ex_p == nullptr) {
        return;
    }
    // Both tests must hold. A code with the binary bit but no name falls through to the switch
    // below, where it is either a leaf or an unknown op.
    if ((ex_p->op & OP_BINARY) != 0 && op_name(ex_p->op) != nullptr) {
        pr_tree(ex_p->left);
        pr_tree(ex_p->right);
        fprintf(stderr, "\t\t\tOP_%s\n", op_name(ex_p->op));
        return;
    }
    // A unary operator keeps its one operand in left; right is not looked at.
    if ((ex_p->op & OP_UNARY) != 0 && op_name(ex_p->op) != nullptr) {
        pr_tree(ex_p->left);
        fprintf(stderr, "\t\t\tOP_%s\n", op_name(ex_p->op));
        return;
    }
    switch (ex_p->op) {
    case OP_FLOAT:
        fprintf(stderr, "\t\t\t%f\n", ex_p->value);
        break;
    case OP_TAG_REF: {
        // The array's address is left out; a built-in array is named.
        const TAGREF *t_p = ex_p->tagref;
        // A missing reference is printed with index -1 and no array name instead of being
        // followed.
        int index = t_p != nullptr ? t_p->index : -1;
        const float *c_p = t_p != nullptr ? t_p->coordlist_p : nullptr;
        // There is no space after "at" because tag_name supplies one when it has a name to give.
        fprintf(stderr, "\t\t\tc[%s] where c is at%s\n", coord_index_name(index), tag_name(c_p));
        break;
    }
    case OP_TIME_OFFSET: {
        const TAGREF *t_p = ex_p->right_tagref;
        // The time offset is shown together with the INCHPERWHOLE entry of the array it refers to;
        // 0.0 stands in when there is no reference or no array.
        double ipw = t_p != nullptr && t_p->coordlist_p != nullptr
                         ? t_p->coordlist_p[INCHPERWHOLE] : 0.0;
        fprintf(stderr, "\t\t\t%f (with INCHPERWHOLE of %f)\n", ex_p->value, ipw);
        break;
    }
    default:
        // An op that is neither operator nor leaf means the tree is damaged. pfatal does not
        // return: it runs the cleanup and aborts, so the dump ends here.
        pfatal("Unknown expr op %d\n", ex_p->op);
    }
}

// Prints the horizontal and vertical trees of one coordinate, each only if it exists. The suffix
// tells apart the two ends of a line; print items pass an empty one.
void pr_parse_trees(const INPCOORD *in_p, const char *suffix)
{
    if (in_p->hexpr_p != nullptr) {
        fprintf(stderr, "\tparse tree of hexpr%s:\n", suffix);
        pr_tree(in_p->hexpr_p);
    }
    if (in_p->vexpr_p != nullptr) {
        fprintf(stderr, "\tparse tree of vexpr%s:\n", suffix);
        pr_tree(in_p->vexpr_p);
    }
}

// Walks a whole list of print items, so a null head prints nothing. It serves the PRHEAD records,
// the blocks of a feed, the BLOCKHEAD records and the page headers and footers.
void pr_printdata(const PRINTDATA *pd_p)
{
    for (; pd_p != nullptr; pd_p = pd_p->next) {
        debug(DUMP,
              "\tprint (isPostScript %d, x %f, y %f, justify %s, width %.2f, font %d, size %d)\n"
              "\t\t'%s'",
              pd_p->isPostScript, pd_p->location.hor, pd_p->location.vert,
              justify_name(pd_p->justifytype), pd_p->width, str_font(pd_p->string),
              str_size(pd_p->string), text_of(pd_p->string, MOD_NONE));
        pr_parse_trees(&pd_p->location, "");
    }
}

// ---- records ----

void pr_ssv(const SSV *ssv_p)
{
    debug(DUMP, "\tcontext = %s", contextname(ssv_p->context));
    // For a control context only the saved index is printed; the staff, voice and parameter fields
    // are skipped.
    if (ssv_p->context == C_CONTROL) {
        debug(DUMP, "\tsaved_ssv_index = %d\n", ssv_p->saved_ssv_index);
        return;
    }
    debug(DUMP, "\tstaffno = %d", ssv_p->staffno);
    debug(DUMP, "\tvoiceno = %d", ssv_p->voiceno);
    // The used[] entries mark which parameters this SSV sets, and only those are printed. The tab
    // strings also need their strinfo array, which is read for stafflines entries.
    if (ssv_p->used[STAFFLINES] == 1 && ssv_p->strinfo != nullptr) {
        for (int s = 0; s < ssv_p->stafflines; s++) {
            const STRINGINFO *si_p = &ssv_p->strinfo[s];
            // A missing accidental is 0 and is printed as a blank, since %c would otherwise write
            // a zero byte into the output.
            debug(DUMP, "\t\ttab string %d: %c%c nticks=%d, oct=%d", s, si_p->letter,
                  si_p->accidental != 0 ? si_p->accidental : ' ', si_p->nticks, si_p->octave);
        }
    }
    for (int p = 0; p < NUM_PLACE; p++) {
        // The place number is added to ABOVEORDER, so the used[] indexes of the mark orders must
        // be consecutive and in the same order as the places.
        if (ssv_p->used[ABOVEORDER + p] != 1) {
            continue;
        }
        // All marks of one place are gathered in a string first, because each debug() call ends
        // its line.
        std::string line = std::string("\tmarkorder ") + place_name(p) + ": ";
        char buf[32];
        for (int m = 0; m < NUM_MARK; m++) {
            snprintf(buf, sizeof(buf), "\t\t%d ", ssv_p->markorder[p][m]);
            line += buf;
        }
        debug(DUMP, "%s", line.c_str());
    }
    if (ssv_p->used[TIME] == 1) {
        debug(DUMP, "time sig %d/%d vis %d", ssv_p->timenum, ssv_p->timeden, ssv_p->timevis);
    }
}

// Handles both bar records and the pseudo bar that a clefsig may carry.
void pr_bar(const BAR *bar_p)
{
    debug(DUMP, "\tbartype = %d (%s), endingloc=%d", bar_p->bartype, bartype_name(bar_p->bartype),
          bar_p->endingloc);
    debug(DUMP, "\tx = %f, y = %f, mnum = %d", bar_p->c[AX], bar_p->c[AY], bar_p->mnum);
    if (bar_p->reh_string != nullptr) {
        debug(DUMP, "\treh_string = '%s'", text_of(bar_p->reh_string, MOD_NONE));
    }
    // The heights the vertical layout gave the ending and rehearsal mark.
    for (const MARKCOORD *m_p = bar_p->ending_p; m_p != nullptr; m_p = m_p->next) {
        debug(DUMP, "\tending on staff %d at ry %f", m_p->staffno, m_p->ry);
    }
    for (const MARKCOORD *m_p = bar_p->reh_p; m_p != nullptr; m_p = m_p->next) {
        debug(DUMP, "\trehearsal mark on staff %d at ry %f", m_p->staffno, m_p->ry);
    }
    // Each timed SSV gives its offset as a fraction and then goes through pr_ssv like a record of
    // its own.
    for (const TIMEDSSV *t_p = bar_p->timedssv; t_p != nullptr; t_p = t_p->next) {
        debug(DUMP, "\tTimed SSV, time_off %d/%d\n", t_p->time_off.n, t_p->time_off.d);
        pr_ssv(&t_p->ssv);
    }
}

// The pagefeed text is made by completing the word "with": "with pagefeed" when the flag is set,
// "without pagefeed" when it is not.
void pr_feed(const FEED *f_p)
{
    debug(DUMP, "\tfeed at (%f, %f) with%s pagefeed\n\tnorth %f, south %f, west %f, east %f",
          f_p->c[AX], f_p->c[AY], f_p->pagefeed ? "" : "out", f_p->c[AN], f_p->c[AS], f_p->c[AW],
          f_p->c[AE]);
    debug(DUMP, "\tleftmargin %f rightmargin %f", f_p->leftmargin, f_p->rightmargin);
    // Pairs each block with its label so that one loop prints all four; a null pointer means the
    // feed has no such block, and it is left out.
    const struct {
        const BLOCKHEAD *block_p;
        const char *name;
    } blocks[] = {{f_p->top, "top"}, {f_p->bot, "bot"}, {f_p->top2, "top2"}, {f_p->bot2, "bot2"}};
    for (const auto &b : blocks) {
        if (b.block_p != nullptr) {
            debug(DUMP, "\t%s block: height %f", b.name, b.block_p->height);
            pr_printdata(b.block_p->printdata_p);
        }
    }
}

void pr_clefsig(const CLEFSIG *cs_p)
{
    debug(DUMP, "\twest at %f, prtimesig %d, hide %d", cs_p->west, cs_p->prtimesig, cs_p->hide);
    if (cs_p->bar_p != nullptr) {
        debug(DUMP, " clefsig includes pseudo bar:");
        pr_bar(cs_p->bar_p);
    }
    // Staffs are numbered from 1 and index the arrays directly, so entry 0 is not printed. The
    // count comes from Score as it stands during the dump and is held to MAXSTAFFS, which keeps
    // the loop within the per-staff arrays.
    int nstaffs = Score.staffs > MAXSTAFFS ? MAXSTAFFS : Score.staffs;
    for (int s = 1; s <= nstaffs; s++) {
        debug(DUMP, "  staff %d: prclef %d, %d sharps, %d naturals", s, cs_p->prclef[s],
              cs_p->sharps[s], cs_p->naturals[s]);
    }
}

// Two nested lists: the outer loop follows ch_p from chord to chord, the inner one follows gs_p
// through the groups and syllables of one chord. Members are only named by kind, staff and vno
// here; their full contents come out with the staff records through pr_group.
void pr_chhead(const CHHEAD *chh_p)
{
    for (const CHORD *ch_p = chh_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
        debug(DUMP, "\tchord at (%f, %f), width %f, fullwidth %f", ch_p->c[AX], ch_p->c[AY],
              ch_p->width, ch_p->fullwidth);
        debug(DUMP, "\tc[RW] = %f, c[RE] = %f, expandable %d", ch_p->c[RW], ch_p->c[RE],
              ch_p->expandable);
        debug(DUMP, "\tstarttime %d/%d, duration %d/%d, pseudodur %f", ch_p->starttime.n,
              ch_p->starttime.d, ch_p->duration.n, ch_p->duration.d, ch_p->pseudodur);
        for (const GRPSYL *gs_p = ch_p->gs_p; gs_p != nullptr; gs_p = gs_p->gs_p) {
            debug(DUMP, "\t\t%s, staff %d, vno %d", gs_p->grpsyl == SYLLABLE ? "SYLLABLE" : "GROUP",
                  gs_p->staffno, gs_p->vno);
        }
    }
}

// The accidentals of a note, one token per (font, code) pair.
std::string acc_text(const NOTE *n_p)
{
    std::string text;
    for (int a = 0; a < 4; a++) {
        int font = static_cast<unsigned char>(n_p->acclist[2 * a]);
        int code = static_cast<unsigned char>(n_p->acclist[2 * a + 1]);
        // A zero font ends the list early. When all four pairs are in use there is no end mark,
        // and the loop bound stops the reading.
        if (font == 0) {
            break;
        }
        if (!text.empty()) {
            text += ' ';
        }
        // Five codes of the first music font have their own input symbols, looked up by code - 55:
        // code 56 gives index 1, "#", and code 59 gives index 4, "&&".
        if (font == FONT_MUSIC0 && code >= 55 && code <= 59) {
            static constexpr const char *std_accs[] = {"n", "#", "&", "x", "&&"};
            text += std_accs[code - 55];
        } else if (font >= 1 && font <= FONT_MUSIC2 && code >= 32 && code <= 191) {
            // Other music characters are shown by name, cut to 50 characters; a shorter name is
            // kept whole.
            text += std::string(get_charname(code, font)).substr(0, 50);
        } else {
            // A pair outside the ranges above still gets a token, so the number of tokens matches
            // the number of pairs.
            text += '?';
        }
    }
    return text;
}

// Prints one note in one of two layouts. On a tab staff the same NOTE fields carry other things:
// letter is the string number, acclist[0] the fret and octave a packed bend. The caller decides
// which layout applies.
void pr_note(const NOTE *n_p, bool tab)
{
    if (tab) {
        // The bend is packed as a whole part from bit 12 up, six bits of numerator and six bits of
        // denominator. For example 4162 is 4096 + 64 + 2 and prints as "1 1/2".
        int bend = n_p->octave;
        fprintf(stderr, "\t\t\tstring %d, fret %d, bend %d %d/%d, fret_paren %d, steps %d\n",
                n_p->letter, static_cast<unsigned char>(n_p->acclist[0]), bend >> 12,
                (bend >> 6) & 0x3f, bend & 0x3f, n_p->acc_paren, n_p->stepsup);
        return;
    }
    // No newline yet: the optional parts below add to this same line, and the last fprintf of the
    // function ends it.
    fprintf(stderr, "\t\t\t%c%s %d steps %d", n_p->letter, acc_text(n_p).c_str(), n_p->octave,
            n_p->stepsup);
    if (n_p->note_paren) {
        fprintf(stderr, " note_paren (%f, %f)", n_p->lparenwest, n_p->rpareneast);
    }
    if (n_p->acc_paren) {
        fprintf(stderr, " acc_paren");
    }
    if (n_p->tie) {
        fprintf(stderr, " tie (style %d, dir %d, to_voice %d)", n_p->tiestyle, n_p->tiedir,
                n_p->tied_to_voice);
    }
    fprintf(stderr, "   (headshape %d, headchar %d, headfont %d)", n_p->headshape, n_p->headchar,
            n_p->headfont);
    // Horizontal extents, once the group placement has given them.
    if (n_p->c != nullptr && (n_p->c[RW] != 0.0f || n_p->c[RE] != 0.0f)) {
        fprintf(stderr, " (rw %f, rx %f, re %f)", n_p->c[RW], n_p->c[RX], n_p->c[RE]);
    }
    // For a note that is not tab, a nonzero first byte means there is at least one accidental;
    // without one its west edge would say nothing.
    if (n_p->acclist[0] != 0 && n_p->accwest != 0.0f) {
        fprintf(stderr, " accwest %f", n_p->accwest);
    }
    if (n_p->ydotr != 0.0f) {
        fprintf(stderr, " ydotr %f", n_p->ydotr);
    }
    // Size 0 is NORMAL and is left out, so only notes of another size carry this part.
    if (n_p->notesize != 0) {
        fprintf(stderr, " (size %s)", size_name(n_p->notesize));
    }
    if (n_p->is_bend) {
        fprintf(stderr, " is_bend");
    }
    if (n_p->smallbend) {
        fprintf(stderr, " smallbend");
    }
    if (n_p->tied_from_other) {
        fprintf(stderr, " tied_from_other");
    }
    if (n_p->slurred_from_other) {
        fprintf(stderr, " slurred_from_other");
    }
    if (n_p->nslurto > 0 && n_p->slurtolist != nullptr) {
        fprintf(stderr, "    slurred to:");
        // Runs from the last entry to the first, so the slurs are listed in the reverse of their
        // order in the array.
        for (int s = n_p->nslurto - 1; s >= 0; s--) {
            const SLURTO *sl_p = &n_p->slurtolist[s];
            // The octave field has two uses. It may hold one of four direction codes, in which
            // case only the direction is printed; otherwise it is a real octave and goes with the
            // letter and voice of the target note.
            switch (sl_p->octave) {
            case IN_UPWARD: fprintf(stderr, " IN_UPWARD"); break;
            case IN_DOWNWARD: fprintf(stderr, " IN_DOWNWARD"); break;
            case OUT_UPWARD: fprintf(stderr, " OUT_UPWARD"); break;
            case OUT_DOWNWARD: fprintf(stderr, " OUT_DOWNWARD"); break;
            default:
                fprintf(stderr, " %c%d (to_voice %d)", sl_p->letter, sl_p->octave,
                        sl_p->slurred_to_voice);
                break;
            }
        }
    }
    fprintf(stderr, "\n");
}

// Prints a GRPSYL of either kind: first the times and coordinates that both share, then the note
// fields for a GROUP only, then the syllable text if there is one. Parts that hold their neutral
// value (NOITEM, HO_NONE, no padding, a null pointer) are left out.
void pr_group(const GRPSYL *g_p)
{
    fprintf(stderr, "\n\t\tbasictime = %d, dots = %d, fulltime = %d/%d\n", g_p->basictime, g_p->dots,
            g_p->fulltime.n, g_p->fulltime.d);
    fprintf(stderr, "\t\tc[AN] = %f, c[RN] = %f\n", g_p->c[AN], g_p->c[RN]);
    fprintf(stderr, "\t\tc[AY] = %f, c[RY] = %f\n", g_p->c[AY], g_p->c[RY]);
    fprintf(stderr, "\t\tc[AS] = %f, c[RS] = %f\n", g_p->c[AS], g_p->c[RS]);
    fprintf(stderr, "\t\tc[AW] = %f, c[AX] = %f, c[AE] = %f\n", g_p->c[AW], g_p->c[AX], g_p->c[AE]);
    fprintf(stderr, "\t\tc[RW] = %f, c[RX] = %f, c[RE] = %f\n", g_p->c[RW], g_p->c[RX], g_p->c[RE]);
    if (g_p->restc != nullptr) {
        fprintf(stderr, "\t\trestc[AX] = %f, restc[AY] = %f, restc[RY] = %f\n", g_p->restc[AX],
                g_p->restc[AY], g_p->restc[RY]);
    }
    if (g_p->ho_usage != HO_NONE) {
        fprintf(stderr, "\t\tho_usage = %d", g_p->ho_usage);
        // ho_value is printed only for HO_VALUE; for other uses just the ho_usage code appears.
        if (g_p->ho_usage == HO_VALUE) {
            fprintf(stderr, ", ho_value = %f", g_p->ho_value);
        }
        fprintf(stderr, "\n");
    }
    if (g_p->grpsyl == GROUP) {
        fprintf(stderr, "\t\tclef = %d, xdotr = %f, stemx = %f\n", g_p->clef, g_p->xdotr, g_p->stemx);
        fprintf(stderr,
                "\t\tgrpvalue = %s, grpsize = %s, headshape = %d,\n"
                "\t\tgrpcont = %s, beamloc = %s, beamslope=%f\n",
                grpvalue_name(g_p->grpvalue), size_name(g_p->grpsize), g_p->headshape,
                grpcont_name(g_p->grpcont), position_name(g_p->beamloc), g_p->beamslope);
        if (g_p->roll != NOITEM) {
            fprintf(stderr, "\t\troll = %s, rolldir = %s\n", position_name(g_p->roll),
                    direction_name(g_p->rolldir));
        }
        if (g_p->padding != 0.0f) {
            fprintf(stderr, "\t\tpadding=%f\n", g_p->padding);
        }
        fprintf(stderr, "\t\tis_meas=%d, uncompressible=%d\n", g_p->is_meas, g_p->uncompressible);
        fprintf(stderr, "\t\tstemlen=%f, stemdir=%s\n", g_p->stemlen, direction_name(g_p->stemdir));
        fprintf(stderr, "\t\ttie=%d, slash_alt=%d\n", g_p->tie, g_p->slash_alt);
        if (g_p->tuploc != NOITEM) {
            fprintf(stderr, "\t\ttuploc=%s, tupcont=%d\n", position_name(g_p->tuploc), g_p->tupcont);
            fprintf(stderr, "\t\tprinttup=%d, tupside=%s, tupextend=%f\n", g_p->printtup,
                    place_name(g_p->tupside), g_p->tupextend);
        }
        // The count and the pointer are both tested before the list is read; each entry is an
        // internal string and is turned back into input text.
        if (g_p->nwith > 0 && g_p->withlist != nullptr) {
            fprintf(stderr, "\t\t%d items in 'with' list (normwith=%d):\n", g_p->nwith, g_p->normwith);
            for (int w = 0; w < g_p->nwith; w++) {
                fprintf(stderr, "\t\t\t\"%s\"\n", text_of(g_p->withlist[w], MOD_NONE));
            }
        }
        fprintf(stderr, "\t\tnnotes = %d, beamto = %d, stemto = %d, stemto_idx = %d\n", g_p->nnotes,
                g_p->beamto, g_p->stemto, g_p->stemto_idx);
        if (g_p->notelist != nullptr) {
            // Asked once per group, since all its notes are on the same staff. The answer selects
            // how pr_note reads the note fields.
            bool tab = is_tab_staff(g_p->staffno) != 0;
            for (int n = 0; n < g_p->nnotes; n++) {
                pr_note(&g_p->notelist[n], tab);
            }
        }
    }
    // Depends on the pointer, not on grpsyl, so the text is printed wherever a string is present.
    if (g_p->syllable != nullptr) {
        fprintf(stderr, "\t\tsyllable = '%s', font %d, size %d\n", text_of(g_p->syllable, MOD_NONE),
                str_font(g_p->syllable), str_size(g_p->syllable));
    }
}

// Follows the next links of one voice or one verse. The kind is only a label for the heading;
// pr_group looks at each member's own grpsyl.
void pr_grpsyl_list(const GRPSYL *g_p, const char *kind, int vno)
{
    fprintf(stderr, "\tgrpsyl = %s, vno = %d\n", kind, vno);
    for (; g_p != nullptr; g_p = g_p->next) {
        pr_group(g_p);
    }
}

void pr_stuff(const STUFF *st_p)
{
    for (; st_p != nullptr; st_p = st_p->next) {
        // The modifier of a phrase is a line type, while for the other stuff types it is a text
        // modifier, so the stuff type must choose the table.
        const char *mod = st_p->stuff_type == ST_PHRASE ? linetype_name(st_p->modifier)
                                                        : modifier_name(st_p->modifier);
        // The end is a number of bars plus a count: 1 bar and count 2.5 print as "1m+2.500000".
        // For both start and end, the grace backup follows in parentheses and the steps in
        // brackets.
        debug(DUMP,
              "\nSTUFF: %s %s %s: start=%f (%d) [%f], end=%dm+%f(%d)[%f], all=%d, x=%f, y=%f",
              stuff_type_name(st_p->stuff_type), mod, place_name(st_p->place), st_p->start.count,
              st_p->start.gracebackup, st_p->start.steps, st_p->end.bars, st_p->end.count,
              st_p->end.gracebackup, st_p->end.steps, st_p->all, st_p->c[AX], st_p->c[AY]);
        // The horizontal extent and the pieces across scores, once the
        // layout has set them.
        if (st_p->c[AW] != 0 || st_p->c[AE] != 0 || st_p->carryin || st_p->carryout) {
            debug(DUMP, "\twest=%f, east=%f, carryin=%d, carryout=%d", st_p->c[AW],
                  st_p->c[AE], st_p->carryin, st_p->carryout);
        }
        // The vertical place relative to the staff, once stacked.
        if (st_p->c[RN] != 0 || st_p->c[RS] != 0) {
            debug(DUMP, "\tc[RN] = %f, c[RY] = %f, c[RS] = %f", st_p->c[RN], st_p->c[RY],
                  st_p->c[RS]);
        }
        // -1 means that the item has no align tag.
        if (st_p->aligntag != -1) {
            debug(DUMP, "\taligntag = %d\n", st_p->aligntag);
        }
        if (st_p->string != nullptr) {
            debug(DUMP, "\tstring = \"%s\"", text_of(st_p->string, st_p->modifier));
        }
        // The computed curve, once the vertical layout has shaped it.
        if (st_p->crvlist_p != nullptr) {
            // The points are collected into one string so that the whole curve comes out on a
            // single debug line.
            std::string pts = "\tcurve";
            char buf[64];
            for (const CRVLIST *p_p = st_p->crvlist_p; p_p != nullptr; p_p = p_p->next) {
                std::snprintf(buf, sizeof buf, " (%f, %f)", p_p->x, p_p->y);
                pts += buf;
            }
            debug(DUMP, "%s", pts.c_str());
        }
    }
}

// Prints the staff's own fields, then the groups of each voice, then each list of syllables, and
// last the stuff list.
void pr_staff(const STAFF *s_p)
{
    debug(DUMP, "\tstaffno = %d, visible = %s", s_p->staffno, s_p->visible == 1 ? "y" : "n");
    debug(DUMP, "\tc[RN] = %f, c[RY] = %f, c[RS] = %f, betweenheight = %f", s_p->c[RN], s_p->c[RY],
          s_p->c[RS], s_p->betweenheight);
    debug(DUMP, "\tstaff c[AN] = %f, c[AY] = %f, c[AS] = %f", s_p->c[AN], s_p->c[AY], s_p->c[AS]);
    for (int v = 0; v < MAXVOICES; v++) {
        // The array counts from 0 but voices from 1, hence the v + 1 in the call. A voice without
        // groups is skipped.
        if (s_p->groups_p[v] != nullptr) {
            pr_grpsyl_list(s_p->groups_p[v], "GROUP", v + 1);
        }
    }
    for (int l = 0; l < s_p->nsyllists; l++) {
        // With no sylplace array the value -1 is passed, which place_name shows as "invalid
        // place".
        debug(DUMP, "\n\tsylplace = %s", place_name(s_p->sylplace != nullptr ? s_p->sylplace[l] : -1));
        const GRPSYL *syl_p = s_p->syls_p != nullptr ? s_p->syls_p[l] : nullptr;
        if (syl_p != nullptr) {
            // The verse number is taken from the first syllable of the list, so an empty list
            // prints only its place.
            pr_grpsyl_list(syl_p, "SYLLABLE", syl_p->vno);
        }
    }
    pr_stuff(s_p->stuff_p);
}

void pr_line(const LINE *l_p)
{
    debug(DUMP, "\t%s (%f, %f) to (%f, %f)\n", linetype_name(l_p->linetype), l_p->start.hor,
          l_p->start.vert, l_p->end.hor, l_p->end.vert);
    pr_parse_trees(&l_p->start, " (start)");
    pr_parse_trees(&l_p->end, " (end)");
}

// Prints each point of the curve. The location of a coordinate is looked up through its hor_p or
// vert_p pointer; page, score and parse tree follow only when find_coord knows that pointer,
// otherwise just the number is shown.
void pr_curve(const CURVE *cv_p)
{
    // The pointer is part of the loop condition, so a curve without a coordinate list prints
    // nothing even if ncoord is not 0.
    for (int i = 0; i < cv_p->ncoord && cv_p->coordlist != nullptr; i++) {
        const INPCOORD *in_p = &cv_p->coordlist[i];
        debug(DUMP, "\thor = %f", in_p->hor);
        const COORD_INFO *info_p = in_p->hor_p != nullptr ? find_coord(in_p->hor_p) : nullptr;
        if (info_p != nullptr) {
            debug(DUMP, "\t\tpage = %d, score = %d", info_p->page, info_p->score);
            debug(DUMP, "\t\thexpr_p parse tree:");
            pr_tree(in_p->hexpr_p);
        }
        debug(DUMP, "\tvert = %f", in_p->vert);
        info_p = in_p->vert_p != nullptr ? find_coord(in_p->vert_p) : nullptr;
        if (info_p != nullptr) {
            debug(DUMP, "\t\tpage = %d, score = %d", info_p->page, info_p->score);
            debug(DUMP, "\t\tvexpr_p parse tree:");
            pr_tree(in_p->vexpr_p);
        }
    }
}

}  // namespace

const char *stype_name(int stype)
{
    // Indexed by record code, so the order must match the S_ codes; a new record type needs its
    // name here, a higher count below and a case in print_mainll.
    static constexpr const char *names[] = {"S_SSV",   "S_FEED", "S_CLEFSIG", "S_PRHEAD",
                                            "S_CHHEAD", "S_STAFF", "S_LINE",   "S_CURVE",
                                            "S_BAR",   "S_BLOCKHEAD"};
    return name_of(names, 10, stype, "unknown");
}

void print_mainll()
{
    // This test guards the whole dump: the helpers that use fprintf would write at any debug level
    // if they were reached without it.
    if (!debug_on(DUMP)) {
        return;
    }
    debug(DUMP, "\n\t\t==== Contents of main linked list ====\n");
    int count = 0;
    // The count goes up in the loop header, so records are numbered from 0 by their place in the
    // list, whatever their type.
    for (const MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next, count++) {
        debug(DUMP, "\nmainll %d: type %s", count, stype_name(m_p->str));
        // Records without a file or a positive line number get no source line.
        if (m_p->inputfile != nullptr && m_p->inputlineno > 0) {
            debug(DUMP, "from file %s inputlineno %d", m_p->inputfile, m_p->inputlineno);
        }
        // The str code says which member of u is meant, and each case must read only the one that
        // belongs to its code. An unknown code has no printer, so only its heading line appears.
        switch (m_p->str) {
        case S_SSV: pr_ssv(m_p->u.ssv_p); break;
        case S_FEED: pr_feed(m_p->u.feed_p); break;
        case S_CLEFSIG: pr_clefsig(m_p->u.clefsig_p); break;
        case S_PRHEAD: pr_printdata(m_p->u.prhead_p->printdata_p); break;
        case S_CHHEAD: pr_chhead(m_p->u.chhead_p); break;
        case S_STAFF: pr_staff(m_p->u.staff_p); break;
        case S_LINE: pr_line(m_p->u.line_p); break;
        case S_CURVE: pr_curve(m_p->u.curve_p); break;
        case S_BAR: pr_bar(m_p->u.bar_p); break;
        case S_BLOCKHEAD:
            debug(DUMP, "height %f\n", m_p->u.blockhead_p->height);
            pr_printdata(m_p->u.blockhead_p->printdata_p);
            break;
        default: break;
        }
    }
    // These blocks are global objects, not list records, so they are printed after the walk. Their
    // addresses cannot be null; a block counts as empty when it has no print items, and is then
    // skipped.
    const struct {
        const BLOCKHEAD *block_p;
        const char *name;
    } blocks[] = {{&Header, "HEADER"}, {&Header2, "HEADER2"}, {&Footer, "FOOTER"}, {&Footer2, "FOOTER2"}};
    for (const auto &b : blocks) {
        if (b.block_p->printdata_p != nullptr) {
            debug(DUMP, "\n%s: height %f", b.name, b.block_p->height);
            pr_printdata(b.block_p->printdata_p);
        }
    }
}
