// Measures of whole internal strings and the small string builders.
#include "text/measure.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/lastchar.h"
#include "text/walker.h"

namespace {

using UC = unsigned char;

// Frames of boxed and circled strings.
constexpr double BOX_EXTRA_WIDTH = 6.0 / 72.0;
constexpr double BOX_EXTRA_ASCENT = 2.5 / 72.0;
constexpr double BOX_EXTRA_DESCENT = 3.5 / 72.0;
constexpr double BOX_LEFT_PAD = 3.5 / 72.0;
constexpr double CIRCLE_PAD_RATIO = 0.25;
constexpr double CIRCLE_ROUND_LIMIT = 1.1;
constexpr double CIRCLE_WIDEN = 0.03;

constexpr int MAX_REH_LEN = 98;  // bytes of a rehearsal string, header included

// Values of the rehstyle and measnumstyle parameters.
constexpr int REHSTYLE_PLAIN = 0;
constexpr int REHSTYLE_CIRCLED = 2;

bool is_music_font(int font)
{
    return font >= FONT_MUSIC0 && font <= FONT_MUSIC2;
}

int first_byte(const char *s)
{
    return static_cast<UC>(s[2]);
}

// A walk over one whole string, item by item.
struct WALK {
    const char *p;
    int font, size, textfont, in_pile;
    double vmove, hmove;
    explicit WALK(const char *s)
        : p(s + 2), font(static_cast<UC>(s[0])), size(static_cast<UC>(s[1])), textfont(0),
          in_pile(0), vmove(0.0), hmove(0.0)
    {
    }
    int next() { return nxt_str_char(&p, &font, &size, &textfont, &vmove, &hmove, &in_pile, 0); }
};

// A string too short to hold a header measures as nothing.
bool measurable(const char *s)
{
    return s != nullptr && s[0] != '\0' && s[1] != '\0';
}

// Width of the decimal digits of a page number.
double number_width(int number, int font, int size)
{
    std::string digits = std::to_string(number);
    double w = 0.0;
    for (char c : digits)
        w += width(font, size, c);
    return w;
}

// The string without its circle-start byte, for measuring the content.
std::string circle_content(const char *s)
{
    // The start byte has to go, or strheight and strwidth would take the content for a circled
    // string and call circled_dimensions again without end.
    std::string c(s, 2);
    c += first_byte(s) == STR_CIR ? s + 3 : s + 2;
    return c;
}

// True when the string, after font and size changes and a box or circle
// start, begins with a pile; *pile_p gets its STR_PILE byte, with the font
// and size in effect there.
bool starts_piled(const char *s, const char **pile_p, int *font_p, int *size_p)
{
    int font = static_cast<UC>(s[0]);
    int size = static_cast<UC>(s[1]);
    const char *p = s + 2;
    if (static_cast<UC>(*p) == STR_BOX || static_cast<UC>(*p) == STR_CIR)
        p++;
    for (;;) {
        UC b = static_cast<UC>(*p);
        if ((b == STR_FONT || b == STR_SIZE) && p[1] != '\0') {
            if (b == STR_FONT)
                font = static_cast<UC>(p[1]);
            else
                size = static_cast<UC>(p[1]);
            p += 2;
            continue;
        }
        if (b != STR_PILE)
            return false;
        *pile_p = p;
        *font_p = font;
        *size_p = size;
        return true;
    }
}

}  // namespace

int is_music_symbol(const char *s)
{
    if (!measurable(s))
        return 0;
    int music = 0;
    for (const char *p = s + 2; *p != '\0'; p = str_next_item(p)) {
        UC b = static_cast<UC>(*p);
        if (b == STR_FONT || b == STR_SIZE)
            continue;
        if (is_music_cmd(b) && p[1] != '\0' &&
            p[2] != '\0') {
            music++;
            continue;
        }
        return 0;
    }
    return music == 1;
}

