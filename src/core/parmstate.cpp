// Named definitions in the symbol tables: chord grids, head shapes and
// note-head characters, the beam style and time unit remembered per time
// signature, saved parameter states and saved macro tables.
#include "core/parmstate.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/mainll.h"
#include "core/place.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "text/ascii.h"
#include "text/charnames.h"
#include "text/chordstr.h"
#include "text/fonts.h"
#include "text/istring.h"

// Keeps definitions made by name in the input so that later code can find them by name, number or
// character code. Note heads are registered first, in a symbol table and in Nhead_map; shapes are
// then built from head names and numbered through Shape_map, which nheadchar reads. Grids are
// parsed into records keyed by a normalized chord name. The time-signature map collects beam
// styles and time units as parameter changes go by and inserts them again when a signature
// returns; saved parameter states hold an index to a snapshot of that map.
HEADSHAPE *Shape_map[MAX_SHAPES + 1];
int Shape_entries = 0;
// The first index is the font less FONT_MUSIC0, the second the character code less 32, so codes 32
// to 191 fit. A null entry means the character is not a note head.
HEADINFO *Nhead_map[3][160];
int Num_time_maps = 0;

namespace {

// The two offsets are the ones stem_yoff returns for stem up and stem down. They are stored as
// given here, while add_user_head divides its integers by 300 first.
struct PREDEF_HEAD {
    const char *name;
    int code;
    int font;
    float up;
    float down;
};

constexpr PREDEF_HEAD Predef_headinfo[] = {
    {"dblwhole", 35, 117, 0.0f, 0.0f},
    {"1n", 36, 117, 0.0f, 0.0f},
    {"2n", 37, 117, 0.25f, -0.25f},
    {"4n", 38, 117, 0.25f, -0.25f},
    {"xnote", 60, 117, 1.0f, -1.0f},
    {"dwhdiamond", 61, 117, 0.0f, 0.0f},
    {"diamond", 62, 117, 0.0f, 0.0f},
    {"filldiamond", 63, 117, 0.0f, 0.0f},
    {"dwhrighttriangle", 32, 118, 0.0f, 0.0f},
    {"righttriangle", 33, 118, 0.0f, 0.9f},
    {"fillrighttriangle", 34, 118, 0.0f, 0.9f},
    {"udwhrighttriangle", 35, 118, 0.0f, 0.9f},
    {"urighttriangle", 36, 118, -0.9f, 0.0f},
    {"ufillrighttriangle", 37, 118, -0.9f, 0.0f},
    {"dwhrectangle", 38, 118, -0.9f, 0.0f},
    {"rectangle", 39, 118, 0.0f, 0.0f},
    {"fillrectangle", 40, 118, 0.0f, 0.0f},
    {"dwhisostriangle", 41, 118, -0.8f, -0.8f},
    {"isostriangle", 42, 118, -0.8f, -0.8f},
    {"fillisostriangle", 43, 118, -0.8f, -0.8f},
    {"dwhpiewedge", 44, 118, 0.1f, 0.2f},
    {"piewedge", 45, 118, 0.1f, 0.2f},
    {"fillpiewedge", 46, 118, 0.1f, 0.2f},
    {"dwhsemicircle", 47, 118, 0.8f, 0.8f},
    {"semicircle", 48, 118, 0.8f, 0.8f},
    {"fillsemicircle", 49, 118, 0.8f, 0.8f},
    {"blankhead", 53, 118, 0.0f, 0.0f},
    {"slashhead", 51, 118, 1.8f, -1.8f},
    {"fillslashhead", 52, 118, 1.8f, -1.8f},
    {"dwhslashhead", 50, 118, 1.8f, -1.8f},
};

struct PREDEF_SHAPE {
    const char *name;
    const char *chars;
};

// The four names stand in the column order of nheadchar: basic time 4 and shorter, then 2, then 1,
// then double whole and longer. A "u?" prefix takes the plain name for stem up and the name with
// "u" in front for the other row.
constexpr PREDEF_SHAPE Predef_shape_names[] = {
    {"norm", "4n 2n 1n dblwhole"},
    {"x", "xnote diamond diamond dwhdiamond"},
    {"allx", "xnote xnote xnote xnote"},
    {"diam", "filldiamond diamond diamond dwhdiamond"},
    {"blank", "blankhead blankhead blankhead blankhead"},
    {"righttri", "u?fillrighttriangle u?righttriangle u?righttriangle u?dwhrighttriangle"},
    {"isostri", "fillisostriangle isostriangle isostriangle dwhisostriangle"},
    {"rect", "fillrectangle rectangle rectangle dwhrectangle"},
    {"pie", "fillpiewedge piewedge piewedge dwhpiewedge"},
    {"semicirc", "fillsemicircle semicircle semicircle dwhsemicircle"},
    {"allslash", "fillslashhead fillslashhead fillslashhead fillslashhead"},
    {"slash", "fillslashhead slashhead slashhead dwhslashhead"},
};

// The limit is tested on the name without its "u?" prefix, so the "u" form built from it can be
// one character longer.
constexpr size_t MAX_HEAD_NAME = 38;

// Enters one head under its name and under its font and code. Both array indexes are used
// unchecked, so the caller must pass a music font and a code from 32 to 191; add_user_head tests
// this before calling.
void register_head(const char *name, int font, int code, float up, float down)
{
    HEADINFO *h_p = new_zeroed_record<HEADINFO>();
    h_p->code = static_cast<unsigned char>(code);
    h_p->font = static_cast<unsigned char>(font);
    h_p->stem_yoff_up = up;
    h_p->stem_yoff_down = down;
    makesym(Nhead_table, name)->value = h_p;
    Nhead_map[font - FONT_MUSIC0][code - 32] = h_p;
}

// Looks a head character name up; on success sets *code_p and *font_p.
bool lookup_head(const char *name, int *code_p, int *font_p)
{
    int font = FONT_TR;
    int small = 0;
    int code = find_char(name, &font, &small, 1);
    // A character that exists but has no entry in Nhead_map is refused too, so a head must be
    // registered before a shape can name it.
    if (code == BAD_CHAR || !is_valid_notehead(font, code)) {
        l_yyerror(Curr_filename, yylineno, "'%s' is not a valid note head name", name);
        return false;
    }
    if (std::strncmp(name, "sm", 2) == 0) {
        l_warning(Curr_filename, yylineno, "the 'sm' prefix (indicating 'small') is being ignored");
    }
    *code_p = code;
    *font_p = font;
    return true;
}

// Reads the four character names of a shape into hs_p.
void read_shape_names(HEADSHAPE *hs_p, const char *shapename, const char *text)
{
    // Counts the columns filled so far and is also the next column to fill. On an error the
    // function returns at once, and the columns already read stay in the record.
    int found = 0;
    const char *p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
            p++;
        }
        if (*p == '\0') {
            break;
        }
        // Tested after blanks are skipped, so white space behind the fourth name is accepted.
        // Reading stops at the fifth name, hence the fixed count of 5 in the message.
        if (found == 4) {
            l_yyerror(Curr_filename, yylineno,
                      "Too many shapes for headshape '%s' (%d expected, %d found)\n",
                      shapename, 4, 5);
            return;
        }
        bool updown = false;
        if (p[0] == 'u' && p[1] == '?') {
            updown = true;
            p += 2;
        }
        const char *start = p;
        while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
            p++;
        }
        std::string name(start, static_cast<size_t>(p - start));
        if (name.size() > MAX_HEAD_NAME) {
            l_ufatal(Curr_filename, yylineno, "head shape name too long");
        }
        // Without the prefix a name has at least one character here, since blanks and the end of
        // the text were handled above.
        if (updown && name.empty()) {
            l_yyerror(Curr_filename, yylineno,
                      "'u?' must be followed immediately by a note head character name");
            return;
        }
        int code = 0;
        int font = 0;
        if (!lookup_head(name.c_str(), &code, &font)) {
            return;
        }
        hs_p->chars[0][found] = static_cast<unsigned char>(code);
        hs_p->fonts[0][found] = static_cast<unsigned char>(font);
        // Row 0 already has the plain name. With "u?fillrighttriangle" the second lookup finds
        // "ufillrighttriangle", so row 0 gets code 34 and row 1 code 37; without the prefix both
        // rows get the same character.
        if (updown) {
            std::string uname = "u" + name;
            if (!lookup_head(uname.c_str(), &code, &font)) {
                return;
            }
        }
        hs_p->chars[1][found] = static_cast<unsigned char>(code);
        hs_p->fonts[1][found] = static_cast<unsigned char>(font);
        found++;
    }
    if (found < 4) {
        l_yyerror(Curr_filename, yylineno,
                  "Too few shapes for headshape '%s' (%d expected, %d found)\n", shapename, 4,
                  found);
    }
}

