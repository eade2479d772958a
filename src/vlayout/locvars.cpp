// Location tags resolved to page coordinates.  Lines, curves and prints
// stay where the input put them in the main list until the last step here,
// which moves each to the page its tags landed on, so that the printer,
// walking the list page by page, meets it there.
#include "vlayout/locvars.h"

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "vlayout/curvesplit.h"
#include "vlayout/expr.h"
#include "vlayout/linesplit.h"

namespace {

// Records where one item of a voice, or one syllable, landed.
void save_if_tagged(float *coordlist_p, int coordtype, int page, int score, int staffno,
                    MAINLL *feed_p, int visible)
{
    if (coordlist_p == nullptr) {
        return;
    }
    COORD_INFO *info_p = find_coord(coordlist_p);
    if (info_p != nullptr) {
        save_coord_info(info_p, coordtype, page, score, staffno, feed_p, visible);
    }
}

// Every tagged group, note, rest and syllable of one staff of a measure.
void coord_staff(const STAFF *staff_p, int page, int score, MAINLL *feed_p)
{
    const int s = staff_p->staffno;
    for (int v = 1; v <= MAXVOICES; v++) {
        int visible = vvpath(s, v, VISIBLE)->visible;
        for (GRPSYL *gs_p = staff_p->groups_p[v - 1]; gs_p != nullptr; gs_p = gs_p->next) {
            save_if_tagged(gs_p->c, CT_GRPSYL, page, score, gs_p->staffno, feed_p, visible);
            for (int n = 0; n < gs_p->nnotes && gs_p->notelist != nullptr; n++) {
                save_if_tagged(gs_p->notelist[n].c, CT_NOTE, page, score, gs_p->staffno, feed_p,
                               visible);
            }
            save_if_tagged(gs_p->restc, CT_NOTE, page, score, gs_p->staffno, feed_p, visible);
        }
    }
    // Syllables count as visible as voice 3 is, which the store resolves
    // to the staff's (or the score's) setting when the voice has none.
    int visible = vvpath(s, 3, VISIBLE)->visible;
    for (int l = 0; l < staff_p->nsyllists && staff_p->syls_p != nullptr; l++) {
        for (GRPSYL *syl_p = staff_p->syls_p[l]; syl_p != nullptr; syl_p = syl_p->next) {
            save_if_tagged(syl_p->c, CT_GRPSYL, page, score, s, feed_p, visible);
        }
    }
}

// Re-points a coordinate from a bar that ends a score to the next score's
// pseudo bar and works it out again, so its offsets count from there.
void to_pseudo(INPCOORD *c_p, BAR *pseudo_p, const char *file, int line)
{
    float *old_p = c_p->hor_p;
    if (c_p->vert_p == old_p) {
        TAGREF *ref_p = find_tag_ref(c_p->vexpr_p, old_p);
        if (ref_p != nullptr) {
            ref_p->coordlist_p = pseudo_p->c;
        }
        c_p->vert_p = pseudo_p->c;
    }
    TAGREF *ref_p = find_tag_ref(c_p->hexpr_p, old_p);
    if (ref_p != nullptr) {
        ref_p->coordlist_p = pseudo_p->c;
    }
    c_p->hor_p = pseudo_p->c;
    eval_coord(c_p, file, line);
}

// A coordinate counted from a bar at a score's end but lying past that
// score's right end moves to the next score.  The limit is that of the
// bar's own score, wherever in the list the item stands.
void do_pseudo(INPCOORD *c_p, const char *file, int line)
{
    if (c_p->hor_p == nullptr || c_p->hexpr_p == nullptr || c_p->vexpr_p == nullptr) {
        return;
    }
    const COORD_INFO *info_p = find_coord(c_p->hor_p);
    if (info_p == nullptr || (info_p->flags & CT_BAR) == 0 || info_p->pseudo_bar_p == nullptr ||
        info_p->feed_p == nullptr) {
        return;
    }
    if (c_p->hor > score_right_limit(info_p->feed_p)) {
        to_pseudo(c_p, info_p->pseudo_bar_p, file, line);
    }
}

// The place of a page's items: after the entry before its first bar.
// A page not reached yet has none.
MAINLL *insertion_point(const std::vector<MAINLL *> &points, int page)
{
    if (page < 0 || static_cast<std::size_t>(page) >= points.size()) {
        return nullptr;
    }
    return points[static_cast<std::size_t>(page)];
}

// YES when the info is missing or belongs to a built-in tag: such a
// coordinate says nothing about the page.
bool page_free(const COORD_INFO *info_p)
{
    return info_p == nullptr || is_builtin(info_p) == YES;
}

// The print commands of one entry whose tags lie on another page each get
// an entry of their own on that page; an entry left empty goes.
void move_prints(MAINLL *mll_p, const std::vector<MAINLL *> &points, int page)
{
    PRINTDATA **link_pp = &mll_p->u.prhead_p->printdata_p;
    while (*link_pp != nullptr) {
        PRINTDATA *pd_p = *link_pp;
        const COORD_INFO *x_info_p = find_coord(pd_p->location.hor_p);
        const COORD_INFO *y_info_p = find_coord(pd_p->location.vert_p);
        bool x_free = page_free(x_info_p);
        bool y_free = page_free(y_info_p);
        if (x_free && y_free) {
            link_pp = &pd_p->next;
            continue;
        }
        const char *file = pd_p->inputfile != nullptr ? pd_p->inputfile : mll_p->inputfile;
        int line = pd_p->inputlineno > 0 ? pd_p->inputlineno : mll_p->inputlineno;
        if (!x_free && !y_free) {
            coordcheck(x_info_p, y_info_p, file, line);
        }
        const COORD_INFO *info_p = x_free ? y_info_p : x_info_p;
        if (info_p->page == page) {
            link_pp = &pd_p->next;
            continue;
        }
        *link_pp = pd_p->next;
        pd_p->next = nullptr;
        MAINLL *new_p = newMAINLLstruct(S_PRHEAD, line);
        new_p->inputfile = file;
        new_p->u.prhead_p->printdata_p = pd_p;
        move_it(new_p, insertion_point(points, info_p->page), info_p->page);
    }
    if (mll_p->u.prhead_p->printdata_p == nullptr) {
        unlinkMAINLL(mll_p);
    }
}

}  // namespace

