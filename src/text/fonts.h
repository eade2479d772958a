// Font numbers, the names that select text fonts, and the per-font metric
// records.  Every measure returned here is in inches; the tables hold
// 1/1000 inch at 12 points and scale linearly with the size.
#pragma once
#include <cstdio>

// Font numbers.  A string stores one in a byte.
constexpr int FONT_UNKNOWN = 0;   // no font, or a name lookup_font does not know
constexpr int FONT_TR = 1;        // Times-Roman; font = 1 + family base + style
constexpr int FONT_TI = 2;
constexpr int FONT_TB = 3;
constexpr int FONT_TX = 4;
constexpr int FONT_AR = 5;
constexpr int FONT_AI = 6;
constexpr int FONT_AB = 7;
constexpr int FONT_AX = 8;
constexpr int FONT_CR = 9;
constexpr int FONT_CI = 10;
constexpr int FONT_CB = 11;
constexpr int FONT_CX = 12;
constexpr int FONT_HR = 13;
constexpr int FONT_HI = 14;
constexpr int FONT_HB = 15;
constexpr int FONT_HX = 16;
constexpr int FONT_BR = 17;
constexpr int FONT_BI = 18;
constexpr int FONT_BB = 19;
constexpr int FONT_BX = 20;
constexpr int FONT_NR = 21;
constexpr int FONT_NI = 22;
constexpr int FONT_NB = 23;
constexpr int FONT_NX = 24;
constexpr int FONT_PR = 25;
constexpr int FONT_PI = 26;
constexpr int FONT_PB = 27;
constexpr int FONT_PX = 28;
constexpr int FONT_ZI = 113;      // ZapfChancery-MediumItalic
constexpr int FONT_ZD1 = 114;     // first half of ZapfDingbats
constexpr int FONT_ZD2 = 115;     // second half of ZapfDingbats
constexpr int FONT_SYM = 116;     // Symbol
constexpr int FONT_MUSIC0 = 117;  // music font "Mfont0"
constexpr int FONT_MUSIC1 = 118;  // music font "Mfont1" (shaped note heads)
constexpr int FONT_MUSIC2 = 119;  // user-defined symbols, "Mfont2"
constexpr int FONT_MUSIC = FONT_MUSIC0;
constexpr int MAXFONTS = 120;     // records in Fontinfo (fonts 1..119, plus one spare)

// Family bases and styles: font = 1 + base + style.
constexpr int BASE_TIMES = 0;
constexpr int BASE_AVANTGARDE = 4;
constexpr int BASE_COURIER = 8;
constexpr int BASE_HELVETICA = 12;
constexpr int BASE_BOOKMAN = 16;
constexpr int BASE_NEWCENTURY = 20;
constexpr int BASE_PALATINO = 24;
constexpr int FONT_ROMAN_STYLE = 0;
constexpr int FONT_ITALIC_STYLE = 1;
constexpr int FONT_BOLD_STYLE = 2;
constexpr int FONT_BOLDITALIC_STYLE = 3;
constexpr int NUM_STD_FONTS = 28;   // fonts in one character set
constexpr int EXT_FONT_OFFSET = 28; // ext1 = font + 28, ext2 + 56, ext3 + 84

// One font.  Codes of a font run from 32 to 31 + numchars; the three metric
// tables and the name table are indexed by code - 32.  Font files and user
// symbols overwrite table entries in place, so the tables are writable.
struct FONTREC {
    const char *psname = nullptr;   // PostScript name of the font
    short numchars = 0;             // number of glyphs
    const char **names = nullptr;   // glyph names
    short *widths = nullptr;        // 1/1000 inch at 12 points
    short *heights = nullptr;       // top of glyph box to its bottom
    short *ascents = nullptr;       // baseline to top; descent = height - ascent
    float fontheight = 0.0;         // largest height, inches at 12 points
    float fontascent = 0.0;         // largest ascent, inches at 12 points
    FILE *fontfile = nullptr;       // font file that replaced the metrics, if any
    short italic = 0;               // 1 for italic and oblique fonts
    short used = 0;                 // 1 once anything printed uses the font
};

extern FONTREC Fontinfo[MAXFONTS];  // index font_index(font)

// Fills the records of fonts 1..116 from the built-in tables.
void init_psfont_metrics();
// Fills the records of the two music fonts 117 and 118.
void init_musfont_metrics();
// Record index of a font 1..119 (font - 1); anything else is an internal error.
int font_index(int font);
// Font number of one of the 56 text-font names ("TR", "times rom" ...), else FONT_UNKNOWN.
int lookup_font(const char *name);
// Two-letter name of a font 1..28, else "unknown".
const char *fontnum2name(int font);
// One glyph's measures in inches at `size` points; codes below 32 give 0.
double width(int font, int size, int code);
double height(int font, int size, int code);
double ascent(int font, int size, int code);
double descent(int font, int size, int code);
// A font's largest height, ascent and descent in inches at `size` points.
double fontheight(int font, int size);
double fontascent(int font, int size);
double fontdescent(int font, int size);
// The font's italic flag.
int is_ital_font(int font);
