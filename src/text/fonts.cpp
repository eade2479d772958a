// Font records, the names that select text fonts, and glyph measures.
#include "text/fonts.h"

#include <cstring>

#include "core/errors.h"
#include "text/fontdata.h"

// Keeps one record per font at index font number minus 1 and answers name lookups and size queries
// from those records. The two init routines point the records at static metric tables; the
// built-in ones must be in place before parse_font_file replaces a text font, since it starts from
// the record's existing tables. Glyph and font measures then share one path: font_index checks the
// number, the record supplies a figure for 12 points, and the result is scaled linearly to the
// requested size.
FONTREC Fontinfo[MAXFONTS];

namespace {

// The two music fonts: names and metrics, indexed by code - 32.
const char *Mus0_names[] = {
    "gclef", "fclef", "cclef", "dblwhole", "1n", "2n", "4n", "upflag", "dnflag",
    "qwhrest", "dwhrest", "1rest", "2rest", "4rest", "8rest", "16rest", "32rest",
    "64rest", "128rest", "256rest", "ll1rest", "ll2rest", "dot", "nat", "sharp", "flat",
    "dblsharp", "dblflat", "xnote", "dwhdiamond", "diamond", "filldiamond", "up2n",
    "dn2n", "up4n", "dn4n", "com", "cut", "begped", "pedal", "endped", "dnbow", "upbow",
    "wedge", "uwedge", "ferm", "uferm", "sign", "coda", "mor", "invmor", "turn",
    "invturn", "acc_gt", "acc_hat", "acc_uhat", "tr", "leg", "rr", "dim", "halfdim",
    "triangle", "measrpt", "copyright", "up8n", "dn8n", "up16n", "dn16n", "up32n",
    "dn32n", "up64n", "dn64n", "up128n", "dn128n", "up256n", "dn256n",
};
// Thousandths of an inch at 12 points, in the order of the names. The position fixes the code, so
// an entry inserted in the middle would shift later glyphs away from codes used elsewhere: "nat"
// at position 23 is code 55, the C_NAT of chordstr.cpp.
short FI_MUS0_widths[] = {
    272, 279, 237, 147, 145, 118, 112, 84, 84, 70, 70, 237, 237, 113, 127, 138, 154,
    168, 181, 197, 140, 140, 62, 95, 120, 104, 123, 184, 118, 155, 118, 118, 145, 145,
    141, 140, 177, 177, 61, 140, 62, 136, 123, 70, 70, 251, 251, 209, 251, 206, 206,
    204, 204, 186, 131, 131, 223, 140, 154, 98, 129, 134, 204, 151, 216, 140, 216, 140,
    216, 140, 216, 140, 216, 140, 216, 140,
};
short FI_MUS0_heights[] = {
    666, 352, 372, 166, 91, 94, 91, 236, 236, 194, 111, 116, 75, 286, 179, 261, 344,
    386, 469, 552, 113, 72, 61, 263, 286, 236, 122, 236, 100, 194, 83, 83, 366, 366,
    365, 365, 205, 277, 116, 97, 116, 152, 169, 97, 97, 166, 166, 255, 263, 105, 152,
    119, 119, 122, 147, 147, 166, 41, 172, 152, 168, 140, 213, 150, 365, 365, 365, 365,
    431, 431, 498, 498, 565, 565, 623, 623,
};
// The part of each height that lies above the baseline. "dnflag" has 0 here and a height of 236,
// so it hangs wholly below.
short FI_MUS0_ascents[] = {
    430, 102, 186, 83, 45, 47, 45, 236, 0, 97, 97, 101, 55, 150, 79, 79, 162, 162, 245,
    245, 98, 56, 30, 131, 143, 166, 61, 166, 50, 97, 41, 41, 305, 61, 305, 59, 102, 138,
    97, 91, 97, 138, 140, 83, 83, 152, 152, 127, 131, 52, 76, 59, 59, 61, 133, 133, 152,
    20, 155, 137, 152, 120, 106, 130, 305, 59, 305, 59, 372, 59, 438, 59, 505, 59, 563,
    59,
};
const char *Mus1_names[] = {
    "dwhrighttriangle", "righttriangle", "fillrighttriangle", "udwhrighttriangle",
    "urighttriangle", "ufillrighttriangle", "dwhrectangle", "rectangle",
    "fillrectangle", "dwhisostriangle", "isostriangle", "fillisostriangle",
    "dwhpiewedge", "piewedge", "fillpiewedge", "dwhsemicircle", "semicircle",
    "fillsemicircle", "dwhslashhead", "slashhead", "fillslashhead", "blankhead",
};
short FI_MUS1_widths[] = {
    127, 118, 118, 127, 118, 118, 127, 118, 118, 127, 118, 118, 127, 118, 118, 127, 118,
    118, 191, 187, 176, 118,
};
short FI_MUS1_heights[] = {
    166, 79, 79, 166, 79, 79, 166, 75, 75, 166, 79, 79, 166, 79, 79, 166, 79, 79, 200,
    200, 186, 75,
};
short FI_MUS1_ascents[] = {
    83, 37, 37, 83, 41, 41, 83, 37, 37, 83, 41, 41, 83, 37, 37, 83, 37, 37, 100, 100,
    93, 37,
};

constexpr int MUS0_CHARS = sizeof(Mus0_names) / sizeof(Mus0_names[0]);
constexpr int MUS1_CHARS = sizeof(Mus1_names) / sizeof(Mus1_names[0]);
// With codes starting at 32, these counts make the valid ranges 32..107 and 32..53. The asserts
// that follow keep the parallel tables equally long, because table_value checks only numchars
// before indexing any of them.
static_assert(MUS0_CHARS == 76 && MUS1_CHARS == 22);
static_assert(sizeof(FI_MUS0_widths) / sizeof(short) == MUS0_CHARS);
static_assert(sizeof(FI_MUS0_heights) / sizeof(short) == MUS0_CHARS);
static_assert(sizeof(FI_MUS0_ascents) / sizeof(short) == MUS0_CHARS);
static_assert(sizeof(FI_MUS1_widths) / sizeof(short) == MUS1_CHARS);
static_assert(sizeof(FI_MUS1_heights) / sizeof(short) == MUS1_CHARS);
static_assert(sizeof(FI_MUS1_ascents) / sizeof(short) == MUS1_CHARS);

// One spelling of a text font; the short and the long spelling of a font carry the same number.
struct FONT_NAME {
    const char *name;
    int font;
};

// Sorted in byte order for bisection.
constexpr FONT_NAME Font_table[] = {
    {"AB", 7}, {"AI", 6}, {"AR", 5}, {"AX", 8},
    {"BB", 19}, {"BI", 18}, {"BR", 17}, {"BX", 20},
    {"CB", 11}, {"CI", 10}, {"CR", 9}, {"CX", 12},
    {"HB", 15}, {"HI", 14}, {"HR", 13}, {"HX", 16},
    {"NB", 23}, {"NI", 22}, {"NR", 21}, {"NX", 24},
    {"PB", 27}, {"PI", 26}, {"PR", 25}, {"PX", 28},
    {"TB", 3}, {"TI", 2}, {"TR", 1}, {"TX", 4},
    {"avantgarde bold", 7}, {"avantgarde boldital", 8},
    {"avantgarde ital", 6}, {"avantgarde rom", 5},
    {"bookman bold", 19}, {"bookman boldital", 20},
    {"bookman ital", 18}, {"bookman rom", 17},
    {"courier bold", 11}, {"courier boldital", 12},
    {"courier ital", 10}, {"courier rom", 9},
    {"helvetica bold", 15}, {"helvetica boldital", 16},
    {"helvetica ital", 14}, {"helvetica rom", 13},
    {"newcentury bold", 23}, {"newcentury boldital", 24},
    {"newcentury ital", 22}, {"newcentury rom", 21},
    {"palatino bold", 27}, {"palatino boldital", 28},
    {"palatino ital", 26}, {"palatino rom", 25},
    {"times bold", 3}, {"times boldital", 4},
    {"times ital", 2}, {"times rom", 1},
};
constexpr int FONT_TABLE_SIZE = sizeof(Font_table) / sizeof(Font_table[0]);
static_assert(FONT_TABLE_SIZE == 56);

// The record of a font whose number the caller has not checked.
const FONTREC &record(int font)
{
    return Fontinfo[font_index(font)];
}

// A glyph table entry, or 0 for codes the font does not have.
double table_value(int font, int size, int code, short *FONTREC::*table)
{
    // Reduces a sign-extended char to its byte, so -56 is looked up as 200.
    code &= 0xff;
    const FONTREC &f = record(font);
    if (code < 32 || code >= 32 + f.numchars || f.*table == nullptr)
        return 0.0;
    // For "gclef" (code 32, width 272) at 24 points: 272 / 1000 * 24 / 12 = 0.544 inches. Dividing
    // by 1000.0 first keeps the arithmetic in floating point.
    return (f.*table)[code - 32] / 1000.0 * size / 12.0;
}

}  // namespace