// ---- grids ----

void grid_error(const char *message)
{
    l_yyerror(Curr_filename, yylineno, "%s", message);
}

// Parses a grid text (after its header bytes) into grid_p; false on error.
bool parse_grid(const char *text, GRID *grid_p)
{
    // Strings are counted from the left as their values are read. The text "- (1 3 1)" gives
    // positions -2, 1, 3, 1 with a curve from string 2 to string 4.
    int strings = 0;
    bool got_open = false;
    bool got_close = false;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    for (;;) {
        while (*p == ' ' || *p == '\t') {
            p++;
        }
        if (*p == '\0') {
            break;
        }
        bool is_value = true;
        int value = 0;
        if (*p >= '0' && *p <= '9') {
            value = *p++ - '0';
            // At most two digits are taken. A third one is left in the text and fails the
            // white-space test below.
            if (*p >= '0' && *p <= '9') {
                value = value * 10 + (*p++ - '0');
            }
            if (value == 0) {
                grid_error("fret of zero not allowed; use 'o' for open or '-' for nothing");
                return false;
            }
        } else if (*p == '(') {
            if (got_open) {
                grid_error("only one '(' allowed in grid definition");
                return false;
            }
            got_open = true;
            // The curve starts at the string still to be read, so its number is one more than the
            // count so far. Curve ends are numbered from 1, while positions is indexed from 0.
            grid_p->curvel = static_cast<short>(strings + 1);
            p++;
            is_value = false;
        } else if (*p == ')') {
            if (got_close) {
                grid_error("only one ')' allowed in grid definition");
                return false;
            }
            if (!got_open) {
                grid_error("missing '(' in grid definition");
                return false;
            }
            // Equality means exactly one string was read since the '('. An empty "()" leaves
            // curver below curvel instead and is refused by the fret test at the end.
            if (grid_p->curvel == strings) {
                grid_error("curve in grid definition must encompass more than one string");
                return false;
            }
            got_close = true;
            grid_p->curver = static_cast<short>(strings);
            p++;
            is_value = false;
        } else if (*p == 'o') {
            value = 0;
            p++;
        } else if (*p == 'x') {
            value = -1;
            p++;
        } else if (*p == '-') {
            value = -2;
            p++;
        } else {
            grid_error("invalid grid specification");
            return false;
        }
        if (is_value) {
            // A value may touch a parenthesis but not another value: "1(3 3)" passes this test,
            // "xo" does not.
            if (*p != '\0' && *p != ' ' && *p != '\t' && *p != '(' && *p != ')') {
                grid_error("missing white space in grid specification");
                return false;
            }
            // Checked before the store, so a tenth value is reported and never written.
            if (strings >= 9) {
                grid_error("too many strings in grid specification");
                return false;
            }
            grid_p->positions[strings++] = static_cast<short>(value);
        }
    }
    if (got_open && !got_close) {
        grid_error("missing ')' in grid specification");
        return false;
    }
    if (strings == 0) {
        grid_error("grid must include at least one string");
        return false;
    }
    grid_p->numstr = static_cast<short>(strings);
    if (got_open) {
        bool fretted = false;
        for (int s = grid_p->curvel; s <= grid_p->curver; s++) {
            if (grid_p->positions[s - 1] >= 1) {
                fretted = true;
            }
        }
        if (!fretted) {
            grid_error("grid curve must include at least one fret number, not just x, o, and -");
            return false;
        }
    }
    return true;
}

