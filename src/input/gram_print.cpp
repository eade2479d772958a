// Print commands, titles and paragraphs, coordinate expressions, lines
// and curves.
#include "input/gram_print.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/numutil.h"
#include "core/place.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "input/assign.h"
#include "input/check.h"
#include "input/gram_state.h"
#include "input/lex.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/measure.h"
#include "text/walker.h"
#include "text/keymap.h"

// Turns print, title, paragraph, line and curve statements into records of the main list or of the
// current block, and builds the expression trees for their coordinates. new_location starts a
// location, tagref_node fills in its reference tags, and the command that receives it copies it
// and deletes the original. Text commands convert their strings first, since width and height are
// measured on the converted form, and end in proc_printcmd, which links the item through
// Next_print_link_p_p. Lines and curves keep their record in Currstruct_p from the begin call
// until the end call inserts it.
INPCOORD *Curr_loc_info_p = nullptr;
int Tf_family = -1;
int Tf_style = 0;
int Tf_size = -1;

namespace {

constexpr double STEPSIZE = 1.0 / 24.0;   // one step of coordinate expressions, inches
constexpr int BLOCK_CONTEXTS = C_HEADER | C_FOOTER | C_HEADER2 | C_FOOTER2 | C_TOP |
                               C_BOTTOM | C_TOP2 | C_BOTTOM2 | C_BLOCK;

TAGREF *Curr_timeref_tag_p = nullptr;  // last horizontal tag reference of the x expression
int Curve_room = 0;                    // points the current curve's array holds

// A tag reference node of `name`, index `index`, its array registered.
EXPR *tag_node(const char *name, int index)
{
    EXPR *node_p = newnode(OP_TAG_REF);
    node_p->tagref = new TAGREF{};
    node_p->tagref->coordlist_p = symval(name, &node_p->tagref->coordlist_p);
    node_p->tagref->index = static_cast<short>(index);
    return node_p;
}

// Replaces a family of -1 by the score's family and stores it, so later calls keep that family
// until Curr_family is set again. The font number is the sum of style and family.
int current_font()
{
    if (Curr_family == -1) {
        Curr_family = Score.fontfamily;
    }
    return Curr_font + Curr_family;
}

// Converts the string in place and gives the height its ascent needs
// beyond the font's, in steps.
double extra_needed(int font, int size, char **string_p)
{
    double a = fontascent(font, size);
    *string_p = fix_string(*string_p, font, size, Curr_filename, yylineno);
    *string_p = map_print_str(*string_p);
    // Measured after both conversions, because they can replace the text. An ascent of 0.25 inch
    // against 0.125 for the font gives 0.125 * 24 = 3 steps; a string no taller than the font
    // gives 0.
    double b = strascent(*string_p);
    return b > a ? (b - a) / STEPSIZE : 0.0;
}

// Makes one print item, links it and returns it. A given loc_p is deleted here and the string
// pointer is kept in the item, so the caller must not use the first or free the second. `extra`
// counts only when there is no location.
PRINTDATA *proc_printcmd(int justify, INPCOORD *loc_p, char *string, int font, int size,
                         int newline, int isps, double extra)
{
    contextcheck(BLOCK_CONTEXTS | C_MUSIC, "print");
    PRINTDATA *pd_p = new PRINTDATA{};
    INPCOORD *where_p = &pd_p->location;

    if (loc_p == nullptr) {
        // Without a location, y is _cur.y lowered by the extra steps, and x is an edge or the
        // middle of _win, chosen by the justification.
        where_p->vert_p = symval("_cur", &where_p->vert_p);
        where_p->vexpr_p = binary_node(OP_SUB, tag_node("_cur", AY), float_node(extra));
        const char *tag = "_win";
        int index = AX;
        switch (justify) {
        case J_LEFT:
        case J_RAGGED:
        case J_PARAGRAPH:
            index = AW;
            break;
        case J_RIGHT:
            index = AE;
            break;
        case J_CENTER:
            index = AX;
            break;
        default:
            // J_NONE, as used for postscript, lands here and starts at the current x.
            tag = "_cur";
            index = AX;
            break;
        }
        where_p->hexpr_p = tag_node(tag, index);
        where_p->hor_p = symval(tag, &where_p->hor_p);
        // The link still points at the head of the block's list only as long as the block has no
        // print item.
        if (!isps && Currblock_p != nullptr &&
            Next_print_link_p_p == &Currblock_p->printdata_p) {
            // The first line of a block starts one ascent below its top.
            where_p->vexpr_p = binary_node(OP_SUB, where_p->vexpr_p,
                                           float_node(fontascent(font, size) / STEPSIZE));
            // The ascent replaces the move to a new line; with both, the first line would sit a
            // whole line too low.
            newline = 0;
        }
    } else {
        *where_p = *loc_p;
        // Addresses inside the location have been registered with save_tag_ref, so they must be
        // moved to the copy before the original is deleted.
        rep_inpcoord(loc_p, where_p);
        delete loc_p;
    }

    pd_p->isPostScript = static_cast<short>(isps);
    pd_p->width = isps ? 0.0f : static_cast<float>(strwidth(string));
    pd_p->justifytype = static_cast<short>(justify);
    pd_p->string = string;
    pd_p->inputfile = Curr_filename;
    pd_p->inputlineno = yylineno;

    if (newline) {
        // Applies to a given location as well. With 3 extra steps and a font height of 0.25 inch,
        // the default position becomes _cur.y - 3 - 6.
        where_p->vexpr_p = binary_node(OP_SUB, where_p->vexpr_p,
                                       float_node(fontheight(font, size) / STEPSIZE));
    }

    if ((Context & BLOCK_CONTEXTS) == 0) {
        // Outside the block contexts the item gets a new S_PRHEAD record in the main list, unless
        // one is already pending.
        if (Currstruct_p == nullptr || Currstruct_p->str != S_PRHEAD) {
            MAINLL *mll_p = newMAINLLstruct(S_PRHEAD, yylineno);
            mll_p->u.prhead_p->printdata_p = pd_p;
            insertMAINLL(mll_p, Mainlltc_p);
            // A pending parameter record of the refused context is dropped.
            Currstruct_p = nullptr;
        } else if (Next_print_link_p_p != nullptr) {
            *Next_print_link_p_p = pd_p;
        }
    } else {
        // In a block the context must have set the link beforehand, since there is no other way to
        // reach the block's list.
        if (Next_print_link_p_p == nullptr) {
            pfatal("Next_print_link_p_p is null");
        }
        *Next_print_link_p_p = pd_p;
    }
    // Items stay in input order this way, and the test for the first line of a block fails from
    // now on.
    Next_print_link_p_p = &pd_p->next;
    pd_p->next = nullptr;
    return pd_p;
}

// True when the text of a converted string holds a \m( keymap mark.
bool holds_keymap_mark(const char *s)
{
    // The mark is tested before the step, so str_next_item is never applied to one.
    for (const char *p = s; *p != '\0'; p = str_next_item(p)) {
        if (static_cast<unsigned char>(*p) == STR_KEYMAP) {
            return true;
        }
    }
    return false;
}

// A paragraph piece: converted, mapped and printed; its ending font and
// size are passed on to the next piece.
void paragraph_piece(const std::string &text, int justify, int *font_p, int *size_p)
{
    char *piece = copy_string(text.c_str(), *font_p, *size_p);
    piece = fix_string(piece, *font_p, *size_p, Curr_filename, yylineno);
    // Counting starts after the two prefix bytes; the 3 adds them back together with the
    // terminating null. The text "abc" needs 6 bytes.
    size_t len = std::strlen(piece + 2) + 3;
    char *copy = static_cast<char *>(std::malloc(len));
    if (copy == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    // Mapping is done on a copy, because end_fontsize may still need the unmapped piece.
    std::memcpy(copy, piece, len);
    // The next piece goes on in the font and size this one ends in.  A walk
    // of the string cannot step over a \m( keymap mark, so a piece holding
    // one is read in its mapped form, where the marks are gone.
    bool marked = holds_keymap_mark(piece + 2);
    copy = map_print_str(copy);
    int end_font, end_size;
    end_fontsize(marked ? copy : piece, &end_font, &end_size);
    // Printed with the font and size the piece starts in, so the caller's values may change only
    // after this call. The newline argument puts each piece on a line of its own.
    proc_printcmd(justify, nullptr, copy, *font_p, *size_p, 1, 0, 0.0);
    *font_p = end_font;
    *size_p = end_size;
}

}  // namespace

// ---- locations and expressions ----

void new_location()
{
    // Both reference tags start as null, which lets the first tag of each direction claim its
    // place.
    Curr_loc_info_p = new INPCOORD{};
    Curr_timeref_tag_p = nullptr;
}

void loc_x_done()
{
    // After the comma, a time offset can no longer refer to a tag of the x part.
    Curr_timeref_tag_p = nullptr;
}

EXPR *newnode(int op)
{
    EXPR *node_p = new EXPR{};
    node_p->op = op;
    return node_p;
}

EXPR *float_node(double value)
{
    EXPR *node_p = newnode(OP_FLOAT);
    node_p->value = value;
    return node_p;
}

EXPR *binary_node(int op, EXPR *left, EXPR *right)
{
    EXPR *node_p = newnode(op);
    node_p->left = left;
    node_p->right = right;
    return node_p;
}

// Builds the node for a tag and, while a location is being built, may also make the tag that
// location's reference for its direction.
EXPR *tagref_node(const char *name, int direction)
{
    int index;
    switch (direction) {
    case 'x': index = AX; break;
    case 'y': index = AY; break;
    case 'n': index = AN; break;
    case 's': index = AS; break;
    case 'e': index = AE; break;
    case 'w': index = AW; break;
    // A wrong letter is reported and parsing goes on with a substitute: e for these letters, x for
    // the rest.
    case 'a': case 'b': case 'c': case 'd': case 'f': case 'g':
        yyerror("invalid direction: must be x, y, e, w, n or s");
        index = AE;
        break;
    default:
        yyerror("invalid direction: must be x, y, e, w, n or s");
        index = AX;
        break;
    }

    EXPR *node_p = newnode(OP_TAG_REF);
    node_p->tagref = new TAGREF{};
    float *coord_p = symval(name, &node_p->tagref->coordlist_p);
    node_p->tagref->coordlist_p = coord_p;
    // An unknown tag leaves the node with a null coordlist_p, and the location is not changed.
    if (coord_p == nullptr) {
        yyerror("unable to find tag %s\n", name);
        return node_p;
    }
    node_p->tagref->index = static_cast<short>(index);
    if (Curr_loc_info_p == nullptr) {
        return node_p;
    }
    if (index_type(index) == AX) {
        // The last horizontal tag serves time offsets, while the first one stays the location's
        // reference. For an x of a.x + b.e, hor_p belongs to a and a time offset to b.
        Curr_timeref_tag_p = node_p->tagref;
        if (Curr_loc_info_p->hor_p == nullptr) {
            Curr_loc_info_p->hor_p = coord_p;
            save_tag_ref(coord_p, &Curr_loc_info_p->hor_p);
        }
    } else {
        if (Curr_loc_info_p->vert_p == nullptr) {
            Curr_loc_info_p->vert_p = coord_p;
            save_tag_ref(coord_p, &Curr_loc_info_p->vert_p);
        }
    }
    return node_p;
}

EXPR *time_offset_node(double value)
{
    if (Curr_timeref_tag_p == nullptr) {
        yyerror("time offset requires a prior horizontal tag reference");
        // A zero keeps the expression complete after the error, so the caller gets a usable node
        // in each case.
        return float_node(0.0);
    }
    if (is_builtin_tag(Curr_timeref_tag_p->coordlist_p)) {
        yyerror("cannot have a time offset relative to a builtin tag like _win or _page");
        return float_node(0.0);
    }
    EXPR *node_p = newnode(OP_TIME_OFFSET);
    node_p->value = value;
    // The node gets a TAGREF of its own, whose coordlist_p has its own address and is therefore
    // registered separately.
    node_p->right_tagref = new TAGREF{};
    node_p->right_tagref->coordlist_p = Curr_timeref_tag_p->coordlist_p;
    node_p->right_tagref->index = Curr_timeref_tag_p->index;
    save_tag_ref(node_p->right_tagref->coordlist_p, &node_p->right_tagref->coordlist_p);
    return node_p;
}

// ---- lines and curves ----

void line_begin()
{
    contextcheck(C_MUSIC, "line");
    // Made at the keyword so that the record carries the line number where the statement begins.
    Currstruct_p = newMAINLLstruct(S_LINE, yylineno);
}

// Completes and inserts the record that line_begin left in Currstruct_p. It takes over both
// locations, and a null label means a line without text.
void line_end(int linetype, INPCOORD *start_p, INPCOORD *end_p, char *label)
{
    MAINLL *mll_p = Currstruct_p;
    if (mll_p == nullptr || mll_p->str != S_LINE) {
        pfatal("line record missing at the end of a line statement");
    }
    LINE *line_p = mll_p->u.line_p;
    line_p->linetype = static_cast<short>(linetype);
    line_p->start = *start_p;
    rep_inpcoord(start_p, &line_p->start);
    delete start_p;
    line_p->end = *end_p;
    rep_inpcoord(end_p, &line_p->end);
    delete end_p;
    // The label uses Titlefont and Titlesize, so set_title_font must have run before this for the
    // label's prefix to count.
    line_p->string = label != nullptr
        ? fix_string(label, Titlefont, Titlesize, Curr_filename, yylineno) : nullptr;
    insertMAINLL(mll_p, Mainlltc_p);
    Currstruct_p = nullptr;
}

void curve_begin()
{
    contextcheck(C_MUSIC, "curve");
    Currstruct_p = newMAINLLstruct(S_CURVE, yylineno);
    CURVE *curve_p = Currstruct_p->u.curve_p;
    curve_p->ncoord = 0;
    curve_p->nbulge = 0;
    curve_p->coordlist = new INPCOORD[4];
    Curve_room = 4;
}

void curve_point(INPCOORD *loc_p)
{
    if (Currstruct_p == nullptr || Currstruct_p->str != S_CURVE || loc_p == nullptr) {
        return;
    }
    CURVE *curve_p = Currstruct_p->u.curve_p;
    // The fifth point finds ncoord 4 equal to Curve_room 4 and moves the list to an array of 8.
    if (curve_p->ncoord >= Curve_room) {
        int room = Curve_room + 4;
        INPCOORD *list = new INPCOORD[room];
        for (int i = 0; i < curve_p->ncoord; i++) {
            list[i] = curve_p->coordlist[i];
            // Each point has moved, so its registered addresses must follow before the old array
            // is freed.
            rep_inpcoord(&curve_p->coordlist[i], &list[i]);
        }
        delete[] curve_p->coordlist;
        curve_p->coordlist = list;
        Curve_room = room;
    }
    INPCOORD *slot_p = &curve_p->coordlist[curve_p->ncoord];
    *slot_p = *loc_p;
    rep_inpcoord(loc_p, slot_p);
    delete loc_p;
    curve_p->ncoord++;
}

void curve_bulge(double value)
{
    if (Currstruct_p == nullptr || Currstruct_p->str != S_CURVE) {
        return;
    }
    CURVE *curve_p = Currstruct_p->u.curve_p;
    // No room is stored: the array is full, or does not exist yet, when the count is 0, 4, 8 and
    // so on. bulgelist must be null before the first value, because it goes through delete[] then
    // too.
    if (curve_p->nbulge % 4 == 0) {
        float *list = new float[curve_p->nbulge + 4];
        for (int i = 0; i < curve_p->nbulge; i++) {
            list[i] = curve_p->bulgelist[i];
        }
        delete[] curve_p->bulgelist;
        curve_p->bulgelist = list;
    }
    curve_p->bulgelist[curve_p->nbulge++] = static_cast<float>(value);
}

void curve_end(int linetype)
{
    MAINLL *mll_p = Currstruct_p;
    if (mll_p == nullptr || mll_p->str != S_CURVE) {
        pfatal("curve record missing at the end of a curve statement");
    }
    if (linetype == LINE_WAVY) {
        l_warning(Curr_filename, yylineno, "wavy curve not allowed; using normal curve");
        linetype = LINE_NORMAL;
    }
    mll_p->u.curve_p->curvetype = static_cast<short>(linetype);
    insertMAINLL(mll_p, Mainlltc_p);
    Currstruct_p = nullptr;
}

// ---- print commands ----

void set_title_font(int family, int style, int size)
{
    // The Tf_ variables keep the prefix as given, with its "none" values. Titlefont and Titlesize
    // receive the resolved values, where style 0 becomes Curr_font, family -1 the current or score
    // family, and a size of 0 or less Curr_size.
    Tf_family = family;
    Tf_style = style;
    Tf_size = size;
    if (style == 0) {
        style = Curr_font;
    }
    if (family == -1) {
        if (Curr_family == -1) {
            Curr_family = Score.fontfamily;
        }
        family = Curr_family;
    }
    Titlefont = style + family;
    Titlesize = size > 0 ? size : Curr_size;
}

void print_command(int justify, INPCOORD *loc_p, int newline, char *string)
{
    int font = current_font();
    int size = Curr_size;
    // Must come before proc_printcmd, because it replaces the string. Without a newline the extra
    // height is not passed on, so the text stays on the current line.
    Extra = extra_needed(font, size, &string);
    proc_printcmd(justify, loc_p, string, font, size, newline, 0, newline ? Extra : 0.0);
}

void postscript_command(INPCOORD *loc_p, int newline, char *string)
{
    if (newline) {
        warning("nl ignored for postscript");
    }
    // Font 0 and size 12 only fill their places: with isps set and no newline, proc_printcmd does
    // not read them.
    proc_printcmd(J_NONE, loc_p, string, 0, 12, 0, 1, 0.0);
}

void title_command(char *s1, char *s2, char *s3)
{
    int font = Titlefont;
    int size = Titlesize;
    // The strings are converted before the first one is printed, since the tallest decides the
    // height of the shared line. Needs of 0, 2 and 5 steps give an Extra of 5.
    double e1 = extra_needed(font, size, &s1);
    if (s2 == nullptr) {
        Extra = e1;
        proc_printcmd(J_CENTER, nullptr, s1, font, size, 1, 0, Extra);
        return;
    }
    double e2 = extra_needed(font, size, &s2);
    Extra = e1 > e2 ? e1 : e2;
    if (s3 == nullptr) {
        // Only the first item moves to a new line and carries the extra height; those after it
        // pass zeros and stay on that line.
        proc_printcmd(J_LEFT, nullptr, s1, font, size, 1, 0, Extra);
        proc_printcmd(J_RIGHT, nullptr, s2, font, size, 0, 0, 0.0);
        return;
    }
    double e3 = extra_needed(font, size, &s3);
    if (e3 > Extra) {
        Extra = e3;
    }
    proc_printcmd(J_LEFT, nullptr, s1, font, size, 1, 0, Extra);
    proc_printcmd(J_CENTER, nullptr, s2, font, size, 0, 0, 0.0);
    proc_printcmd(J_RIGHT, nullptr, s3, font, size, 0, 0, 0.0);
}

void paragraph_command(int paratype, char *string)
{
    int justify = paratype;
    // Type 0 repeats the justification of the last paragraph, and any other value becomes the one
    // to repeat.
    if (justify == 0) {
        justify = Curr_paratype;
    } else {
        Curr_paratype = justify;
    }
    int font = Titlefont;
    int size = Titlesize;

    // Line ends of the text: CR LF becomes LF, a lone CR becomes LF.
    std::string text;
    for (const char *p = string + 2; *p != '\0'; p++) {
        if (*p == '\r') {
            // A CR before LF is dropped because the LF follows by itself. At the end of the text
            // p[1] is the terminating null, so a last CR becomes LF.
            if (p[1] != '\n') {
                text += '\n';
            }
        } else {
            text += *p;
        }
    }
    // The string is used up here; it must have come from malloc.
    std::free(string);

    std::string piece;
    int backslashes = 0;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        // An unescaped line end joins two input lines with a space. After an odd number of
        // backslashes the line end stays in the text.
        if (c == '\n' && backslashes % 2 == 0) {
            piece += ' ';
            backslashes = 0;
            continue;
        }
        if (c == '\\') {
            backslashes++;
            // Only an odd backslash starts an escape. In a\nb the piece ends after a, whereas in
            // a\\nb the second backslash has count 2 and the n is plain text.
            if (backslashes % 2 == 1 && i + 1 < text.size() && text[i + 1] == 'n') {
                paragraph_piece(piece, justify, &font, &size);
                piece.clear();
                i++;   // the n of the escape
                // The first character of the next piece is taken as it is.
                if (i + 1 < text.size()) {
                    i++;
                    piece += text[i];
                }
                continue;
            }
            piece += c;
            continue;
        }
        backslashes = 0;
        piece += c;
    }
    // Prints what follows the last break, or the whole text if there was none; an empty piece is
    // printed too.
    paragraph_piece(piece, justify, &font, &size);
}