double strascent(const char *s)
{
    if (!measurable(s))
        return 0.0;
    bool lone = is_music_symbol(s);
    // yoff is the height of the current baseline above the first one. A second line with font
    // height 0.2 and ascent 0.15 reaches -0.05, so it does not raise the result, which starts at 0
    // and never goes below it.
    double yoff = 0.0, best = 0.0;
    WALK w(s);
    for (int c; (c = w.next()) != 0;) {
        yoff += w.vmove;
        if (c == '\n') {
            yoff -= fontheight(w.font, w.size);
            continue;
        }
        // Within other text a music character counts with its height; its ascent is used only when
        // it is the string's one symbol.
        double a = is_music_font(w.font) && !lone ? height(w.font, w.size, c)
                                                  : ascent(w.font, w.size, c);
        if (a + yoff > best)
            best = a + yoff;
    }
    if (first_byte(s) == STR_BOX) {
        best += BOX_EXTRA_ASCENT;
    } else if (first_byte(s) == STR_CIR) {
        float extra = 0.0;
        float pad = circled_dimensions(s, nullptr, nullptr, &extra, nullptr);
        // The circle rises above the content by its padding, plus the amount by which low content
        // was raised to the font's ascent.
        best += pad + extra;
    }
    return best;
}

double strdescent(const char *s)
{
    if (!measurable(s))
        return 0.0;
    bool lone = is_music_symbol(s);
    // base is how far the current baseline lies below the first, line_desc the deepest point below
    // the current one. A vertical move changes them by opposite amounts, so their sum, the depth
    // already reached, is kept.
    double base = 0.0, line_desc = 0.0;
    WALK w(s);
    for (;;) {
        int c = w.next();
        base -= w.vmove;
        line_desc += w.vmove;
        if (c == 0)
            break;
        if (c == '\n') {
            base += fontheight(w.font, w.size);
            line_desc = 0.0;
            continue;
        }
        double d = is_music_font(w.font) && !lone ? 0.0 : descent(w.font, w.size, c);
        if (d > line_desc)
            line_desc = d;
    }
    if (first_byte(s) == STR_BOX)
        line_desc += BOX_EXTRA_DESCENT;
    else if (first_byte(s) == STR_CIR)
        line_desc += circled_dimensions(s, nullptr, nullptr, nullptr, nullptr);
    return line_desc + base;
}

double strheight(const char *s)
{
    return strascent(s) + strdescent(s);
}

double strwidth(const char *s)
{
    if (!measurable(s))
        return 0.0;
    if (first_byte(s) == STR_CIR) {
        float w = 0.0;
        circled_dimensions(s, nullptr, &w, nullptr, nullptr);
        return w;
    }
    double x = 0.0, linemax = 0.0, widest = 0.0;
    bool prev_in_pile = false;
    const char *pile_pos = nullptr;  // walker position while in one pile
    WALK w(s);
    for (;;) {
        int c = w.next();
        if (c == 0)
            break;
        // The walker stays at one position for all items of a pile, so a changed position means
        // that another pile follows directly and its width is added too.
        if (w.in_pile) {
            // A pile is measured whole at its first item.
            if (!prev_in_pile || w.p != pile_pos)
                x += pile_width();
            prev_in_pile = true;
            pile_pos = w.p;
        } else {
            // The move of the first item after a pile is left out, since pile_width has already
            // taken x past the pile.
            if (!prev_in_pile)
                x += w.hmove;
            prev_in_pile = false;
            if (c == '\n') {
                if (linemax > widest)
                    widest = linemax;
                x = linemax = 0.0;
                continue;
            } else if (c == 8) {
                double b = backsp_width(w.size);
                x -= b;
                linemax -= b;
            } else if ((c == '%' || c == '#') &&
                       static_cast<UC>(w.p[-2]) == (c == '%' ? STR_PAGENUM : STR_LASTPAGE)) {
                // The walker is past the two-byte item here, so p[-2] is its command byte; a typed
                // % or # fails that test. The real digits are measured, for page 12 those of 1 and
                // 2.
                x += number_width(c == '%' ? Pagenum : Last_pagenum, w.font, w.size);
            } else {
                x += width(w.font, w.size, c);
            }
        }
        if (x > linemax)
            linemax = x;
    }
    double result = widest > linemax ? widest : linemax;
    if (first_byte(s) == STR_BOX)
        result += BOX_EXTRA_WIDTH;
    return result;
}

