// Splitting of user lines across scores.  Every length is in inches.
#include "vlayout/linesplit.h"

#include <algorithm>
#include <cmath>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/ssv.h"
#include "core/symtbl.h"

namespace {

// Points nearer than this in both x and y are one point.
constexpr double MINDIST = 0.0001;
// The shortest piece a line keeps on its first score.
constexpr double MINPIECE = 0.1;

// One position comes before another when its page, or its score on the
// same page, is earlier.
bool earlier(const COORD_INFO *a_p, const COORD_INFO *b_p)
{
    return a_p->page < b_p->page || (a_p->page == b_p->page && a_p->score < b_p->score);
}

// The pseudo bar of the score that starts at feed_mll_p, or NULL.
BAR *pseudo_bar(const MAINLL *feed_mll_p)
{
    if (feed_mll_p == nullptr || feed_mll_p->next == nullptr ||
        feed_mll_p->next->str != S_CLEFSIG) {
        return nullptr;
    }
    return feed_mll_p->next->u.clefsig_p->bar_p;
}

// The STAFF entry of staff staffno in the measure after the feed, or NULL
// when a bar (or the next score) comes first.
MAINLL *find_staff(MAINLL *feed_mll_p, int staffno)
{
    for (MAINLL *m_p = feed_mll_p->next; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_BAR || m_p->str == S_FEED) {
            return nullptr;
        }
        if (m_p->str == S_STAFF && m_p->u.staff_p->staffno == staffno) {
            return m_p;
        }
    }
    return nullptr;
}

// Links new_p just before the first bar after from_p.
// The piece keeps input line -1, which marks it as made here, not given.
void insert_before_bar(MAINLL *new_p, MAINLL *from_p, const char *message)
{
    MAINLL *m_p = from_p->next;
    while (m_p != nullptr && m_p->str != S_BAR) {
        m_p = m_p->next;
    }
    if (m_p == nullptr) {
        pfatal("%s", message);
    }
    insertMAINLL(new_p, m_p->prev);
    new_p->inputlineno = -1;
}

bool tags_usable(const INPCOORD *c_p)
{
    const COORD_INFO *x_p = find_coord(c_p->hor_p);
    const COORD_INFO *y_p = find_coord(c_p->vert_p);
    return x_p != nullptr && y_p != nullptr && is_invis(x_p) == NO && is_invis(y_p) == NO;
}

// Moves one point that lies past the right end of its score onto the next
// score, as often as it is still past the end there.
void adj_coord(INPCOORD *c_p, const INPCOORD *prev_p, const char *file, int line)
{
    if ((prev_p != nullptr && !tags_usable(prev_p)) || !tags_usable(c_p)) {
        return;
    }
    INPCOORD temp;
    for (;;) {
        const COORD_INFO *x_info_p = find_coord(c_p->hor_p);
        const COORD_INFO *y_info_p = find_coord(c_p->vert_p);
        if (x_info_p == nullptr || y_info_p == nullptr || x_info_p->feed_p == nullptr) {
            return;
        }
        double x = c_p->hor;
        double y = c_p->vert;
        if (prev_p != nullptr && std::fabs(x - prev_p->hor) < MINDIST &&
            std::fabs(y - prev_p->vert) < MINDIST) {
            l_ufatal(file, line, "points too close together");
        }
        // The limit of the score the point's tag is on, whatever score the
        // line's own entry stands in.
        double limit = score_right_limit(x_info_p->feed_p);
        if (x < limit) {
            return;
        }
        int staffno = eff_staff(y_info_p);
        MAINLL *oldstaff_p = find_staff(x_info_p->feed_p, staffno);
        if (oldstaff_p == nullptr) {
            l_ufatal(file, line, "curve is associated with staff %d, which does not exists",
                     staffno);
        }
        MAINLL *feed_p = x_info_p->feed_p->next;
        while (feed_p != nullptr &&
               !(feed_p->str == S_FEED && feed_p->next != nullptr &&
                 feed_p->next->str == S_CLEFSIG)) {
            feed_p = feed_p->next;
        }
        BAR *pbar_p = pseudo_bar(feed_p);
        if (feed_p == nullptr || pbar_p == nullptr) {
            return;
        }
        if (prev_p == nullptr) {
            temp.hor_p = c_p->hor_p;
            temp.vert_p = c_p->vert_p;
            temp.hor = c_p->hor_p[AX];
            temp.vert = c_p->vert_p[AY];
            prev_p = &temp;
        }
        MAINLL *newstaff_p = find_staff(feed_p, staffno);
        if (newstaff_p == nullptr) {
            l_ufatal(file, line, "curve is associated with staff %d, which does not exists",
                     staffno);
        }
        c_p->vert_p = pbar_p->c;
        c_p->vert = static_cast<float>(y - oldstaff_p->u.staff_p->c[AY] +
                                       newstaff_p->u.staff_p->c[AY]);
        c_p->hor_p = pbar_p->c;
        c_p->hor = static_cast<float>(x - limit + pbar_p->c[AX]);
    }
}

