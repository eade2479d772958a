// Internal strings back to input notation.
#include "text/ascii.h"

#include <string>

#include "core/defines.h"
#include "core/pagesel.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/keymap.h"

namespace {

using UC = unsigned char;

// The result of the last call; a std::string grows as needed.
std::string Result;

// The glyph's name, or null when the code is not one of the font's.
const char *name_of(int code, int font)
{
    // Codes start at 32, so a font with 96 names covers 32 to 127.
    if (font < 1 || font >= MAXFONTS)
        return nullptr;
    const FONTREC &f = Fontinfo[font - 1];
    if (f.names == nullptr || code < 32 || code >= 32 + f.numchars)
        return nullptr;
    return f.names[code - 32];
}

void put_name(const char *name)
{
    if (name == nullptr)
        return;
    Result += "\\(";
    Result += name;
    Result += ')';
}

// The compact notation of a music character in chord, analysis and
// figured-bass strings; null when the character has none.
const char *compact_of(int code, int modifier)
{
    // The first case yields null for a chord, which makes the caller write the full name escape
    // instead.
    switch (code) {
    case 55: return modifier == MOD_CHORD ? nullptr : "n";
    case 56: return "#";
    case 57: return "&";
    case 58: return "x";
    case 59: return "&&";
    case 91: return "o";
    case 92: return "o/";
    case 93: return "^";
    default: return nullptr;
    }
}

}  // namespace

