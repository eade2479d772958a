// Stems, flags, tremolo slashes, alternation beams and "with" items of one
// group, drawn from the lengths, directions and sides the layout fixed.
#include "postscript/prstems.h"

#include <initializer_list>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/parmstate.h"
#include "core/range.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "music/parstuff.h"
#include "postscript/lines.h"
#include "postscript/muschar.h"
#include "postscript/pagestate.h"
#include "postscript/prstring.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/measure.h"

namespace {

// Code of a character of the first music font by name.
int muscode(const char *name)
{
    int font = FONT_MUSIC0;
    int small = 0;
    return find_char(name, &font, &small, 0);
}

// The symbols drawn turned over when a with item goes below the notes.
struct MIRROR_ROW {
    int font;
    const char *sym;
    const char *mirrored;
};
const MIRROR_ROW mirrtbl[] = {
    {FONT_MUSIC0, "ferm", "uferm"},
    {FONT_MUSIC0, "acc_hat", "acc_uhat"},
    {FONT_MUSIC0, "wedge", "uwedge"},
    {0, nullptr, nullptr},
};

int is_small(const GRPSYL *gs_p)
{
    return gs_p->grpsize == SMALL;
}

const NOTE &top_note(const GRPSYL *gs_p)
{
    return gs_p->notelist[0];
}

const NOTE &bottom_note(const GRPSYL *gs_p)
{
    return gs_p->notelist[gs_p->nnotes - 1];
}

// Same size and grace kind: the groups of one beam.
bool same_beam_kind(const GRPSYL *a_p, const GRPSYL *b_p)
{
    return a_p->grpsize == b_p->grpsize && a_p->grpvalue == b_p->grpvalue;
}

// Slope of the beam the group belongs to, from the stem ends of its first
// and last groups; groups of another size or grace kind inside it are not
// part of it.
double beam_slope(GRPSYL *gs_p)
{
    GRPSYL *first_p = gs_p;
    while (first_p->beamloc != STARTITEM) {
        GRPSYL *p = first_p->prev;
        while (p != nullptr && !same_beam_kind(p, gs_p)) {
            p = p->prev;
        }
        if (p == nullptr) {
            break;
        }
        first_p = p;
    }
    GRPSYL *last_p = gs_p;
    while (last_p->beamloc != ENDITEM) {
        GRPSYL *p = last_p->next;
        while (p != nullptr && !same_beam_kind(p, gs_p)) {
            p = p->next;
        }
        if (p == nullptr) {
            break;
        }
        last_p = p;
    }
    double x1 = find_x_stem(first_p);
    double x2 = find_x_stem(last_p);
    if (x1 == x2) {
        pfatal("found zero length beam when drawing alt");
    }
    return (find_y_stem(last_p) - find_y_stem(first_p)) / (x2 - x1);
}

// The alternation beams between gs_p and the next group, whose stem ends
// at (x, y2) and beyond which the beams go in direction dir.
void pr_alt(GRPSYL *gs_p, double x, double y2, int dir)
{
    GRPSYL *next_p = gs_p->next;
    if (next_p == nullptr || next_p->grpcont != NOTES || next_p->nnotes <= 0) {
        pfatal("missing second group in alt pair");
    }
    double halfwid, spacing;
    if (is_small(gs_p)) {
        halfwid = 1.5 / 72.0 / 2.0 * Staffscale;
        spacing = 3.0 * Stdpad;
    } else {
        halfwid = 3.0 / 72.0 / 2.0 * Staffscale;
        spacing = 5.0 * Stdpad;
    }
    double x2 = find_x_stem(next_p);
    double y3 = find_y_stem(next_p);
    double leftx, rightx, leftrise, rightrise, skip;
    if (gs_p->basictime > 3) {
        // Quarters and shorter: the beams stop short of both stems, keep
        // the slope of the line through the stem ends, and lie beyond the
        // groups' own beams.
        double slope = x2 != x ? (y3 - y2) / (x2 - x) : 0.0;
        leftx = x + 6.0 * Stdpad;
        rightx = x2 - 6.0 * Stdpad;
        leftrise = slope * 6.0 * Stdpad;
        rightrise = (y3 - y2) - slope * 6.0 * Stdpad;
        skip = numbeams(gs_p->basictime) * spacing;
    } else {
        leftx = x;
        rightx = x2;
        leftrise = 0.0;
        rightrise = y3 - y2;
        skip = 0.0;
    }
    for (int i = -gs_p->slash_alt - 1; i >= 0; i--) {
        double offset = dir * (i * spacing + skip);
        do_newpath();
        do_moveto(leftx, y2 + offset + leftrise - halfwid);
        do_line(leftx, y2 + offset + leftrise + halfwid);
        do_line(rightx, y2 + offset + rightrise + halfwid);
        do_line(rightx, y2 + offset + rightrise - halfwid);
        do_closepath();
        do_fill();
    }
    next_p->slash_alt = 0;
}

// y of a short with item's centre moved off a staff line that would cut
// through it; h is the item's height, m the least height an item takes.
double off_staff_line(const GRPSYL *gs_p, double centre, double h, double m)
{
    int lines = svpath(gs_p->staffno, STAFFLINES)->stafflines;
    if (lines <= 1) {
        return centre;
    }
    double s = Stepsize * (is_tab_staff(gs_p->staffno) ? 1.735 : 1.0);
    double half = h / 2.0 + (m - h) / 4.0;
    for (int k = 1 - lines; k <= lines - 1; k += 2) {
        double line = Staffs_y[gs_p->staffno] + k * s;
        if (line < centre - half || line > centre + half) {
            continue;
        }
        if (line < centre) {
            centre += (m - h) / 2.0;
            if (centre - h / 2.0 - line > 0.7 * s) {
                centre -= 0.4 * s;
            }
        } else {
            centre -= (m - h) / 2.0;
            if (line - (centre + h / 2.0) > 0.7 * s) {
                centre += 0.4 * s;
            }
        }
        break;
    }
    return centre;
}

// YES when the only with item is one of the marks that sit on the stem.
bool centred_on_stem(const GRPSYL *gs_p)
{
    if (gs_p->normwith != NO || gs_p->nwith != 1 || gs_p->basictime <= 1 ||
        gs_p->stemlen <= 0.0 || gs_p->grpcont != NOTES) {
        return false;
    }
    const char *item = gs_p->withlist[0];
    for (const char *name : {"dot", "wedge", "uwedge"}) {
        if (string_is_sym(item, muscode(name), FONT_MUSIC0)) {
            return true;
        }
    }
    return false;
}

} // namespace