double left_width(const char *s)
{
    if (!measurable(s))
        return 0.0;
    const char *pile = nullptr;
    int font = 0, size = 0;
    if (starts_piled(s, &pile, &font, &size))
        return align_distance(pile, font, size);
    // Without a pile, half the first character's width counts. Newlines and backspaces in front
    // are passed over, and a string with no character gives 0 before padding.
    double half = 0.0;
    WALK w(s);
    for (int c; (c = w.next()) != 0;) {
        if (c == '\n' || c == 8)
            continue;
        half = width(w.font, w.size, c) / 2.0;
        break;
    }
    if (first_byte(s) == STR_BOX)
        return half + BOX_LEFT_PAD;
    if (first_byte(s) == STR_CIR) {
        float xpad = 0.0;
        circled_dimensions(s, nullptr, nullptr, nullptr, &xpad);
        return half + xpad;
    }
    return half;
}

float circled_dimensions(const char *s, float *height_p, float *width_p, float *ascent_extra_p,
                         float *xpad_p)
{
    double h = 0.0, w = 0.0, a = 0.0;
    if (measurable(s)) {
        std::string content = circle_content(s);
        h = strheight(content.c_str());
        w = strwidth(content.c_str());
        a = fontascent(static_cast<UC>(s[0]), static_cast<UC>(s[1]));
    }
    double extra = 0.0;
    // Content lower than the font's ascent is treated as if it had that height, so a low character
    // does not get a smaller circle.
    if (a > h) {
        extra = a - h;
        h = a;
    }
    double pad = CIRCLE_PAD_RATIO * h;
    double H = h + 2.0 * pad;
    double W;
    // With h and w both 0.2, w is under 1.1 * h: pad is 0.05 and H and W are both 0.3, a true
    // circle. The test of h also keeps a zero divisor out of the other branch.
    if (h <= 0.0 || w < CIRCLE_ROUND_LIMIT * h) {
        W = H;
    } else {
        // With w 0.4 and h 0.2, pad grows to 0.05 + 0.3 * 0.03 * 0.4 / 0.2 = 0.068, H to 0.336 and
        // W to 0.4 + 0.168 = 0.568. pad must be computed while H still has its first value.
        pad += H * CIRCLE_WIDEN * w / h;
        H = h + 2.0 * pad;
        W = w + H / 2.0;
    }
    if (height_p != nullptr)
        *height_p = static_cast<float>(H);
    if (width_p != nullptr)
        *width_p = static_cast<float>(W);
    if (ascent_extra_p != nullptr)
        *ascent_extra_p = static_cast<float>(extra);
    if (xpad_p != nullptr)
        *xpad_p = static_cast<float>((W - w) / 2.0);
    return static_cast<float>(pad);
}

