// Layout queries kept with printing: the strings the printer draws for
// tablature frets and bends and for measure counts, and a few measures the
// layout needs before anything is printed.
#include "postscript/layoutqry.h"

#include <cstdio>
#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/measure.h"

namespace {

// One function's result: an internal string held until that function's
// next call.  A std::string, so no number is ever cut off or overflows.
char *make_istring(std::string &buff, int font, int size, const std::string &text)
{
    // Byte 0 is the font and byte 1 the size, with the text after them. The returned pointer goes
    // stale as soon as the same buffer is filled again.
    buff.clear();
    buff += static_cast<char>(font);
    buff += static_cast<char>(size);
    buff += text;
    return buff.data();
}

// Three separate buffers, so a number, a bend and a fret can be held at the same time. Two results
// of the same function can't: the second call overwrites the first.
std::string Numstr;
std::string Bendbuff;
std::string Fretbuff;

// Values of the endingstyle parameter.
constexpr int ENDING_TOP = 0;
constexpr int ENDING_BARRED = 1;
constexpr int ENDING_GROUPED = 2;

}  // namespace

char *num2str(int n)
{
    // There is no input line to pass for a plain number, hence the null file name and -1.
    return make_istring(Numstr, FONT_TR, adj_size(12, Staffscale, nullptr, -1),
                        std::to_string(n));
}

char *bend_string(const NOTE *note_p)
{
    // The octave field carries the bend here: whole steps from bit 12 up, the numerator in bits 6
    // to 11, the denominator in bits 0 to 5. For example 4162 is 4096 + 64 + 2, which gives "1
    // 1/2".
    int packed = note_p->octave;
    if (packed == 0) {
        Bendbuff.assign(2, '\0');   // font byte 0: no bend
        return Bendbuff.data();
    }
    int whole = packed >> 12;
    int num = (packed >> 6) & 0x3F;
    int den = packed & 0x3F;
    std::string text;
    // Without a numerator the denominator is ignored. One whole step is spelled "full" and other
    // counts are plain digits, so 8192 gives "2".
    if (num == 0) {
        text = whole == 1 ? "full" : std::to_string(whole);
    } else if (whole == 0) {
        text = std::to_string(num) + "/" + std::to_string(den);
    } else {
        text = std::to_string(whole) + " " + std::to_string(num) + "/" + std::to_string(den);
    }
    return make_istring(Bendbuff, FONT_HR, adj_size(12, Staffscale, nullptr, -1), text);
}

char *fret_string(const NOTE *note_p, const GRPSYL *gs_p)
{
    // The cast keeps a stored byte above 127 from turning negative before it is compared with
    // NOFRET or printed.
    int fret = static_cast<unsigned char>(note_p->acclist[0]);
    if (fret == NOFRET) {
        Fretbuff.assign(2, '\0');
        return Fretbuff.data();
    }
    int size = adj_size(note_p->notesize == SMALL ? 9 : 12, Staffscale, gs_p->inputfile,
                        gs_p->inputlineno);
    std::string text;
    if (note_p->headfont >= FONT_MUSIC0 && note_p->headfont <= FONT_MUSIC2) {
        // A shaped head stands in for the number.
        text += static_cast<char>(mfont2str(note_p->headfont));
        // The size byte goes between the font code and the character, so the head carries its own
        // font and size inside the Helvetica-Bold string.
        text += static_cast<char>(size);
        text += static_cast<char>(note_p->headchar);
    } else {
        text = std::to_string(fret);
    }
    if (note_p->acc_paren) {
        text = "(" + text + ")";
    }
    return make_istring(Fretbuff, FONT_HB, size, text);
}

double ped_offset()
{
    // Zero means not measured yet; the width is worked out on the first call and reused after
    // that.
    static double width = 0.0;
    if (width == 0.0) {
        // The first three bytes are font, size and one character, so copying them with a
        // terminator measures the first letter alone.
        const char p_only[] = {Ped_start[0], Ped_start[1], Ped_start[2], '\0'};
        width = strwidth(p_only) / 2.0;
    }
    return width;
}

