// Writes one page of PostScript made of fragments from every writer of the
// printer's low layer, for the interpreter to run.  The prolog's procedures
// that the fragments call (wavy, whitebox, grid and one per music
// character) are given stand-ins that take the same operands and draw a
// mark, so a wrong operand count shows as a stack error or as operands
// left over at the end.
#include <cstdio>
#include <string>

#include "core/defines.h"
#include "core/mainll.h"
#include "core/parmstate.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/muschar.h"
#include "postscript/prstring.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"

namespace {

std::string istr(int font, int size, const std::string &text)
{
    std::string s;
    s += static_cast<char>(font);
    s += static_cast<char>(size);
    return s + text;
}

int music_code(const char *name)
{
    int font = FONT_MUSIC0;
    int small = 0;
    return find_char(name, &font, &small, 0);
}

void stand_ins()
{
    ps_puts("/wavy { pop lineto stroke } def\n");
    ps_puts("/whitebox { 4 dict begin /y2 exch def /x2 exch def /y1 exch def /x1 exch def "
            "gsave 1 setgray newpath x1 y1 moveto x2 y1 lineto x2 y2 lineto x1 y2 lineto "
            "closepath fill grestore end } def\n");
    ps_puts("/grid { pop 5 { pop } repeat 3 1 roll moveto 0 rlineto stroke } def\n");
    for (int font = FONT_MUSIC0; font <= FONT_MUSIC1; font++) {
        const FONTREC &rec = Fontinfo[font_index(font)];
        for (int i = 0; i < rec.numchars; i++) {
            ps_printf("/%s { pop moveto 2 0 rlineto stroke } def\n", rec.names[i]);
        }
    }
}

void fragments()
{
    // Line types and primitives.
    for (int lt : {LINE_NORMAL, LINE_MEDIUM, LINE_WIDE, LINE_DOTTED, LINE_DASHED}) {
        do_linetype(lt);
        draw_line(1.0, 1.0 + lt * 0.2, 3.0, 1.2 + lt * 0.2);
    }
    do_linetype(LINE_NORMAL);
    Staffscale = 0.5f;
    draw_wavy(1.0, 3.0, 3.0, 3.5);
    draw_wavy(2.0, 2.0, 2.0, 2.0);
    Staffscale = 1.0f;
    draw_prop_line(1.0, 4.0, 1.5, 4.3, 12);
    draw_parallelogram(4.0, 1.0, 5.0, 1.3, 0.03);
    do_newpath();
    do_moveto(4.0, 2.0);
    do_curveto(4.3, 2.4, 4.7, 2.4, 5.0, 2.0);
    do_stroke();
    do_newpath();
    do_moveto(4.0, 2.6);
    do_line(4.5, 2.9);
    do_line(5.0, 2.6);
    do_closepath();
    do_fill();
    outop(PSOP_GSAVE);
    outcoord(6.0);
    outcoord(1.0);
    outop(PSOP_TRANSLATE);
    do_rotate(30);
    draw_line(0.0, 0.0, 1.0, 0.0);
    outop(PSOP_GRESTORE);
    do_whitebox(4.1, 1.05, 4.3, 1.2);
    do_newpath();
    draw_circle(6.5, 3.0, 0.3);
    do_stroke();

    // Strings.
    struct Text {
        double y;
        int justify;
        std::string text;
    };
    const Text texts[] = {
        {5.0, J_LEFT, "plain (parens) \\back\\ 50% #\x7f\xa9"},
        {5.3, J_CENTER, "one\ntwo lines\nthree"},
        {6.2, J_PARAGRAPH, "stretched words here\nlast line"},
        {6.8, J_RIGHT, "\xe1\x14" "big \xe0\x02italic"},
        {7.1, J_LEFT, "\xeb" "boxed" "\xec"},
        {7.5, J_LEFT, "\xf2" "12" "\xf3"},
        {7.9, J_LEFT, "Page \xe2%"},
    };
    for (const Text &t : texts) {
        std::string s = istr(FONT_TR, 12, t.text);
        pr_wstring(1.0, t.y, s.c_str(), t.justify, 4.0, 1.0, nullptr, -1);
    }
    std::string squeezed = istr(FONT_TR, 12, "compressed text");
    pr_scrunched_string(1.0, 8.3, squeezed.c_str(), J_LEFT, 0.7, nullptr, -1);

    // Music characters, alone, compressed, slanted, and inside roman and
    // italic text.
    int gclef = music_code("gclef");
    int sharp = music_code("sharp");
    pr_muschar(5.0, 5.0, gclef, 12, FONT_MUSIC0);
    Staffscale = 0.75f;
    pr_muschar(5.5, 5.0, sharp, 9, FONT_MUSIC0);
    Staffscale = 1.0f;
    pr_sc_muschar(6.0, 5.0, sharp, 12, FONT_MUSIC0, 0.5);
    pr_sc_ital_muschar(6.5, 5.0, sharp, 12, FONT_MUSIC0, 1.0);
    std::string mus = std::string("\xd0\x0c") + static_cast<char>(sharp);
    std::string roman = istr(FONT_TR, 12, "F" + mus + " major");
    pr_string(5.0, 6.0, roman.c_str(), J_LEFT, nullptr, -1);
    std::string italic = istr(FONT_TR + 1, 12, "F" + mus + " minor");
    pr_string(5.0, 6.4, italic.c_str(), J_LEFT, nullptr, -1);

    // A labelled user line and a chord grid.
    std::string label = istr(FONT_TR, 10, "label");
    LINE line;
    line.linetype = LINE_DASHED;
    line.start.hor = 5.0f;
    line.start.vert = 7.0f;
    line.end.hor = 7.0f;
    line.end.vert = 7.5f;
    line.string = label.data();
    pr_line(&line, nullptr, -1);
    GRID grid;
    grid.numstr = 6;
    const short positions[] = {-1, 3, 2, 0, 1, 0};
    for (int i = 0; i < 6; i++) {
        grid.positions[i] = positions[i];
    }
    do_grid(5.5, 8.5, 0.1, &grid, -1, 1.0);
    do_grid(6.5, 8.5, 0.1, &grid, -1, 0.8);
}

} // namespace

int main()
{
    init_psfont_metrics();
    init_musfont_metrics();
    init_charinfo_table();
    initstructs();
    Staffscale = 1.0f;
    Stdpad = 1.0f / 72.0f;
    ps_puts("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 612 792\n%%Pages: 1\n%%EndComments\n");
    stand_ins();
    ps_puts("%%Page: 1 1\n");
    fragments();
    outop(PSOP_SHOWPAGE);
    // Nothing a fragment wrote may be left on the operand stack.
    ps_puts("count 0 ne { (operands left on the stack) = operands_left } if\n%%EOF\n");
    return ps_write_failed() == YES ? 1 : 0;
}
