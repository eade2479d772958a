// The emitters: every number followed by one blank, operators ending the
// line, strings as literals closed before every font change, move and
// music character.
#include "postscript/emit.h"

#include <cmath>
#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/margins.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/symtbl.h"
#include "postscript/lines.h"
#include "postscript/muschar.h"
#include "postscript/psout.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/measure.h"
#include "text/walker.h"

namespace ps {
// Turns coordinates, operators, fonts and encoded strings into PostScript text. The small writers
// feed outstring, which decodes a string character by character and keeps _Cur at the place where
// the next one belongs. Text gathers in an open literal that begin_string and end_string manage
// through a flag held by the caller. Curr_font and Curr_size record the font last selected by
// pr_font, so a new selection is written only when a text character needs another one.
int Curr_font = 0;
int Curr_size = 12;
} // namespace ps

// outstring adds this to x for its page-edge test, but not to the coordinates it writes.
double Flipshift = 0.0;

namespace {

// Indexed by the PSOP_ codes, so the order must follow theirs. The null entries for wavy and
// dashed are never printed because outop handles both codes before it reaches the table.
const char *const Op_text[] = {
    nullptr,
    "findfont\n",
    "scalefont\n",
    "setlinewidth\n",
    "curveto\n",
    "[0.1 5] 0 setdash\n1 setlinecap\n1 setlinejoin\n",
    "showpage\n",
    "show\n",
    "staff\n",
    "setfont\n",
    "moveto\n",
    "lineto stroke\n",
    "brace\n",
    "bracket\n",
    "[] 0 setdash\n0 setlinecap\n0 setlinejoin\n",
    nullptr,  // wavy: takes the staff scale
    nullptr,  // dashed: takes the staff scale
    "save\n",
    "restore\n",
    "fill\n",
    "lineto\n",
    "stroke\n",
    "newpath\n",
    "closepath\n",
    "gsave\n",
    "grestore\n",
    "concat\n",
    "arc\n",
    "eofill\n",
    "scale\n",
    "translate\n",
    "rotate\n",
    "widthshow\n",
    "roll\n",
    "repeatbracket\n",
};

bool is_text_font(int font)
{
    return font >= 1 && font <= 28;
}

bool is_music_font(int font)
{
    return font >= FONT_MUSIC0 && font <= FONT_MUSIC2;
}

void cur_moveto()
{
    outcoord(_Cur[AX]);
    outcoord(_Cur[AY]);
    outop(PSOP_MOVETO);
}

} // namespace

// Takes inches and writes points: 1.5 comes out as 108.00.
void outcoord(double inches)
{
    ps_number("%.2f", inches * 72.0);
}

void outint(int n)
{
    ps_decimal(n);
    ps_write(" ", 1);
}

void outop(int code)
{
    // Code 0 has no operator text and is refused together with codes past the end of the table.
    if (code <= 0 || code > PSOP_REPEATBRACKET) {
        pfatal("unknown output operator %d", code);
    }
    switch (code) {
    case PSOP_WAVY:
        ps_number("%f", Staffscale);
        ps_puts("wavy\n");
        break;
    case PSOP_DASHED:
        if (Printflag == YES) {
            // The dash length follows the staff size: at Staffscale 1 the pattern is [3.00 3.00],
            // at 0.5 it is [1.50 1.50].
            double dash = ps_finite(3.0 * Staffscale);
            ps_printf("[%4.2f %4.2f] 0 setdash\n", dash, dash);
        }
        break;
    default:
        ps_puts(Op_text[code]);
        break;
    }
    // Both operators bring back an earlier line width and dash pattern, so the remembered line
    // type no longer describes the output. The value -1 makes it unknown.
    if (code == PSOP_RESTORE || code == PSOP_GRESTORE) {
        Last_linetype = -1;
    }
}

void prfontname(int font)
{
    ps_printf("/%s ", Fontinfo[font_index(font)].psname);
}

// Also marks the font as used, which is how trailer() knows what to list under DocumentFonts.
void pr_font(int font, int size)
{
    ps::Curr_font = font;
    ps::Curr_size = size;
    prfontname(font);
    outop(PSOP_FINDFONT);
    outint(size);
    outop(PSOP_SCALEFONT);
    outop(PSOP_SETFONT);
    Fontinfo[font_index(font)].used = YES;
}

