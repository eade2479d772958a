// The document around the pages and the page walk: header comments, paper
// size and orientation, page lists in the order given, panels, flipped
// margins, headers and footers, page numbers and the trailer.  The header
// is written once per process, so every document is made in a child
// process of its own and its text read back through a pipe.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/options.h"
#include "core/pagesel.h"
#include "core/place.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "postscript/document.h"
#include "postscript/pagestate.h"
#include "postscript/pagewalk.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

// Runs fn in a child process with the output captured; returns the text
// it wrote (the child's exit must be 0).
std::string in_child(const std::function<void()> &fn)
{
    // The child writes into fds[1] and the parent reads from fds[0]. Since fork copies both ends
    // into both processes, each side closes the end it does not use.
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe";
        return "";
    }
    // Text still waiting in the stdio buffers would be copied into the child by fork, and could
    // come out twice if fn flushes them or leaves through exit.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    // All that fn sets from here on, such as the globals, the main list and the marks of what has
    // been printed, belongs to the child and is gone when it ends. The next document starts from
    // the parent's unchanged state.
    if (pid == 0) {
        close(fds[0]);
        std::string out;
        ps_capture(&out);
        fn();
        ps_capture(nullptr);
        // write may take fewer bytes than it is given, so done holds how far the text has gone and
        // the loop sends the rest. Exit code 3 on failure makes the parent's status check fail.
        size_t done = 0;
        while (done < out.size()) {
            ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) {
                _exit(3);
            }
            done += static_cast<size_t>(n);
        }
        close(fds[1]);
        // _exit and not a return: the child is a full copy of the test program, and on returning
        // it would go on running the remaining tests. It also skips the exit handlers and leaves
        // the stdio buffers unwritten.
        _exit(0);
    }
    // The parent has to drop its own copy of the write end. While any copy is open, read waits for
    // more and does not return 0, so the loop below would hang.
    close(fds[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    // The pipe is emptied before waitpid. A pipe holds a limited amount, so with a long document
    // the child would block in write while the parent waited for it to exit.
    while ((n = read(fds[0], buf, sizeof(buf))) > 0) {
        text.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal fails here as well as one with a nonzero exit code. As this is an
    // EXPECT, the text read so far is still returned and the caller's checks run on it.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return text;
}

// Splits at newlines and drops them. A newline at the very end adds no empty line, but an empty
// line in the middle is kept: "a\n\nb\n" gives "a", "", "b". That is why back() can be used for
// the last written line. Empty text gives an empty list, on which back() may not be called.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The lines that start with prefix, in order.
std::vector<std::string> grep(const std::string &text, const std::string &prefix)
{
    std::vector<std::string> found;
    for (const std::string &line : lines_of(text)) {
        // The prefix is compared as plain text, not as a pattern. A line shorter than the prefix
        // compares unequal, so it needs no length check.
        if (line.compare(0, prefix.size(), prefix) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

// The whole line must match, so "%%Pages: 1" is not found in "%%Pages: 12". A line written with a
// newline at its end is given here without it.
bool has_line(const std::string &text, const std::string &line)
{
    for (const std::string &l : lines_of(text)) {
        if (l == line) {
            return true;
        }
    }
    return false;
}

// ---- a main list made by hand ----

void fresh_run()
{
    // The name of the first font tells whether the tables are loaded already in this process; if
    // so, the four set-up calls are skipped.
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
        init_symtbl();
    }
    // Both ends are cleared together, since append uses the tail. Tests change globals such as
    // Outfilename and Firstpageside after calling fresh_run, because it would overwrite them.
    Mainllhc_p = Mainlltc_p = nullptr;
    Errorcount = 0;
    Printflag = YES;
    Pagesprinted = 0;
    Pglist_type = PG_ALL;
    Page_range = nullptr;
    Firstpageside = 2;
    Outfilename = "";
    Curr_filename = "piece.qev";
    initstructs();
}

// Adds at the tail, so the order of the calls is the order of the piece: score parameters first,
// then each feed followed by what is on its page.
void append(MAINLL *mll_p)
{
    insertMAINLL(mll_p, Mainlltc_p);
}

// The score parameters of the piece, at the head of the list.
struct PAGE_PARMS {
    // Sizes and margins are in inches. The defaults make an upright letter sheet of 8.5 * 72 = 612
    // by 11 * 72 = 792 points. With two panels, width and height are still given for the whole
    // sheet.
    double width = 8.5;
    double height = 11.0;
    int panels = 1;
    double scale = 1.0;
    double leftmargin = 0.5;
    double rightmargin = 0.5;
    int flip = NO;
};

// Each value is set along with its entry in used, which marks the parameter as given in this
// record. A new field in PAGE_PARMS needs both.
void add_score_ssv(const PAGE_PARMS &p)
{
    MAINLL *mll_p = newMAINLLstruct(S_SSV, 1);
    SSV *ssv_p = mll_p->u.ssv_p;
    ssv_p->context = C_SCORE;
    ssv_p->pagewidth = static_cast<float>(p.width);
    ssv_p->pageheight = static_cast<float>(p.height);
    ssv_p->used[PAGEWIDTH] = 1;
    ssv_p->used[PAGEHEIGHT] = 1;
    ssv_p->scale = static_cast<float>(p.scale);
    ssv_p->used[SCALE] = 1;
    ssv_p->leftmargin = static_cast<float>(p.leftmargin);
    ssv_p->rightmargin = static_cast<float>(p.rightmargin);
    ssv_p->used[LEFTMARGIN] = 1;
    ssv_p->used[RIGHTMARGIN] = 1;
    ssv_p->flipmargins = static_cast<short>(p.flip);
    ssv_p->used[FLIPMARGINS] = 1;
    append(mll_p);
    if (p.panels == 2) {
        // Panels come after the size, which they then split.
        MAINLL *panel_p = newMAINLLstruct(S_SSV, 1);
        panel_p->u.ssv_p->context = C_SCORE;
        panel_p->u.ssv_p->panelsperpage = 2;
        panel_p->u.ssv_p->used[PANELSPERPAGE] = 1;
        append(panel_p);
    }
}

// Builds an expression of a single number, so a location can be given without parsing. The value
// is in steps of 1/24 inch, so 48 is 2 inches.
EXPR *number(double steps)
{
    EXPR *e_p = new EXPR{};
    e_p->op = OP_FLOAT;
    e_p->value = steps;
    return e_p;
}

// One print command at (x, y) steps with the text in Times-Roman 12.
PRINTDATA *print_cmd(double x, double y, const std::string &text, bool postscript = false)
{
    PRINTDATA *pd_p = new PRINTDATA{};
    pd_p->location.hexpr_p = number(x);
    pd_p->location.vexpr_p = number(y);
    // A string starts with two bytes, the font and the size in points, and the text itself begins
    // at the third.
    std::string s;
    s += static_cast<char>(FONT_TR);
    s += static_cast<char>(12);
    s += text;
    // The record keeps a pointer, so the text needs storage that outlives s. Nothing here frees
    // it; it lasts until the process ends.
    pd_p->string = new char[s.size() + 1];
    std::copy(s.begin(), s.end(), pd_p->string);
    pd_p->string[s.size()] = '\0';
    pd_p->isPostScript = postscript ? YES : NO;
    pd_p->justifytype = J_LEFT;
    // A made-up input position for the command, in the same file that fresh_run names as the
    // current one.
    pd_p->inputfile = "piece.qev";
    pd_p->inputlineno = 5;
    return pd_p;
}

// `pages` pages, each a FEED (a page feed after the first) and a print
// command saying which page of the list it is.
void add_pages(int pages)
{
    // The text "body N" carries the page's place in the list, so a test can tell which pages were
    // written and in what order, whatever number the page comment shows.
    for (int p = 1; p <= pages; p++) {
        MAINLL *feed_p = newMAINLLstruct(S_FEED, 2);
        feed_p->u.feed_p->pagefeed = p > 1 ? YES : NO;
        feed_p->u.feed_p->music_top = 10.0f;
        feed_p->u.feed_p->music_bot = 1.0f;
        append(feed_p);
        MAINLL *pr_p = newMAINLLstruct(S_PRHEAD, 3);
        pr_p->u.prhead_p->printdata_p = print_cmd(48, 120, "body " + std::to_string(p));
        append(pr_p);
    }
}

// What the driver does after layout: one walk per range of the page list.
void print_document(const char *pagelist)
{
    // Without a list, Page_range stays null as fresh_run left it, and the loop below makes a
    // single walk over all pages.
    if (pagelist != nullptr) {
        set_pagelist(pagelist, 1);
    }
    prune_page_range(1);
    do {
        const PAGE_RANGE *before_p = Page_range;
        // begin is copied before the walk because the walk may change it. Comparing both the
        // pointer and begin lets a range that moves on in place count as progress.
        int before_begin = before_p != nullptr ? before_p->begin : 0;
        // Every walk starts again at the head of the main list, so the page number has to start
        // again too. Otherwise the second walk for "3,1" would number its pages on from the first.
        Pagenum = 1;
        print_music();
        // If the walk has left the range as it was, another one would do the same again, so this
        // stops an endless loop.
        if (Page_range != nullptr && Page_range == before_p && Page_range->begin == before_begin) {
            break;
        }
    } while (Page_range != nullptr);
    // Called once after the last walk, so that its page count and font list cover all the walks
    // together.
    trailer();
}

// The usual way to get a whole document as text. Tests that need other globals, headers or extra
// records call in_child themselves with the same steps.
std::string document(const PAGE_PARMS &parms, int pages, const char *pagelist = nullptr)
{
    return in_child([&] {
        fresh_run();
        add_score_ssv(parms);
        add_pages(pages);
        print_document(pagelist);
    });
}

// The text of every written page, from its "%%Page:" comment to the next.
std::vector<std::string> pages_of(const std::string &doc)
{
    std::vector<std::string> pages;
    // The leading newline ties the match to the start of a line, and the colon and space keep
    // "%%Pages:" from matching. Whatever stands before the first page, comments and prolog, is
    // left out.
    size_t at = doc.find("\n%%Page: ");
    while (at != std::string::npos) {
        size_t next = doc.find("\n%%Page: ", at + 1);
        size_t end = next != std::string::npos ? next : doc.find("\n%%Trailer", at);
        // at + 1 skips that leading newline, so the first line of each entry is its "%%Page:"
        // comment. The newline before the next page or the trailer is left off.
        pages.push_back(doc.substr(at + 1, end - at - 1));
        at = next;
    }
    return pages;
}

// ---- tests ----

TEST(PsDocument, HeaderCommentsComeFirstInOrder)
{
    std::string doc = in_child([] {
        fresh_run();
        add_score_ssv(PAGE_PARMS{});
        add_pages(1);
        Outfilename = "out.ps";
        print_document(nullptr);
    });
    std::vector<std::string> lines = lines_of(doc);
    // An ASSERT, since the checks below index the lines directly and would read past the end of a
    // shorter document.
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[0], "%!PS-Adobe-1.0");
    EXPECT_EQ(lines[1], "%%Creator: Qev (Version 6.2)");
    EXPECT_EQ(lines[2], "%%Title: music: out.ps from piece.qev");
    // The date changes from run to run, so only its form is checked. Day, hour, minute and second
    // may have a single digit, as in "9:5:7".
    EXPECT_TRUE(std::regex_match(lines[3],
                                 std::regex("%%CreationDate: (Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                                            "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                            "[1-9][0-9]? [0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2} "
                                            "[0-9]{4}")))
        << lines[3];
    // The page count and fonts are known only after the last page, so the header defers them with
    // "(atend)" and the trailer gives the values.
    EXPECT_EQ(lines[4], "%%Pages: (atend)");
    EXPECT_EQ(lines[5], "%%DocumentFonts: (atend)");
    EXPECT_EQ(lines[6], "%%BoundingBox: 0 0 612 792");
    EXPECT_EQ(lines[7], "%%DocumentMedia: Default 612 792 0 () ()");
    EXPECT_EQ(lines[8], "%%Orientation: Portrait");
    EXPECT_EQ(lines[9], "%%EndComments");
    EXPECT_TRUE(has_line(doc, "/flagsep 1.60 300 mul def\t % 1.60 stepsizes"));
    // One search across several lines checks their order too: the prolog must end straight after
    // the page size feature.
    EXPECT_NE(doc.find("%%BeginFeature: *PageSize Default\n<< /PageSize [ 612 792 ] >> "
                       "setpagedevice\n%%EndFeature\n%%EndProlog\n"),
              std::string::npos);
    // Nothing of the prolog comes before the comments end.
    EXPECT_LT(doc.find("%%EndComments"), doc.find("%%EndProlog"));
    // No extended, symbol or dingbat font used: no set-up for them.
    EXPECT_EQ(doc.find("Set up extended character set fonts"), std::string::npos);
    EXPECT_EQ(grep(doc, "%%Trailer").size(), 1u);
    EXPECT_EQ(lines.back(), "%%Pages: 1");
}

TEST(PsDocument, FileNamesInTheTitleCannotAddLines)
{
    std::string doc = in_child([] {
        fresh_run();
        add_score_ssv(PAGE_PARMS{});
        add_pages(1);
        // Newlines and carriage returns both have to come out as "?", each replaced by itself, so
        // "a\nb\r.ps" becomes "a?b?.ps" and the title stays on one line.
        Outfilename = "a\nb\r.ps";
        Curr_filename = "in\n%%Pages: 9.qev";
        print_document(nullptr);
    });
    EXPECT_EQ(lines_of(doc)[2], "%%Title: music: a?b?.ps from in?%%Pages: 9.qev");
    // The two are the "(atend)" line and the trailer's count. A third would mean that the file
    // name had started a comment line of its own.
    EXPECT_EQ(grep(doc, "%%Pages:").size(), 2u);
}

TEST(PsDocument, PaperSizeAndOrientation)
{
    struct Case {
        double width, height;
        int panels;
        const char *bbox;
        const char *orientation;
        const char *rotate;  // the page's first transformation, if any
    };
    // In points, 11.25 inches is 810, which is 18 more than turned letter's 792 and so still
    // counts as landscape. 10.5 inches is 756, which is 36 less, so that sheet is treated as an
    // upright page of an odd size although it is wider than high. A turned sheet has its sides
    // swapped in the box: 792 by 612 gives "612 792".
    const std::vector<Case> cases = {
        {8.5, 11.0, 1, "0 0 612 792", "Portrait", nullptr},
        {11.0, 8.5, 1, "0 0 612 792", "Landscape", "612 0 translate"},
        // Each panel is half the sheet: 5.5 wide, 8.5 high.
        {8.5, 11.0, 2, "0 0 612 792", "Landscape", "612.00 0.00 translate"},
        {8.0, 10.5, 1, "0 0 576 756", "Portrait", nullptr},
        // a4 turned: 842 x 595 points.
        {11.69, 8.27, 1, "0 0 595 842", "Landscape", "595 0 translate"},
        // Within 24 points of turned letter, and beyond.
        {11.25, 8.5, 1, "0 0 612 810", "Landscape", "612 0 translate"},
        {10.5, 8.5, 1, "0 0 756 612", "Portrait", nullptr},
    };
    for (const Case &c : cases) {
        PAGE_PARMS parms;
        parms.width = c.width;
        parms.height = c.height;
        parms.panels = c.panels;
        std::string doc = document(parms, 1);
        // Drops the leading "0 0 " of the box, leaving "612 792" for the media and page size
        // lines.
        std::string size = std::string(c.bbox).substr(4);
        EXPECT_TRUE(has_line(doc, std::string("%%BoundingBox: ") + c.bbox)) << c.width;
        EXPECT_TRUE(has_line(doc, "%%DocumentMedia: Default " + size + " 0 () ()")) << c.width;
        EXPECT_TRUE(has_line(doc, "<< /PageSize [ " + size + " ] >> setpagedevice")) << c.width;
        EXPECT_TRUE(has_line(doc, std::string("%%Orientation: ") + c.orientation)) << c.width;
        std::vector<std::string> pages = pages_of(doc);
        ASSERT_EQ(pages.size(), 1u);
        std::vector<std::string> page = lines_of(pages[0]);
        ASSERT_GE(page.size(), 3u);
        EXPECT_EQ(page[1], "save");
        // An upright page goes straight from save to its scale, so no translate or rotate can have
        // come between. A turned page is searched for the pair of lines, which must adjoin.
        if (c.rotate == nullptr) {
            EXPECT_EQ(page[2], "1.000000 1.000000 scale") << c.width;
        } else {
            EXPECT_NE(pages[0].find(std::string(c.rotate) + "\n90 rotate\n"), std::string::npos)
                << c.width << "\n" << pages[0];
        }
        if (std::string(c.orientation) == "Landscape" && c.panels == 1) {
            EXPECT_TRUE(has_line(pages[0], "% set up landscape mode"));
        }
    }
}

TEST(PsDocument, LandscapeTestIsExclusiveAtTwentyFourPoints)
{
    struct Case {
        double w_points, h_points;
        int expected;
    };
    // Sizes are cut to whole points before the comparison: 815.5 becomes 815, 23 over 792 and
    // accepted; 816.5 becomes 816, 24 over and refused. The half points keep rounding in the
    // division by 72 from dropping a value to the point below.
    const std::vector<Case> cases = {
        {792, 612, 612},       // letter turned
        {815.5, 612, 612},     // 23 points longer
        {816.5, 612, 0},       // exactly 24 longer (the width is truncated)
        {792, 636.5, 0},       // exactly 24 higher
        {1008, 612, 612},      // legal turned
        {612, 792, 0},         // portrait letter
        {842, 595, 595},       // a4 turned
        {0, 0, 0},
    };
    for (const Case &c : cases) {
        // The result is more than a yes or no: it is the short side in points, the distance a
        // turned page is moved before its rotation. 0 means the page is not turned.
        EXPECT_EQ(use_landscape(c.w_points / 72.0, c.h_points / 72.0), c.expected)
            << c.w_points << " x " << c.h_points;
    }
}

// A later page listed first cannot be reached in one pass over the main list, so "3,1" takes two
// walks. In the page comment the first number is the page in the piece and the second counts what
// has been written.
TEST(PsPageWalk, PageListIsWrittenInTheOrderGiven)
{
    std::string doc = document(PAGE_PARMS{}, 3, "3,1");
    std::vector<std::string> comments = grep(doc, "%%Page: ");
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_EQ(comments[0], "%%Page: 3 1");
    EXPECT_EQ(comments[1], "%%Page: 1 2");
    std::vector<std::string> pages = pages_of(doc);
    EXPECT_NE(pages[0].find("(body 3) show"), std::string::npos);
    EXPECT_NE(pages[1].find("(body 1) show"), std::string::npos);
    EXPECT_EQ(doc.find("(body 2)"), std::string::npos);
    EXPECT_EQ(grep(doc, "showpage").size(), 2u);
    EXPECT_EQ(lines_of(doc).back(), "%%Pages: 2");
    // The header and prolog come once.
    EXPECT_EQ(grep(doc, "%%EndProlog").size(), 1u);
}

TEST(PsPageWalk, EveryWalkPrintsTheSamePage)
{
    std::string doc = document(PAGE_PARMS{}, 3, "1,1,2,1");
    std::vector<std::string> pages = pages_of(doc);
    ASSERT_EQ(pages.size(), 4u);
    // Cuts off the "%%Page:" line, whose second number differs between copies of the same page.
    // The rest must be equal to the byte, so any setting left over from an earlier page or walk
    // would show up.
    auto body = [](const std::string &page) { return page.substr(page.find('\n')); };
    EXPECT_EQ(pages[0].substr(0, pages[0].find('\n')), "%%Page: 1 1");
    EXPECT_EQ(pages[3].substr(0, pages[3].find('\n')), "%%Page: 1 4");
    EXPECT_EQ(body(pages[0]), body(pages[1]));
    EXPECT_EQ(body(pages[0]), body(pages[3]));
    EXPECT_NE(pages[2].find("(body 2) show"), std::string::npos);
}

TEST(PsPageWalk, UnlistedPagesWriteNothing)
{
    std::string doc = in_child([] {
        fresh_run();
        add_score_ssv(PAGE_PARMS{});
        // The text holds the escape for the page number, so the printed header shows how the page
        // was counted. Page 1 is not written but must still count, giving 2.
        Leftheader2.printdata_p = print_cmd(0, 0, "page \xE2%");
        Leftheader2.height = 0.5f;
        // A copy made after the left header is complete, sharing its print data. Page 2 then has
        // the same header whichever side it falls on.
        Rightheader2 = Leftheader2;
        add_pages(3);
        print_document("2");
    });
    std::vector<std::string> pages = pages_of(doc);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].substr(0, pages[0].find('\n')), "%%Page: 2 1");
    // The page is still numbered by its place in the piece.
    EXPECT_NE(pages[0].find("(page 2) show"), std::string::npos) << pages[0];
    // Every record comment comes from page 2 only: its feed and print.
    EXPECT_EQ(grep(doc, "%  S_FEED").size(), 1u);
    EXPECT_EQ(grep(doc, "%  S_PRHEAD").size(), 1u);
    EXPECT_EQ(lines_of(doc).back(), "%%Pages: 1");
}

// Three pages at two to a sheet make two sheets. The page comment is written once per sheet and
// names its first panel, so the second sheet is "3 2".
TEST(PsPageWalk, TwoPanelsShareASheet)
{
    PAGE_PARMS parms;
    parms.panels = 2;
    std::string doc = document(parms, 3);
    std::vector<std::string> comments = grep(doc, "%%Page: ");
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_EQ(comments[0], "%%Page: 1 1");
    EXPECT_EQ(comments[1], "%%Page: 3 2");
    // The first sheet is shown after its second panel, the last single
    // panel by itself.
    std::vector<std::string> lines = lines_of(doc.substr(doc.find("%%EndProlog")));
    std::vector<std::string> sequence;
    const std::regex translate("[-0-9.]+ [-0-9.]+ translate");
    for (const std::string &l : lines) {
        if (l.compare(0, 8, "%%Page: ") == 0 || l == "showpage" ||
            std::regex_match(l, translate)) {
            sequence.push_back(l);
        }
    }
    // Both panels are turned on the same upright sheet, the second starting half its height up:
    // 792 / 2 = 396. Page 3 is back at the first position because it opens a new sheet.
    const std::vector<std::string> want = {
        "%%Page: 1 1", "612.00 0.00 translate", "612.00 396.00 translate", "showpage",
        "%%Page: 3 2", "612.00 0.00 translate", "showpage",
    };
    EXPECT_EQ(sequence, want);
    EXPECT_EQ(lines.back(), "%%Pages: 2");
}

TEST(PsPageWalk, OddPagesOnTwoPanelsStillShowTheLastSheet)
{
    // Pages 1, 3 and 5 of six: the third panel starts a sheet whose second
    // panel never comes; the sheet is still shown before the trailer.
    PAGE_PARMS parms;
    parms.panels = 2;
    // Panels are filled by the pages that are written, not by their numbers: 1 and 3 share a sheet
    // and 5 has one to itself.
    std::string doc = document(parms, 6, "odd");
    EXPECT_EQ(grep(doc, "showpage").size(), 2u);
    EXPECT_NE(doc.find("showpage\n%%Trailer\n"), std::string::npos);
    EXPECT_EQ(lines_of(doc).back(), "%%Pages: 2");
}

TEST(PsPageWalk, FlippedMarginsShiftEvenPagesByTheMarginsOverTheScale)
{
    // The expected shift is worked out in points. At scale 0.5 it is (1.0 - 0.5) / 0.5 = 1 inch,
    // or 72 points.
    struct Case {
        double scale;
        const char *shift;
    };
    // Margins 1.0 left and 0.5 right: even pages move 0.5 inch of paper to
    // the left, which after the page's scale is 0.5 / scale inches.
    const std::vector<Case> cases = {
        {1.0, "-36.00 0.00 translate"},
        {0.5, "-72.00 0.00 translate"},
        {2.0, "-18.00 0.00 translate"},
    };
    for (const Case &c : cases) {
        PAGE_PARMS parms;
        parms.scale = c.scale;
        parms.leftmargin = 1.0;
        parms.rightmargin = 0.5;
        parms.flip = YES;
        std::vector<std::string> pages = pages_of(document(parms, 3));
        ASSERT_EQ(pages.size(), 3u);
        // A shift to the left is a line starting with a minus sign. Odd pages must have no line
        // that starts so, whatever its amount.
        EXPECT_EQ(grep(pages[0], "-").size(), 0u) << pages[0];
        EXPECT_EQ(grep(pages[1], c.shift).size(), 1u) << c.scale << "\n" << pages[1];
        EXPECT_EQ(grep(pages[2], "-").size(), 0u);
    }
}

TEST(PsPageWalk, HeadersAndFootersByPageAndSide)
{
    std::string doc = in_child([] {
        fresh_run();
        add_score_ssv(PAGE_PARMS{});
        // This makes page 1 a left page, page 2 a right one and page 3 left again. The names
        // ending in 2 serve the pages after the first, so each of the three headers is used once.
        Firstpageside = 1;
        // Page numbers print through the escape of the page number.
        std::string pagenum = "\xE2%";
        Leftheader.printdata_p = print_cmd(0, 0, "first left " + pagenum);
        Leftheader.height = 0.5f;
        Rightheader2.printdata_p = print_cmd(0, 0, "later right " + pagenum);
        Rightheader2.height = 0.5f;
        Leftheader2.printdata_p = print_cmd(0, 0, "later left " + pagenum);
        Leftheader2.height = 0.5f;
        // A footer of no height is left out, unless it is raw PostScript.
        Leftfooter.printdata_p = print_cmd(0, 0, "never");
        Rightfooter2.printdata_p = print_cmd(0, 0, "0 0 moveto % raw", true);
        add_pages(3);
        print_document(nullptr);
    });
    std::vector<std::string> pages = pages_of(doc);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(pages[0].find("(first left 1) show"), std::string::npos) << pages[0];
    EXPECT_NE(pages[1].find("(later right 2) show"), std::string::npos) << pages[1];
    EXPECT_NE(pages[2].find("(later left 3) show"), std::string::npos) << pages[2];
    EXPECT_EQ(doc.find("never"), std::string::npos);
    // The raw footer belongs to right pages after the first, so it is on page 2 and absent from
    // page 3. Being raw, its text comes out as a line of its own and not inside a show.
    EXPECT_TRUE(has_line(pages[1], "0 0 moveto % raw"));
    EXPECT_FALSE(has_line(pages[2], "0 0 moveto % raw"));
    // The header comes after the page's items, then showpage and restore.
    for (const std::string &page : pages) {
        // If the body were missing, find would give npos, the largest value, and the comparison
        // would fail as well.
        EXPECT_LT(page.find("(body"), page.find("%  Printing header/footer"));
        EXPECT_NE(page.find("showpage\nrestore"), std::string::npos);
    }
}

TEST(PsPageWalk, RawPostScriptOfAnUnlistedPageIsNotWritten)
{
    std::string doc = in_child([] {
        fresh_run();
        add_score_ssv(PAGE_PARMS{});
        add_pages(2);
        // Appended after the feed of page 2, so it is part of that page. Raw text is passed
        // through as it stands, so it needs its own check that skipping a page skips it too.
        MAINLL *raw_p = newMAINLLstruct(S_PRHEAD, 4);
        raw_p->u.prhead_p->printdata_p = print_cmd(10, 10, "% raw on page two", true);
        append(raw_p);
        print_document("1");
    });
    EXPECT_EQ(doc.find("raw on page two"), std::string::npos);
    EXPECT_EQ(grep(doc, "%%Page: ").size(), 1u);
}

TEST(PsPageWalk, InchGridIsDrawnWhenAskedForEvenWithAnEmptyValue)
{
    std::string doc = in_child([] {
        // Set inside the child, so the variable does not reach the tests that run after this one.
        // The empty value shows that being set is enough.
        setenv("QEV_GRID", "", 1);
        fresh_run();
        add_score_ssv(PAGE_PARMS{});
        add_pages(1);
        print_document(nullptr);
    });
    std::vector<std::string> pages = pages_of(doc);
    ASSERT_EQ(pages.size(), 1u);
    // Before the page's own save: 8 vertical and 10 horizontal lines.
    std::vector<std::string> page = lines_of(pages[0]);
    ASSERT_GE(page.size(), 3u);
    // This save belongs to the grid, so its colour can be undone before the page itself is drawn.
    EXPECT_EQ(page[1], "save");
    EXPECT_EQ(page[2], "0.0  0.5 0.0 setrgbcolor");
    EXPECT_EQ(grep(pages[0], "72.00 0.00 moveto").size(), 1u);
    EXPECT_EQ(grep(pages[0], "0.00 720.00 moveto").size(), 1u);
    EXPECT_EQ(grep(pages[0], "72.00 792.00 lineto stroke").size(), 1u);
    EXPECT_EQ(grep(pages[0], "612.00 720.00 lineto stroke").size(), 1u);
    // Lines are drawn at whole inches inside the sheet: up to 8 across its 8.5 inches, and up to
    // 10 (720 points) in its height. The one at 11 inches would lie on the top edge and is left
    // out.
    EXPECT_EQ(grep(pages[0], "0.00 792.00 moveto").size(), 0u);
}

TEST(PsPageWalk, TrailerListsTheFontsUsed)
{
    std::string doc = document(PAGE_PARMS{}, 1);
    std::vector<std::string> fonts = grep(doc, "%%DocumentFonts: ");
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0], "%%DocumentFonts: (atend)");
    // The list ends in a space because each name is followed by one. Times-Roman is the font that
    // print_cmd puts in its strings, and a font that is not used must not be listed.
    EXPECT_EQ(fonts[1], "%%DocumentFonts: /Times-Roman ");
}

TEST(PsPageWalkDeathTest, NoFeedIsAnInternalError)
{
    // EXPECT_DEATH runs the block in a process of its own, so in_child is not needed, and it
    // matches the message on standard error. The list has score parameters but no feed, so the
    // walk has no page to start on.
    EXPECT_DEATH(
        {
            fresh_run();
            add_score_ssv(PAGE_PARMS{});
            std::string out;
            ps_capture(&out);
            print_music();
        },
        "unable to find feed in to_next_page");
}

} // namespace
