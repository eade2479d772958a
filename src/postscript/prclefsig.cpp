// Clefs, key signatures and time signatures of a CLEFSIG record.  One walk
// serves the layout, which only measures, and the page walk, which draws:
// the width laid out and the width printed come from the same rule.
#include "postscript/prclefsig.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/sizes.h"
#include "core/ssvahead.h"
#include "core/ssv.h"
#include "core/margins.h"
#include "core/pending.h"
#include "core/range.h"
#include "core/staffscale.h"
#include "core/symtbl.h"
#include "postscript/lines.h"
#include "postscript/muschar.h"
#include "postscript/pagestate.h"
#include "postscript/prendped.h"
#include "postscript/prbar.h"
#include "postscript/prstring.h"
#include "text/fonts.h"
#include "text/measure.h"

namespace {

// Music characters of font 117 used here.
constexpr int C_NAT = 55;
constexpr int C_SHARP = 56;
constexpr int C_FLAT = 57;
constexpr int C_COM = 68;
constexpr int C_CUT = 69;

// Time-signature bytes.
constexpr unsigned char TS_CUT = 0x64;
constexpr unsigned char TS_COMMON = 0x65;
constexpr unsigned char TS_OVER = 0x66;
constexpr unsigned char TS_PLUS = 0x67;
constexpr unsigned char TS_ALTERNATE = 0x68;

// Accidental places of key signatures, in staff steps above the middle
// line, in the order the accidentals are written.
constexpr int Std_sharps_pattern[7] = {4, 1, 5, 2, -1, 3, 0};
constexpr int Std_flats_pattern[7] = {0, 3, -1, 2, -2, 1, -3};
constexpr int Alt_sharps_pattern[7] = {-1, 3, 0, 4, 1, 5, 2};
constexpr int Alt_flats_pattern[7] = {4, 0, 3, -1, 2, -2, 1};
constexpr int Alt2_sharps_pattern[7] = {0, 4, 1, -2, 2, -1, -4};

// Until the page walk has started a score no staff has a place on a page,
// so nothing can be drawn.
bool score_started()
{
    return Score_location_p != nullptr;
}

// A staff the score being drawn does not hold has no y.
bool off_score(int staffno, int really_print)
{
    return really_print == YES && Staffs_y[staffno] == 0.0f;
}

// An internal string of one font and size holding `text`.
std::string font_string(int font, int size, const std::string &text)
{
    std::string s;
    s += (char)font;
    s += (char)size;
    s += text;
    return s;
}

// Width of `text` in the time-signature font of the current staff.
double ts_width(const std::string &text)
{
    int size = adj_size(16, Staffscale, __FILE__, __LINE__);
    return strwidth(font_string(FONT_NB, size, text).c_str());
}

// Puts one music character of font 117 on the page, centred at (x, y),
// when drawing.
void put_muschar(double x, double y, int muschar, int size, int really_print)
{
    if (really_print == YES) {
        pr_muschar(x, y, muschar, size, FONT_MUSIC);
    }
}

// One row of accidentals of a key signature from x, on the places of the
// pattern (steps above y's line, shifted by offset) after the first skip;
// returns where the row ends.  Each accidental overlaps the one before it
// by the row's pad, by the rule width_keysig measures with.
double draw_keysig(int muschar, int count, double x, double y, const int *pattern, int offset,
                   int skip, int really_print)
{
    if (count <= 0) {
        return x;
    }
    double pad = keysig_pad(muschar);
    double half = width(FONT_MUSIC, 12, muschar) * Staffscale / 2.0;
    double cur = x + pad;
    for (int i = 0; i < count && i + skip < 7; i++) {
        put_muschar(cur + half - pad, y + (offset + pattern[i + skip]) * Stepsize, muschar, 12,
                    really_print);
        cur += keysig_step(muschar);
    }
    return cur;
}

// Where a clef puts the accidentals of one kind: a pattern of steps and an
// offset added to each.
struct KEYPLACE {
    const int *pattern;
    int offset;
};

// The places of sharps on a staff of the clef.  Naturals cancelling sharps
// use them too, so each natural stands where the sharp it cancels stood.
KEYPLACE sharp_places(int clef)
{
    switch (clef) {
    case TREBLE:
    case TREBLE8:
    case EIGHTTREBLE: return {Std_sharps_pattern, 0};
    case FRENCHVIOLIN:
    case BASS: return {Std_sharps_pattern, -2};
    case SOPRANO: return {Alt2_sharps_pattern, -1};
    case MEZZOSOPRANO: return {Std_sharps_pattern, -3};
    case ALTO: return {Std_sharps_pattern, -1};
    case TENOR: return {Alt_sharps_pattern, -1};
    case BARITONE: return {Alt2_sharps_pattern, 0};
    default: pfatal("unknown clef");
    }
}

// The places of flats (and of the naturals cancelling them).
KEYPLACE flat_places(int clef)
{
    switch (clef) {
    case TREBLE:
    case TREBLE8:
    case EIGHTTREBLE: return {Std_flats_pattern, 0};
    case FRENCHVIOLIN:
    case BASS: return {Std_flats_pattern, -2};
    case SOPRANO: return {Alt_flats_pattern, -2};
    case MEZZOSOPRANO: return {Alt_flats_pattern, 0};
    case ALTO: return {Std_flats_pattern, -1};
    case TENOR: return {Std_flats_pattern, 1};
    case BARITONE: return {Alt_flats_pattern, -1};
    default: pfatal("unknown clef");
    }
}

// A string of the time-signature font of the current staff.
std::string ts_string(const std::string &text)
{
    return font_string(FONT_NB, adj_size(16, Staffscale, __FILE__, __LINE__), text);
}

// Prints text of the time-signature font with its baseline at y from x.
void ts_print(double x, double y, const std::string &text)
{
    pr_string(x, y, ts_string(text).c_str(), J_LEFT, nullptr, -1);
}

// One number of a time signature (one or two digits), pulled together by
// jam; the printing leaves _Cur where it ends.
void pr_tsnum(double x, double y, const std::string &numstr, double jam)
{
    if (jam > 0.0 && numstr.size() >= 2) {
        ts_print(x, y, numstr.substr(0, 1));
        ts_print(_Cur[AX] - jam, y, numstr.substr(1));
    } else {
        ts_print(x, y, numstr);
    }
}

// The drum clef: two short vertical lines across the middle of the staff.
void draw_drumclef(int staffno, double x)
{
    double y = Staffs_y[staffno];
    do_linetype(LINE_NORMAL);
    double x1 = x + 2.0 * Stepsize;
    draw_line(x1, y + 2.5 * Stepsize, x1, y - 2.5 * Stepsize);
    double x2 = x1 + 0.7 * Stepsize;
    draw_line(x2, y + 2.5 * Stepsize, x2, y - 2.5 * Stepsize);
}

// The "8" of an octave clef centred at cx, below the clef or above it.
void draw_clef8(int clef, int size, double cx, double y)
{
    int ch = clefchar(clef);
    int esize = adj_size(9, Staffscale, __FILE__, __LINE__);
    std::string eight = font_string(FONT_TR, esize, "8");
    double ex;
    double ey;
    if (clef == TREBLE8) {
        ex = cx - Stepsize;
        ey = y - descent(FONT_MUSIC, size, ch) * Staffscale - ascent(FONT_TR, esize, '8')
             + 2.0 * Stdpad;
    } else {
        ex = cx;
        ey = y + ascent(FONT_MUSIC, size, ch) * Staffscale - Stdpad;
    }
    j_outstring(ex, ey, eight.c_str(), J_CENTER, strwidth(eight.c_str()), 1.0, nullptr, -1);
}

// Width of the vertical "TAB" that stands for the clef of a tablature staff.
double tabclef_width(int staffno, int size)
{
    int lines = svpath(staffno, STAFFLINES)->stafflines;
    int letter = lines <= 3 ? 7 : (lines == 4 ? 13 : (lines == 5 ? 16 : 20));
    if (size != 12) {
        letter = letter * size / 12;
    }
    letter = adj_size(letter, Staffscale, __FILE__, __LINE__);
    double widest = 0.0;
    for (const char *p = "TAB"; *p != '\0'; p++) {
        double w = strwidth(font_string(FONT_HB, letter, std::string(1, *p)).c_str());
        widest = w > widest ? w : widest;
    }
    return widest + 6.0 * Stdpad;
}

}  // namespace

