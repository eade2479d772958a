// Font files: the replaced font's record and every message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/errors.h"
#include "core/place.h"
#include "core/ssv.h"
#include "input/lex.h"
#include "text/charnames.h"
#include "text/fontfile.h"
#include "text/fonts.h"

namespace {

// Feeds generated font files to parse_font_file and checks the resulting Fontinfo record or the
// messages on stderr. font_file builds the text, write puts it in a temporary directory, and parse
// runs the reader and returns its messages without file names. Fontinfo, Curr_filename, yylineno
// and Errorcount are globals shared by the tests, so the fixture saves the font records first and
// restores them afterwards. The built-in tables are built once per process, before that copy is
// taken.
void init_text_tables()
{
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
}

// The text of a well-formed file replacing `font`, with size line `code`
// (if any) replaced by `line`.
std::string font_file(const char *font, int code = 0, const std::string &line = "")
{
    std::string s = "# comment first\nQev font name: " + std::string(font) +
                    "\nPostScript font name:  My-Font \nSize data:\n";
    for (int c = 32; c <= 126; c++) {
        if (c == code) {
            s += line;
            continue;
        }
        // Widths run from 232 to 326, different for each character, so a value stored in the wrong
        // slot shows. Code 90 alone has ascent 690, which makes it the font's largest.
        s += std::to_string(c) + " " + std::to_string(200 + c) + " 700 " +
             std::to_string(c == 90 ? 690 : 600) + "\n";
        if (c == 40)
            s += "# a comment among the sizes\n";
    }
    s += "PostScript:\n/My-Font findfont\n";
    return s;
}

// Gives the text fonts their built-in records back, releasing what a font
// file gave them.
void restore_fonts(const FONTREC *saved)
{
    for (int i = 0; i < NUM_STD_FONTS; i++) {
        FONTREC &f = Fontinfo[i];
        if (f.fontfile != nullptr)
            std::fclose(f.fontfile);
        // A widths pointer that differs from the saved one means a font file supplied its own
        // arrays. The three are released together, and the built-in arrays are left alone.
        if (f.widths != saved[i].widths) {
            delete[] f.widths;
            delete[] f.heights;
            delete[] f.ascents;
        }
        // The name is released with free and the arrays with delete[], so the two must not be
        // mixed.
        if (f.psname != saved[i].psname)
            std::free(const_cast<char *>(f.psname));
        // Copying the whole record back also resets the pointers just released, so a second call
        // finds nothing to release. Messages relies on this, as it restores before each case and
        // TearDown restores again.
        f = saved[i];
    }
}

class TextFontfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_text_tables();
        // mkdtemp overwrites the X characters in place, so the template must be a writable array.
        char tmpl[] = "/tmp/qev-fontfile-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // This copies pointers, not the metric arrays behind them. It must run after the tables
        // are built and before a font file is read.
        for (int i = 0; i < NUM_STD_FONTS; i++)
            saved[i] = Fontinfo[i];
        // The place reported when the font file itself cannot be opened, as MissingFile expects.
        Curr_filename = "in.qev";
        yylineno = 2;
    }
    void TearDown() override
    {
        // Closes the font files before they are deleted. The directory goes last, because rmdir
        // fails unless it is empty.
        restore_fonts(saved);
        for (const std::string &f : files)
            std::remove(f.c_str());
        rmdir(dir.c_str());
        Curr_filename = nullptr;
        yylineno = 0;
    }
    std::string write(const std::string &name, const std::string &text)
    {
        std::string path = dir + "/" + name;
        FILE *fp = std::fopen(path.c_str(), "w");
        std::fputs(text.c_str(), fp);
        std::fclose(fp);
        // Remembered so that TearDown can delete it.
        files.push_back(path);
        return path;
    }
    // Reads the file; the messages without their location lines.
    std::string parse(const std::string &path)
    {
        testing::internal::CaptureStderr();
        parse_font_file(path.c_str());
        std::string msgs = testing::internal::GetCapturedStderr();
        std::string out;
        size_t pos = 0;
        while (pos < msgs.size()) {
            size_t nl = msgs.find('\n', pos);
            if (nl == std::string::npos)
                nl = msgs.size();
            std::string line = msgs.substr(pos, nl - pos);
            // rfind with position 0 tests only for a prefix. Message lines are kept whole,
            // location lines are cut down to start at ": line " because the path changes from run
            // to run, and other lines are dropped.
            if (line.rfind("! ", 0) == 0)
                out += line + "\n";
            else if (line.find(": line ") != std::string::npos)
                out += line.substr(line.find(": line ")) + "\n";
            pos = nl + 1;
        }
        return out;
    }
    std::string dir;
    std::vector<std::string> files;
    FONTREC saved[NUM_STD_FONTS];
};