void do_scale(double sx, double sy)
{
    ps_number("%0.6f", sx);
    ps_number("%0.6f", sy);
    outop(PSOP_SCALE);
}

void scrunch(double factor)
{
    if (factor != 1.0) {
        outop(PSOP_GSAVE);
        do_scale(factor, 1.0);
    }
}

void unscrunch(double factor)
{
    if (factor != 1.0) {
        outop(PSOP_GRESTORE);
    }
}

// Does nothing when a literal is already open. The caller must store the returned flag and later
// pass the same horzscale to end_string.
int begin_string(int in_string, double horzscale)
{
    if (in_string == NO) {
        scrunch(horzscale);
        ps_puts("(");
    }
    return YES;
}

int end_string(int in_string, double extra, double horzscale)
{
    if (in_string == YES) {
        ps_puts(") ");
        // Extra space under a thousandth of an inch is dropped in favour of a plain show.
        if (std::fabs(extra) < 0.001) {
            outop(PSOP_SHOW);
        } else {
            // widthshow wants the x and y increments and the character code below the string, but
            // the string is already on the stack. Rolling four items by -1 brings it to the top;
            // 32 is the blank that gets widened.
            outcoord(extra);
            outcoord(0.0);
            outint(32);
            outint(4);
            outint(-1);
            outop(PSOP_ROLL);
            outop(PSOP_WIDTHSHOW);
        }
        // With a scale other than 1 this grestore also puts the current point back to where the
        // string began. Callers that go on drawing must therefore issue a fresh moveto from _Cur.
        unscrunch(horzscale);
    }
    return NO;
}

