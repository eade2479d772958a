// Scores onto pages.  Pages are filled greedily from the top, one score
// after another; the height left over on a page goes first to the pads
// (the white space between the items of neighbouring scores and next to
// the header and footer), then to the separations between scores, each up
// to its maximum; what is still left stays at the bottom.  Then every
// relative y of the page's records becomes a page y.
#include "vlayout/posscores.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/pending.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "hlayout/ssvsnap.h"
#include "music/bar.h"
#include "vlayout/absvert.h"
#include "vlayout/gridsatend.h"

namespace {

constexpr double STEPSIZE = 1.0 / 24.0;

double page_height() { return Score.pageheight / Score.scale; }
double min_scoresep() { return Score.minscsep * STEPSIZE; }
double max_scoresep() { return Score.maxscsep * STEPSIZE; }
double min_scorepad() { return Score.minscpad * STEPSIZE; }
double max_scorepad() { return Score.maxscpad * STEPSIZE; }

// Height of the slashes printed between scores.
double slash_height() { return Score.staffscale * 25.0 / 72.0; }

double block_height(const BLOCKHEAD *block_p) { return block_p != nullptr ? block_p->height : 0.0; }

// The clef a staff prints at a score start, NOCLEF when it prints none.
int shown_clef(int staffno)
{
    if (svpath(staffno, STAFFLINES)->showclef != 1) {
        return NOCLEF;
    }
    return svpath(staffno, CLEF)->clef;
}

double staff_scale(int staffno) { return svpath(staffno, STAFFSCALE)->staffscale; }

bool next_is(const MAINLL *mll_p, int str) { return mll_p->next != nullptr && mll_p->next->str == str; }

// Stores one page y; a y that is not a finite number is a bug of the
// layout, reported with the record it belongs to rather than written out.
void set_y(float *field_p, double y, const char *file, int line, const char *what)
{
    if (!std::isfinite(y)) {
        l_pfatal(file, line, "page y of %s is not a finite number", what);
    }
    *field_p = static_cast<float>(y);
}

// North, middle and south of an array: `base` plus its relative values.
void set_abs3(float *c, double base, const char *file, int line, const char *what)
{
    set_y(&c[AN], base + c[RN], file, line, what);
    set_y(&c[AY], base + c[RY], file, line, what);
    set_y(&c[AS], base + c[RS], file, line, what);
}

// The working arrays of one page, indexed by score: sep[i] and maxsep[i]
// for the gap above score i (1 .. k-1), pad[i] and maxpad[i] for the white
// space above score i (0 .. k, k being the space above the footer).
struct PAGEARRAYS {
    std::vector<double> sep, maxsep, pad, maxpad;