void save_coord_info(COORD_INFO *info_p, int coordtype, int page, int score, int staffno,
                     MAINLL *feed_p, int visible)
{
    if (info_p == nullptr) {
        pfatal("invalid coordinate information");
    }
    if ((info_p->flags & coordtype) == 0) {
        pfatal("coordinate type mismatch");
    }
    info_p->page = page;
    info_p->score = score;
    info_p->staffno = static_cast<short>(staffno);
    info_p->feed_p = feed_p;
    if (visible == 0) {
        info_p->flags = static_cast<short>(info_p->flags | CT_INVISIBLE);
    }
}

void gather_coord_info()
{
    debug(32, "gather_coord_info");
    initstructs();
    int page = 1;
    int score = 0;
    MAINLL *feed_p = nullptr;
    COORD_INFO *lastbar_p = nullptr;
    Total_pages = 1;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_SSV:
            asgnssv(mll_p->u.ssv_p);
            break;
        case S_FEED:
            if (mll_p->u.feed_p->pagefeed == YES) {
                page++;
                score = 1;
                Total_pages++;
            } else {
                score++;
            }
            // A feed before a block starts no score of music.
            if (mll_p->next != nullptr && mll_p->next->str == S_CLEFSIG) {
                feed_p = mll_p;
            }
            break;
        case S_CLEFSIG: {
            BAR *pbar_p = mll_p->u.clefsig_p->bar_p;
            if (pbar_p == nullptr) {
                break;
            }
            if (lastbar_p != nullptr) {
                lastbar_p->pseudo_bar_p = pbar_p;
            }
            save_coord_info(add_coord(pbar_p->c, CT_BAR), CT_BAR, page, score, 0, feed_p, YES);
            break;
        }
        case S_STAFF:
            coord_staff(mll_p->u.staff_p, page, score, feed_p);
            break;
        case S_BAR:
            lastbar_p = find_coord(mll_p->u.bar_p->c);
            if (lastbar_p != nullptr) {
                save_coord_info(lastbar_p, CT_BAR, page, score, 0, feed_p, YES);
            }
            break;
        default:
            break;
        }
    }
}

