// Page and staff selection: the -p first page, the -o page list and the -s
// staffs and voices, and the printer's questions about which pages to write.
#pragma once

constexpr int PG_LIST = 0;  // write the pages of Page_range
constexpr int PG_ODD = 1;
constexpr int PG_EVEN = 2;
constexpr int PG_ALL = 3;   // no -o

// One range of pages still to write; consumed while printing.
struct PAGE_RANGE {
    short begin = 0;        // next page of the range to write
    short end = 0;          // last page of the range
    PAGE_RANGE *next = nullptr;
};

extern int Pglist_type;
extern PAGE_RANGE *Page_range;
// Number of the page being printed: the driver sets it to the first page's
// number before every print walk, and each new page adds one.  The page
// number escapes of strings print it.
extern short Pagenum;
// Number of the last page of the piece (prune_page_range counts it).
extern int Last_pagenum;
extern short Staff_vis[41];     // [staff 1..40]: 1 when selected by -s
extern short Voice_vis[41][4];  // [staff 1..40][voice 1..3]

// Records the -s selection (list NULL: everything visible).
void vis_staffs(const char *list);
// The -p number when positive, else the last firstpage set before the music.
int get_first_page(int pagenum);
// Reads the -o list (NULL: all pages).
void set_pagelist(const char *list, int firstpage);
// Counts the pages of the output and drops ranges beyond the last one.
void prune_page_range(int firstpage);
// 1 when the page is to be written; consumes the page list.
int onpagelist(int pagenum);
// 1 when no page after the current one will be written.
int last_page();
