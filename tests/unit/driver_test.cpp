// The driver's services: derived output names, the failed-output check,
// and page and staff selection.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/driver.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/options.h"
#include "core/pagesel.h"
#include "core/atend.h"
#include "core/pending.h"
#include "core/place.h"
#include "core/ssv.h"
#include "input/lex.h"

namespace {

// Only a suffix at the very end is replaced, and only when its letters are all lower or all upper
// case. An upper-case .QEV also turns the new suffix to upper case. Mixed case, as in piece.Qev,
// counts as part of the name, so the new suffix is appended.
TEST(DeriveFileName, Table)
{
    struct {
        const char *input, *suffix, *result;
    } cases[] = {
        {"piece.qev", ".ps", "piece.ps"},
        {"piece.qev", ".mid", "piece.mid"},
        {"PIECE.QEV", ".ps", "PIECE.PS"},
        {"PIECE.QEV", ".mid", "PIECE.MID"},
        {"piece.Qev", ".ps", "piece.Qev.ps"},
        {"piece", ".mid", "piece.mid"},
        {"stdin", ".ps", "stdin.ps"},
        {".qev", ".ps", ".ps"},
        {"dir.qev/x", ".ps", "dir.qev/x.ps"},
        {"qev", ".ps", "qev.ps"},
    };
    // derive_file_name() takes the input name from the global Curr_filename, so each row sets it
    // before the call and the old pointer goes back at the end.
    const char *saved = Curr_filename;
    for (const auto &c : cases) {
        Curr_filename = c.input;
        char *got = derive_file_name(c.suffix);
        EXPECT_STREQ(got, c.result) << c.input;
        // The name comes back as a new[] array that the caller owns.
        delete[] got;
    }
    Curr_filename = saved;
}

// With an upper-case input name, a suffix the function doesn't know ends the process. EXPECT_DEATH
// makes the call in a child process, so the test program itself goes on.
TEST(DeriveFileNameDeathTest, UnknownSuffixForUpperCase)
{
    Curr_filename = "X.QEV";
    EXPECT_DEATH(derive_file_name(".txt"),
                 "derive_file_name\\(\\) called with unknown suffix '.txt'");
}

// Runs `qev -l` with standard output on a full device.
void license_to_full_device()
{
    setenv("QEVQUIET", "1", 1);
    // Every write to /dev/full fails with "No space left on device". Status 99 keeps a failed
    // reopen apart from the status 1 the test expects.
    if (freopen("/dev/full", "w", stdout) == nullptr) {
        exit(99);
    }
    char prog[] = "qev";
    char opt[] = "-l";
    char *argv[] = {prog, opt, nullptr};
    // Zero makes glibc's getopt start afresh, whatever options were scanned earlier in this
    // process.
    optind = 0;
    qev_main(2, argv);
}

// Standard output is buffered, so the failure may not show until a flush. The pattern is anchored
// at both ends: the message must be all that reaches standard error.
TEST(DriverDeathTest, FailedOutputWriteIsFatal)
{
    // A full device must not end with status 0 and a truncated output.
    EXPECT_EXIT(license_to_full_device(), testing::ExitedWithCode(1),
                "^\n! Fatal user error: can't write output to 'standard output': "
                "No space left on device\n$");
}

// ---- -s ----

class Selection : public ::testing::Test {
protected:
    // These globals outlive a test, so each one starts with no errors, the command-line wording of
    // messages, warnings on and no page list.
    void SetUp() override
    {
        Errorcount = 0;
        Qevdesk = 0;
        Score.warn = 1;
        Pglist_type = PG_ALL;
        Page_range = nullptr;
    }
};

TEST_F(Selection, StaffsAndVoices)
{
    // A voice qualifier covers its whole range: 2-3v1 shows voice 1 alone on staffs 2 and 3. Staff
    // 5 has no qualifier and gets all three voices.
    vis_staffs("2-3v1,5");
    EXPECT_EQ(Errorcount, 0);
    for (int s = 1; s <= 40; s++) {
        bool shown = s == 2 || s == 3 || s == 5;
        EXPECT_EQ(Staff_vis[s], shown ? 1 : 0) << s;
    }
    EXPECT_EQ(Voice_vis[2][1], 1);
    EXPECT_EQ(Voice_vis[2][2], 0);
    EXPECT_EQ(Voice_vis[3][3], 0);
    EXPECT_EQ(Voice_vis[5][1] + Voice_vis[5][2] + Voice_vis[5][3], 3);

    // A null list selects every staff and voice. The next call replaces that selection rather than
    // adding to it, so staff 2 is off again after "1,".
    vis_staffs(nullptr);
    EXPECT_EQ(Staff_vis[40], 1);
    EXPECT_EQ(Voice_vis[40][3], 1);

    vis_staffs("1,");  // a trailing comma is accepted
    EXPECT_EQ(Errorcount, 0);
    EXPECT_EQ(Staff_vis[1], 1);
    EXPECT_EQ(Staff_vis[2], 0);
}

TEST_F(Selection, StaffListErrors)
{
    // The desk column picks the wording of the message. 1v4 is a single digit out of range, while
    // 1v12 has text after a legal voice and is reported as a possible missing comma. The 20-digit
    // number must be rejected, not wrapped into a legal staff.
    struct {
        const char *list, *message;
        int desk;
    } cases[] = {
        {"1v4", "voice qualifier for -s option must be 1, 2, or 3\n", 0},
        {"1v12", "invalid voice qualifier for -s option (missing comma?)\n", 0},
        {"0", "invalid argument for -s option (staffs to make visible)\n", 0},
        {"41", "invalid argument for -s option (staffs to make visible)\n", 0},
        {"3-2", "invalid argument for -s option (staffs to make visible)\n", 0},
        {"1,,2", "invalid argument for -s option (staffs to make visible)\n", 0},
        {"99999999999999999999", "invalid argument for -s option (staffs to make visible)\n", 0},
        {"x", "Run > Set Options > Staffs to display/play: value is invalid.\n", 1},
        {"2v0", "Run > Set Options > Staffs to display/play: voice qualifier must be 1, 2, or 3.\n", 1},
        {"2v2x", "Run > Set Options > Staffs to display/play: invalid voice qualifier. (Maybe missing comma?)\n", 1},
    };
    for (const auto &c : cases) {
        Errorcount = 0;
        Qevdesk = c.desk;
        testing::internal::CaptureStderr();
        vis_staffs(c.list);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.list;
        // Reading stops at the first error, so a bad list counts once.
        EXPECT_EQ(Errorcount, 1) << c.list;
    }
    // The ranges read before the error stay in force.
    Qevdesk = 0;
    testing::internal::CaptureStderr();
    // Staff 7 stays off because its own qualifier is bad; staff 4 was complete before that.
    vis_staffs("4,7v5");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Staff_vis[4], 1);
    EXPECT_EQ(Staff_vis[7], 0);
}

