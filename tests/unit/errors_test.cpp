// Message formatting: the header once per input line, the offending line
// (re-read, cut after 251 characters), kinds, counting, warnings silenced
// by the warn parameter, and the fatal reporters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/ssv.h"

namespace {

// A temporary input file.  The reporters compare file names by pointer, and
// in a run a name lives until the end: the name is kept for good, so a later
// file never gets the address of an earlier one.
class InputFile {
public:
    // Writes the text to a new, uniquely named file and closes it, since the reporters open the
    // file again by name to show the offending line.
    explicit InputFile(const std::string &text)
    {
        // A writable array, not a pointer to a literal, because mkstemp replaces the X characters
        // in place.
        char tmpl[] = "/tmp/qev_errors_testXXXXXX";
        int fd = mkstemp(tmpl);
        EXPECT_GE(fd, 0);
        name_ = strdup(tmpl);
        // fdopen takes over the descriptor, so the one fclose both flushes the text and closes fd.
        FILE *fp = fdopen(fd, "w");
        fputs(text.c_str(), fp);
        fclose(fp);
    }
    // Removes the file but keeps the name's memory, as the class comment requires.
    ~InputFile() { unlink(name_); }
    const char *name() const { return name_; }

private:
    const char *name_;
};

// Line n of the text reads "line n", counting from 1, so an echoed line shows at once whether the
// right one was read.
std::string numbered_lines(int count)
{
    std::string text;
    for (int i = 1; i <= count; i++) {
        text += "line " + std::to_string(i) + "\n";
    }
    return text;
}

// Resets the error count and turns warnings on. The reporters' memory of the last header is not
// reset; a test gets a fresh header because its InputFile has a name at a new address.
class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        Errorcount = 0;
        Score.warn = 1;
    }
};

TEST_F(Messages, TwoErrorsOnOneLineShareTheHeader)
{
    InputFile in(numbered_lines(5));
    testing::internal::CaptureStderr();
    l_yyerror(in.name(), 2, "first %s", "problem");
    // Same name pointer and same line as the message before, so only the "! Error:" line is added.
    // Both messages still count.
    l_yyerror(in.name(), 2, "second problem %d", 7);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "\n" + std::string(in.name()) + ": line 2:\n    line 2\n"
                   "! Error: first problem\n! Error: second problem 7\n");
    EXPECT_EQ(Errorcount, 2);
}

TEST_F(Messages, EarlierLineIsReadFromTheStart)
{
    InputFile in(numbered_lines(12));
    testing::internal::CaptureStderr();
    l_yyerror(in.name(), 10, "late");
    l_warning(in.name(), 3, "early");
    l_yyerror(in.name(), 11, "next");
    std::string err = testing::internal::GetCapturedStderr();
    std::string f = in.name();
    EXPECT_EQ(err, "\n" + f + ": line 10:\n    line 10\n! Error: late\n"
                   "\n" + f + ": line 3:\n    line 3\n- Warning: early\n"
                   "\n" + f + ": line 11:\n    line 11\n! Error: next\n");
}

TEST_F(Messages, LongLineIsCut)
{
    std::string longline(300, 'a');
    longline[250] = 'B';  // the 251st character is still shown
    longline[251] = 'C';  // the 252nd is not
    // Exactly at the limit: 251 characters are shown whole, without the "...more..." mark.
    std::string exact(251, 'e');
    InputFile in(longline + "\n" + "short\n" + exact + "\n");
    testing::internal::CaptureStderr();
    l_yyerror(in.name(), 1, "long");
    l_yyerror(in.name(), 2, "after");
    l_yyerror(in.name(), 3, "exact");
    l_yyerror(in.name(), 1, "again");
    std::string err = testing::internal::GetCapturedStderr();
    std::string f = in.name();
    // substr(0, 251) keeps indexes 0 to 250, so the 'B' is the last character shown and the 'C' is
    // dropped.
    std::string cut = longline.substr(0, 251) + " ...more...";
    EXPECT_EQ(err, "\n" + f + ": line 1:\n    " + cut + "\n! Error: long\n"
                   "\n" + f + ": line 2:\n    short\n! Error: after\n"
                   "\n" + f + ": line 3:\n    " + exact + "\n! Error: exact\n"
                   "\n" + f + ": line 1:\n    " + cut + "\n! Error: again\n");
}

TEST_F(Messages, SilencedWarningLeavesHeaderMemoryAlone)
{
    InputFile in(numbered_lines(3));
    std::string f = in.name();
    testing::internal::CaptureStderr();
    l_yyerror(in.name(), 1, "one");
    Score.warn = 0;
    l_warning(in.name(), 2, "quiet");
    warning("also quiet");
    l_yyerror(in.name(), 2, "two");
    Score.warn = 1;
    // warning() takes no file or line, so it prints its text without a header.
    warning("plain %d", 5);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "\n" + f + ": line 1:\n    line 1\n! Error: one\n"
                   "\n" + f + ": line 2:\n    line 2\n! Error: two\n"
                   "- Warning: plain 5\n");
}

TEST_F(Messages, NoFileOrLine)
{
    testing::internal::CaptureStderr();
    l_yyerror(nullptr, -1, "bare %s", "error");
    l_warning(nullptr, -1, "bare warning");
    // A line below 1 counts as no position even when a file name is given. Such errors lose the
    // header and the "! Error:" prefix too.
    l_yyerror("some.qev", 0, "line zero");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "bare error\n\nbare warning\nline zero\n");
    // The two errors are counted and the warning is not.
    EXPECT_EQ(Errorcount, 2);
}