char *mrnum(const STAFF *staff_p, float *x_p, float *y_p, double *height_p, double *width_p)
{
    const GRPSYL *gs_p = nullptr;
    int v;
    for (v = 0; v < MAXVOICES; v++) {
        // The first visible voice supplies the group; the voices of a staff are tried in ascending
        // order.
        if (vvpath(staff_p->staffno, v + 1, VISIBLE)->visible) {
            gs_p = staff_p->groups_p[v];
            break;
        }
    }
    if (gs_p == nullptr) {
        pfatal("no visible voice found by mrnum");
    }
    char *str;
    // A group of notes takes the repeat count from the staff, a rest takes its count from the
    // negated basictime, so -8 prints "8". Both overwrite the font and size bytes that num2str
    // wrote, which has to happen before the string is measured below.
    if (gs_p->grpcont == NOTES) {
        str = num2str(staff_p->mrptnum);
        str[0] = static_cast<char>(FONT_TR);
        str[1] = static_cast<char>(adj_size(11, Staffscale, gs_p->inputfile, gs_p->inputlineno));
    } else if (gs_p->grpcont == REST) {
        str = num2str(-gs_p->basictime);
        str[0] = static_cast<char>(FONT_NB);
        str[1] = static_cast<char>(adj_size(16, Staffscale, gs_p->inputfile, gs_p->inputlineno));
    } else {
        pfatal("wrong group type (%d) passed to mrnum, line %d, staff %d, voice %d", gs_p->grpcont,
               gs_p->inputlineno, staff_p->staffno, v + 1);
    }
    *width_p = strwidth(str);
    *height_p = strheight(str);
    *x_p = static_cast<float>((gs_p->c[AW] + gs_p->c[AE]) / 2.0 - *width_p / 2.0);
    *y_p = static_cast<float>(halfstaffhi(staff_p->staffno) + Stepsize);
    // This is num2str's own buffer, so the next call of num2str or mrnum replaces the text.
    return str;
}

double extwidth(const STUFF *stuff_p)
{
    if (stuff_p->string == nullptr) {
        return 0.0;
    }
    if (stuff_p->end.bars == 0 && stuff_p->end.count == 0.0f && stuff_p->end.steps == 0.0f) {
        return 0.0;
    }
    // The text's width counts as compressed: a box 3 inches wide with 2 inches of text at
    // horzscale 0.5 leaves 2 inches.
    return (stuff_p->c[AE] - stuff_p->c[AW]) - strwidth(stuff_p->string) * stuff_p->horzscale;
}

int is_top_visible_in_range(int staffno, int top)
{
    // The staff itself is not tested, so staffno equal to top gives YES. Callers that care check
    // its visibility first, as has_ending does.
    for (int s = top; s < staffno; s++) {
        if (svpath(s, VISIBLE)->visible) {
            return NO;
        }
    }
    return YES;
}

int has_ending(int staffno)
{
    if (svpath(staffno, VISIBLE)->visible == 0) {
        return NO;
    }
    switch (Score.endingstyle) {
    case ENDING_TOP:
        return is_top_visible_in_range(staffno, 1);
    case ENDING_BARRED:
        // The first range holding the staff decides. In a range 2 to 4 with staff 2 invisible,
        // staff 3 gets the ending. A staff outside all ranges stands for itself.
        for (int r = 0; r < Score.nbarst; r++) {
            const TOP_BOT &tb = Score.barstlist[r];
            if (staffno >= tb.top && staffno <= tb.bottom) {
                return is_top_visible_in_range(staffno, tb.top);
            }
        }
        return YES;
    case ENDING_GROUPED:
        // Braces are searched before brackets, so a staff inside both is judged by its brace.
        for (int r = 0; r < Score.nbrace; r++) {
            const STAFFSET &set = Score.bracelist[r];
            if (staffno >= set.top && staffno <= set.bottom) {
                return is_top_visible_in_range(staffno, set.top);
            }
        }
        for (int r = 0; r < Score.nbrack; r++) {
            const STAFFSET &set = Score.bracklist[r];
            if (staffno >= set.top && staffno <= set.bottom) {
                return is_top_visible_in_range(staffno, set.top);
            }
        }
        return is_top_visible_in_range(staffno, 1);
    default:
        pfatal("unknown endingstyle");
    }
}
