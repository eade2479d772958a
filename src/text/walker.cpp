// The walker over internal strings and the layout of piles.
#include "text/walker.h"

#include <vector>

#include "core/errors.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"

namespace {

using UC = unsigned char;

// Walker state: one string at a time.
const char *W_pos = nullptr;   // where the previous call stopped
// Text font and size in force, kept apart from the caller's variables because those receive the
// music font and size after a music character.
int W_textfont = FONT_TR;
int W_textsize = 12;
// While true, characters come from Pile_info and the caller's pointer already stands after the
// pile.
bool W_pile = false;
// Set when the walker returns a backspace outside a pile and read by backsp_width; the next such
// backspace overwrites it. Backspaces inside piles become horizontal motion instead.
int Backspace_dist = 0;

// The sizes pile_size recorded.
int Full_size = 12;
int Reduced_size = 7;

// A line's width is split at its alignment point, so that lines can be shifted until those points
// share one x. Offsets count bytes from start, and -1 means none was found.
struct PILE_LINE {
    const UC *start = nullptr;  // first byte of the line
    int end = 0;                // offset of the line break or of the pile's end
    int align = -1;             // offset of the byte after an alignment mark
    bool left_align = false;    // the mark was STR_L_ALIGN
    int lastchar = -1;          // offset of the line's last character
    int lastdigit = -1;         // offset of its last digit
    double left = 0.0;          // width left of the alignment point
    double right = 0.0;         // width right of it
};

// Holds the measured lines together with the cursor of the walk. xoff and yoff add up each motion
// and character width, which lets the last step return exactly to the baseline and the right edge.
struct PILE_INFO {
    std::vector<PILE_LINE> lines;
    size_t line = 0;      // current line
    int idx = 0;          // offset reached in it
    double xoff = 0.0;    // position reached, from the pile's left edge
    double yoff = 0.0;    // offset of the current line above the baseline
    double widest_left = 0.0;
    double widest_right = 0.0;
    int font = FONT_TR;   // font and full size at the pile's start
    int full_size = 12;
    int pile_size = 7;
    int cur_font = FONT_TR;  // font and size reported while walking it
    int cur_size = 7;
    const char *end = nullptr;  // position right after the pile
};

// There is one record for the whole program, and its lines point into the caller's string. That
// string must stay unchanged during the walk, and align_distance must not be called in the middle
// of a pile, as it replaces these lines.
PILE_INFO Pile_info;

// Size of a music character inside a pile: its own size reduced as the pile is.
int piled_music_size(int size)
{
    // With a full size of 12 and a pile size of 7, a music character of size 20 becomes 20 * 7 /
    // 12 + 0.5 = 12.17, so 12. The fallback to 1 avoids dividing by zero.
    int full = Pile_info.full_size > 0 ? Pile_info.full_size : 1;
    int s = static_cast<int>(static_cast<double>(size) * Pile_info.pile_size / full + 0.5);
    if (s < 1)
        s = 1;
    if (s > 100)
        s = 100;
    return s;
}

double backspace_width(int dist, int size)
{
    // Negative because the motion is to the left. The inner division is in integers: distance 100
    // at size 10 gives 1000 / 12 = 83, so -0.332 inch.
    return -((dist * size) / 12) / 250.0;
}

// True when the item at p has all its argument bytes (none is the NUL).
bool complete(const UC *p)
{
    // Stops at the first zero byte, so it does not read beyond the terminator.
    int len = str_cmd_len(*p);
    for (int i = 1; i < len; i++)
        if (p[i] == 0)
            return false;
    return true;
}

// The item's bytes stay within the line (no argument runs into the end).
int item_len(const UC *p, int room)
{
    int len = str_cmd_len(*p);
    // At least one byte, so that loops adding this length move forward.
    if (len < 1)
        len = 1;
    return len <= room ? len : room;
}

// Works in three passes: split into lines, choose each line's alignment point, measure both sides
// of it. pilestart points at the STR_PILE byte, and font and size are those in force there. Text
// is measured at the reduced size, while full_size is kept for scaling music characters.
void prep_pile(const char *pilestart, int font, int size)
{
    PILE_INFO &pi = Pile_info;
    pi.lines.clear();
    pi.font = font;
    pi.full_size = size;
    pi.pile_size = pile_size(size, 0);

    // Split into lines; the pile ends at the next STR_PILE, STR_BOX_END or
    // STR_CIR_END (which belongs to it) or at the terminator.
    const UC *p = reinterpret_cast<const UC *>(pilestart) + 1;
    PILE_LINE cur;
    cur.start = p;
    for (;;) {
        UC b = *p;
        int off = static_cast<int>(p - cur.start);
        if (b == 0 || b == STR_PILE || b == STR_BOX_END || b == STR_CIR_END) {
            cur.end = off;
            pi.lines.push_back(cur);
            // The terminator is not consumed, so the outer walk finds it next and ends; a closing
            // command is stepped over.
            pi.end = reinterpret_cast<const char *>(b == 0 ? p : p + 1);
            break;
        }
        if (b == '\n') {
            cur.end = off;
            pi.lines.push_back(cur);
            cur = PILE_LINE{};
            cur.start = p + 1;
            p++;
            continue;
        }
        if (b == STR_KEYMAP)
            pfatal("prep_pile called before keymap processing");
        if (b == STR_L_ALIGN || b == STR_C_ALIGN) {
            // The offset just after the mark. A later mark on the same line replaces an earlier
            // one.
            cur.align = off + 1;
            cur.left_align = b == STR_L_ALIGN;
        } else if (b < 0xC0 || is_music_cmd(b)) {
            // Items are stepped over whole, so an argument byte that happens to equal a digit is
            // not mistaken for one.
            cur.lastchar = off;
            if (b >= '0' && b <= '9')
                cur.lastdigit = off;
        }
        if (!complete(p)) {  // a truncated command ends the pile here
            cur.end = off;
            pi.lines.push_back(cur);
            while (*p != 0)
                p++;
            pi.end = reinterpret_cast<const char *>(p);
            break;
        }
        p = reinterpret_cast<const UC *>(str_next_item(reinterpret_cast<const char *>(p)));
    }

    // Lines without a mark align at their last digit, else their last character.
    for (PILE_LINE &ln : pi.lines) {
        if (ln.align >= 0)
            continue;
        ln.left_align = false;
        // In a line (10) the last digit is the 0 at offset 2: the left part is the widths of ( and
        // 1 plus half the 0, the right part is the other half plus the ). A line without
        // characters keeps -1.
        ln.align = ln.lastdigit >= 0 ? ln.lastdigit : ln.lastchar;
    }

    // Measure each line, font and size running on from line to line.
    int mfont = font;
    int msize = pi.pile_size;
    pi.widest_left = pi.widest_right = 0.0;
    for (PILE_LINE &ln : pi.lines) {
        ln.left = ln.right = 0.0;
        int off = 0;
        while (off < ln.end) {
            const UC *q = ln.start + off;
            UC b = *q;
            double w = 0.0;
            bool is_char = false;
            if (b < 0xC0) {
                w = width(mfont, msize, b);
                is_char = true;
            } else {
                switch (b) {
                case STR_MFONT0:
                case STR_MFONT1:
                case STR_MFONT2:
                    w = width(str2mfont(b), piled_music_size(q[1]), q[2]);
                    is_char = true;
                    break;
                case STR_FONT: mfont = q[1]; break;
                // A size set inside a pile is used as written, whereas music characters carry
                // their own size and are reduced. get_piled must treat both the same way, or the
                // measured widths would not match the walk.
                case STR_SIZE: msize = q[1]; break;
                case STR_PAGENUM:
                case STR_LASTPAGE:
                    // The number is not known here, so the width of the placeholder that get_piled
                    // returns is used.
                    w = width(mfont, msize, b == STR_PAGENUM ? '%' : '#');
                    is_char = true;
                    break;
                case STR_BACKSPACE: w = backspace_width(q[1], msize); break;
                case STR_VERTICAL:
                case STR_L_ALIGN:
                case STR_C_ALIGN:
                case STR_SLASH:
                case STR_LYR_PRE:
                case STR_LYR_PRE_CARET:
                case STR_LYR_PRE_END:
                case STR_LYR_POST:
                case STR_LYR_POST_CARET:
                case STR_LYR_POST_END:
                    break;
                default:
                    pfatal("unexpected STR_ value 0x%x in prep_pile()", b);
                }
            }
            // Without an alignment point the whole line counts as left. With a left-align mark,
            // the item after the mark goes fully to the right instead of being halved.
            if (ln.align < 0 || off < ln.align) {
                ln.left += w;
            } else if (off == ln.align && is_char && !ln.left_align) {
                ln.left += w / 2.0;
                ln.right += w / 2.0;
            } else {
                ln.right += w;
            }
            off += item_len(q, ln.end - off);
        }
        if (ln.left > pi.widest_left)
            pi.widest_left = ln.left;
        if (ln.right > pi.widest_right)
            pi.widest_right = ln.right;
    }
}

// Starts the walk of the pile just prepared; returns its first motions.
void begin_pile(int textfont, double *vmove_p, double *hmove_p)
{
    PILE_INFO &pi = Pile_info;
    pi.line = 0;
    pi.idx = 0;
    // With a widest left part of 0.20 inch, a line whose own is 0.05 starts 0.15 in. prep_pile
    // stores at least one line even for an empty pile, so lines[0] exists.
    pi.xoff = pi.widest_left - pi.lines[0].left;
    pi.yoff = fontheight(pi.font, pi.full_size) / 2.0 - pi.pile_size / 72.0 / 12.0;
    pi.cur_font = textfont;
    pi.cur_size = pi.pile_size;
    *hmove_p += pi.xoff;
    *vmove_p += pi.yoff;
}

// The next pile item: returns a character, or -1 for an item without one
// (motion only), or -2 when the pile is over.
int get_piled(int *font_p, int *size_p, double *vmove_p, double *hmove_p)
{
    PILE_INFO &pi = Pile_info;
    PILE_LINE &ln = pi.lines[pi.line];
    if (pi.idx >= ln.end) {
        // After the last line the position moves to the pile's right edge and back to the
        // baseline, wherever that line ended.
        if (pi.line + 1 >= pi.lines.size()) {
            *hmove_p += pi.widest_left + pi.widest_right - pi.xoff;
            *vmove_p += -pi.yoff;
            return -2;
        }
        pi.line++;
        pi.idx = 0;
        PILE_LINE &next = pi.lines[pi.line];
        double x = pi.widest_left - next.left;
        *hmove_p += x - pi.xoff;
        pi.xoff = x;
        // Negative, so downward: one font height less a twelfth of the point size, which is 0.008
        // inch at size 7. The font and size are those at the end of the line just finished.
        double down = pi.cur_size / 72.0 / 12.0 - fontheight(pi.cur_font, pi.cur_size);
        *vmove_p += down;
        pi.yoff += down;
        return -1;
    }
    const UC *q = ln.start + pi.idx;
    pi.idx += item_len(q, ln.end - pi.idx);
    UC b = *q;
    if (b < 0xC0) {
        // Recorded but not added to the motion, since the character is returned and the caller
        // advances by its width.
        pi.xoff += width(pi.cur_font, pi.cur_size, b);
        *font_p = pi.cur_font;
        *size_p = pi.cur_size;
        return b;
    }
    switch (b) {
    case STR_MFONT0:
    case STR_MFONT1:
    case STR_MFONT2: {
        int f = str2mfont(b);
        int s = piled_music_size(q[1]);
        pi.xoff += width(f, s, q[2]);
        *font_p = f;
        *size_p = s;
        return q[2];
    }
    case STR_FONT: pi.cur_font = q[1]; return -1;
    case STR_SIZE: pi.cur_size = q[1]; return -1;
    case STR_PAGENUM:
    case STR_LASTPAGE: {
        int c = b == STR_PAGENUM ? '%' : '#';
        pi.xoff += width(pi.cur_font, pi.cur_size, c);
        *font_p = pi.cur_font;
        *size_p = pi.cur_size;
        return c;
    }
    case STR_BACKSPACE: {
        double w = backspace_width(q[1], pi.cur_size);
        *hmove_p += w;
        // Added to both, since no character is returned to tell the caller of this motion.
        pi.xoff += w;
        return -1;
    }
    case STR_VERTICAL: {
        // 51 means no motion: 76 gives (76 - 51) / 50, half a font height up, and 26 half a height
        // down.
        double v = fontheight(pi.cur_font, pi.cur_size) * (q[1] - 51) / 50.0;
        *vmove_p += v;
        pi.yoff += v;
        return -1;
    }
    case STR_SLASH:
        *font_p = pi.cur_font;
        *size_p = pi.cur_size;
        return STR_SLASH;
    case STR_L_ALIGN:
    case STR_C_ALIGN:
    case STR_LYR_PRE:
    case STR_LYR_PRE_CARET:
    case STR_LYR_PRE_END:
    case STR_LYR_POST:
    case STR_LYR_POST_CARET:
    case STR_LYR_POST_END:
        return -1;
    default:
        pfatal("unexpected STR_ value 0x%x in get_piled()", b);
    }
}

}  // namespace