void init_psfont_metrics()
{
    for (int i = 0; i < NUM_BUILTIN_FONTS; i++) {
        const BUILTIN_FONT &b = Builtin_fonts[i];
        FONTREC &f = Fontinfo[i];
        int font = i + 1;
        // Only pointers are taken, so the record shares its tables with Builtin_fonts. Code that
        // changes metrics must give the record its own arrays first, as parse_font_file does.
        f.psname = b.psname;
        f.numchars = b.numchars;
        f.names = b.names;
        f.widths = b.widths;
        f.heights = b.heights;
        f.ascents = b.ascents;
        f.fontheight = b.fontheight;
        f.fontascent = b.fontascent;
        // A null stream marks a font not yet replaced; parse_font_file rejects a second
        // replacement by testing it.
        f.fontfile = nullptr;
        // Up to font 112 the styles run in fours, with italic and bold italic on the even numbers:
        // TI is 2 and TX is 4.
        f.italic = (font <= 112 && font % 2 == 0) || font == FONT_ZI;
        f.used = 0;
    }
}

void init_musfont_metrics()
{
    FONTREC &m0 = Fontinfo[FONT_MUSIC0 - 1];
    // Starts from a fresh record, so fields not assigned below hold their initial values.
    m0 = FONTREC{};
    m0.psname = "Mfont0";
    m0.numchars = MUS0_CHARS;
    m0.names = Mus0_names;
    m0.widths = FI_MUS0_widths;
    m0.heights = FI_MUS0_heights;
    m0.ascents = FI_MUS0_ascents;

    FONTREC &m1 = Fontinfo[FONT_MUSIC1 - 1];
    m1 = FONTREC{};
    m1.psname = "Mfont1";
    m1.numchars = MUS1_CHARS;
    m1.names = Mus1_names;
    m1.widths = FI_MUS1_widths;
    m1.heights = FI_MUS1_heights;
    m1.ascents = FI_MUS1_ascents;
}