    void clear()
    {
        sep.clear();
        maxsep.clear();
        pad.clear();
        maxpad.clear();
    }
    // Makes index i usable in all four.
    void reach(size_t i)
    {
        if (sep.size() <= i) {
            sep.resize(i + 1, 0.0);
            maxsep.resize(i + 1, 0.0);
            pad.resize(i + 1, 0.0);
            maxpad.resize(i + 1, 0.0);
        }
    }
};

// Shares `remheight` out over val[first..last], the smallest values first
// and each up to its ceiling; `also` (may be NULL) grows with val.  Every
// round fills a value, makes two values meet or uses the rest, so the
// number of rounds is bounded by the number of values; the bound stops a
// round that rounding keeps from making progress.
void share_out(std::vector<double> &val, const std::vector<double> &ceiling,
               std::vector<double> *also_p, int first, int last, double &remheight)
{
    if (last < first) {
        return;
    }
    std::vector<char> full(val.size(), 0);
    int rounds = 4 * (last - first + 1) + 16;
    while (remheight > 0.001 && rounds-- > 0) {
        bool any = false;
        for (int i = first; i <= last; i++) {
            full[i] = val[i] >= ceiling[i] - 0.001;
            any = any || !full[i];
        }
        if (!any) {
            break;
        }
        double smallest = 1000.0;
        for (int i = first; i <= last; i++) {
            if (!full[i] && val[i] < smallest) {
                smallest = val[i];
            }
        }
        int count = 0;
        double next = 1000.0;
        double limit_ceiling = 1000.0;
        for (int i = first; i <= last; i++) {
            if (full[i]) {
                continue;
            }
            limit_ceiling = std::min(limit_ceiling, ceiling[i]);
            if (val[i] == smallest) {
                count++;
            } else {
                next = std::min(next, val[i]);
            }
        }
        double limit = std::min(next, limit_ceiling);
        double share = std::min(remheight / count, limit - smallest);
        for (int i = first; i <= last; i++) {
            if (!full[i] && val[i] == smallest) {
                val[i] += share;
                if (also_p != nullptr) {
                    (*also_p)[i] += share;
                }
            }
        }
        remheight -= count * share;
    }
}

// Where the slashes between this score and the one above go, relative to
// the score's c[AY] (the top line of the previous score's last staff is
// prev_bottom, the FEED's c[AY] is y).
void place_slashes(FEED *feed_p, double y, double prev_bottom, int prev_clef, double prev_scale)
{
    int fv = feed_p->firstvis;
    double hs = halfstaffhi(fv);
    double h = slash_height();
    double low = hs + clefspace(NOCLEF, 1.0, shown_clef(fv), staff_scale(fv),
                                Score.measnum == 10001 ? 1 : 0);
    double d = prev_bottom - y;
    double high = d - clefspace(prev_clef, prev_scale, NOCLEF, 1.0, 0);
    double top = (d + hs) / 2.0 + h / 2.0;
    if (top > high) {
        top = high;
    } else if (top - h < low) {
        top = low + h;
    }
    feed_p->slash_y = static_cast<float>(top - Score.staffscale * (1.0 / 72.0) / 2.0);
}

// Lays out one page: shares the leftover height out and makes every y of
// the page's records absolute.  The store must stand as at first_p; it is
// left as at the FEED after the page (or the list end).
void abspage(MAINLL *first_p, PAGEARRAYS &arr, int totscores, double remheight, double y_start)
{
    debug(32, "abspage file=%s line=%d totscores=%d remheight=%f y_start=%f", mll_file(first_p),
          first_p->inputlineno, totscores, remheight, y_start);
    arr.reach(static_cast<size_t>(totscores));

    share_out(arr.pad, arr.maxpad, &arr.sep, 0, totscores, remheight);
    share_out(arr.sep, arr.maxsep, nullptr, 1, totscores - 1, remheight);

    double y = y_start - arr.pad[0];
    double prev_bottom = 0.0;
    int prev_clef = NOCLEF;
    double prev_scale = 1.0;
    int scores = 0;
    MAINLL *feed_mll_p = nullptr;

    for (MAINLL *mll_p = first_p; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_SSV:
            asgnssv(mll_p->u.ssv_p);
            break;
        case S_FEED: {
            if (scores >= totscores) {
                return;
            }
            FEED *feed_p = mll_p->u.feed_p;
            int i = scores++;
            feed_mll_p = mll_p;
            int fv = feed_p->firstvis;
            if (mll_p == first_p && next_is(mll_p, S_CLEFSIG)) {
                y = y - feed_p->c[RN] + staffvertspace(fv) / 2.0;
            }
            if (mll_p->next == nullptr) {
                break;
            }
            if (next_is(mll_p, S_BLOCKHEAD)) {
                y -= feed_p->c[RN];
            } else {
                y -= staffvertspace(fv) / 2.0;
            }
            const char *file = mll_file(mll_p);
            set_y(&feed_p->c[AN], feed_p->c[RN] + y, file, mll_p->inputlineno, "score");
            set_y(&feed_p->c[AY], y, file, mll_p->inputlineno, "score");
            set_y(&feed_p->c[AS], feed_p->c[RS] + y, file, mll_p->inputlineno, "score");
            if (feed_p->slash_y != 0.0f) {
                place_slashes(feed_p, y, prev_bottom, prev_clef, prev_scale);
            }
            if (i < totscores - 1) {
                y = feed_p->c[AS] + feed_p->below_last - arr.sep[i + 1];
            }
            if (next_is(mll_p, S_CLEFSIG)) {
                prev_clef = shown_clef(feed_p->lastvis);
                prev_scale = staff_scale(feed_p->lastvis);
            }
            break;
        }
        case S_CHHEAD:
            if (feed_mll_p != nullptr) {
                const FEED *feed_p = feed_mll_p->u.feed_p;
                for (CHORD *ch_p = mll_p->u.chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
                    set_y(&ch_p->c[AN], feed_p->c[AN], mll_file(mll_p), mll_p->inputlineno, "chord");
                    set_y(&ch_p->c[AY], feed_p->c[AY], mll_file(mll_p), mll_p->inputlineno, "chord");
                    set_y(&ch_p->c[AS], feed_p->c[AS], mll_file(mll_p), mll_p->inputlineno, "chord");
                }
            }
            break;
        case S_BAR: {
            for (TIMEDSSV *t_p = mll_p->u.bar_p->timedssv; t_p != nullptr; t_p = t_p->next) {
                asgnssv(&t_p->ssv);
            }
            if (feed_mll_p == nullptr) {
                break;
            }
            const FEED *feed_p = feed_mll_p->u.feed_p;
            BAR *bar_p = mll_p->u.bar_p;
            const char *file = mll_file(mll_p);
            set_y(&bar_p->c[AN], feed_p->c[AY] + halfstaffhi(feed_p->firstvis), file,
                  mll_p->inputlineno, "bar");
            set_y(&bar_p->c[AY], feed_p->c[AY], file, mll_p->inputlineno, "bar");
            set_y(&bar_p->c[AS], feed_p->c[AS] + feed_p->below_last, file, mll_p->inputlineno,
                  "bar");
            break;
        }
        case S_CLEFSIG: {
            BAR *bar_p = mll_p->u.clefsig_p->bar_p;
            if (bar_p == nullptr || feed_mll_p == nullptr) {
                break;
            }
            const FEED *feed_p = feed_mll_p->u.feed_p;
            const char *file = mll_file(mll_p);
            set_y(&bar_p->c[AN], feed_p->c[AY] + halfstaffhi(feed_p->firstvis), file,
                  mll_p->inputlineno, "pseudo bar");
            set_y(&bar_p->c[AY], feed_p->c[AY], file, mll_p->inputlineno, "pseudo bar");
            set_y(&bar_p->c[AS],
                  feed_p->c[AS] + feed_p->below_last - halfstaffhi(feed_p->lastvis), file,
                  mll_p->inputlineno, "pseudo bar");
            break;
        }
        case S_STAFF: {
            STAFF *staff_p = mll_p->u.staff_p;
            if (staff_p->visible == 1 && feed_mll_p != nullptr) {
                absstaff(feed_mll_p, mll_p);
                prev_bottom = staff_p->c[AY] - halfstaffhi(staff_p->staffno);
            }
            break;
        }
        default:
            break;
        }
    }
}

