// Chord-symbol, analysis and figured-bass strings.
#include "text/chordstr.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/place.h"
#include "text/ascii.h"
#include "text/fonts.h"
#include "text/istring.h"

namespace {

using UC = unsigned char;

// The longest rewritten text, after the two header bytes.
constexpr std::size_t MAX_CHSTR = 120;

// Music characters of font 117 that the notation stands for.
constexpr int C_NAT = 55;
constexpr int C_SHARP = 56;
constexpr int C_FLAT = 57;
constexpr int C_DBLSHARP = 58;
constexpr int C_DBLFLAT = 59;
constexpr int C_DIM = 91;
constexpr int C_HALFDIM = 92;
constexpr int C_TRIANGLE = 93;

// STR_VERTICAL arguments around a sharp or a natural: down 8% of the font
// height, and back up.
constexpr int VERT_DOWN = 47;
constexpr int VERT_UP = 55;

// A new heap string holding `s`, as every stored string is.
char *heap_copy(const std::string &s)
{
    char *copy = static_cast<char *>(std::malloc(s.size() + 1));
    if (copy == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    std::memcpy(copy, s.data(), s.size());
    copy[s.size()] = '\0';
    return copy;
}

// One accidental as read from the text.
struct ACCIDENTAL {
    int code = 0;        // '#', '&', 'B', 'x', 'n'; 0 none
    bool escaped = false;
    int own_size = 0;    // size of a music character that spelled it; 0 none
};

// The accidental at `p`: a leading backslash marks it escaped; "&&" (not
// escaped) is a double flat; 'n' counts only when `naturals` is set; a
// standard accidental written as a music character of font 117 keeps its
// own size unless escaped.  Returns the bytes taken, 0 when there is none
// (a backslash not followed by an accidental is not part of one).
int get_accidental(const UC *p, bool naturals, ACCIDENTAL *acc_p)
{
    *acc_p = ACCIDENTAL{};
    const UC *q = p;
    bool escaped = false;
    if (*q == '\\') {
        escaped = true;
        q++;
    }
    int len = 0;
    if (q[0] == '&' && q[1] == '&' && !escaped) {
        acc_p->code = 'B';
        len = 2;
    } else if (q[0] == '&' || q[0] == '#' || q[0] == 'x' || (q[0] == 'n' && naturals)) {
        acc_p->code = q[0];
        len = 1;
    } else if (q[0] == STR_MFONT0 && q[1] != 0 && q[2] >= C_NAT && q[2] <= C_DBLFLAT) {
        static constexpr char letters[] = {'n', '#', '&', 'x', 'B'};
        int code = letters[q[2] - C_NAT];
        if (code == 'n' && !naturals) {
            return 0;
        }
        acc_p->code = code;
        if (!escaped) {
            acc_p->own_size = q[1];
        }
        len = 3;
    } else {
        return 0;
    }
    acc_p->escaped = escaped;
    return static_cast<int>(q - p) + len;
}

void put_music_char(std::string &out, int size, int code)
{
    out += static_cast<char>(STR_MFONT0);
    out += static_cast<char>(size < 1 ? 1 : size > 100 ? 100 : size);
    out += static_cast<char>(code);
}

// Writes an accidental: as typed when escaped; otherwise as a music
// character at the accidental size of `size` (or its own size), a sharp or
// a natural lowered a little to sit beside the letter.
void add_accidental(std::string &out, const ACCIDENTAL &acc, int size)
{
    if (acc.code == 0) {
        return;
    }
    if (acc.escaped) {
        out += acc.code == 'B' ? "&&" : std::string(1, static_cast<char>(acc.code));
        return;
    }
    int code = 0;
    int accsz = acc.own_size != 0 ? acc.own_size : accsize(size);
    switch (acc.code) {
    case '#': code = C_SHARP; break;
    case '&': code = C_FLAT; break;
    case 'B': code = C_DBLFLAT; break;
    case 'n': code = C_NAT; break;
    case 'x':
        code = C_DBLSHARP;
        if (acc.own_size == 0) {
            accsz = static_cast<int>(accsz * 1.25);
        }
        break;
    default: pfatal("illegal accidental on transposed chord");
    }
    bool lowered = acc.code == '#' || acc.code == 'n';
    if (lowered) {
        out += static_cast<char>(STR_VERTICAL);
        out += static_cast<char>(VERT_DOWN);
    }
    put_music_char(out, accsz, code);
    if (lowered) {
        out += static_cast<char>(STR_VERTICAL);
        out += static_cast<char>(VERT_UP);
    }
}

// A sign at `p`: '^' the triangle, "o/" half-diminished, 'o' diminished.
// In a chord an "o/" before a capital A..G is a diminished chord over a
// bass note, so the slash stays.  Returns the bytes taken, 0 for none.
int dim_tri(const UC *p, bool chord, int size, std::string &out)
{
    if (p[0] == '^') {
        put_music_char(out, size, C_TRIANGLE);
        return 1;
    }
    if (p[0] != 'o') {
        return 0;
    }
    if (p[1] == '/' && !(chord && p[2] >= 'A' && p[2] <= 'G')) {
        put_music_char(out, size, C_HALFDIM);
        return 2;
    }
    put_music_char(out, size, C_DIM);
    return 1;
}

// The walk over a converted string shared by the two rewriters.
struct WALK {
    const UC *p = nullptr;      // position in the source text
    int size = 12;              // size in effect for what is written next
    std::string out;            // the result, header included
    bool printed = false;       // a character or line break written yet
};

// When `w.p` is at a command, copies it whole (a special character of a
// non-music font together with the change back to the text font, so that
// its code byte is never read as notation) and tracks the size; returns
// false for anything else.  Sizes stay those of the text inside a pile:
// the walker reduces the music characters of a pile as it reduces the
// text, so reducing them here too would shrink them twice.
bool copy_command(WALK &w)
{
    const UC b = *w.p;
    if (b < 0xC0) {
        return false;
    }
    const char *start = reinterpret_cast<const char *>(w.p);
    const char *next = str_next_item(start);
    if (b == STR_FONT && (w.p[1] < 1 || w.p[1] > NUM_STD_FONTS) && next - start == 2) {
        const UC *q = reinterpret_cast<const UC *>(next);
        while (*q != 0 && is_glyph(*q)) {
            q++;
        }
        if (q[0] == STR_FONT && q[1] >= 1 && q[1] <= NUM_STD_FONTS) {
            q += 2;
        }
        next = reinterpret_cast<const char *>(q);
        w.printed = true;
    } else if (b == STR_SIZE && next - start == 2) {
        w.size = w.p[1];
    } else if (is_music_cmd(b)) {
        w.printed = true;
    }
    w.out.append(start, static_cast<std::size_t>(next - start));
    w.p = reinterpret_cast<const UC *>(next);
    return true;
}

void start_walk(WALK &w, const char *string)
{
    w.out.assign(string, 2);
    w.size = static_cast<UC>(string[1]);
    w.p = reinterpret_cast<const UC *>(string + 2);
}

bool is_header_only(const char *string)
{
    return string == nullptr || string[0] == '\0' || string[1] == '\0';
}

}  // namespace

int accsize(int size)
{
    int s = size * 60 / 100;
    return s < 1 ? 1 : s;
}

char *modify_chstr(char *string, int modifier)
{
    if (is_header_only(string)) {
        return string;
    }
    const bool figbass = modifier == MOD_FIGBASS;
    const char *text = string + 2;

    // Decide whether anything changes; a character name is not notation.
    bool change = figbass;
    for (const char *t = text; *t != '\0'; t++) {
        if (*t == '\\') {
            if (t[1] == '(') {
                const char *close = std::strchr(t + 2, ')');
                if (close == nullptr) {
                    return string;  // the converter reports the missing ')'
                }
                t = close;
            } else if (t[1] == ':') {
                change = true;
                t++;
            } else if (t[1] != '\0') {
                t++;
            }
        } else if (*t == ':') {
            change = true;
        }
    }
    if (!change) {
        return string;
    }

    std::string out(string, 2);
    const char *t = text;
    if (figbass) {
        if (t[0] == '\\' && t[1] == '[') {
            out += "\\[";
            t += 2;
        }
        out += "\\:";
    }
    for (; *t != '\0'; t++) {
        if (*t == '\\') {
            char n = t[1];
            if (n == '(') {
                // Copied unchanged, so names holding ':' or '/' still work.
                const char *close = std::strchr(t + 2, ')');
                out.append(t, static_cast<std::size_t>(close - t + 1));
                t = close;
            } else if (n == ':' || (figbass && n == '/')) {
                out += n;
                t++;
            } else if (n == '\0') {
                out += '\\';
            } else {
                out += '\\';
                out += n;
                t++;
            }
        } else if (*t == ':') {
            out += "\\:";
        } else if (figbass && *t == '/') {
            out += t > text && t[-1] == 'o' ? "/" : "\\/";
        } else {
            out += *t;
        }
    }
    char *result = heap_copy(out);
    std::free(string);
    return result;
}

char *acc_trans(char *string)
{
    if (is_header_only(string)) {
        return string;
    }
    WALK w;
    start_walk(w, string);
    while (*w.p != 0) {
        if (w.out.size() > MAX_CHSTR + 2) {
            l_ufatal(Curr_filename, yylineno, "analysis or figbass string too long");
        }
        ACCIDENTAL acc;
        int n = get_accidental(w.p, true, &acc);
        if (n > 0) {
            add_accidental(w.out, acc, w.size);
            w.p += n;
            continue;
        }
        if (w.p[0] == '\\' && (w.p[1] == 'o' || w.p[1] == '^')) {
            w.out += static_cast<char>(w.p[1]);
            w.p += 2;
            continue;
        }
        n = dim_tri(w.p, false, w.size, w.out);
        if (n > 0) {
            w.p += n;
            continue;
        }
        if (!copy_command(w)) {
            w.out += static_cast<char>(*w.p++);
        }
    }
    if (w.out.size() > MAX_CHSTR + 2) {
        l_ufatal(Curr_filename, yylineno, "analysis or figbass string too long");
    }
    return heap_copy(w.out);
}

char *tranchstr(char *chordstring, int staff, CHORD_TRANSPOSER transpose)
{
    if (is_header_only(chordstring)) {
        return chordstring;
    }
    const bool transposing = staff != -1 && transpose != nullptr;
    WALK w;
    start_walk(w, chordstring);
    auto too_long = [&]() {
        if (w.out.size() > MAX_CHSTR + 2) {
            ufatal("chord string too long: '%s'", ascii_str(chordstring, YES, NO, MOD_CHORD));
        }
    };
    while (*w.p != 0) {
        too_long();
        if (copy_command(w)) {
            continue;
        }
        const UC b = *w.p;
        if (b == '\\' && (w.p[1] == 'o' || w.p[1] == '^')) {
            w.out += static_cast<char>(w.p[1]);
            w.p += 2;
            w.printed = true;
            continue;
        }
        if ((b >= 'A' && b <= 'G') || (b >= 'a' && b <= 'g' && !w.printed)) {
            w.p++;
            ACCIDENTAL acc;
            w.p += get_accidental(w.p, false, &acc);
            ACCIDENTAL set_aside;
            if (acc.escaped) {
                set_aside = acc;
                acc = ACCIDENTAL{};
            }
            int letter = b;
            if (transposing) {
                const char *moved = transpose(letter, acc.code, staff);
                letter = static_cast<UC>(moved[0]);
                acc.code = static_cast<UC>(moved[1]);
                if (acc.code == 0) {
                    acc.own_size = 0;
                }
            }
            w.out += static_cast<char>(letter);
            add_accidental(w.out, acc, w.size);
            add_accidental(w.out, set_aside, w.size);
            w.printed = true;
            w.p += dim_tri(w.p, true, w.size, w.out);
            continue;
        }
        ACCIDENTAL acc;
        int n = get_accidental(w.p, false, &acc);
        if (n > 0) {
            add_accidental(w.out, acc, w.size);
            w.p += n;
        } else {
            w.out += static_cast<char>(b);
            w.p++;
        }
        w.printed = true;
    }
    too_long();
    char *result = heap_copy(w.out);
    std::free(chordstring);
    return result;
}