// ---- -o ----

std::string ranges()
{
    // Writes the list in link order without consuming it. A single page shows as an equal pair,
    // such as 3-3, and an empty list gives an empty string.
    std::string text;
    for (PAGE_RANGE *r = Page_range; r != nullptr; r = r->next) {
        text += std::to_string(r->begin) + "-" + std::to_string(r->end) + ";";
    }
    return text;
}

TEST_F(Selection, PageLists)
{
    // Ranges keep the order typed and must not start before firstpage, which is why 2 is refused
    // when the first page is 5. Blanks may surround numbers and dashes but can't stand in for a
    // comma. The words odd and even count only as the whole argument. After an error, the type is
    // still PG_LIST and earlier ranges remain.
    struct {
        const char *list;
        int firstpage;
        int type;
        const char *ranges;
        bool error;
    } cases[] = {
        {"3,1", 1, PG_LIST, "3-3;1-1;", false},
        {" 2 - 4 , 6", 1, PG_LIST, "2-4;6-6;", false},
        {"5-3", 1, PG_LIST, "", true},
        {"2", 5, PG_LIST, "", true},
        {"3, 7-", 1, PG_LIST, "3-3;", false},
        {"   ", 1, PG_LIST, "", false},
        {"4,", 1, PG_LIST, "4-4;", false},
        {"4 5", 1, PG_LIST, "", true},
        {"1,x", 1, PG_LIST, "1-1;", true},
        {"0", 1, PG_LIST, "", true},
        {"40000", 1, PG_LIST, "", true},  // does not fit the page number
        {"odd", 1, PG_ODD, "", false},
        {"even", 1, PG_EVEN, "", false},
        {"odd,1", 1, PG_LIST, "", true},
    };
    for (const auto &c : cases) {
        Errorcount = 0;
        Page_range = nullptr;
        testing::internal::CaptureStderr();
        set_pagelist(c.list, c.firstpage);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Pglist_type, c.type) << c.list;
        EXPECT_EQ(ranges(), c.ranges) << c.list;
        EXPECT_EQ(err, c.error ? "argument for -o (list of pages to display) is invalid\n" : "") << c.list;
    }
    set_pagelist(nullptr, 1);
    EXPECT_EQ(Pglist_type, PG_ALL);
}

TEST_F(Selection, OnPageListConsumesInOrder)
{
    set_pagelist("3,1-2", 1);
    Last_pagenum = 3;
    // First walk: pages 1..3; only page 3 is at the head of the list.
    EXPECT_EQ(onpagelist(1), 0);
    EXPECT_EQ(onpagelist(2), 0);
    // Reaching the end of the head range removes it, which lets 1-2 match on the next walk. A list
    // out of page order therefore takes more than one walk.
    EXPECT_EQ(onpagelist(3), 1);
    EXPECT_EQ(ranges(), "1-2;");
    EXPECT_EQ(onpagelist(1), 1);
    Pagenum = 1;
    EXPECT_EQ(last_page(), 0);
    EXPECT_EQ(onpagelist(2), 1);
    EXPECT_EQ(Page_range, nullptr);
    EXPECT_EQ(onpagelist(3), 0);
    // Pagenum is still 1 here, so the answer comes from the emptied list and not from the page
    // number.
    EXPECT_EQ(last_page(), 1);

    set_pagelist("odd", 1);
    EXPECT_EQ(onpagelist(1), 1);
    EXPECT_EQ(onpagelist(2), 0);
    set_pagelist("even", 1);
    EXPECT_EQ(onpagelist(4), 1);
    EXPECT_EQ(onpagelist(5), 0);
    set_pagelist(nullptr, 1);
    EXPECT_EQ(onpagelist(7), 1);
    Pagenum = 6;
    Last_pagenum = 6;
    EXPECT_EQ(last_page(), 1);
}