// The page being filled.
struct OPENPAGE {
    bool open = false;
    MAINLL *first_p = nullptr;      // the page's first FEED
    FEED *last_p = nullptr;         // its last score so far
    int nscores = 0;
    double remaining = 0.0;         // inches still free
    double y_start = 0.0;           // top of the music area
    double footroom = 0.0;          // footer and bottom block heights
    std::shared_ptr<SSVSNAP> snap_p;  // the store at first_p
    PAGEARRAYS arr;
};

// The blocks remembered for later pages, from the last page start that
// named them.
struct LATERBLOCKS {
    BLOCKHEAD *top2_l = nullptr, *top2_r = nullptr, *bot2_l = nullptr, *bot2_r = nullptr;
};

void fill_empty(BLOCKHEAD *&field, BLOCKHEAD *from)
{
    if (field == nullptr) {
        field = from;
    }
}

void remember_set(BLOCKHEAD *&remembered, BLOCKHEAD *given)
{
    if (given != nullptr) {
        remembered = given;
    }
}

// Closes the page: the pad above the footer, then the page's layout.  The
// store goes back to the page start for it and ends where the walk stood.
void close_page(OPENPAGE &page)
{
    int k = page.nscores;
    page.arr.reach(static_cast<size_t>(k));
    bool foot = page.footroom > 0.0;
    page.arr.pad[k] = foot ? min_scorepad() : 0.0;
    page.arr.maxpad[k] = foot ? max_scorepad() : 0.0;
    put_ssvsnap(page.snap_p);
    abspage(page.first_p, page.arr, k, page.remaining, page.y_start);
    page.open = false;
    page.snap_p.reset();
}

}  // namespace