// A line of one score lying between the line's first and last scores.
void add_segment(const SEGINFO &seg, double slope, double offset, int staffno, int linetype,
                 const char *file)
{
    MAINLL *staff_p = find_staff(seg.mll_p, staffno);
    BAR *pbar_p = pseudo_bar(seg.mll_p);
    if (staff_p == nullptr || pbar_p == nullptr) {
        pfatal("couldn't find Y of staff");
    }
    double y = staff_p->u.staff_p->c[AY] + offset;
    double right = score_right_limit(seg.mll_p);
    MAINLL *new_p = newMAINLLstruct(S_LINE, -1);
    new_p->inputfile = file;
    LINE *line_p = new_p->u.line_p;
    line_p->linetype = static_cast<short>(linetype);
    line_p->start.hor_p = line_p->end.hor_p = pbar_p->c;
    line_p->start.vert_p = line_p->end.vert_p = staff_p->u.staff_p->c;
    line_p->start.hor = pbar_p->c[AX];
    line_p->end.hor = static_cast<float>(right);
    line_p->start.vert = static_cast<float>(y + slope * seg.xlength);
    line_p->end.vert = static_cast<float>(y + slope * (seg.xlength + right - pbar_p->c[AX]));
    insert_before_bar(new_p, seg.mll_p, "couldn't find bar while adding line segment");
}

}  // namespace

int is_invis(const COORD_INFO *info_p)
{
    return ((info_p->flags & CT_INVISIBLE) != 0 ||
            (info_p->page == 0 && (info_p->flags & CT_BUILTIN) == 0))
               ? YES
               : NO;
}

int is_builtin(const COORD_INFO *info_p)
{
    return (info_p->flags & CT_BUILTIN) != 0 ? YES : NO;
}

int eff_staff(const COORD_INFO *info_p)
{
    if (info_p->staffno != 0) {
        return info_p->staffno;
    }
    int s = 1;
    while (s <= Score.staffs && svpath(s, VISIBLE)->visible != YES) {
        s++;
    }
    return s;
}

double score_right_limit(MAINLL *feed_mll_p)
{
    // A score's right margin is the one in effect up to the feed that ends it.
    return Score.pagewidth / Score.scale - eff_rightmargin(feed_mll_p->next);
}

double getYstaff(MAINLL *feed_mll_p, int staffno)
{
    MAINLL *staff_p = find_staff(feed_mll_p, staffno);
    if (staff_p == nullptr) {
        pfatal("couldn't find Y of staff");
    }
    return staff_p->u.staff_p->c[AY];
}

void coordcheck(const COORD_INFO *x_info_p, const COORD_INFO *y_info_p, const char *file,
                int line)
{
    if (x_info_p == nullptr || y_info_p == nullptr) {
        l_pfatal(file, line, "coordinate not in table\n");
    }
    if (is_builtin(x_info_p) == YES || is_builtin(y_info_p) == YES) {
        return;
    }
    if (x_info_p->page != y_info_p->page || x_info_p->score != y_info_p->score) {
        l_ufatal(file, line, "x and y cannot be associated with different scores");
    }
}

double find_effXlength(double firstlen, double lastlen, const COORD_INFO *xstart_info_p,
                       const COORD_INFO *xend_info_p, std::vector<SEGINFO> *seglist_p)
{
    double total = firstlen;
    if (xend_info_p->page > xstart_info_p->page ||
        (xend_info_p->page == xstart_info_p->page &&
         xend_info_p->score >= xstart_info_p->score + 2)) {
        for (MAINLL *m_p = xstart_info_p->feed_p->next;
             m_p != nullptr && m_p != xend_info_p->feed_p; m_p = m_p->next) {
            if (m_p->str != S_FEED || m_p->next == nullptr || m_p->next->str != S_CLEFSIG) {
                continue;
            }
            BAR *pbar_p = pseudo_bar(m_p);
            if (pbar_p == nullptr) {
                pfatal("error in main list while splitting lines");
            }
            if (seglist_p != nullptr) {
                seglist_p->push_back(SEGINFO{m_p, total});
            }
            total += score_right_limit(m_p) - pbar_p->c[AX];
        }
    }
    return total + lastlen;
}

double find_slope(double start_y, double end_y, MAINLL *startfeed_p, MAINLL *endfeed_p,
                  int start_staff, int end_staff, MAINLL *feed_mll_p, double total_length)
{
    double end_here = getYstaff(feed_mll_p, end_staff) + (end_y - getYstaff(endfeed_p, end_staff));
    double start_here =
        getYstaff(feed_mll_p, start_staff) + (start_y - getYstaff(startfeed_p, start_staff));
    // An end written left of its score's pseudo bar can make the length
    // nothing; the line then keeps its heights rather than going infinite.
    return total_length > MINDIST ? (end_here - start_here) / total_length : 0.0;
}