// A main list of `pages` pages: one FEED per page, the first without pagefeed.
class FeedList {
public:
    // Both vectors get their full size before any address is taken and never grow, so the links
    // between nodes stay valid. The list must outlive every use of Mainllhc_p and Mainlltc_p,
    // which the destructor puts back.
    explicit FeedList(int pages) : feeds_(pages), nodes_(pages)
    {
        saved_head_ = Mainllhc_p;
        saved_tail_ = Mainlltc_p;
        for (int i = 0; i < pages; i++) {
            feeds_[i].pagefeed = i > 0 ? 1 : 0;
            nodes_[i].str = S_FEED;
            nodes_[i].u.feed_p = &feeds_[i];
            nodes_[i].prev = i > 0 ? &nodes_[i - 1] : nullptr;
            nodes_[i].next = i + 1 < pages ? &nodes_[i + 1] : nullptr;
        }
        Mainllhc_p = pages > 0 ? &nodes_[0] : nullptr;
        Mainlltc_p = pages > 0 ? &nodes_[pages - 1] : nullptr;
    }
    ~FeedList()
    {
        Mainllhc_p = saved_head_;
        Mainlltc_p = saved_tail_;
    }

private:
    std::vector<FEED> feeds_;
    std::vector<MAINLL> nodes_;
    MAINLL *saved_head_, *saved_tail_;
};

TEST_F(Selection, PruneClipsToExistingPages)
{
    FeedList list(6);
    // Six pages exist, so 4-9 is cut to 4-6. In the next list page 8 is dropped whole and 2 stays.
    set_pagelist("4-9", 1);
    testing::internal::CaptureStderr();
    prune_page_range(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n-o list included one or more pages that don't exist\n");
    EXPECT_EQ(Last_pagenum, 6);
    EXPECT_EQ(ranges(), "4-6;");

    Page_range = nullptr;
    set_pagelist("8,2", 1);
    testing::internal::CaptureStderr();
    prune_page_range(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n-o list included one or more pages that don't exist\n");
    EXPECT_EQ(ranges(), "2-2;");

    // Nothing dropped: no warning; the warning obeys warn.
    Page_range = nullptr;
    set_pagelist("1-6", 1);
    testing::internal::CaptureStderr();
    prune_page_range(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    Page_range = nullptr;
    set_pagelist("9", 1);
    // Turning warnings off silences only the message; page 9 is still removed.
    Score.warn = 0;
    testing::internal::CaptureStderr();
    prune_page_range(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Page_range, nullptr);

    // The count starts at the first page.
    prune_page_range(10);
    // Six pages counted from 10 end at 10 + 6 - 1 = 15.
    EXPECT_EQ(Last_pagenum, 15);
}

TEST_F(Selection, GridPagesAlternateSides)
{
    // Two pages of music and the page feed that begins the grids.
    FeedList list(3);
    // Atend_info is global, so the whole structure is copied and put back at the end for the tests
    // that follow.
    ATEND_INFO saved = Atend_info;
    int saved_side = Firstpageside;
    Atend_info.separate_page = 1;
    Atend_info.grids_used = 30;
    Atend_info.grids_per_row = 2;
    Atend_info.rows_per_leftpage = 5;   // 10 grids on a left page
    Atend_info.rows_per_rightpage = 2;  // 4 on a right page
    Firstpageside = 2;
    // Pages 1 (right), 2 (left) of music; grids from page 3, a right page:
    // 4 + 10 + 4 + 10 + 4 = 32 >= 30 after five pages.
    prune_page_range(1);
    EXPECT_EQ(Last_pagenum, 7);
    // First page 2 is a left page; page 4 has its parity, so it is left too:
    // music on 2 and 3, grids 10 + 4 + 10 + 4 + 10 on pages 4..8.
    Firstpageside = 1;
    prune_page_range(2);
    // Four grid pages hold 10 + 4 + 10 + 4 = 28, short of 30, so a fifth is needed and the last
    // page is 3 + 5 = 8.
    EXPECT_EQ(Last_pagenum, 8);
    // Grids that fit no page still end the count.
    Atend_info.rows_per_leftpage = 0;
    Atend_info.rows_per_rightpage = 0;
    // With no rows on either side, each page still counts for one grid: 3 grids take 3 pages after
    // the 2 of music, which makes 5.
    Atend_info.grids_used = 3;
    prune_page_range(1);
    EXPECT_EQ(Last_pagenum, 5);
    Atend_info = saved;
    Firstpageside = saved_side;
}

TEST_F(Selection, FirstPageFromOption)
{
    EXPECT_EQ(get_first_page(7), 7);
}

}  // namespace
