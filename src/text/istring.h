// The internal string: a font byte, a size byte, then glyph codes 32..191 of
// the current font, 10 for a line break and command bytes from 0xC0 up, each
// with its argument bytes (never 0), up to a NUL.  Conversion of quoted input
// text with its backslash escapes into that form.
#pragma once

// Command bytes.
constexpr int STR_MFONT0 = 0xD0;        // size, code: one character of font 117
constexpr int STR_MFONT1 = 0xD1;        // size, code: font 118
constexpr int STR_MFONT2 = 0xD2;        // size, code: font 119 (user symbols)
constexpr int STR_FONT = 0xE0;          // font: the current font changes
constexpr int STR_SIZE = 0xE1;          // size 1..100
constexpr int STR_PAGENUM = 0xE2;       // '%': the current page number
constexpr int STR_LASTPAGE = 0xE3;      // '#': the last page number
constexpr int STR_LYR_PRE = 0xE4;       // lyric syllable marks, no argument
constexpr int STR_LYR_PRE_CARET = 0xE5;
constexpr int STR_LYR_PRE_END = 0xE6;
constexpr int STR_LYR_POST = 0xE7;
constexpr int STR_LYR_POST_CARET = 0xE8;
constexpr int STR_LYR_POST_END = 0xE9;
constexpr int STR_BACKSPACE = 0xEA;     // distance 1..192, in 1/250 inch at 12 points
constexpr int STR_BOX = 0xEB;           // boxed string: first byte after the header
constexpr int STR_BOX_END = 0xEC;       // last byte of a boxed string
constexpr int STR_VERTICAL = 0xED;      // 1..101: up by (arg - 51) / 50 font height
constexpr int STR_L_ALIGN = 0xEE;       // pile alignment at the left of the next character
constexpr int STR_C_ALIGN = 0xEF;       // pile alignment at its centre
constexpr int STR_PILE = 0xF0;          // starts or ends a pile
constexpr int STR_SLASH = 0xF1;         // slash through the preceding digits
constexpr int STR_CIR = 0xF2;           // circled string: first byte after the header
constexpr int STR_CIR_END = 0xF3;       // last byte of a circled string
constexpr int STR_TAG = 0xF4;           // tag name bytes, then STR_END_TAG
constexpr int STR_END_TAG = 0xF5;
constexpr int STR_KEYMAP = 0xF6;        // keymap handle 1..101
constexpr int STR_BS_MAX = 192;         // largest backspace distance

// A glyph code of the current font (neither a line break nor a command).
inline bool is_glyph(unsigned char b) { return b >= 32 && b < 0xC0; }
// A command that carries one character of a music font.
inline bool is_music_cmd(unsigned char b)
{
    return b == STR_MFONT0 || b == STR_MFONT1 || b == STR_MFONT2;
}

// Length of the item that starts with byte `b` (taken as unsigned): 1 for a
// glyph or line break, 1, 2 or 3 for a command with its arguments, 0 for
// STR_TAG (its length runs to STR_END_TAG) and -1 for bytes that never occur.
// Every walker over internal strings steps by this one table.
int str_cmd_len(int b);
// The position of the item after the one at `s`, never past the NUL: a
// truncated command or tag stops at the terminator.
const char *str_next_item(const char *s);
char *str_next_item(char *s);

// Converts a raw string (header bytes, then the text as written between the
// quotes) in place: writes font and size into the header and turns escapes
// into command bytes; `file` and `line` locate it for messages.  Tags refused.
char *fix_string(char *string, int font, int size, const char *file, int line);
// The same, tags (\=) allowed: lyrics.
char *fix_tagged_string(char *string, int font, int size, const char *file, int line);
// The same for keymap patterns and replacements: `context` is "keymap
// pattern" or "keymap replacement" and restricts the escapes.
char *fix_pat_rep_string(char *string, int font, int size, const char *file, int line,
                         const char *context);

// The backspace stack: the characters of the current line with their fonts,
// so that \b backs up by the width of the last one.
void bs_init(int length);
void bs_push(int ch, int font);
// Distance (1..192) to back up; an empty stack is reported at file and line,
// sets *stop_p (when given) and gives 1.
int bs_pop(const char *file, int line, int *stop_p);

// The pedal marks of the pedal star styles: "Ped." in ZapfChancery at 18
// points, and the dingbat "i" at 14 points.
extern const char Ped_start[];
extern const char Ped_stop[];
