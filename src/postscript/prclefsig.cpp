// Clefs, key signatures and time signatures of a CLEFSIG record.  One walk
// serves the layout, which only measures, and the page walk, which draws:
// the width laid out and the width printed come from the same rule.
#include "postscript/prclefsig.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/sizes.h"
#include "core/ssvahead.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "postscript/pagestate.h"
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

// The page walk has started a score: its staffs have their place on the
// page, so clefs, keys and times can be drawn.
bool score_started()
{
    return Score_location_p != nullptr;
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

// Puts one music character on the page, centred at (x, y).  Nothing is
// drawn until the page walk exists; measuring never gets here.
void put_muschar(double x, double y, int muschar, int size, int really_print)
{
    (void)x;
    (void)y;
    (void)muschar;
    (void)size;
    (void)really_print;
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

struct KEYTABLES {
    const int *sharps;
    const int *flats;
    int offset;
};

// The accidental places for the staff's clef; a change with naturals only
// follows the "otherwise" choices.
KEYTABLES key_tables(int clef, int sharps)
{
    switch (clef) {
    case TREBLE:
    case TREBLE8:
    case EIGHTTREBLE: return {Std_sharps_pattern, Std_flats_pattern, 0};
    case FRENCHVIOLIN:
    case BASS: return {Std_sharps_pattern, Std_flats_pattern, -2};
    case SOPRANO:
        if (sharps > 0) {
            return {Alt2_sharps_pattern, Alt2_sharps_pattern, -1};
        }
        return {Alt_flats_pattern, Alt_flats_pattern, -2};
    case MEZZOSOPRANO:
        if (sharps < 0) {
            return {Alt_flats_pattern, Alt_flats_pattern, 0};
        }
        return {Std_sharps_pattern, Std_flats_pattern, -3};
    case ALTO: return {Std_sharps_pattern, Std_flats_pattern, -1};
    case TENOR:
        if (sharps > 0) {
            return {Alt_sharps_pattern, Alt_sharps_pattern, -1};
        }
        return {Std_sharps_pattern, Std_flats_pattern, 1};
    case BARITONE:
        if (sharps < 0) {
            return {Alt_flats_pattern, Alt_flats_pattern, -1};
        }
        return {Alt2_sharps_pattern, Alt2_sharps_pattern, 0};
    default: pfatal("unknown clef");
    }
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
    (void)x;
    (void)really_print;
    if (svpath(staffno, STAFFLINES)->showclef == 2) {
        return 5.0 * Stepsize;
    }
    int clef = svpath(staffno, CLEF)->clef;
    if (clef == TABCLEF) {
        return tabclef_width(staffno, size);
    }
    return (width(FONT_MUSIC, size, clefchar(clef)) + 1.0 / 36.0) * Staffscale;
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
    KEYTABLES t = key_tables(clef, sharps);
    // The staff's middle line; only drawing places by it.
    double y = 0.0;
    double cur = x;
    if (naturals < 0) {
        int skip = sharps < 0 ? -sharps : 0;
        cur = draw_keysig(C_NAT, -naturals, cur, y, t.flats, t.offset, skip, really_print);
    } else if (naturals > 0) {
        int skip = sharps > 0 ? sharps : 0;
        cur = draw_keysig(C_NAT, naturals, cur, y, t.sharps, t.offset, skip, really_print);
    }
    if (naturals != 0) {
        cur += 3.0 * Stdpad;
    }
    if (sharps > 0) {
        cur = draw_keysig(C_SHARP, sharps, cur, y, t.sharps, t.offset, 0, really_print);
    } else if (sharps < 0) {
        cur = draw_keysig(C_FLAT, -sharps, cur, y, t.flats, t.offset, 0, really_print);
    }
    return cur - x;
}

double pr_timesig(int staffno, double x, int multinum, int really_print)
{
    (void)x;
    (void)really_print;
    if (svpath(staffno, STAFFLINES)->strinfo != nullptr || Score.timevis == 0
        || Score.timerep == nullptr) {
        return 0.0;
    }
    const unsigned char *p = (const unsigned char *)Score.timerep;
    double total = 0.0;
    std::string numerator;
    double num_jam = 0.0;
    for (; *p != 0; p++) {
        unsigned char b = *p;
        if (b < TS_CUT) {
            if (!numerator.empty()) {
                numerator += '+';
            }
            numerator += std::to_string((int)b);
            num_jam += tsjam(b);
        } else if (b == TS_OVER) {
            if (p[1] == 0) {
                break;
            }
            int den = *++p;
            double den_width = ts_width(std::to_string(den)) - tsjam(den);
            double num_width = ts_width(numerator) - num_jam;
            total += num_width > den_width ? num_width : den_width;
            numerator.clear();
            num_jam = 0.0;
        } else if (b == TS_CUT || b == TS_COMMON) {
            total += width(FONT_MUSIC, 12, b == TS_CUT ? C_CUT : C_COM) * Staffscale;
        } else if (b == TS_PLUS) {
            total += ts_width("+");
        } else if (b == TS_ALTERNATE) {
            if (Score.timevis == 2 && --multinum <= 0) {
                break;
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
        if (svpath(s, STAFFLINES)->showclef == 0) {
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
        if (svpath(s, VISIBLE)->visible == NO || svpath(s, STAFFLINES)->showclef != 1) {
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
            if (svpath(s, VISIBLE)->visible == NO) {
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

    if (clefsig_p->bar_p != nullptr && clefsig_p->bar_p->bartype != INVISBAR) {
        total += width_barline(clefsig_p->bar_p);
    }
    undo_ssvs_ahead(&ahead);
    return total;
}