// Text of a string after its font and size bytes ("" for a short string).
const char *after_header(const char *string)
{
    if (string == nullptr || string[0] == '\0' || string[1] == '\0') {
        return "";
    }
    return string + 2;
}

// Held through pointers that are never destroyed: the records they keep
// live until the program ends, like every other definition.
std::vector<std::vector<SYM_ENTRY *>> &Saved_time_maps = *new std::vector<std::vector<SYM_ENTRY *>>;

// Every Time_map entry ever made: a restored snapshot may drop some from
// the table, but they stay owned here.
std::vector<SYM_ENTRY *> &Time_map_entries = *new std::vector<SYM_ENTRY *>;

// Remembered beam-style [0] and time-unit [1] records of one time signature.
struct TSIG_PARMS {
    SSV *ssv_p[2][MAXSTAFFS + 1][MAXVOICES + 1] = {};
};

// Where nextgrid stands.
int Grid_bucket = 0;
SYM_ENTRY *Grid_entry_p = nullptr;
GRID *Grid_last_p = nullptr;

}  // namespace

// ---- grids ----

void add_grid(char *name, char *gridtext)
{
    if (Grid_table == nullptr) {
        Grid_table = new (std::nothrow) SYM_ENTRY *[SYMTBL_SIZE]();
        if (Grid_table == nullptr) {
            l_no_mem(__FILE__, __LINE__);
        }
    }
    std::string rawname = after_header(name);
    char *chord = modify_chstr(name, MOD_CHORD);
    chord = fix_string(chord, Score.font, Score.size, Curr_filename, yylineno);
    chord = tranchstr(chord, -1);
    // The key is made with the same ascii_str arguments as in findgrid. Changing them in one place
    // alone would make stored grids impossible to find.
    std::string key = ascii_str(chord, YES, 0, MOD_CHORD);
    if (key.empty()) {
        l_yyerror(Curr_filename, yylineno, "empty grid name not allowed");
        return;
    }
    SYM_ENTRY *e_p = findsym(Grid_table, key.c_str());
    if (e_p != nullptr && e_p->value != nullptr) {
        l_warning(Curr_filename, yylineno, "duplicate definition of grid for '%s', discarding previous",
                  key.c_str());
        // The old grid goes before the new text is parsed. If parsing then fails, the entry stays
        // in the table with a null value, which findgrid reports as no grid and nextgrid skips.
        delete static_cast<GRID *>(e_p->value);
        e_p->value = nullptr;
    }
    GRID *grid_p = new_zeroed_record<GRID>();
    if (!parse_grid(after_header(gridtext), grid_p)) {
        delete grid_p;
        return;
    }
    // The record keeps the processed chord string for its name, while the table is keyed by the
    // plain text made from it.
    grid_p->name = chord;
    makesym(Grid_table, key.c_str())->value = grid_p;
    if (debug_on(4)) {
        std::string pos;
        char buf[16];
        for (int s = 0; s < grid_p->numstr; s++) {
            std::snprintf(buf, sizeof(buf), "%3d", grid_p->positions[s]);
            pos += buf;
        }
        debug(4, "added grid '%s' key '%s' with %d strings: %s curve %d to %d", rawname.c_str(),
              key.c_str(), grid_p->numstr, pos.c_str(), grid_p->curvel, grid_p->curver);
    }
}