TAGREF *find_tag_ref(EXPR *expr_p, const float *coordlist_p)
{
    // Depth first with a stack of its own: a deep tree cannot exhaust the
    // program's stack.
    std::vector<EXPR *> stack;
    if (expr_p != nullptr) {
        stack.push_back(expr_p);
    }
    while (!stack.empty()) {
        EXPR *e_p = stack.back();
        stack.pop_back();
        if (e_p->op == OP_TAG_REF) {
            if (e_p->tagref != nullptr && e_p->tagref->coordlist_p == coordlist_p) {
                return e_p->tagref;
            }
        } else if ((e_p->op & OP_BINARY) != 0) {
            if (e_p->right != nullptr) {
                stack.push_back(e_p->right);
            }
            if (e_p->left != nullptr) {
                stack.push_back(e_p->left);
            }
        } else if ((e_p->op & OP_UNARY) != 0 && e_p->left != nullptr) {
            stack.push_back(e_p->left);
        }
    }
    return nullptr;
}

void move2pseudo()
{
    // A coordinate worked out again here sees "_win" as the first walk
    // did: the music area of its own page.
    for_each_coord(do_pseudo, true);
}

void split_lines_and_curves()
{
    debug(16, "split_lines_and_curves");
    initstructs();
    // Curve pieces are cut completely where they are made; a second look
    // would find a piece's end at its score's right limit and move it on.
    std::unordered_set<const MAINLL *> pieces;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_SSV:
            asgnssv(mll_p->u.ssv_p);
            break;
        case S_LINE:
            // Pieces of a cut line (input line -1) are final.
            if (mll_p->inputlineno >= 1) {
                fix_inpcoords(mll_p);
                chkline(mll_p);
            }
            break;
        case S_CURVE:
            if (pieces.count(mll_p) == 0) {
                fix_inpcoords(mll_p);
                chkcurve(mll_p, -1.0, &pieces);
            }
            break;
        default:
            break;
        }
        // An entry taken out of the list keeps its link to what followed
        // it, so the walk goes on from there.
    }
}

void move_it(MAINLL *mll_p, MAINLL *insert_p, int page)
{
    unlinkMAINLL(mll_p);
    if (page == 0) {
        // Not drawn.  The entry is not freed: the coordinate table still
        // holds references into its points.
        return;
    }
    if (insert_p == nullptr) {
        l_ufatal(mll_p->inputfile, mll_p->inputlineno, "forward reference to location tag");
    }
    insertMAINLL(mll_p, insert_p);
}

void move2correct_page()
{
    // One place per page, 1 to Total_pages; the table is sized from the
    // count of the survey, so no page number can fall outside it.
    std::vector<MAINLL *> points(static_cast<std::size_t>(Total_pages) + 1, nullptr);
    int page = 1;
    MAINLL *next_p;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = next_p) {
        next_p = mll_p->next;
        switch (mll_p->str) {
        case S_BAR:
            if (static_cast<std::size_t>(page) < points.size() &&
                points[static_cast<std::size_t>(page)] == nullptr) {
                points[static_cast<std::size_t>(page)] = mll_p->prev;
            }
            break;
        case S_FEED:
            if (mll_p->u.feed_p->pagefeed == YES) {
                page++;
            }
            break;
        case S_LINE:
        case S_CURVE: {
            if (mll_p->inputlineno == -1) {
                break;
            }
            const INPCOORD *first_p = nullptr;
            if (mll_p->str == S_LINE) {
                first_p = &mll_p->u.line_p->start;
            } else if (mll_p->u.curve_p->ncoord > 0 && mll_p->u.curve_p->coordlist != nullptr) {
                first_p = &mll_p->u.curve_p->coordlist[0];
            }
            const COORD_INFO *info_p = first_p != nullptr ? find_coord(first_p->hor_p) : nullptr;
            if (info_p != nullptr && info_p->page != page && info_p->flags != CT_BUILTIN) {
                move_it(mll_p, insertion_point(points, info_p->page), info_p->page);
            }
            break;
        }
        case S_PRHEAD:
            move_prints(mll_p, points, page);
            break;
        default:
            break;
        }
    }
}

void fix_locvars()
{
    gather_coord_info();
    eval_all_exprs();
    move2pseudo();
    split_lines_and_curves();
    move2correct_page();
}
