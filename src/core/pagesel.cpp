// Page and staff selection from -p, -o and -s, page counting after layout,
// and the printer's questions about which pages to write.
#include "core/pagesel.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/errors.h"
#include "core/mainll.h"
#include "core/options.h"
#include "core/atend.h"
#include "core/ssv.h"

int Pglist_type = PG_ALL;
PAGE_RANGE *Page_range = nullptr;
short Pagenum = 1;
int Last_pagenum = 1;
short Staff_vis[41];
short Voice_vis[41][4];

namespace {

constexpr int MAX_VIS_STAFF = 40;

// A decimal number at *s_p (0 when there is none), moving past it; large
// values saturate so that they are simply out of range.
int read_number(const char **s_p)
{
    const char *s = *s_p;
    int v = 0;
    while (isdigit(static_cast<unsigned char>(*s))) {
        if (v < 100000) {
            v = v * 10 + (*s - '0');
        }
        s++;
    }
    *s_p = s;
    return v;
}

void vis_error(const char *desk_msg, const char *plain_msg)
{
    if (Qevdesk) {
        l_yyerror(nullptr, -1, "%s", desk_msg);
    } else {
        l_yyerror(nullptr, -1, "%s", plain_msg);
    }
}

// A page number of the -o list: present, 1..32767 (it is kept in 16 bits).
bool read_page(const char **s_p, int *page_p)
{
    char *end_p;
    errno = 0;
    long v = strtol(*s_p, &end_p, 10);
    if (end_p == *s_p) {
        return false;
    }
    *s_p = end_p;
    if (errno == ERANGE || v < 1 || v > SHRT_MAX) {
        return false;
    }
    *page_p = static_cast<int>(v);
    return true;
}

const char *skip_white(const char *s)
{
    while (isspace(static_cast<unsigned char>(*s))) {
        s++;
    }
    return s;
}

}  // namespace

void vis_staffs(const char *list)
{
    if (list == nullptr) {
        for (int s = 1; s <= MAX_VIS_STAFF; s++) {
            Staff_vis[s] = 1;
            for (int v = 1; v <= 3; v++) {
                Voice_vis[s][v] = 1;
            }
        }
        return;
    }
    memset(Staff_vis, 0, sizeof(Staff_vis));
    memset(Voice_vis, 0, sizeof(Voice_vis));

    const char *s = list;
    while (*s != '\0') {
        int first = read_number(&s);
        int last = first;
        if (*s == '-') {
            s++;
            last = read_number(&s);
        }
        if (first < 1 || first > MAX_VIS_STAFF || last < 1 || last > MAX_VIS_STAFF ||
            last < first) {
            if (Qevdesk) {
                l_yyerror(nullptr, -1, "Run > Set Options > Staffs to display/play: value is invalid.");
            } else {
                l_yyerror(nullptr, -1, "invalid argument for %cs option (staffs to make visible)", Optch);
            }
            return;
        }
        int voice = 0;
        if (*s == 'v') {
            s++;
            if (*s < '1' || *s > '3') {
                vis_error("Run > Set Options > Staffs to display/play: voice qualifier must be 1, 2, or 3.",
                          "voice qualifier for -s option must be 1, 2, or 3");
                return;
            }
            voice = *s - '0';
            s++;
            if (*s != '\0' && *s != ',') {
                vis_error("Run > Set Options > Staffs to display/play: invalid voice qualifier. (Maybe missing comma?)",
                          "invalid voice qualifier for -s option (missing comma?)");
                return;
            }
        }
        for (int staff = first; staff <= last; staff++) {
            Staff_vis[staff] = 1;
            if (voice != 0) {
                Voice_vis[staff][voice] = 1;
            } else {
                for (int v = 1; v <= 3; v++) {
                    Voice_vis[staff][v] = 1;
                }
            }
        }
        if (*s == ',') {
            s++;
        }
    }
}

int get_first_page(int pagenum)
{
    if (pagenum > 0) {
        return pagenum;
    }
    int result = 1;
    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_STAFF) {
            break;
        }
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            if (Score.firstpage != 0) {
                result = Score.firstpage;
            }
        }
    }
    return result;
}