// Font numbers start at 1, so 1 gives index 0; a number outside 1..FONT_MUSIC2 goes to pfatal.
int font_index(int font)
{
    if (font < 1 || font > FONT_MUSIC2)
        pfatal("font %d out of range", font);
    return font - 1;
}

// Bisects Font_table with an exact, case-sensitive match. "HI" probes row 27 ("TX"), then row 13,
// and returns 14. Callers must test for FONT_UNKNOWN before using the result as a font number.
int lookup_font(const char *name)
{
    if (name == nullptr)
        return FONT_UNKNOWN;
    int lo = 0, hi = FONT_TABLE_SIZE - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int cmp = std::strcmp(name, Font_table[mid].name);
        if (cmp == 0)
            return Font_table[mid].font;
        if (cmp < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return FONT_UNKNOWN;
}

// Gives the short spelling even for a font selected by its long one: "times rom" is font 1, which
// comes back as "TR". Numbers without a row there yield "unknown" instead of a fatal error.
const char *fontnum2name(int font)
{
    // The two-letter names are the first 28 rows.
    for (int i = 0; i < NUM_STD_FONTS; i++)
        if (Font_table[i].font == font)
            return Font_table[i].name;
    return "unknown";
}

double width(int font, int size, int code)
{
    return table_value(font, size, code, &FONTREC::widths);
}

double height(int font, int size, int code)
{
    return table_value(font, size, code, &FONTREC::heights);
}

double ascent(int font, int size, int code)
{
    return table_value(font, size, code, &FONTREC::ascents);
}

// For "gclef" at 12 points this is 0.666 - 0.430 = 0.236 inches. A code the font lacks gives 0, as
// both terms are 0.
double descent(int font, int size, int code)
{
    return height(font, size, code) - ascent(font, size, code);
}

// Uses the figure stored for the whole font, already in inches at 12 points, so there is no
// division by 1000 here.
double fontheight(int font, int size)
{
    return double(record(font).fontheight) * size / 12.0;
}

double fontascent(int font, int size)
{
    return double(record(font).fontascent) * size / 12.0;
}

// Comes from the two font-wide figures, so it need not equal the descent of any single glyph.
double fontdescent(int font, int size)
{
    return fontheight(font, size) - fontascent(font, size);
}

// Reads the flag set by init_psfont_metrics; parse_font_file leaves it alone, so a replaced font
// keeps the style of the font it stands in for.
int is_ital_font(int font)
{
    return record(font).italic;
}