GRID *findgrid(char *chordname)
{
    if (Grid_table == nullptr) {
        return nullptr;
    }
    std::string key = ascii_str(chordname, YES, 0, MOD_CHORD);
    const char *text = after_header(chordname);
    unsigned char first = static_cast<unsigned char>(text[0]);
    // One trailing space is dropped, so a key of "C " is looked up as "C". Names that begin with a
    // box or circle code keep theirs.
    if (first != STR_BOX && first != STR_CIR && !key.empty() && key.back() == ' ') {
        key.pop_back();
    }
    SYM_ENTRY *e_p = findsym(Grid_table, key.c_str());
    return e_p != nullptr ? static_cast<GRID *>(e_p->value) : nullptr;
}

// Walks the table one grid per call: null starts a new walk, and after that the caller must pass
// back the grid it got last. The position is kept in file variables, so two walks cannot be
// interleaved.
GRID *nextgrid(GRID *prev_p)
{
    if (Grid_table == nullptr) {
        return nullptr;
    }
    if (prev_p == nullptr) {
        Grid_bucket = 0;
        Grid_entry_p = nullptr;
    } else if (prev_p != Grid_last_p) {
        pfatal("nextgrid called incorrectly");
    }
    for (;;) {
        // At the start of a walk the entry is null, so the inner loop opens buckets until it finds
        // one that is not empty. Otherwise the rest of the current chain is used up first.
        Grid_entry_p = Grid_entry_p != nullptr ? Grid_entry_p->next : nullptr;
        while (Grid_entry_p == nullptr) {
            if (Grid_bucket >= SYMTBL_SIZE) {
                // With the last grid forgotten, a further call must pass null, which begins again
                // at the first bucket.
                Grid_last_p = nullptr;
                return nullptr;
            }
            Grid_entry_p = Grid_table[Grid_bucket++];
        }
        if (Grid_entry_p->value != nullptr) {
            Grid_last_p = static_cast<GRID *>(Grid_entry_p->value);
            return Grid_last_p;
        }
    }
}

