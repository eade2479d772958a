// The table of character and music-symbol names.
#include "text/charnames.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/place.h"
#include "text/fonts.h"
#include "text/istring.h"

CHAR_ENTRY *Char_table[CHAR_TABLE_SIZE];

namespace {

CHAR_ENTRY *lookup_entry(const char *name)
{
    for (CHAR_ENTRY *e = Char_table[chhash(name)]; e != nullptr; e = e->next)
        if (std::strcmp(e->name, name) == 0)
            return e;
    return nullptr;
}

// Enters every name of a font's name table with code = index + 32.
void add_font_names(int font, int chclass)
{
    const FONTREC &f = Fontinfo[font_index(font)];
    for (int i = 0; i < f.numchars; i++)
        add_char(f.names[i], chclass, i + 32);
}

// The two-character shorthands of accented letters and quotes.
std::string expand_shorthand(const std::string &name)
{
    // Only two-character names are shorthands. After a letter, the second character picks the
    // accent, so e' becomes eacute and ao becomes aring; an unknown pair is returned unchanged.
    if (name.size() != 2)
        return name;
    if (name == "``")
        return "quotedblleft";
    if (name == "''")
        return "quotedblright";
    if (name == "<<")
        return "guillemotleft";
    if (name == ">>")
        return "guillemotright";
    if (!std::isalpha(static_cast<unsigned char>(name[0])))
        return name;
    if (name == "ss")
        return "germandbls";
    static constexpr struct {
        char mark;
        const char *accent;
    } accents[] = {
        {'\'', "acute"}, {'`', "grave"}, {'^', "circumflex"}, {'~', "tilde"},
        {':', "dieresis"}, {'/', "slash"}, {',', "cedilla"}, {'v', "caron"},
        {'o', "ring"}, {'(', "breve"}, {'-', "macron"}, {'.', "dotaccent"},
        {'c', "ogonek"},
    };
    for (const auto &a : accents)
        if (name[1] == a.mark)
            return name.substr(0, 1) + a.accent;
    return name;
}

// The standard-set font whose family and style an extended class keeps.
int standard_font_of(int font)
{
    // Font numbers run in four blocks of NUM_STD_FONTS, and the remainder strips the block:
    // NUM_STD_FONTS + 1 gives 1, and 2 * NUM_STD_FONTS gives NUM_STD_FONTS. Numbers outside the
    // blocks fall back to FONT_TR.
    if (font >= 1 && font <= 4 * NUM_STD_FONTS)
        return (font - 1) % NUM_STD_FONTS + 1;
    return FONT_TR;
}

}  // namespace

// XOR ignores letter order, so ab and ba share a chain and lookup_entry must compare whole names.
// The mask needs CHAR_TABLE_SIZE to be a power of two.
int chhash(const char *name)
{
    unsigned h = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; p++)
        h ^= *p;
    return static_cast<int>(h & (CHAR_TABLE_SIZE - 1));
}

// Must run once, after the name tables are in place: a second run would meet its own names and end
// in pfatal.
void init_charinfo_table()
{
    add_font_names(1 + EXT_FONT_OFFSET, CHCLASS_EXT1);
    add_font_names(1 + 2 * EXT_FONT_OFFSET, CHCLASS_EXT2);
    add_font_names(1 + 3 * EXT_FONT_OFFSET, CHCLASS_EXT3);
    add_font_names(FONT_MUSIC0, CHCLASS_MUS0);
    add_font_names(FONT_MUSIC1, CHCLASS_MUS1);
    add_font_names(FONT_SYM, CHCLASS_SYM);
    add_font_names(FONT_ZD1, CHCLASS_ZD1);
    add_font_names(FONT_ZD2, CHCLASS_ZD2);
}

// The entry keeps the name pointer itself, so the text has to outlive the table.
void add_char(const char *name, int chclass, int code)
{
    CHAR_ENTRY *old = lookup_entry(name);
    if (old != nullptr) {
        if (chclass != CHCLASS_USER)
            pfatal("multiple definitions of symbol %s", name);
        // A user redefinition leaves the old entry as it is, so the name keeps its class and code.
        // Overriding any other class is an error, and that entry stays unchanged too.
        if (old->chclass != CHCLASS_MUS0 && old->chclass != CHCLASS_MUS1 &&
            old->chclass != CHCLASS_USER)
            l_yyerror(Curr_filename, yylineno,
                      "you can only override music and user-defined symbols");
        return;
    }
    int h = chhash(name);
    CHAR_ENTRY *e = new CHAR_ENTRY{};
    e->name = name;
    e->chclass = static_cast<short>(chclass);
    e->code = static_cast<unsigned char>(code);
    e->next = Char_table[h];
    Char_table[h] = e;
}