void fix_inpcoords(MAINLL *mll_p)
{
    const char *file = mll_p->inputfile;
    int line = mll_p->inputlineno;
    if (mll_p->str == S_LINE) {
        adj_coord(&mll_p->u.line_p->start, nullptr, file, line);
        adj_coord(&mll_p->u.line_p->end, &mll_p->u.line_p->start, file, line);
    } else if (mll_p->str == S_CURVE) {
        CURVE *curve_p = mll_p->u.curve_p;
        for (int i = 0; i < curve_p->ncoord; i++) {
            adj_coord(&curve_p->coordlist[i], i > 0 ? &curve_p->coordlist[i - 1] : nullptr, file,
                      line);
        }
    }
}

void chkline(MAINLL *mll_p)
{
    if (mll_p->inputlineno < 1) {
        return;
    }
    const char *file = mll_p->inputfile;
    int line = mll_p->inputlineno;
    LINE *line_p = mll_p->u.line_p;
    const COORD_INFO *sx_p = find_coord(line_p->start.hor_p);
    const COORD_INFO *sy_p = find_coord(line_p->start.vert_p);
    const COORD_INFO *ex_p = find_coord(line_p->end.hor_p);
    const COORD_INFO *ey_p = find_coord(line_p->end.vert_p);
    if (sx_p == nullptr || sy_p == nullptr || ex_p == nullptr || ey_p == nullptr) {
        return;
    }
    if (is_invis(sx_p) == YES || is_invis(sy_p) == YES || is_invis(ex_p) == YES ||
        is_invis(ey_p) == YES) {
        // Not drawn.  The entry is only unlinked, never freed: the tag table
        // still holds references into its points.
        unlinkMAINLL(mll_p);
        return;
    }
    if (is_builtin(sx_p) == YES || is_builtin(sy_p) == YES || is_builtin(ex_p) == YES ||
        is_builtin(ey_p) == YES) {
        return;
    }
    if (sx_p->page == sy_p->page && sx_p->page == ex_p->page && sx_p->page == ey_p->page &&
        sx_p->score == sy_p->score && sx_p->score == ex_p->score &&
        sx_p->score == ey_p->score) {
        return;
    }
    coordcheck(sx_p, sy_p, file, line);
    coordcheck(ex_p, ey_p, file, line);
    int b = eff_staff(sy_p);
    int c = eff_staff(ey_p);
    if (earlier(ex_p, sx_p)) {
        l_ufatal(file, line, "can't draw line backwards to previous score");
    }
    if (sx_p->feed_p == nullptr || ex_p->feed_p == nullptr) {
        l_pfatal(file, line, "coordinate not in table\n");
    }
    BAR *pbar_p = pseudo_bar(ex_p->feed_p);
    if (pbar_p == nullptr) {
        l_pfatal(file, line, "missing clefsig info after newscore");
    }

    // The last piece takes the line's end; the line itself becomes the
    // first piece.
    MAINLL *last_mll_p = newMAINLLstruct(S_LINE, -1);
    last_mll_p->inputfile = file;
    LINE *last_p = last_mll_p->u.line_p;
    last_p->linetype = line_p->linetype;
    last_p->end = line_p->end;
    line_p->end = line_p->start;
    const double start_y = line_p->start.vert;
    const double end_y = last_p->end.vert;

    line_p->end.hor = static_cast<float>(
        line_p->start.hor +
        std::max(MINPIECE, score_right_limit(sx_p->feed_p) - line_p->start.hor));
    last_p->start = last_p->end;
    last_p->start.hor_p = pbar_p->c;
    last_p->start.hor = pbar_p->c[AX];

    double len1 = line_p->end.hor - line_p->start.hor;
    double len2 = last_p->end.hor - last_p->start.hor;
    std::vector<SEGINFO> segs;
    double total = find_effXlength(len1, len2, sx_p, ex_p, &segs);
    double offset = start_y - getYstaff(sx_p->feed_p, b);

    if (b == c) {
        double k = total > MINDIST ? ((end_y - getYstaff(ex_p->feed_p, c)) - offset) / total : 0.0;
        line_p->end.vert = static_cast<float>(line_p->end.vert + len1 * k);
        last_p->start.vert = static_cast<float>(last_p->start.vert - len2 * k);
        for (const SEGINFO &seg : segs) {
            add_segment(seg, k, offset, b, line_p->linetype, file);
        }
    } else {
        line_p->end.vert = static_cast<float>(
            line_p->end.vert +
            len1 * find_slope(start_y, end_y, sx_p->feed_p, ex_p->feed_p, b, c, sx_p->feed_p,
                              total));
        last_p->start.vert = static_cast<float>(
            last_p->start.vert -
            len2 * find_slope(start_y, end_y, sx_p->feed_p, ex_p->feed_p, b, c, ex_p->feed_p,
                              total));
        for (const SEGINFO &seg : segs) {
            add_segment(seg,
                        find_slope(start_y, end_y, sx_p->feed_p, ex_p->feed_p, b, c, seg.mll_p,
                                   total),
                        offset, b, line_p->linetype, file);
        }
    }
    insert_before_bar(last_mll_p, ex_p->feed_p->next, "couldn't find bar while adding line segment");
}