void absstaff(MAINLL *feed_p, MAINLL *staff_mll_p)
{
    STAFF *staff_p = staff_mll_p->u.staff_p;
    const GRPSYL *first_p = staff_p->groups_p[0];
    debug(32, "absstaff file=%s line=%d",
          first_p != nullptr && first_p->inputfile != nullptr ? first_p->inputfile : "(none)",
          first_p != nullptr ? first_p->inputlineno : -1);

    double feed_y = feed_p->u.feed_p->c[AY];
    const char *sfile = mll_file(staff_mll_p);
    int sline = staff_mll_p->inputlineno;
    set_y(&staff_p->c[AN], feed_y + staff_p->c[RN], sfile, sline, "staff");
    set_y(&staff_p->c[AY], feed_y + staff_p->c[RY], sfile, sline, "staff");
    set_y(&staff_p->c[AS], feed_y + staff_p->c[RS], sfile, sline, "staff");
    double base = staff_p->c[AY];

    for (GRPSYL *voice_p : staff_p->groups_p) {
        for (GRPSYL *gs_p = voice_p; gs_p != nullptr; gs_p = gs_p->next) {
            set_abs3(gs_p->c, base, gs_p->inputfile, gs_p->inputlineno, "group");
            if (gs_p->grpcont == NOTES && gs_p->notelist != nullptr) {
                for (int n = 0; n < gs_p->nnotes; n++) {
                    if (gs_p->notelist[n].c != nullptr) {
                        set_abs3(gs_p->notelist[n].c, base, gs_p->inputfile, gs_p->inputlineno,
                                 "note");
                    }
                }
            } else if (gs_p->grpcont == REST && gs_p->restc != nullptr) {
                set_abs3(gs_p->restc, base, gs_p->inputfile, gs_p->inputlineno, "rest");
            }
        }
    }

    for (int l = 0; l < staff_p->nsyllists && staff_p->syls_p != nullptr; l++) {
        for (GRPSYL *syl_p = staff_p->syls_p[l]; syl_p != nullptr; syl_p = syl_p->next) {
            set_abs3(syl_p->c, base, syl_p->inputfile, syl_p->inputlineno, "syllable");
        }
    }

    for (STUFF *st_p = staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
        set_abs3(st_p->c, base, st_p->inputfile, st_p->inputlineno, "stuff");
        int t = st_p->stuff_type;
        if (t == ST_PHRASE || t == ST_TIESLUR || t == ST_TABSLUR || t == ST_BEND) {
            for (CRVLIST *pt_p = st_p->crvlist_p; pt_p != nullptr; pt_p = pt_p->next) {
                set_y(&pt_p->y, pt_p->y + base, st_p->inputfile, st_p->inputlineno,
                      "curve point");
            }
        }
    }
}