void set_pagelist(const char *list, int firstpage)
{
    if (list == nullptr) {
        Pglist_type = PG_ALL;
        return;
    }
    if (strcmp(list, "odd") == 0) {
        Pglist_type = PG_ODD;
        return;
    }
    if (strcmp(list, "even") == 0) {
        Pglist_type = PG_EVEN;
        return;
    }
    Pglist_type = PG_LIST;

    PAGE_RANGE **tail_p_p = &Page_range;
    while (*tail_p_p != nullptr) {
        tail_p_p = &(*tail_p_p)->next;
    }
    // Reading stops at the first item that does not fit; only an item cut
    // off by the end of the text (such as a final "7-") goes without a word.
    const char *s = list;
    bool invalid = false;
    while (*s != '\0') {
        s = skip_white(s);
        if (*s == '\0') {
            break;  // blanks only: nothing more to read
        }
        int first, last;
        if (!read_page(&s, &first) || first < firstpage) {
            invalid = true;
            break;
        }
        s = skip_white(s);
        last = first;
        if (*s == '-') {
            s = skip_white(s + 1);
            if (*s == '\0') {
                break;
            }
            if (!read_page(&s, &last) || last < first) {
                invalid = true;
                break;
            }
            s = skip_white(s);
        }
        if (*s == ',') {
            s++;
        } else if (*s != '\0') {
            invalid = true;
            break;
        }
        PAGE_RANGE *range_p = new (std::nothrow) PAGE_RANGE{};
        if (range_p == nullptr) {
            l_no_mem(__FILE__, __LINE__);
        }
        range_p->begin = static_cast<short>(first);
        range_p->end = static_cast<short>(last);
        *tail_p_p = range_p;
        tail_p_p = &range_p->next;
    }
    if (invalid) {
        if (Qevdesk) {
            l_yyerror(nullptr, -1, "Run > Set Options > Pages to display: value is invalid.");
        } else {
            l_yyerror(nullptr, -1, "argument for -o (list of pages to display) is invalid");
        }
    }
}

void prune_page_range(int firstpage)
{
    Last_pagenum = firstpage;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_FEED && mll_p->u.feed_p->pagefeed) {
            Last_pagenum++;
        }
    }

    if (Atend_info.separate_page && Atend_info.grids_used > 0) {
        // The FEED that begins the first page of grids is a page feed and
        // counted above; only the pages of grids after it are added.
        int page = Last_pagenum;
        int side = (page % 2 == firstpage % 2) ? Firstpageside : 3 - Firstpageside;
        int placed = 0;
        for (;;) {
            int rows = side == 1 ? Atend_info.rows_per_leftpage : Atend_info.rows_per_rightpage;
            int per_page = Atend_info.grids_per_row * rows;
            // A page always holds at least one grid, so the count ends.
            placed += per_page > 0 ? per_page : 1;
            if (placed >= Atend_info.grids_used) {
                break;
            }
            Last_pagenum++;
            side = 3 - side;
        }
    }
    // The page being printed is numbered in 16 bits: a page beyond the
    // largest number would be printed as a negative one.
    if (Last_pagenum > SHRT_MAX) {
        ufatal("too many pages: the last page would be number %d, beyond the largest page number, %d",
               Last_pagenum, SHRT_MAX);
    }

    if (Pglist_type != PG_LIST) {
        return;
    }
    bool changed = false;
    PAGE_RANGE **range_p_p = &Page_range;
    while (*range_p_p != nullptr) {
        PAGE_RANGE *range_p = *range_p_p;
        if (range_p->begin > Last_pagenum) {
            *range_p_p = range_p->next;
            changed = true;
            continue;
        }
        if (range_p->end > Last_pagenum) {
            range_p->end = static_cast<short>(Last_pagenum);
            changed = true;
        }
        range_p_p = &range_p->next;
    }
    if (changed) {
        l_warning(nullptr, -1, "-o list included one or more pages that don't exist");
    }
}

int onpagelist(int pagenum)
{
    switch (Pglist_type) {
    case PG_ODD:
        return pagenum % 2 != 0 ? 1 : 0;
    case PG_EVEN:
        return pagenum % 2 == 0 ? 1 : 0;
    case PG_ALL:
        return 1;
    default:
        break;
    }
    if (Page_range == nullptr || pagenum != Page_range->begin) {
        return 0;
    }
    // Compared before advancing, so a range ending at the largest page
    // number cannot wrap around.
    if (Page_range->begin >= Page_range->end) {
        PAGE_RANGE *used_p = Page_range;
        Page_range = used_p->next;
        delete used_p;
    } else {
        Page_range->begin++;
    }
    return 1;
}

int last_page()
{
    if (Pglist_type == PG_LIST && Page_range == nullptr) {
        return 1;
    }
    return Pagenum == Last_pagenum ? 1 : 0;
}
