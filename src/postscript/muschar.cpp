// Writing music characters.
#include "postscript/muschar.h"

#include "core/defines.h"
#include "core/margins.h"
#include "core/staffscale.h"
#include "postscript/emit.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/measure.h"

void outp_muschar(double x, double y, int code, int size, int font, double horzscale)
{
    scrunch(horzscale);
    // Dividing by horzscale cancels the effect of the compression on the position, so the
    // character narrows about x and does not move.
    outcoord(x / horzscale);
    outcoord(y);
    // The scale is relative to 12 points: size 9 at staff scale 1 gives 0.75.
    double scale = size == 12 ? Staffscale : size * Staffscale / 12.0;
    ps_number("%f", scale);
    // Names from fonts beyond FONT_MUSIC1 carry a prefix that sets them apart from the other music
    // characters.
    if (font > FONT_MUSIC1) {
        ps_write("UDS_", 4);
    }
    const char *name = get_charname(code, font);
    ps_puts(name != nullptr ? name : "");
    ps_write("\n", 1);
    unscrunch(horzscale);
}

void pr_muschar(double x, double y, int code, int size, int font)
{
    pr_sc_muschar(x, y, code, size, font, 1.0);
    // The two pr_sc functions do not set this mark themselves.
    Fontinfo[font_index(font)].used = YES;
}

void pr_sc_muschar(double x, double y, int code, int size, int font, double horzscale)
{
    float fx = static_cast<float>(x);
    float fy = static_cast<float>(y);
    outp_muschar(fx, fy, code, size, font, horzscale);
    int adjsize = adj_size(size, Staffscale, nullptr, -1);
    // x is the character's centre, so half its compressed width reaches the right edge.
    set_cur(fx + width(font, adjsize, code) * horzscale / 2.0, fy);
}

void pr_sc_ital_muschar(double x, double y, int code, int size, int font, double horzscale)
{
    int adjsize = adj_size(size, Staffscale, nullptr, -1);
    float h = static_cast<float>(height(font, adjsize, code));
    float w = static_cast<float>(width(font, adjsize, code));
    if (h <= 0.0f || w <= 0.0f) {
        // A character without extent cannot be slanted; write it upright.
        pr_sc_muschar(x, y, code, size, font, horzscale);
        return;
    }
    float lean = 0.8f * h > w ? w / 4.0f : 0.8f * h / 4.0f;
    float slant = 0.27f * h;
    // Limiting the slant to half the width keeps xscale above 0.5, so the division by it further
    // down is sound. With h = 0.4 and w = 0.1, lean is 0.025, slant drops from 0.108 to 0.05,
    // xscale is 1.0 and skew 0.125.
    if (slant > w / 2.0f) {
        slant = w / 2.0f;
    }
    float xscale = (2.0f * lean + w - slant) / w;
    float skew = slant / h;
    outop(PSOP_GSAVE);
    ps_puts("[ ");
    ps_number("%f", xscale);
    ps_puts("0.0 ");
    ps_number("%f", skew);
    ps_puts("1.0 0.0 0.0 ] ");
    outop(PSOP_CONCAT);
    // The matrix maps x to xscale * x + skew * y, so the inverse is applied beforehand and the
    // character's origin still lands on (x, y).
    outp_muschar((x - skew * y) / xscale, y, code, size, font, horzscale);
    outop(PSOP_GRESTORE);
    set_cur(x + w * horzscale / 2.0, y);
}
