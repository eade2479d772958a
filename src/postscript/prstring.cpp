// Printing strings.
#include "postscript/prstring.h"

#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/staffscale.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/measure.h"
#include "text/walker.h"

// Prints strings in the internal format, whose first two bytes are the font and size and whose
// third may ask for a box or circle. The short entry points fill in defaults and call pr_wstring,
// which draws the frame and moves x to where the text starts. Then split_a_string cuts the text at
// line breaks and j_outstring places each piece. Each piece gets its own font and size bytes, so
// it can be measured and printed alone.
void pr_string(double x, double y, const char *string, int justify, const char *fname,
               int lineno)
{
    pr_wstring(x, y, string, justify, -1.0, 1.0, fname, lineno);
}

void pr_scrunched_string(double x, double y, const char *string, int justify,
                         double horzscale, const char *fname, int lineno)
{
    pr_wstring(x, y, string, justify, -1.0, horzscale, fname, lineno);
}

void pr_wstring(double x, double y, const char *string, int justify, double fullwidth,
                double horzscale, const char *fname, int lineno)
{
    // Checked before the font and size bytes are read, so an empty string draws nothing.
    if (string == nullptr || string[0] == '\0') {
        return;
    }
    const unsigned char *ustr = reinterpret_cast<const unsigned char *>(string);
    pr_font(ustr[0], ustr[1]);
    if (ustr[2] == STR_BOX) {
        // The left side is 1.5 points in from x and the right side falls at x plus the string's
        // width.
        pr_box(x + 1.5 / 72.0, y - strdescent(string) + 3.0 / 72.0,
               strheight(string) - 5.0 / 72.0, strwidth(string) - 1.5 / 72.0);
        // Leaves 2 points between the box's left side at 1.5 points and the text.
        x += 3.5 / 72.0;
    } else if (ustr[2] == STR_CIR) {
        float ch = 0.0f;
        float cw = 0.0f;
        float xoffset = 0.0f;
        circled_dimensions(string, &ch, &cw, nullptr, &xoffset);
        double cx = x + cw / 2.0;
        double cy = y + strascent(string) - strheight(string) / 2.0;
        double r = strheight(string) / 2.0;
        outop(PSOP_GSAVE);
        outop(PSOP_NEWPATH);
        double ratio = cw / ch;
        // Stretching x by cw / ch turns the circle into an ellipse. The centre is divided by the
        // same ratio to stay put: with ratio 2, cx 3 is drawn at 1.5 and lands on 3.
        do_scale(ratio, 1.0);
        draw_circle(cx / ratio, cy, r);
        // Undone by the inverse scale, since a grestore here would also drop the path built so
        // far.
        do_scale(1.0 / ratio, 1.0);
        double ratio2 = (cw - 1.5 * Stdpad) / (ch - 1.5 * Stdpad);
        do_scale(ratio2, 1.0);
        draw_circle(cx / ratio2, cy, r - 0.5 * Stdpad);
        // Both outlines are in one path, so the even-odd fill paints just the ring between them.
        outop(PSOP_EOFILL);
        outop(PSOP_GRESTORE);
        x += xoffset;
    }
    split_a_string(x, y, string, justify, fullwidth, horzscale, fname, lineno);
}

void split_a_string(double x, double y, const char *string, int justify, double fullwidth,
                    double horzscale, const char *fname, int lineno)
{
    // Measured on the whole string before splitting, so the lines share one width to be justified
    // in.
    if (fullwidth < 0.0) {
        fullwidth = strwidth(string);
    }
    const unsigned char *ustr = reinterpret_cast<const unsigned char *>(string);
    const char *p = string + 2;
    if (ustr[2] == STR_BOX) {
        p++;
        // 3.5 points for each side of the box.
        fullwidth -= 7.0 / 72.0;
    }
    int font = ustr[0];
    int size = ustr[1];
    std::string line;
    line.reserve(std::char_traits<char>::length(string) + 1);
    line += static_cast<char>(font);
    line += static_cast<char>(size);
    const char *copied = p;
    for (;;) {
        int c = next_str_char(&p, &font, &size);
        if (c == '\n' || c == 0) {
            // The line's bytes run up to the break, which is left out; the
            // font and size commands before it stay in the line.
            const char *end = c == 0 ? copied + std::char_traits<char>::length(copied) : p - 1;
            line.append(copied, static_cast<std::size_t>(end - copied));
            int just = justify;
            // The last line of a paragraph is not stretched to the full width.
            if (c == 0 && justify == J_PARAGRAPH) {
                just = J_LEFT;
            }
            j_outstring(x, y, line.c_str(), just, fullwidth, horzscale, fname, lineno);
            if (c == 0) {
                break;
            }
            line.clear();
            // Font and size changes made earlier in the string must carry over to the next line.
            line += static_cast<char>(font);
            line += static_cast<char>(size);
            copied = p;
            y -= fontheight(font, size);
        }
    }
}

void j_outstring(double x, double y, const char *line, int justify, double fullwidth,
                 double horzscale, const char *fname, int lineno)
{
    switch (justify) {
    case J_LEFT:
    case J_NONE:
    case J_RAGGED:
        outstring(x, y, -1.0, horzscale, line, fname, lineno);
        break;
    case J_RIGHT:
        outstring(x + fullwidth - strwidth(line), y, -1.0, horzscale, line, fname, lineno);
        break;
    case J_CENTER:
        outstring(x + (fullwidth - strwidth(line)) / 2.0, y, -1.0, horzscale, line, fname,
                  lineno);
        break;
    case J_PARAGRAPH:
        // The one case that passes a real width on; the others give -1.0 and shift x instead.
        outstring(x, y, fullwidth, horzscale, line, fname, lineno);
        break;
    default:
        pfatal("bad justification type");
    }
}

void pr_box(double x, double y, double height, double width)
{
    do_linetype(LINE_NORMAL);
    do_newpath();
    do_moveto(x, y);
    do_line(x, y + height);
    do_line(x + width, y + height);
    do_line(x + width, y);
    do_closepath();
    do_stroke();
}

void draw_circle(double x, double y, double r)
{
    // Adds to the current path without starting or painting one, so the caller can combine
    // circles.
    outcoord(x);
    outcoord(y);
    outcoord(r);
    outint(0);
    outint(360);
    outop(PSOP_ARC);
}