// Both pointers are read and written: *font_p is the current font on entry and the character's
// font on success, while *small_p becomes 1 once an sm prefix is removed, even if the lookup then
// fails.
int find_char(const char *name, int *font_p, int *small_p, int report)
{
    std::string look = expand_shorthand(name);
    const CHAR_ENTRY *e = lookup_entry(look.c_str());
    if (e != nullptr) {
        int font = 0;
        switch (e->chclass) {
        case CHCLASS_MUS0: font = FONT_MUSIC0; break;
        case CHCLASS_MUS1: font = FONT_MUSIC1; break;
        case CHCLASS_USER: font = FONT_MUSIC2; break;
        case CHCLASS_EXT1: font = standard_font_of(*font_p) + EXT_FONT_OFFSET; break;
        case CHCLASS_EXT2: font = standard_font_of(*font_p) + 2 * EXT_FONT_OFFSET; break;
        case CHCLASS_EXT3: font = standard_font_of(*font_p) + 3 * EXT_FONT_OFFSET; break;
        case CHCLASS_SYM: font = FONT_SYM; break;
        case CHCLASS_ZI: font = FONT_ZI; break;
        case CHCLASS_ZD1: font = FONT_ZD1; break;
        case CHCLASS_ZD2: font = FONT_ZD2; break;
        default: break;
        }
        bool music = font >= FONT_MUSIC0;
        // After an sm prefix only music fonts are accepted, so a text character has no small form.
        if (font != 0 && (music || *small_p == 0)) {
            *font_p = font;
            return e->code;
        }
    }
    // Tried after the full name, so a name that itself starts with sm is found whole. The *small_p
    // test limits the stripping to one prefix.
    if (look.compare(0, 2, "sm") == 0 && *small_p == 0) {
        *small_p = 1;
        return find_char(look.c_str() + 2, font_p, small_p, report);
    }
    if (report)
        l_yyerror(Curr_filename, yylineno, "'%s' is not a valid character name", look.c_str());
    return BAD_CHAR;
}

const char *get_charname(int code, int font)
{
    const FONTREC &f = Fontinfo[font_index(font)];
    if (code < 32 || code >= 32 + f.numchars || f.names == nullptr)
        pfatal("get_charname passed invalid code of %d for font %d", code, font);
    return f.names[code - 32];
}

int is_bad_char(int code)
{
    // A plain char may arrive negative; the mask turns -96 into 160, which is in range.
    code &= 0xff;
    return code < 32 || code > 191;
}

int str2mfont(int strbyte)
{
    // Masked as in is_bad_char, since a sign-extended byte could match no case.
    switch (strbyte & 0xff) {
    case STR_MFONT0: return FONT_MUSIC0;
    case STR_MFONT1: return FONT_MUSIC1;
    case STR_MFONT2: return FONT_MUSIC2;
    default: pfatal("impossible str 0x%x in str2mfont", strbyte & 0xff);
    }
}

int mfont2str(int font)
{
    switch (font) {
    case FONT_MUSIC0: return STR_MFONT0;
    case FONT_MUSIC1: return STR_MFONT1;
    case FONT_MUSIC2: return STR_MFONT2;
    default: pfatal("impossible mfont %d in mfont2str", font);
    }
}

int restchar(int basictime)
{
    // Whole and half rests are the forms with a short ledger line.
    static constexpr int Resttab[] = {
        52, 53, 45, 46, 47, 48, 49, 50, 51,  // 1 2 4 8 16 32 64 128 256
    };
    if (basictime < -1)
        pfatal("tried to get rest character for multirest");
    if (basictime == -1)
        return 41;  // qwhrest
    if (basictime == 0)
        return 42;  // dwhrest
    // The lowest set bit is the table index: 8 has bit 3, giving 46. The limit of 8 holds the
    // index inside the nine entries, so 512 gives 51 just as 256 does.
    int bit = 0;
    while (bit < 8 && (basictime & (1 << bit)) == 0)
        bit++;
    return Resttab[bit];
}