double tsjam(int n)
{
    if (n == 12) {
        return Stdpad;
    }
    if (n >= 10 && n <= 19) {
        return 2.0 * Stdpad;
    }
    return 0.0;
}

double pr_clef(int staffno, double x, int really_print, int size)
{
    if (svpath(staffno, STAFFLINES)->showclef == 2) {
        if (really_print == YES) {
            draw_drumclef(staffno, x);
        }
        return 5.0 * Stepsize;
    }
    int clef = svpath(staffno, CLEF)->clef;
    if (clef == TABCLEF) {
        // The width is the one the layout measured; the drawer of the
        // tablature clef only draws.
        if (really_print == YES) {
            pr_tabclef(staffno, x, really_print, size);
        }
        return tabclef_width(staffno, size);
    }
    int ch = clefchar(clef);
    if (really_print == YES) {
        double cx = x + (width(FONT_MUSIC, size, ch) / 2.0 + 1.0 / 36.0) * Staffscale;
        double y = Staffs_y[staffno]
                   + clefvert(clef, size == 12 ? NO : YES, nullptr, nullptr) * Stepsize;
        if (clef == TREBLE8 || clef == EIGHTTREBLE) {
            draw_clef8(clef, size, cx, y);
        }
        pr_muschar(cx, y, ch, size, FONT_MUSIC);
    }
    return (width(FONT_MUSIC, size, ch) + 1.0 / 36.0) * Staffscale;
}

