// The table of character and music-symbol names written as \(name), with
// the accented-letter shorthands and the "sm" prefix of small symbols.
#pragma once

// Name classes; each resolves to one font (the extended classes keep the
// family and style of the starting font).
constexpr int CHCLASS_STD = 1;
constexpr int CHCLASS_EXT1 = 2;
constexpr int CHCLASS_EXT2 = 4;
constexpr int CHCLASS_EXT3 = 8;
constexpr int CHCLASS_MUS0 = 16;
constexpr int CHCLASS_MUS1 = 32;
constexpr int CHCLASS_USER = 64;
constexpr int CHCLASS_SYM = 128;
constexpr int CHCLASS_ZI = 256;
constexpr int CHCLASS_ZD1 = 512;
constexpr int CHCLASS_ZD2 = 1024;

constexpr int CHAR_TABLE_SIZE = 512;  // buckets of Char_table
constexpr int BAD_CHAR = 255;         // find_char's "not found"

struct CHAR_ENTRY {
    const char *name = nullptr;   // not copied: the table's or the definition's text
    short chclass = 0;            // one CHCLASS_* bit
    unsigned char code = 0;       // glyph code 32..191
    CHAR_ENTRY *next = nullptr;   // bucket chain
};

extern CHAR_ENTRY *Char_table[CHAR_TABLE_SIZE];

// Fills the table once at start-up, after the font tables.
void init_charinfo_table();
// Enters one name (also for user symbols; the name is not copied).
void add_char(const char *name, int chclass, int code);
// Resolves a name from starting font *font_p: sets *font_p to the result's
// font and *small_p to 1 when an "sm" prefix was taken off (0 on entry);
// with report 1 an unknown name is reported.  Returns the code, or BAD_CHAR.
int find_char(const char *name, int *font_p, int *small_p, int report);
// Name of a code in a font's name table.
const char *get_charname(int code, int font);
// 1 for codes outside 32..191 (taken as a byte).
int is_bad_char(int code);
// STR_MFONT0..2 to font 117..119 and back.
int str2mfont(int strbyte);
int mfont2str(int font);
// Rest character of font 117 for a basic time (-1 quadruple whole, 0 double whole, 1, 2, 4 ...).
int restchar(int basictime);
// Bucket of a name: exclusive-or of its bytes, low 9 bits.
int chhash(const char *name);