// ---- head shapes and note heads ----

void init_heads_and_shapes()
{
    // Heads come before shapes because add_shape looks each head name up in the map filled here.
    for (const PREDEF_HEAD &h : Predef_headinfo) {
        register_head(h.name, h.font, h.code, h.up, h.down);
    }
    for (const PREDEF_SHAPE &s : Predef_shape_names) {
        add_shape(s.name, s.chars);
    }
}

// Numbers start at 1, so 0 remains free as the "not found" answer of get_shape_num. The shape is
// entered under its number and name before its characters are read, so a shape with a bad
// character list is reported but still has a number.
void add_shape(const char *name, const char *shapes)
{
    debug(4, "add_shape name='%s' shapes='%s'", name, shapes);
    if (Shape_entries >= MAX_SHAPES) {
        l_yyerror(Curr_filename, yylineno, "Too many headshapes");
        return;
    }
    HEADSHAPE *hs_p = new_zeroed_record<HEADSHAPE>();
    hs_p->shapenum = static_cast<short>(++Shape_entries);
    Shape_map[hs_p->shapenum] = hs_p;
    makesym(Shape_table, name)->value = hs_p;
    read_shape_names(hs_p, name, shapes);
}

int get_shape_num(const char *name)
{
    SYM_ENTRY *e_p = findsym(Shape_table, name);
    if (e_p == nullptr || e_p->value == nullptr) {
        return 0;
    }
    return static_cast<HEADSHAPE *>(e_p->value)->shapenum;
}

int nheadchar(int shapenum, int basictime, int stemdir, int *font_p)
{
    if (shapenum <= 0 || shapenum > Shape_entries) {
        pfatal("illegal headshape index to nheadchar (%d)", shapenum);
    }
    // A quadruple whole (and a multirest) uses the double-whole column.
    int col = basictime > 2 ? 0 : 3 - basictime;
    if (col > 3) {
        col = 3;
    }
    // Anything other than UP selects the second row, so a caller without a stem direction gets the
    // stem-down character.
    int row = stemdir == UP ? 0 : 1;
    const HEADSHAPE *hs_p = Shape_map[shapenum];
    *font_p = hs_p->fonts[row][col];
    return hs_p->chars[row][col];
}

// Both ranges are tested before registering, since they become array indexes. The offsets are
// divided by 300: an up value of 75 is stored as 0.25.
void add_user_head(const char *name, int font, int code, int up, int down)
{
    if (code < 32 || code > 191) {
        pfatal("invalid code (%d) for user-defined note heads", code);
    }
    if (font < FONT_MUSIC0 || font > FONT_MUSIC2) {
        pfatal("invalid font (%d) for use as a note head", font);
    }
    register_head(name, font, code, static_cast<float>(up) / 300.0f,
                  static_cast<float>(down) / 300.0f);
}

double stem_yoff(int code, int font, int stemdir)
{
    if (font < FONT_MUSIC0 || font > FONT_MUSIC2 || code < 32 || code > 191) {
        pfatal("invalid argument: stem_yoffset(%d, %d, stemdir)", code, font);
    }
    // The ranges were checked above, but a slot in range can still be empty; asking for the offset
    // of an unregistered character is fatal, so callers can ask is_valid_notehead first.
    const HEADINFO *h_p = Nhead_map[font - FONT_MUSIC0][code - 32];
    if (h_p == nullptr) {
        pfatal("No notehead map for ch=%d, font=%d", code, font);
    }
    if (stemdir == UP) {
        return h_p->stem_yoff_up;
    }
    if (stemdir == DOWN) {
        return h_p->stem_yoff_down;
    }
    pfatal("stem_yoff called with unknown stemdir");
}