// Returns the next character and moves the pointer past it, or returns 0 at the end. Commands on
// the way change the kept state or add to the motions, which are zeroed once per call and so sum
// up everything skipped. The caller's font and size are read when a walk starts and are outputs
// after that.
int nxt_str_char(const char **str_p, int *font_p, int *size_p, int *textfont_p,
                 double *vmove_p, double *hmove_p, int *in_pile_p, int slash_mode)
{
    *vmove_p = 0.0;
    *hmove_p = 0.0;
    *in_pile_p = 0;
    if (str_p == nullptr || *str_p == nullptr) {
        *textfont_p = *font_p;
        return 0;
    }
    // An address other than where the last call stopped starts a new walk. Alternating between two
    // strings therefore loses the pile being walked and, after a music character, the text font.
    if (*str_p != W_pos) {
        W_textfont = *font_p;
        W_textsize = *size_p;
        W_pile = false;
    }
    for (;;) {
        if (W_pile) {
            int c = get_piled(font_p, size_p, vmove_p, hmove_p);
            if (c == -2) {
                W_pile = false;
                // A font changed inside the pile stays in force after it, and the size is scaled
                // back up. The closing motion is kept for the next character of the main string.
                W_textfont = Pile_info.cur_font;
                W_textsize = pile_size(Pile_info.cur_size, 1);
                continue;
            }
            if (c == -1 || (c == STR_SLASH && !slash_mode))
                continue;
            *in_pile_p = 1;
            *textfont_p = Pile_info.cur_font;
            W_pos = *str_p;
            return c;
        }
        const UC *p = reinterpret_cast<const UC *>(*str_p);
        UC b = *p;
        // A command cut off by the terminator counts as the end of the string.
        if (b == 0 || !complete(p)) {
            *font_p = W_textfont;
            *size_p = W_textsize;
            *textfont_p = W_textfont;
            // The walk is over: the next call starts afresh even at this
            // address, which a new string may share.
            W_pos = nullptr;
            return 0;
        }
        if (b < 0xC0) {
            (*str_p)++;
            *font_p = W_textfont;
            *size_p = W_textsize;
            *textfont_p = W_textfont;
            W_pos = *str_p;
            return b;
        }
        switch (b) {
        case STR_MFONT0:
        case STR_MFONT1:
        case STR_MFONT2:
            *font_p = str2mfont(b);
            *size_p = p[1];
            *str_p += 3;
            *textfont_p = W_textfont;
            W_pos = *str_p;
            return p[2];
        case STR_FONT:
            W_textfont = p[1];
            *font_p = W_textfont;
            *str_p += 2;
            continue;
        case STR_SIZE:
            W_textsize = p[1];
            *str_p += 2;
            continue;
        case STR_PAGENUM:
        case STR_LASTPAGE:
            *str_p += 2;
            *font_p = W_textfont;
            *size_p = W_textsize;
            *textfont_p = W_textfont;
            W_pos = *str_p;
            return b == STR_PAGENUM ? '%' : '#';
        case STR_LYR_PRE:
        case STR_LYR_PRE_CARET:
        case STR_LYR_PRE_END:
        case STR_LYR_POST:
        case STR_LYR_POST_CARET:
        case STR_LYR_POST_END:
        case STR_BOX:
        case STR_BOX_END:
        case STR_L_ALIGN:
        case STR_C_ALIGN:
        case STR_CIR:
        case STR_CIR_END:
            *str_p += 1;
            continue;
        case STR_BACKSPACE:
            // The caller receives 8 and gets the distance from backsp_width.
            Backspace_dist = p[1];
            *str_p += 2;
            *font_p = W_textfont;
            *size_p = W_textsize;
            *textfont_p = W_textfont;
            W_pos = *str_p;
            return 8;
        case STR_VERTICAL:
            *vmove_p += fontheight(W_textfont, W_textsize) * (p[1] - 51) / 50.0;
            *str_p += 2;
            continue;
        case STR_PILE:
            // The pointer jumps to the end of the pile before its characters are delivered, so it
            // may stand on the terminator while more are to come. Loops must test the returned
            // character, not the byte pointed at.
            prep_pile(*str_p, W_textfont, W_textsize);
            begin_pile(W_textfont, vmove_p, hmove_p);
            W_textsize = Pile_info.pile_size;
            W_pile = true;
            *str_p = Pile_info.end;
            continue;
        case STR_SLASH:
            *str_p += 1;
            if (slash_mode) {
                *font_p = W_textfont;
                *size_p = W_textsize;
                *textfont_p = W_textfont;
                W_pos = *str_p;
                return STR_SLASH;
            }
            continue;
        default:
            pfatal("unexpected STR_ (%x) in nxt_str_char()", b);
        }
    }
}