TEST_F(TextFontfile, ReplacesTheNamedFont)
{
    // Read before parsing, to show later that the reader allocated new arrays and did not write
    // into the built-in ones.
    short builtin_a = Fontinfo[FONT_HB - 1].widths['A' - 32];
    std::string path = write("hb.ff", font_file("HB", 65, "65 500 700 650\n"));
    EXPECT_EQ(parse(path), "");
    const FONTREC &f = Fontinfo[FONT_HB - 1];
    EXPECT_STREQ(f.psname, "My-Font");
    // 500 is still accepted as a width; Messages has 501 refused.
    EXPECT_EQ(f.widths['A' - 32], 500);
    EXPECT_EQ(f.heights['A' - 32], 700);
    EXPECT_EQ(f.ascents['A' - 32], 650);
    EXPECT_EQ(f.widths['B' - 32], 200 + 'B');
    // The font maxima are in units of 1000: height 700 gives 0.7, and the 690 ascent of code 90
    // gives 0.69.
    EXPECT_FLOAT_EQ(f.fontheight, 0.7f);
    EXPECT_FLOAT_EQ(f.fontascent, 0.69f);
    // The reader leaves the file open in the record, positioned at the PostScript text to be read
    // next. restore_fonts closes it.
    ASSERT_NE(f.fontfile, nullptr);
    char buf[64];
    ASSERT_NE(std::fgets(buf, sizeof buf, f.fontfile), nullptr);
    EXPECT_STREQ(buf, "/My-Font findfont\n");  // right after the PostScript: line
    // The built-in table itself is left as built.
    EXPECT_EQ(saved[FONT_HB - 1].widths['A' - 32], builtin_a);
}

TEST_F(TextFontfile, LongFontNameSelectsTheFont)
{
    EXPECT_EQ(parse(write("tr.ff", font_file("times rom"))), "");
    EXPECT_STREQ(Fontinfo[FONT_TR - 1].psname, "My-Font");
}

TEST_F(TextFontfile, Messages)
{
    const std::string f = "f.ff";
    const struct {
        const char *what;
        std::string text;
        // {f} stands for the path, which is known only once the file is written.
        std::string messages;
    } cases[] = {
        {"width above 500", font_file("TR", 65, "65 501 700 650\n"),
         ": line 39:\n! Error: width must be less than 500\n"},
        {"out of order", font_file("TR", 65, "66 300 700 650\n"),
         ": line 39:\n! Error: expecting size data for character 65, but got 66 instead\n"},
        {"too few numbers", font_file("TR", 33, "33 300 700\n"),
         ": line 6:\n! Error: size data line has incorrect format: '33 300 700'\n"},
        {"trailing junk", font_file("TR", 33, "33 300 700 650 x\n"),
         ": line 6:\n! Error: size data line has incorrect format: '33 300 700 650 x'\n"},
        {"number too big for the tables", font_file("TR", 33, "33 300 99999999999 650\n"),
         ": line 6:\n! Error: size data line has incorrect format: '33 300 99999999999 650'\n"},
        {"file ends early",
         "Qev font name: TR\nPostScript font name: X\nSize data:\n32 250 0 0\n",
         ": line 4:\n! Error: size data line has incorrect format: ''\n"},
        {"unknown font name", "Qev font name: zz\n",
         ": line 1:\n! Error: 'zz' is not a valid Qev font name\n"},
        {"missing keyword", "Font: TR\n",
         ": line 1:\n! Error: Expecting 'Qev font name:' in font_file '{f}'\n"},
        {"empty PostScript name", "Qev font name: TR\nPostScript font name:   \n",
         ": line 2:\n! Error: No PostScript font name value given\n"},
        {"missing PostScript line", font_file("TR").substr(0, font_file("TR").find("PostScript:\n")),
         ": line 100:\n! Error: Expecting 'PostScript:' in font_file '{f}'\n"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Without this, a case could start with TR already replaced by the one before, and a
        // second file for one font is an error of its own.
        restore_fonts(saved);
        // A file of its own each time, so that every message names its place.
        std::string path = write(std::to_string(n++) + f, c.text);
        std::string expected = c.messages;
        size_t at = expected.find("{f}");
        if (at != std::string::npos)
            expected.replace(at, 3, path);
        // Errorcount keeps growing across tests, so only the difference counts.
        int before = Errorcount;
        EXPECT_EQ(parse(path), expected) << c.what;
        EXPECT_EQ(Errorcount, before + 1) << c.what;
    }
}

TEST_F(TextFontfile, SecondFileForTheSameFont)
{
    EXPECT_EQ(parse(write("a.ff", font_file("HB"))), "");
    // The long name resolves to the font that HB already replaced, and the message quotes the name
    // as this file spells it.
    EXPECT_EQ(parse(write("b.ff", font_file("helvetica bold"))),
              ": line 2:\n! Error: Font 'helvetica bold' redefined more than once\n");
}

TEST_F(TextFontfile, MissingFile)
{
    EXPECT_EQ(parse(dir + "/none.ff"),
              ": line 2:\n! Error: can't open '" + dir + "/none.ff'\n");
}

TEST_F(TextFontfile, LongLinesAreReadInPieces)
{
    // A 201-character line is read as two: the first 127 characters give the
    // font name, the rest is taken for the next keyword line.
    std::string path = write("long.ff", "Qev font name: TR" + std::string(183, ' ') + "x\n");
    EXPECT_EQ(parse(path),
              ": line 2:\n! Error: Expecting 'PostScript font name:' in font_file '" + path + "'\n");
}

}  // namespace