// Turns spaces and tabs into newlines in place, so the length does not change and the same pointer
// comes back. Each one is tried as a line end; candidate is the last that may still become a
// break.
char *split_string(char *s, double maxwidth)
{
    if (!measurable(s))
        return s;
    for (const char *p = s + 2; *p != '\0'; p = str_next_item(p))
        if (static_cast<UC>(*p) == STR_PILE)
            return s;

    size_t len = std::strlen(s);
    char *candidate = nullptr;
    for (char *p = s + 2; *p != '\0'; p = str_next_item(p)) {
        if (*p != ' ' && *p != '\t')
            continue;
        size_t at = static_cast<size_t>(p - s);
        if (at + 2 >= len)
            break;  // a space at the very end is never worth a break
        // The widest line so far if this space ended a line and the string.
        char saved_space = *p, saved_next = p[1];
        *p = '\n';
        p[1] = '\0';
        double w = strwidth(s);
        *p = saved_space;
        p[1] = saved_next;
        if (w <= maxwidth) {
            candidate = p;
        } else if (candidate != nullptr) {
            *candidate = '\n';
            // After a break the whole string is measured, and if it fits, the remaining spaces
            // need no trial.
            if (strwidth(s) <= maxwidth)
                return s;
            candidate = p;
        } else {
            // A single word is too wide: break after it and allow that width.
            *p = '\n';
            // strwidth gives the widest line, so under the old limit this line would make every
            // later test fail.
            maxwidth = w;
            candidate = nullptr;
        }
    }
    // Widths were tested only at spaces, so the last word is still open. With words of 0.9, spaces
    // of 0.1 and a limit of 2.0, "aaa bbb ccc" fits up to its second space (1.9) but measures 2.9
    // in full, and is broken there.
    if (candidate != nullptr && strwidth(s) > maxwidth)
        *candidate = '\n';
    return s;
}

int adj_size(int size, double factor, const char *file, int line)
{
    // Rounds to the nearest size: 12 * 1.3 = 15.6 gives 16. The result is at least 1, because
    // resize_string stores it as a byte in the string, where 0 would end the text.
    int r = static_cast<int>(size * factor + 0.5);
    if (r <= 0)
        return 1;
    if (r > 100) {
        l_warning(file, line, "Adjusted size of string would be bigger than %d", 100);
        return 100;
    }
    return r;
}

char *resize_string(char *s, double factor, const char *file, int line)
{
    if (!measurable(s) || std::fabs(factor - 1.0) < 0.01)
        return s;
    s[1] = static_cast<char>(adj_size(static_cast<UC>(s[1]), factor, file, line));
    for (char *p = s + 2; *p != '\0'; p = str_next_item(p)) {
        UC b = static_cast<UC>(*p);
        // Both kinds of item keep their size in the byte after the command, so the length of the
        // string stays the same.
        if ((b == STR_SIZE || is_music_cmd(b)) &&
            p[1] != '\0')
            p[1] = static_cast<char>(adj_size(static_cast<UC>(p[1]), factor, file, line));
    }
    return s;
}

char *get_reh_string(BAR *bar_p, int staffno)
{
    char *reh = bar_p->reh_string;
    if (reh == nullptr)
        return nullptr;
    int style = bar_p->reh_type == REH_BAR_MNUM ? svpath(staffno, MEASNUMSTYLE)->measnumstyle
                                                : svpath(staffno, REHSTYLE)->rehstyle;
    // A plain mark comes back as the bar's own string, a framed one as a new array from new[].
    // Changing a plain result changes the bar.
    if (style == REHSTYLE_PLAIN)
        return reh;
    size_t len = std::strlen(reh);
    if (len >= MAX_REH_LEN)
        ufatal("rehearsal mark is too long");
    bool circled = style == REHSTYLE_CIRCLED;
    // Room for the old bytes, a start and an end byte and the terminator. With len 5, the three
    // text bytes go to 3..5, the end byte to 6 and the zero to 7.
    char *out = new char[len + 3];
    out[0] = reh[0];
    out[1] = reh[1];
    out[2] = static_cast<char>(circled ? STR_CIR : STR_BOX);
    std::memcpy(out + 3, reh + 2, len - 2);
    out[len + 1] = static_cast<char>(circled ? STR_CIR_END : STR_BOX_END);
    out[len + 2] = '\0';
    return out;
}

char *dashstr(const char *s)
{
    int font = FONT_TR, size = 12;
    end_fontsize(s, &font, &size);
    int last = last_char(s);
    char *out = new char[4];
    out[0] = static_cast<char>(font);
    out[1] = static_cast<char>(size);
    // A final '~' or '_' is carried on in the new string; anything else, including the 0 for
    // nothing printable, gives '-'.
    out[2] = (last == '~' || last == '_') ? static_cast<char>(last) : '-';
    out[3] = '\0';
    return out;
}