TEST_F(Messages, InputTextIsNeverAFormat)
{
    testing::internal::CaptureStderr();
    // The percent signs arrive as an argument and must come out unchanged. Formatting the finished
    // message a second time would treat them as conversions.
    l_yyerror(nullptr, -1, "%s", "100%s %n %d");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "100%s %n %d\n");
}

TEST_F(Messages, MissingOrShortFileShowsNoLine)
{
    InputFile in("only\n");
    static const char stdin_name[] = "stdin";
    testing::internal::CaptureStderr();
    l_yyerror(in.name(), 4, "beyond the end");
    l_yyerror(stdin_name, 2, "from standard input");
    l_yyerror("/nonexistent/x.qev", 1, "no file");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "\n" + std::string(in.name()) + ": line 4:\n! Error: beyond the end\n"
                   "\nstdin: line 2:\n! Error: from standard input\n"
                   "\n/nonexistent/x.qev: line 1:\n! Error: no file\n");
}

TEST_F(Messages, LineWithoutFinalNewline)
{
    InputFile in("first\nlast");
    testing::internal::CaptureStderr();
    // The last line ends at the end of the file and not at a newline, yet it is shown in full and
    // the output supplies the line break.
    l_yyerror(in.name(), 2, "x");
    l_yyerror(in.name(), 1, "y");
    std::string err = testing::internal::GetCapturedStderr();
    std::string f = in.name();
    EXPECT_EQ(err, "\n" + f + ": line 2:\n    last\n! Error: x\n"
                   "\n" + f + ": line 1:\n    first\n! Error: y\n");
}

TEST_F(Messages, LineNumbersBeyondSixteenBits)
{
    InputFile in(numbered_lines(40000));
    testing::internal::CaptureStderr();
    // 39999 is above 32767, so a line counter kept in a signed 16-bit type would go wrong here.
    l_yyerror(in.name(), 39999, "far down");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "\n" + std::string(in.name()) + ": line 39999:\n    line 39999\n! Error: far down\n");
}

TEST_F(Messages, Debug)
{
    Debuglevel = 4 | 128;
    testing::internal::CaptureStderr();
    // The level is a bit mask, and one shared bit is enough: 4 matches, 2 does not, and 2 | 128
    // matches through 128.
    debug(4, "shown %d", 4);
    debug(2, "hidden");
    debug(2 | 128, "any bit");
    std::string err = testing::internal::GetCapturedStderr();
    // Put back before the checks, so the global does not leak into later tests; debug_on(2) is
    // then asked with no bits set.
    Debuglevel = 0;
    EXPECT_EQ(err, "shown 4\nany bit\n");
    EXPECT_EQ(debug_on(2), 0);
}

using MessagesDeathTest = Messages;

// The exit status is the error count, limited to 127. A fatal error counts itself first, so 3
// earlier errors give 4, while error_exit adds nothing: 126 stays 126 and 200 becomes 127.
TEST_F(MessagesDeathTest, FatalUserErrorsExitWithTheCount)
{
    // The statement runs in a child process, so setting Errorcount there does not affect the
    // checks that follow.
    EXPECT_EXIT({ Errorcount = 3; ufatal("bad %s", "thing"); },
                testing::ExitedWithCode(4), "^\n! Fatal user error: bad thing\n$");
    EXPECT_EXIT(cant_open("x.qev"), testing::ExitedWithCode(1),
                "^\n! Fatal user error: can't open 'x.qev'\n$");
    EXPECT_EXIT({ Errorcount = 200; error_exit(); }, testing::ExitedWithCode(127), "");
    EXPECT_EXIT({ Errorcount = 127; error_exit(); }, testing::ExitedWithCode(127), "");
    EXPECT_EXIT({ Errorcount = 126; error_exit(); }, testing::ExitedWithCode(126), "");
}

TEST_F(MessagesDeathTest, FatalUserErrorAtALine)
{
    InputFile in(numbered_lines(2));
    // The expected text is used as a regular expression. The temporary name has only letters,
    // digits, slashes and underscores, so it needs no escaping.
    std::string want = "^\n" + std::string(in.name()) + ": line 2:\n    line 2\n"
                       "! Fatal user error: at line\n$";
    EXPECT_EXIT(l_ufatal(in.name(), 2, "at line"), testing::ExitedWithCode(1), want);
}

TEST_F(MessagesDeathTest, InternalErrorsAbortWithTheRequest)
{
    // Internal errors are checked with EXPECT_DEATH, which accepts an abort, where the user errors
    // above require a certain exit status.
    EXPECT_DEATH(pfatal("broken %d", 3),
                 "\n! Fatal internal error: broken 3\n"
                 "Please report this error to .*,\n"
                 "stating the text of the error, what Operating System you are using,\n"
                 "and the Qev input that triggered the error, if possible.\n\n");
    EXPECT_DEATH(doraterr(1), "Fatal internal error: rational overflow\n");
    EXPECT_DEATH(doraterr(2), "Fatal internal error: rational division by zero\n");
    EXPECT_DEATH(doraterr(3), "Fatal internal error: invalid rational number parameter\n");
    // Codes other than 1 to 3 fall back to a general message.
    EXPECT_DEATH(doraterr(9), "Fatal internal error: error in rational arithmetic routines\n");
}

TEST_F(MessagesDeathTest, NoMemoryShowsNoSourceLine)
{
    // This file exists: its line must still not be shown.
    EXPECT_DEATH(l_no_mem(__FILE__, 1),
                 "^\n[^\n]*errors_test.cpp: line 1:\n\n! Fatal internal error: memory allocation failed\n");
}

}  // namespace