double slash_xlen(GRPSYL *gs_p)
{
    return 1.6666667 * Stepsize * (is_small(gs_p) ? 0.65 : 1.0);
}

void pr_stems(GRPSYL *gs_p)
{
    if (gs_p == nullptr || gs_p->grpcont != NOTES || gs_p->nnotes <= 0 ||
        gs_p->notelist == nullptr) {
        return;
    }
    if (gs_p->stemlen <= 0.0 && gs_p->slash_alt == 0) {
        return;
    }
    double x = find_x_stem(gs_p);
    double y2 = find_y_stem(gs_p);
    // The stem starts at the head farthest from its end.
    int dir = gs_p->stemdir == UP ? -1 : 1;
    const NOTE &start = gs_p->stemdir == UP ? bottom_note(gs_p) : top_note(gs_p);
    double y1 = start.c[AY];
    if (start.headchar != 0) {
        y1 += stem_yoff(start.headchar, start.headfont, gs_p->stemdir) * Stepsize *
              (start.notesize == SMALL ? 0.65 : 1.0);
    }
    if (gs_p->basictime > 1 && gs_p->stemlen > 0.0) {
        do_linetype(LINE_NORMAL);
        draw_line(x, y1, x, y2);
        pr_flags(gs_p, x, y2);
    }
    if (gs_p->slash_alt > 0) {
        double skip = 0.0;
        if (gs_p->basictime > 4) {
            skip = (numbeams(gs_p->basictime) - 1) * (is_small(gs_p) ? 4.0 : 5.0) * Stdpad;
            if (gs_p->beamloc == NOITEM) {
                if (!is_small(gs_p)) {
                    skip += 8.0 * Stdpad;
                } else if (gs_p->basictime != 16) {
                    skip += 3.0 * Stdpad;
                }
            }
        }
        double slant;
        if (gs_p->beamloc == NOITEM) {
            if (gs_p->grpvalue == ZERO) {
                slant = (gs_p->stemdir == UP ? 3.5 : -3.5) * Stdpad;
            } else {
                slant = 2.2 * Stdpad;
            }
        } else {
            slant = beam_slope(gs_p) * slash_xlen(gs_p);
        }
        pr_slashes(gs_p, x, y2, dir, skip, slant);
    } else if (gs_p->slash_alt < 0) {
        pr_alt(gs_p, x, y2, dir);
    }
}

void pr_flags(GRPSYL *gs_p, double x, double y)
{
    if (gs_p->grpcont != NOTES || gs_p->beamloc != NOITEM || gs_p->basictime < 8) {
        return;
    }
    int up = gs_p->stemdir == UP;
    int code = muscode(up ? "dnflag" : "upflag");
    int size = is_small(gs_p) ? 7 : 12;
    double sep = (is_small(gs_p) ? 0.0433333 : 0.0666667) * Staffscale;
    // The flag's left edge is on the stem.
    double cx = x + width(FONT_MUSIC0, adj_size(size, Staffscale, nullptr, -1), code) / 2.0;
    for (int i = numbeams(gs_p->basictime) - 1; i >= 0; i--) {
        pr_muschar(cx, up ? y - i * sep : y + i * sep, code, size, FONT_MUSIC0);
    }
}