// Goes through a const copy because char ** does not convert to const char **. The walk is
// recognised by address, so both forms can continue the same one.
int nxt_str_char(char **str_p, int *font_p, int *size_p, int *textfont_p,
                 double *vmove_p, double *hmove_p, int *in_pile_p, int slash_mode)
{
    const char *p = *str_p;
    int c = nxt_str_char(&p, font_p, size_p, textfont_p, vmove_p, hmove_p, in_pile_p, slash_mode);
    *str_p = const_cast<char *>(p);
    return c;
}

// Drops the motions, the pile flag and the slashes, for callers that need just characters with
// their font and size.
int next_str_char(const char **str_p, int *font_p, int *size_p)
{
    int textfont, in_pile;
    double vmove, hmove;
    return nxt_str_char(str_p, font_p, size_p, &textfont, &vmove, &hmove, &in_pile, 0);
}

int next_str_char(char **str_p, int *font_p, int *size_p)
{
    const char *p = *str_p;
    int c = next_str_char(&p, font_p, size_p);
    *str_p = const_cast<char *>(p);
    return c;
}

double backsp_width(int size)
{
    return Backspace_dist * size / 12.0 / 250.0;
}

// Refers to the pile prepared last, whether by the walker or by align_distance, and stays valid
// after its walk is over.
double pile_width()
{
    return Pile_info.widest_left + Pile_info.widest_right;
}