// The first two bytes of the string are its font and size, and the text starts at the third.
// Coordinates and fullwidth are in inches; a fullwidth no larger than the natural width leaves the
// blanks unstretched.
void outstring(double x, double y, double fullwidth, double horzscale, const char *string,
               const char *fname, int lineno)
{
    outcoord(x);
    outcoord(y);
    outop(PSOP_MOVETO);
    set_cur(x, y);

    int only_muschar = is_music_symbol(string);
    double natural = strwidth(string);

    // A lineno of 0 or less suppresses the check. The page width is divided by the scale to match
    // the units of x: 8.5 inches at scale 0.5 allows 17. Text that runs over is still printed.
    if (lineno > 0) {
        double right_edge = x + Flipshift + natural * horzscale;
        if (right_edge > Score.pagewidth / Score.scale || x + Flipshift < 0.0) {
            l_warning(fname, lineno, "string extends beyond edge of page");
        }
    }

    const unsigned char *ustr = reinterpret_cast<const unsigned char *>(string);
    double extra = 0.0;
    if (fullwidth > natural) {
        int font = ustr[0];
        int size = ustr[1];
        const char *p = string + 2;
        int spaces = 0;
        int c;
        while ((c = next_str_char(&p, &font, &size)) != 0) {
            if (c == ' ' && !is_music_font(font)) {
                spaces++;
            }
        }
        if (spaces > 0) {
            // The shortfall is shared equally among the blanks: 3.0 wanted, 2.4 natural and three
            // blanks give 0.2 inch each.
            extra = (fullwidth - natural) / spaces;
            if (extra < 0.0) {
                extra = 0.0;
            }
        }
    }

    // The counting pass changed its own copies of font, size and pointer, so printing decodes
    // again from the start.
    int font = ustr[0];
    int size = ustr[1];
    int textfont = font;
    const char *p = string + 2;
    int in_string = NO;
    bool digits = false;
    double slash_x = 0.0;
    double slash_y = 0.0;
    int c;
    double vmove;
    double hmove;
    int in_pile;
    while ((c = nxt_str_char(&p, &font, &size, &textfont, &vmove, &hmove, &in_pile, YES)) != 0) {
        // The horizontal move shrinks or grows with horzscale while the vertical one does not. A
        // move also ends a run of digits, so a slash cannot reach back across it.
        if (vmove != 0.0 || hmove != 0.0) {
            in_string = end_string(in_string, extra, horzscale);
            set_cur(_Cur[AX] + hmove * horzscale, _Cur[AY] + vmove);
            cur_moveto();
            digits = false;
        }
        if (c == STR_SLASH) {
            if (!digits) {
                pfatal("STR_SLASH not after digits");
            }
            in_string = end_string(in_string, extra, horzscale);
            double keep_y = _Cur[AY];
            // The line runs from the start of the digit run, at 0.2 of the ascent, to the present
            // x at 0.6 of the ascent. The baseline is then restored for the text that follows.
            draw_prop_line(slash_x, slash_y, _Cur[AX], _Cur[AY] + 0.6 * fontascent(font, size),
                           size);
            set_cur(_Cur[AX], keep_y);
            cur_moveto();
            digits = false;
            continue;
        }
        if (c >= '0' && c <= '9' && is_text_font(font)) {
            if (!digits) {
                digits = true;
                slash_x = _Cur[AX];
                slash_y = _Cur[AY] + 0.2 * fontascent(font, size);
            }
        } else {
            digits = false;
        }
        if (is_music_font(font)) {
            in_string = end_string(in_string, extra, horzscale);
            double keep_y = _Cur[AY];
            double offset = only_muschar ? 0.0 : descent(font, size, c) - 1.0 / 72.0;
            // Music characters inside text take their size from the string alone, so the staff
            // scale is set to 1 while one is drawn and put back afterwards.
            float keep_scale = Staffscale;
            Staffscale = 1.0;
            // The drawing calls get the middle of the character, hence half its scaled width is
            // added to the left edge held in _Cur.
            double cx = _Cur[AX] + width(font, size, c) * horzscale / 2.0;
            double cy = _Cur[AY] + offset;
            if (is_ital_font(textfont)) {
                pr_sc_ital_muschar(cx, cy, c, size, font, horzscale);
            } else {
                pr_sc_muschar(cx, cy, c, size, font, horzscale);
            }
            Staffscale = keep_scale;
            set_cur(_Cur[AX], keep_y);
            cur_moveto();
            continue;
        }
        // The literal must be closed before the font changes; pr_font inside a scrunched state
        // would be undone by the grestore that end_string writes.
        if (font != ps::Curr_font || size != ps::Curr_size) {
            in_string = end_string(in_string, extra, horzscale);
            pr_font(font, size);
            cur_moveto();
        }
        if (c == '(' || c == ')' || c == '\\') {
            in_string = begin_string(in_string, horzscale);
            ps_printf("\\%c", c);
            set_cur(_Cur[AX] + width(font, size, c) * horzscale, _Cur[AY]);
            continue;
        }
        if (c == 8) {
            in_string = end_string(in_string, extra, horzscale);
            set_cur(_Cur[AX] - backsp_width(size) * horzscale, _Cur[AY]);
            cur_moveto();
            continue;
        }
        // p already stands behind the character, so p - 2 is the byte before it. Only a matching
        // command byte there makes % or # a page number; otherwise it prints as itself.
        if ((c == '%' || c == '#') && p - string >= 2) {
            unsigned char cmd = static_cast<unsigned char>(*(p - 2));
            if ((c == '%' && cmd == STR_PAGENUM) || (c == '#' && cmd == STR_LASTPAGE)) {
                in_string = begin_string(in_string, horzscale);
                int number = c == '%' ? Pagenum : Last_pagenum;
                std::string digitstr = std::to_string(number);
                ps_puts(digitstr.c_str());
                // strwidth expects the font and size bytes in front, so the digits are measured in
                // a small string built the same way.
                std::string tmp;
                tmp += static_cast<char>(font);
                tmp += static_cast<char>(size);
                tmp += digitstr;
                set_cur(_Cur[AX] + strwidth(tmp.c_str()) * horzscale, _Cur[AY]);
                continue;
            }
        }
        if (c == '\n') {
            continue;
        }
        in_string = begin_string(in_string, horzscale);
        // The test admits only codes that need three octal digits, such as 177 for 0x7F and 200
        // for 0x80, so the field is never padded with blanks.
        if (c >= 0x80 || c == 0x7F) {
            ps_printf("\\%3o", c);
        } else {
            char ch = static_cast<char>(c);
            ps_write(&ch, 1);
        }
        set_cur(_Cur[AX] + width(font, size, c) * horzscale, _Cur[AY]);
        if (c == ' ' && is_text_font(font) && extra > 0.0) {
            set_cur(_Cur[AX] + extra, _Cur[AY]);
        }
    }
    // Closes the last literal if the text ended inside one; after a music character or a move none
    // is open and nothing is written.
    end_string(in_string, extra, horzscale);
}
