// Staff and group labels, braces and brackets drawn at the left of every
// score, and the braces and brackets again at every restart bar.
#include "postscript/prbrac.h"

#include <cstring>
#include <vector>

#include "core/bracnest.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/range.h"
#include "core/ssv.h"
#include "hlayout/brac.h"
#include "postscript/pagestate.h"
#include "postscript/prfeed.h"
#include "postscript/prstring.h"
#include "text/measure.h"

namespace {

// Lines of a tablature staff are this much further apart than a staff's.
constexpr double TABRATIO = 1.735;

int staffs_in_force()
{
    return Score.staffs < 0 ? 0 : (Score.staffs > MAXSTAFFS ? MAXSTAFFS : Score.staffs);
}

int valid_staff(int s)
{
    return s >= 1 && s <= MAXSTAFFS;
}

// The scale of a group label: the largest staff scale of the group's
// visible staffs, at least 1.
double grpscale(const LABELINFO *label_p)
{
    double scale = 1.0;
    for (int s = label_p->topstaff; s <= label_p->botstaff; s++) {
        if (!valid_staff(s) || svpath(s, VISIBLE)->visible == NO) {
            continue;
        }
        double sc = svpath(s, STAFFSCALE)->staffscale;
        scale = sc > scale ? sc : scale;
    }
    return scale;
}

// Gives each label of the list its printed copy and its place: its column
// from the label area's right end x, centred on its staff or staffs.
void desired_loc(LABELINFO *list_p, int staffno, double x)
{
    for (LABELINFO *l_p = list_p; l_p != nullptr; l_p = l_p->next) {
        double factor = l_p->is_staff_label != 0 ? svpath(staffno, STAFFSCALE)->staffscale
                                                 : grpscale(l_p);
        delete[] l_p->printlabel;
        std::size_t len = std::strlen(l_p->label);
        l_p->printlabel = new char[len + 1];
        std::memcpy(l_p->printlabel, l_p->label, len + 1);
        resize_string(l_p->printlabel, factor, nullptr, -1);
        l_p->x = (float)(l_p->west + x);
        double centre;
        if (l_p->is_staff_label != 0) {
            centre = Staffs_y[staffno];
        } else {
            double top = valid_staff(l_p->topstaff) ? Staffs_y[l_p->topstaff] : 0.0;
            double bot = valid_staff(l_p->botstaff) ? Staffs_y[l_p->botstaff] : 0.0;
            centre = (top + bot) / 2.0;
        }
        l_p->y = (float)(centre + strheight(l_p->printlabel) / 2.0
                         - strascent(l_p->printlabel));
    }
}

// Moves apart the labels of one list that would touch: from the end of
// the list back, each label goes up clear of the one after it (added
// before it); a group label at the end shares the move.
void uncollide(LABELINFO *list_p)
{
    std::vector<LABELINFO *> labels;
    for (LABELINFO *l_p = list_p; l_p != nullptr; l_p = l_p->next) {
        labels.push_back(l_p);
    }
    for (std::size_t i = labels.size(); i-- > 1;) {
        LABELINFO *l_p = labels[i - 1];
        LABELINFO *m_p = labels[i];
        double overlap = (m_p->y + strascent(m_p->printlabel) + 1.0 / 72.0)
                         - (l_p->y - strdescent(l_p->printlabel));
        if (overlap <= 0.0) {
            continue;
        }
        if (m_p->is_staff_label == 0 && m_p->next == nullptr) {
            l_p->y += (float)(overlap / 2.0);
            m_p->y -= (float)(overlap / 2.0);
        } else {
            l_p->y += (float)overlap;
        }
    }
}

// Prints the labels of one list; their printed copies go with them.
void pr_lablist(LABELINFO *list_p)
{
    for (LABELINFO *l_p = list_p; l_p != nullptr; l_p = l_p->next) {
        pr_string(l_p->x, l_p->y, l_p->printlabel, J_CENTER, nullptr, -1);
        delete[] l_p->printlabel;
        l_p->printlabel = nullptr;
    }
}

// The distance from a staff's middle line to its top (or bottom) line, and
// the staff's step.  A staff of fewer than three lines counts as three.
double half_height(int staffno, double *step_p)
{
    int lines = svpath(staffno, STAFFLINES)->stafflines;
    if (lines < 3) {
        lines = 3;
    }
    double step = svpath(staffno, STAFFSCALE)->staffscale / 24.0;
    double f = is_tab_staff(staffno) ? TABRATIO : 1.0;
    *step_p = step;
    return (lines - 1) * step * f;
}

}  // namespace

int pr_brac(int is_restart, double x, MAINLL *mll_p)
{
    debug(512, "pr_brac");
    (void)brac_check(Score.bracelist, Score.nbrace, Score.bracklist, Score.nbrack);
    MAINLL *prev_feed_mll_p = find_prev_feed_mll_p(mll_p);
    place_labels(mll_p, prev_feed_mll_p);

    int labels = NO;
    if (is_restart == NO) {
        double w = width_of_labels(mll_p, prev_feed_mll_p);
        labels = w > 0.0001 ? YES : NO;
        // The right end of the label area.
        x = eff_leftmargin(mll_p) - 1.0 / 16.0 + w;
        for (int i = 0; i < Numvis; i++) {
            desired_loc(Labellist[i].label_p, Labellist[i].staffno, x);
            desired_loc(Labellist[i].btwnlabel_p, Labellist[i].staffno, x);
        }
        for (int i = 0; i < Numvis; i++) {
            uncollide(Labellist[i].label_p);
            uncollide(Labellist[i].btwnlabel_p);
        }
        for (int i = 0; i < Numvis; i++) {
            pr_lablist(Labellist[i].label_p);
            pr_lablist(Labellist[i].btwnlabel_p);
        }
    } else {
        x += 7.0 / 144.0;
    }

    int drew = NO;
    int staffs = staffs_in_force();
    for (int s = 1; s <= staffs; s++) {
        for (BRAC_INFO *b_p = Brac_info_p[s]; b_p != nullptr; b_p = b_p->next) {
            // Each level of nesting stands one column further left.
            double bx = x + 1.0 / 16.0 + (Maxlevels - b_p->nestlevel) / 36.0;
            if (labels == YES) {
                bx += 1.0 / 36.0;
            }
            if (b_p->bractype == BRACE) {
                bx += b_p->nestedby_p == nullptr ? 1.0 / 48.0 : -1.0 / 48.0;
            }
            if (!valid_staff(b_p->topvisstaff) || !valid_staff(b_p->botvisstaff)) {
                continue;
            }
            int inset = b_p->nestlevel < 4 ? b_p->nestlevel : 4;
            double step;
            double top = Staffs_y[b_p->topvisstaff] + half_height(b_p->topvisstaff, &step);
            top -= step * inset;
            if (b_p->bractype == BRACKET) {
                top += step;
            }
            double bottom = Staffs_y[b_p->botvisstaff] - half_height(b_p->botvisstaff, &step);
            bottom += step * inset;
            if (b_p->bractype == BRACKET) {
                bottom -= step;
            }
            do_pr_brac(bx, top, bottom, b_p->bractype);
            drew = YES;
        }
    }
    return drew;
}