double align_distance(const char *pilestart, int font, int size)
{
    prep_pile(pilestart, font, size);
    return Pile_info.widest_left;
}

// Reducing records the pair of sizes for the way back: 12 * 65 / 100 gives 7, and size 1 would
// give 0 and is raised to 1.
int pile_size(int size, int back)
{
    if (back == 0) {
        Full_size = size;
        Reduced_size = size * 65 / 100;
        if (Reduced_size < 1)
            Reduced_size = 1;
        return Reduced_size;
    }
    // Needed because integer division loses the original: 7 * 100 / 65 is 10, not 12. Other sizes
    // are computed, and 80 would give 123 and is held at 100.
    if (size == Reduced_size)
        return Full_size;
    int full = size * 100 / 65;
    return full > 100 ? 100 : full;
}

// The first two bytes are the starting font and size. Walking to the end works because the final
// call reports the text font and size, even when the last character was a music one. A string too
// short for both bytes gets the defaults.
void end_fontsize(const char *string, int *font_p, int *size_p)
{
    if (string == nullptr || string[0] == '\0' || string[1] == '\0') {
        *font_p = FONT_TR;
        *size_p = 12;
        return;
    }
    int font = static_cast<UC>(string[0]);
    int size = static_cast<UC>(string[1]);
    const char *p = string + 2;
    while (next_str_char(&p, &font, &size) != 0)
        ;
    *font_p = font;
    *size_p = size;
}