double pr_keysig(int staffno, int sharps, int naturals, double x, int really_print)
{
    if (sharps == 0 && naturals == 0) {
        return 0.0;
    }
    int clef = svpath(staffno, CLEF)->clef;
    if (clef == TABCLEF) {
        return 0.0;
    }
    // Each kind of accidental has its places by the clef; the naturals of a
    // cancelled key stand on the places of what they cancel.
    KEYPLACE sp = sharp_places(clef);
    KEYPLACE fp = flat_places(clef);
    double y = really_print == YES ? Staffs_y[staffno] : 0.0;
    if (really_print == YES) {
        set_cur(x, y);
    }
    double cur = x;
    if (naturals < 0) {
        int skip = sharps < 0 ? -sharps : 0;
        cur = draw_keysig(C_NAT, -naturals, cur, y, fp.pattern, fp.offset, skip, really_print);
    } else if (naturals > 0) {
        int skip = sharps > 0 ? sharps : 0;
        cur = draw_keysig(C_NAT, naturals, cur, y, sp.pattern, sp.offset, skip, really_print);
    }
    if (naturals != 0) {
        cur += 3.0 * Stdpad;
    }
    if (sharps > 0) {
        cur = draw_keysig(C_SHARP, sharps, cur, y, sp.pattern, sp.offset, 0, really_print);
    } else if (sharps < 0) {
        cur = draw_keysig(C_FLAT, -sharps, cur, y, fp.pattern, fp.offset, 0, really_print);
    }
    if (really_print == YES) {
        set_cur(cur, y);
    }
    return cur - x;
}

double pr_timesig(int staffno, double x, int multinum, int really_print)
{
    if (svpath(staffno, STAFFLINES)->strinfo != nullptr || Score.timevis == 0
        || Score.timerep == nullptr) {
        return 0.0;
    }
    double y = really_print == YES ? Staffs_y[staffno] : 0.0;
    const unsigned char *p = (const unsigned char *)Score.timerep;
    double total = 0.0;
    std::string numerator;
    // The numbers of the numerator, for drawing them one by one.
    std::vector<int> numbers;
    double num_jam = 0.0;
    for (; *p != 0; p++) {
        unsigned char b = *p;
        if (b < TS_CUT) {
            if (!numerator.empty()) {
                numerator += '+';
            }
            numerator += std::to_string((int)b);
            numbers.push_back(b);
            num_jam += tsjam(b);
        } else if (b == TS_OVER) {
            if (p[1] == 0) {
                break;
            }
            int den = *++p;
            std::string dentext = std::to_string(den);
            double den_width = ts_width(dentext) - tsjam(den);
            double num_width = ts_width(numerator) - num_jam;
            double w = num_width > den_width ? num_width : den_width;
            if (really_print == YES) {
                double nx = x + total + (w - num_width) / 2.0;
                for (std::size_t i = 0; i < numbers.size(); i++) {
                    if (i > 0) {
                        ts_print(nx, y + 2.0 * Stdpad, "+");
                        nx = _Cur[AX];
                    }
                    pr_tsnum(nx, y, std::to_string(numbers[i]), tsjam(numbers[i]));
                    nx = _Cur[AX];
                }
                std::string den_s = ts_string(dentext);
                pr_tsnum(x + total + (w - den_width) / 2.0,
                         y - strheight(den_s.c_str()) + 2.0 * Stdpad, dentext, tsjam(den));
            }
            total += w;
            numerator.clear();
            numbers.clear();
            num_jam = 0.0;
        } else if (b == TS_CUT || b == TS_COMMON) {
            int ch = b == TS_CUT ? C_CUT : C_COM;
            double w = width(FONT_MUSIC, 12, ch) * Staffscale;
            total += w;
            put_muschar(x + total - w / 2.0, y, ch, 12, really_print);
        } else if (b == TS_PLUS) {
            if (really_print == YES) {
                ts_print(x + total, y - strheight(ts_string("+").c_str()) / 2.0 + 1.5 * Stdpad,
                         "+");
            }
            total += ts_width("+");
        } else if (b == TS_ALTERNATE) {
            if (Score.timevis == 2 && --multinum <= 0) {
                break;
            }
            if (really_print == YES) {
                ts_print(x + total, y - strheight(ts_string(" ").c_str()) / 2.0, " ");
            }
            total += ts_width(" ");
        }
    }
    return total;
}