void pr_slashes(GRPSYL *gs_p, double x, double y, int dir, double offset, double slant)
{
    double halfwid = (is_small(gs_p) ? 1.5 : 3.0) / 72.0 / 2.0 * Staffscale;
    double spacing = (is_small(gs_p) ? 4.0 : 5.0) * Stdpad;
    if (gs_p->basictime <= 4) {
        // Slashes that need more room than the stem gives start beyond its end.
        double need = gs_p->slash_alt * spacing + 2.0 * Stepsize;
        if (gs_p->stemlen < need) {
            offset -= need - gs_p->stemlen;
        }
    }
    double xlen = slash_xlen(gs_p);
    for (int n = gs_p->slash_alt; n >= 1; n--) {
        double centre = y + dir * (n * spacing + offset);
        draw_parallelogram(x - xlen, centre - slant, x + xlen, centre + slant, halfwid);
    }
}

void pr_withlist(GRPSYL *gs_p)
{
    if (gs_p == nullptr || gs_p->nwith <= 0 || gs_p->withlist == nullptr) {
        return;
    }
    if (gs_p->grpcont != NOTES && is_tab_staff(gs_p->staffno)) {
        return;
    }
    bool notes = gs_p->grpcont == NOTES && gs_p->nnotes > 0 && gs_p->notelist != nullptr;
    if (gs_p->grpcont == NOTES && !notes) {
        return;
    }
    double x, y;
    int d;
    if (gs_p->normwith == YES) {
        if (gs_p->stemdir == UP) {
            d = -1;
            if (notes) {
                y = bottom_note(gs_p).c[AS];
                x = bottom_note(gs_p).c[AX];
            } else {
                y = gs_p->c[AS] + withheight(gs_p);
                x = gs_p->c[AX];
            }
        } else {
            d = 1;
            if (notes) {
                y = top_note(gs_p).c[AN];
                x = top_note(gs_p).c[AX];
            } else {
                y = gs_p->c[AN] - withheight(gs_p);
                x = gs_p->c[AX];
            }
        }
    } else if (!notes) {
        // A rest's stem end is where its items begin.
        double wh = withheight(gs_p);
        y = gs_p->stemdir == UP ? gs_p->c[AN] - wh : gs_p->c[AS] + wh;
        x = gs_p->c[AX];
        d = gs_p->stemdir == DOWN ? -1 : 1;
    } else {
        y = find_y_stem(gs_p);
        x = gs_p->c[AX];
        if (gs_p->stemdir == DOWN) {
            d = -1;
            if (gs_p->stemlen <= 0.0) {
                y = bottom_note(gs_p).c[AS];
            }
            if (gs_p->beamloc != NOITEM) {
                y -= 1.0 / 72.0;
            }
        } else {
            d = 1;
            if (gs_p->stemlen <= 0.0) {
                y = top_note(gs_p).c[AN];
            }
            if (gs_p->beamloc != NOITEM) {
                y += 1.0 / 72.0;
            }
        }
        if (centred_on_stem(gs_p)) {
            x = find_x_stem(gs_p);
        }
    }

    double m = 0.0916667 * Staffscale;
    double used = 0.0;
    for (int i = 0; i < gs_p->nwith; i++) {
        char *item = gs_p->withlist[i];
        if (item == nullptr || item[0] == '\0' || item[1] == '\0') {
            continue;
        }
        unsigned char first = static_cast<unsigned char>(item[2]);
        if (d == -1 && is_music_cmd(first) && item[3] != '\0' && item[4] != '\0') {
            item[4] = static_cast<char>(mirror(item, static_cast<unsigned char>(item[4]),
                                               str2mfont(first)));
        }
        double h = strheight(item);
        double lw = left_width(item);
        double baseline;
        if (h < m) {
            double centre = y + used + d * m / 2.0;
            centre = off_staff_line(gs_p, centre, h, m);
            used += d * m;
            baseline = centre - strascent(item) + h / 2.0;
        } else {
            used += d * h;
            baseline = d == 1 ? y + used - strascent(item) : y + used + strdescent(item);
        }
        pr_string(x - lw, baseline, item, J_CENTER, gs_p->inputfile, gs_p->inputlineno);
    }
}

int mirror(char *string, int ch, int font)
{
    for (const MIRROR_ROW *row_p = mirrtbl; row_p->sym != nullptr; row_p++) {
        if (row_p->font == font && string_is_sym(string, muscode(row_p->sym), row_p->font)) {
            return muscode(row_p->mirrored);
        }
    }
    return ch;
}