int is_valid_notehead(int font, int code)
{
    if (font < FONT_MUSIC0 || font > FONT_MUSIC2 || code < 32 || code > 191) {
        return NO;
    }
    return Nhead_map[font - FONT_MUSIC0][code - 32] != nullptr ? YES : NO;
}

// ---- time-signature maps ----

void remember_tsig_params(MAINLL *mll_p)
{
    if (mll_p->str != S_SSV) {
        pfatal("remember_tsig_params got bad str value %d", mll_p->str);
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    if (ssv_p->used[TIME] == 0 && ssv_p->used[BEAMSTYLE] == 0 && ssv_p->used[TIMEUNIT] == 0) {
        return;
    }
    // A change that sets the time is filed under its own signature; any other belongs to the
    // signature in force, taken from Score.
    const char *key = ssv_p->used[TIME] == 1 ? ssv_p->timerep : Score.timerep;
    int s = ssv_p->staffno;
    int v = ssv_p->voiceno;
    if (key == nullptr || s < 0 || s > MAXSTAFFS || v < 0 || v > MAXVOICES) {
        return;
    }
    // The entry is made even for a change that only sets the time. Its value stays null until a
    // beam style or time unit is given.
    SYM_ENTRY *e_p = findsym(Time_map, key);
    if (e_p == nullptr) {
        e_p = makesym(Time_map, key);
        Time_map_entries.push_back(e_p);
    }
    TSIG_PARMS *t_p = static_cast<TSIG_PARMS *>(e_p->value);
    if (ssv_p->used[BEAMSTYLE] == 1 || ssv_p->used[TIMEUNIT] == 1) {
        if (t_p == nullptr) {
            t_p = new_zeroed_record<TSIG_PARMS>();
            e_p->value = t_p;
        }
        // The two settings are kept apart, so a later time unit alone does not displace the beam
        // style remembered for the same staff and voice.
        if (ssv_p->used[BEAMSTYLE] == 1) {
            t_p->ssv_p[0][s][v] = ssv_p;
        }
        if (ssv_p->used[TIMEUNIT] == 1) {
            t_p->ssv_p[1][s][v] = ssv_p;
        }
    }
    // Only a time change brings settings back. A beam style given without one is stored for later
    // and needs nothing more.
    if (ssv_p->used[TIME] != 1 || t_p == nullptr) {
        return;
    }

    // Bring back what was last given with this time signature at each level.
    MAINLL *after_p = mll_p;
    // Index 0 comes first in both loops, so score settings precede those of a staff, and staff
    // settings precede those of its voices. A style for the score and one for staff 1 voice 2 give
    // two new SSVs in that order.
    for (int st = 0; st <= MAXSTAFFS; st++) {
        for (int vo = 0; vo <= MAXVOICES; vo++) {
            SSV *beam_p = t_p->ssv_p[0][st][vo];
            SSV *unit_p = t_p->ssv_p[1][st][vo];
            // A setting given in this very change is already in the list and must not be inserted
            // a second time.
            if (beam_p == ssv_p) {
                beam_p = nullptr;
            }
            if (unit_p == ssv_p) {
                unit_p = nullptr;
            }
            if (beam_p == nullptr && unit_p == nullptr) {
                continue;
            }
            MAINLL *new_p = newMAINLLstruct(S_SSV, -1);
            SSV *n_p = new_p->u.ssv_p;
            n_p->context = vo != 0 ? C_VOICE : (st != 0 ? C_STAFF : C_SCORE);
            n_p->staffno = static_cast<short>(st);
            n_p->voiceno = static_cast<short>(vo);
            if (beam_p != nullptr) {
                n_p->nbeam = beam_p->nbeam;
                n_p->beamstlist = beam_p->beamstlist;
                n_p->beamrests = beam_p->beamrests;
                n_p->beamspaces = beam_p->beamspaces;
                n_p->nsubbeam = beam_p->nsubbeam;
                n_p->subbeamstlist = beam_p->subbeamstlist;
                n_p->used[BEAMSTYLE] = 1;
            }
            if (unit_p != nullptr) {
                n_p->timeunit = unit_p->timeunit;
                n_p->extra_time_p = unit_p->extra_time_p;
                n_p->used[TIMEUNIT] = 1;
            }
            // Moving after_p along keeps the new nodes in loop order; inserting each directly
            // behind mll_p would reverse them.
            insertMAINLL(new_p, after_p);
            after_p = new_p;
            // Applied here as well as inserted, so the restored values are in force as soon as the
            // function returns.
            asgnssv(n_p);
        }
    }
}

// Takes a snapshot and returns its index. An empty map gives -1 instead, which
// restore_time2beamstyle turns back into an empty map.
int save_time2beamstyle()
{
    bool empty = true;
    for (SYM_ENTRY *e_p : Time_map) {
        if (e_p != nullptr) {
            empty = false;
        }
    }
    if (empty) {
        return -1;
    }
    // Only the bucket heads are copied. The entries and the records behind them are shared with
    // the live table.
    Saved_time_maps.emplace_back(std::begin(Time_map), std::end(Time_map));
    Num_time_maps = static_cast<int>(Saved_time_maps.size());
    return Num_time_maps - 1;
}

void restore_time2beamstyle(int index)
{
    if (index < 0 || index >= Num_time_maps) {
        // Clearing drops the pointers without deleting entries, because snapshots may still refer
        // to them.
        for (SYM_ENTRY *&e_p : Time_map) {
            e_p = nullptr;
        }
        return;
    }
    const std::vector<SYM_ENTRY *> &snap = Saved_time_maps[static_cast<size_t>(index)];
    for (int i = 0; i < SYMTBL_SIZE; i++) {
        Time_map[i] = snap[static_cast<size_t>(i)];
    }
}

// ---- saved parameter states and macro tables ----

void add_saveparms(const char *name)
{
    SYM_ENTRY *e_p = makesym(Saved_parms_table, name);
    SAVED_PARMS *sp_p = new_zeroed_record<SAVED_PARMS>();
    // The current tail of the main list marks how far the input had come; it is handed to
    // restoreparms when this state is asked for again.
    sp_p->mll_p = Mainlltc_p;
    sp_p->timemap_index = save_time2beamstyle();
    sp_p->Alt_timesig_list = Alt_timesig_list;
    sp_p->Next_alt_timesig = Next_alt_timesig;
    sp_p->Tsig_visibility = Tsig_visibility;
    e_p->value = sp_p;
}

int do_restoreparms(const char *name)
{
    SYM_ENTRY *e_p = findsym(Saved_parms_table, name);
    // An unknown name returns before anything is changed, so the current parameters stay in force.
    if (e_p == nullptr || e_p->value == nullptr) {
        l_yyerror(Curr_filename, yylineno, "no saveparms \"%s\" was done, so cannot restoreparms from it",
                  name);
        return NO;
    }
    const SAVED_PARMS *sp_p = static_cast<SAVED_PARMS *>(e_p->value);
    restoreparms(sp_p->mll_p);
    restore_time2beamstyle(sp_p->timemap_index);
    Alt_timesig_list = sp_p->Alt_timesig_list;
    Next_alt_timesig = sp_p->Next_alt_timesig;
    Tsig_visibility = sp_p->Tsig_visibility;
    return YES;
}

void add_savemacs(const char *name, int index)
{
    // The index itself is stored in the pointer field and must never be dereferenced or deleted.
    // Index 0 may look like a null value.
    makesym(Saved_macs_table, name)->value =
        reinterpret_cast<void *>(static_cast<std::intptr_t>(index));
}

int find_savemacs(const char *name)
{
    SYM_ENTRY *e_p = findsym(Saved_macs_table, name);
    // Only a missing entry means "not found". Testing the value as the other lookups do would lose
    // a table saved with index 0.
    if (e_p == nullptr) {
        return -1;
    }
    return static_cast<int>(reinterpret_cast<std::intptr_t>(e_p->value));
}