double pr_clefsig(MAINLL *mll_p, CLEFSIG *clefsig_p, int really_print)
{
    if (really_print == YES && !score_started()) {
        pfatal("can't do clef/key/time: no feed");
    }
    if (clefsig_p == nullptr || clefsig_p->hide == YES) {
        return 0.0;
    }
    int small = clefsig_p->clefsize == 7;

    double barwidth = 0.0;
    if (small != 0 && mll_p != nullptr) {
        MAINLL *m_p = mll_p->prev;
        while (m_p != nullptr && m_p->str != S_BAR) {
            m_p = m_p->prev;
        }
        if (m_p != nullptr) {
            barwidth = width_barline(m_p->u.bar_p);
        }
    }

    // Parameters given after the bar, after a newscore or after a block
    // that stands here are already in force for what is printed here.
    SSV_AHEAD ahead;
    apply_ssvs_ahead(mll_p, &ahead);
    double maxscale = 0.1;
    double widest = 0.0;
    int staffs = Score.staffs < MAXSTAFFS ? Score.staffs : MAXSTAFFS;
    for (int s = 1; s <= staffs; s++) {
        if (svpath(s, VISIBLE)->visible == NO) {
            continue;
        }
        double scale = svpath(s, STAFFSCALE)->staffscale;
        maxscale = scale > maxscale ? scale : maxscale;
        if (off_score(s, really_print) || svpath(s, STAFFLINES)->showclef == 0) {
            continue;
        }
        if (clefsig_p->prclef[s] == YES) {
            set_staffscale(s);
            int size = small ? 9 : 12;
            double x = clefsig_p->west;
            if (small) {
                int clef = svpath(s, CLEF)->clef;
                x = clefsig_p->west + clefsig_p->widestclef
                    - width(FONT_MUSIC, 9, clefchar(clef)) * Staffscale;
            }
            double w = pr_clef(s, x, really_print, size);
            widest = w > widest ? w : widest;
        }
    }
    if (widest > 0.0 && !small) {
        widest += maxscale / 36.0;
    }

    double keywidth = 0.0;
    for (int s = 1; s <= staffs; s++) {
        if (svpath(s, VISIBLE)->visible == NO || svpath(s, STAFFLINES)->showclef != 1
            || off_score(s, really_print)) {
            continue;
        }
        if (clefsig_p->sharps[s] == 0 && clefsig_p->naturals[s] == 0) {
            continue;
        }
        set_staffscale(s);
        double k = pr_keysig(s, clefsig_p->sharps[s], clefsig_p->naturals[s],
                             clefsig_p->west + widest + barwidth, really_print);
        keywidth = k > keywidth ? k : keywidth;
    }
    if (keywidth > 0.0) {
        keywidth += maxscale / 36.0;
    }
    double total = widest + keywidth;

    if (clefsig_p->prtimesig == YES) {
        double timewidth = 0.0;
        for (int s = 1; s <= staffs; s++) {
            if (svpath(s, VISIBLE)->visible == NO || off_score(s, really_print)) {
                continue;
            }
            set_staffscale(s);
            double t = pr_timesig(s, clefsig_p->west + barwidth + total, clefsig_p->multinum,
                                  really_print);
            timewidth = t > timewidth ? t : timewidth;
        }
        if (timewidth > 0.0) {
            total += timewidth + maxscale / 36.0;
        }
    }

    if (clefsig_p->bar_p != nullptr) {
        BAR *bar_p = clefsig_p->bar_p;
        if (bar_p->bartype != INVISBAR) {
            double barw = width_barline(bar_p);
            if (really_print == YES) {
                pr_bar(mll_p, clefsig_p->west + total + barw / 2.0, YES);
            }
            total += barw;
        }
        if (really_print == YES) {
            saveped(mll_p, bar_p);
        }
    }
    undo_ssvs_ahead(&ahead);
    return total;
}