// Walks the string item by item, appending to the shared Result. Since that is cleared first,
// string must not be a pointer returned by an earlier call.
const char *ascii_str(const char *string, int verbose, int pagenum, int modifier)
{
    Result.clear();
    if (string == nullptr || string[0] == '\0' || string[1] == '\0')
        return Result.c_str();

    const bool compact = modifier == MOD_CHORD || modifier == MOD_ANALYSIS ||
                         modifier == MOD_FIGBASS;
    const bool figbass = modifier == MOD_FIGBASS;
    const UC *start = reinterpret_cast<const UC *>(string + 2);
    // Figured bass without a leading colon starts inside a pile, so the colon marks a string that
    // does not.
    if (figbass && *start != STR_PILE)
        Result += ':';

    bool in_pile = false;
    const UC *p = start;
    while (*p != 0) {
        UC b = *p;
        // Every command is looked at only when its arguments are all there.
        const UC *next = reinterpret_cast<const UC *>(
            str_next_item(reinterpret_cast<const char *>(p)));
        // An item shorter than its command needs would make the cases below read past the
        // terminator.
        int len = str_cmd_len(b);
        if (len > 1 && next - p < len)
            break;  // a truncated command ends the text
        switch (b) {
        case '\\':
            Result += "\\\\";
            break;
        case STR_MFONT0:
        case STR_MFONT1:
        case STR_MFONT2: {
            int font = str2mfont(b);
            int code = p[2];
            // Only FONT_MUSIC0 glyphs have a compact form; the code is the third byte of the item.
            const char *c = compact && font == FONT_MUSIC0 ? compact_of(code, modifier) : nullptr;
            if (c != nullptr)
                Result += c;
            else
                put_name(name_of(code, font));
            break;
        }
        case STR_FONT: {
            int font = p[1];
            if (font >= 1 && font <= NUM_STD_FONTS) {
                if (verbose) {
                    Result += "\\f(";
                    Result += fontnum2name(font);
                    Result += ')';
                }
                break;
            }
            // A special character: its glyphs, then the change back to the
            // text font, which is part of the same escape.
            const UC *q = next;
            // Here the glyph names alone are written. If the font change that follows them were
            // not skipped, verbose output would gain an \f( ) that is not part of the input.
            while (*q != 0 && is_glyph(*q)) {
                put_name(name_of(*q, font));
                q++;
            }
            if (*q == STR_FONT && q[1] >= 1 && q[1] <= NUM_STD_FONTS)
                q += 2;
            // More than one item has been consumed, so the loop must resume after the last of
            // them.
            next = q;
            break;
        }
        case STR_SIZE:
            if (verbose)
                Result += "\\s(" + std::to_string(p[1]) + ")";
            break;
        case STR_PAGENUM:
        case STR_LASTPAGE:
            if (pagenum)
                Result += std::to_string(b == STR_PAGENUM ? Pagenum : Last_pagenum);
            else
                Result += b == STR_PAGENUM ? "\\%" : "\\#";
            break;
        case STR_LYR_PRE:
        case STR_LYR_POST:
            if (verbose)
                Result += '<';
            break;
        case STR_LYR_PRE_CARET:
        case STR_LYR_POST_CARET:
            if (verbose)
                Result += "<^";
            break;
        case STR_LYR_PRE_END:
        case STR_LYR_POST_END:
            if (verbose)
                Result += '>';
            break;
        case STR_BACKSPACE:
            if (verbose)
                Result += "\\b";
            break;
        case STR_BOX:
        case STR_BOX_END:
        case STR_CIR:
        case STR_CIR_END:
            if (verbose)
                Result += b == STR_BOX ? "\\[" : b == STR_BOX_END ? "\\]"
                          : b == STR_CIR ? "\\{" : "\\}";
            break;
        case STR_VERTICAL:
            // The byte is the printed number halved and offset by 51: 76 gives 50 and 41 gives
            // -20.
            if (verbose)
                Result += "\\v(" + std::to_string((p[1] - 51) * 2) + ")";
            break;
        case STR_L_ALIGN:
            if (verbose)
                Result += "\\|";
            break;
        case STR_C_ALIGN:
            if (verbose)
                Result += "\\^";
            break;
        case STR_PILE: {
            // Two toggles are left unwritten even in verbose mode: the one opening a figured-bass
            // string, where the missing colon already says so, and one closing a pile before a
            // single final space.
            bool first_of_figbass = figbass && p == start;
            bool end_before_final_space = in_pile && next[0] == ' ' && next[1] == 0;
            if (verbose && !first_of_figbass && !end_before_final_space)
                Result += compact ? ":" : "\\:";
            // Flipped even when nothing is written, because the newline case depends on it.
            in_pile = !in_pile;
            break;
        }
        case STR_SLASH:
            // In figured bass the plain slash stands for the command, so a literal one is escaped
            // further down; elsewhere verbose output escapes the command and leaves the literal
            // plain.
            if (figbass)
                Result += '/';
            else
                Result += verbose ? "\\/" : "/";
            break;
        case STR_KEYMAP:
            if (verbose) {
                Result += "\\m(";
                // The stored number is one above the index passed here, so index 0 does not put a
                // zero byte into the string and end it.
                Result += keymap_name(p[1] - 1);
                Result += ')';
            }
            break;
        case STR_TAG:
            // Lyric tags are written as they were typed.
            if (verbose) {
                Result += "\\=(";
                // Stops at the end tag, at a zero byte or at the next item, so an unterminated tag
                // cannot run on.
                for (const UC *q = p + 1; q < next && *q != STR_END_TAG && *q != 0; q++)
                    Result += static_cast<char>(*q);
                Result += ')';
            }
            break;
        case '\n':
            // Inside a pile a newline is written as a space, or dropped when it is last; outside
            // it becomes a backslash and an n.
            if (!in_pile)
                Result += "\\n";
            else if (p[1] != 0)
                Result += ' ';
            break;
        case ':':
            // A bare colon would read back as a pile toggle in compact notation.
            Result += compact ? "\\:" : ":";
            break;
        case '/':
            Result += figbass ? "\\/" : "/";
            break;
        case ' ':
            // A final space is dropped, whatever the mode.
            if (p[1] != 0)
                Result += ' ';
            break;
        default:
            // Command bytes that never occur in a string are dropped.
            if (b < 0xC0)
                Result += static_cast<char>(b);
            break;
        }
        p = next;
    }
    return Result.c_str();
}