void posscores()
{
    debug(16, "posscores");
    initstructs();

    OPENPAGE page;
    LATERBLOCKS later;
    bool first_score = true;
    int pagenum = 1;
    int measnum = has_pickup() ? 0 : 1;
    int prev_clef = NOCLEF;
    double prev_scale = 1.0;
    MAINLL *prev_page_first_p = nullptr;

    // The clef and scale the next score's first staff must clear.
    auto remember_clef = [&](MAINLL *mll_p) {
        if (next_is(mll_p, S_BLOCKHEAD)) {
            prev_clef = NOCLEF;
            prev_scale = 1.0;
        } else {
            int lv = mll_p->u.feed_p->lastvis;
            prev_clef = shown_clef(lv);
            prev_scale = staff_scale(lv);
        }
    };

    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str == S_BAR) {
            for (TIMEDSSV *t_p = mll_p->u.bar_p->timedssv; t_p != nullptr; t_p = t_p->next) {
                asgnssv(&t_p->ssv);
            }
            measnum += measnumdelta(mll_p);
            continue;
        }
        if (mll_p->str != S_FEED || mll_p->next == nullptr) {
            continue;
        }

        FEED *feed_p = mll_p->u.feed_p;
        if (first_score && feed_p->pagefeed == 1) {
            pagenum = 2;
        }
        int side = page2side(pagenum);
        bool block = next_is(mll_p, S_BLOCKHEAD);
        double height = feed_p->c[RN] - feed_p->c[RS];
        int fv = feed_p->firstvis;

        if (page.open) {
            FEED *last_p = page.last_p;
            double prot, room;
            if (block) {
                prot = last_p->below_last;
                room = clefspace(prev_clef, prev_scale, NOCLEF, 1.0, 0);
            } else {
                prot = feed_p->c[RN] - staffvertspace(fv) / 2.0 + last_p->below_last;
                room = clefspace(prev_clef, prev_scale, shown_clef(fv), staff_scale(fv),
                                 Score.measnum == 10001 ? measnum : 0);
                if (Score.slashesbetween == 1 && prev_clef != NOCLEF) {
                    room += slash_height();
                    feed_p->slash_y = -1.0f;
                }
            }
            double sepmin = std::max(min_scoresep(), room);
            double pad = sepmin - min_scorepad() > prot ? sepmin - prot : min_scorepad();
            int k = page.nscores;
            if (page.remaining >= pad + height && k < Score.maxscores && feed_p->pagefeed == 0) {
                page.remaining -= pad + height;
                page.arr.reach(static_cast<size_t>(k));
                page.arr.sep[k] = prot + pad;
                page.arr.maxsep[k] = max_scoresep();
                page.arr.pad[k] = pad;
                page.arr.maxpad[k] = max_scorepad();
                page.nscores++;
                page.last_p = feed_p;
                remember_clef(mll_p);
                continue;
            }
            // F starts the next page: the one filled so far is done.  Its
            // layout walks to F again, so the store stands at F after it.
            prev_page_first_p = page.first_p;
            close_page(page);
        }

        // F opens a page.
        bool left = side == 1;
        const BLOCKHEAD *header_p, *footer_p;
        if (pagenum == 1) {
            header_p = left ? &Leftheader : &Rightheader;
            footer_p = left ? &Leftfooter : &Rightfooter;
        } else {
            header_p = left ? &Leftheader2 : &Rightheader2;
            footer_p = left ? &Leftfooter2 : &Rightfooter2;
        }
        if (!first_score) {
            feed_p->pagefeed = 1;
        }
        feed_p->slash_y = 0.0f;

        fill_empty(feed_p->top_l, feed_p->top);
        fill_empty(feed_p->top_r, feed_p->top);
        fill_empty(feed_p->bot_l, feed_p->bot);
        fill_empty(feed_p->bot_r, feed_p->bot);
        fill_empty(feed_p->top2_l, feed_p->top2);
        fill_empty(feed_p->top2_r, feed_p->top2);
        fill_empty(feed_p->bot2_l, feed_p->bot2);
        fill_empty(feed_p->bot2_r, feed_p->bot2);
        remember_set(later.top2_l, feed_p->top2_l);
        remember_set(later.top2_r, feed_p->top2_r);
        remember_set(later.bot2_l, feed_p->bot2_l);
        remember_set(later.bot2_r, feed_p->bot2_r);
        if (!first_score) {
            fill_empty(feed_p->top_l, later.top2_l);
            fill_empty(feed_p->top_r, later.top2_r);
            fill_empty(feed_p->bot_l, later.bot2_l);
            fill_empty(feed_p->bot_r, later.bot2_r);
        }
        feed_p->top = left ? feed_p->top_l : feed_p->top_r;
        feed_p->bot = left ? feed_p->bot_l : feed_p->bot_r;

        double headroom = header_p->height + block_height(feed_p->top);
        double footroom = footer_p->height + block_height(feed_p->bot);
        double avail = page_height() - Score.topmargin / Score.scale -
                       Score.botmargin / Score.scale - headroom - footroom;
        double y_start = page_height() - Score.topmargin / Score.scale - headroom;
        feed_p->music_top = static_cast<float>(y_start);
        feed_p->music_bot = static_cast<float>(y_start - avail);
        if (headroom > 0.0) {
            avail -= min_scorepad();
        }
        if (footroom > 0.0) {
            avail -= min_scorepad();
        }

        if (block) {
            double room = clefspace(NOCLEF, 1.0, NOCLEF, 1.0, 0);
            feed_p->c[RN] = static_cast<float>(feed_p->c[RN] + room);
            height += room;
        } else {
            int mn = Score.measnum == 10001 && !first_score ? measnum : 0;
            double room = clefspace(NOCLEF, 1.0, shown_clef(fv), staff_scale(fv), mn);
            double over = room - (feed_p->c[RN] - staffvertspace(fv) / 2.0);
            if (over > 0.0) {
                feed_p->c[RN] = static_cast<float>(feed_p->c[RN] + over);
                height += over;
            }
        }

        if (height > avail) {
            if (Score.units == 0) {
                ufatal("score is too high (%.2f inches) to fit on one page (limit %.2f)",
                       height * Score.scale, avail * Score.scale);
            }
            ufatal("score is too high (%.2f cm) to fit on one page (limit %.2f)",
                   height * Score.scale * 2.54, avail * Score.scale * 2.54);
        }

        page.open = true;
        page.first_p = mll_p;
        page.last_p = feed_p;
        page.nscores = 1;
        page.remaining = avail - height;
        page.y_start = y_start;
        page.footroom = footroom;
        page.snap_p = take_ssvsnap();
        page.arr.clear();
        page.arr.reach(1);
        page.arr.pad[0] = headroom > 0.0 ? min_scorepad() : 0.0;
        page.arr.maxpad[0] = headroom > 0.0 ? max_scorepad() : 0.0;
        first_score = false;
        pagenum++;
        remember_clef(mll_p);
    }

    if (!page.open) {
        return;
    }

    // A page with nothing on it (a trailing new page) is where the chord
    // grids printed at the end would go.
    MAINLL *gridsfeed_p = nullptr;
    MAINLL *lastmusic_p = page.first_p;
    if (!next_is(page.first_p, S_CLEFSIG) && !next_is(page.first_p, S_BLOCKHEAD)) {
        gridsfeed_p = page.first_p;
        lastmusic_p = prev_page_first_p;
    }
    if (Atend_info.grids_used > 0) {
        if (gridsfeed_p == nullptr) {
            MAINLL *m_p = Mainlltc_p;
            while (m_p != nullptr &&
                   (m_p->str == S_LINE || m_p->str == S_CURVE || m_p->str == S_PRHEAD)) {
                m_p = m_p->prev;
            }
            if (m_p != nullptr && m_p->str == S_FEED) {
                gridsfeed_p = m_p;
            } else {
                gridsfeed_p = newMAINLLstruct(S_FEED, -1);
                insertMAINLL(gridsfeed_p, Mainlltc_p);
                FEED *g_p = gridsfeed_p->u.feed_p;
                g_p->top_l = g_p->top2_l = later.top2_l;
                g_p->top_r = g_p->top2_r = later.top2_r;
                g_p->bot_l = g_p->bot2_l = later.bot2_l;
                g_p->bot_r = g_p->bot2_r = later.bot2_r;
            }
        } else {
            FEED *g_p = gridsfeed_p->u.feed_p;
            fill_empty(g_p->top2_l, later.top2_l);
            fill_empty(g_p->top2_r, later.top2_r);
            fill_empty(g_p->bot2_l, later.bot2_l);
            fill_empty(g_p->bot2_r, later.bot2_r);
            fill_empty(g_p->top_l, g_p->top2_l);
            fill_empty(g_p->top_r, g_p->top2_r);
            fill_empty(g_p->bot_l, g_p->bot2_l);
            fill_empty(g_p->bot_r, g_p->bot2_r);
        }
        double used = grids_atend(page.remaining - min_scorepad(), pagenum, lastmusic_p,
                                  gridsfeed_p);
        if (used > 0.0) {
            page.remaining -= used + min_scorepad();
        }
    }
    close_page(page);
}
