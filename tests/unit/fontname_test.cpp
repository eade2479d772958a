// Font names as the output writes them: plain names as /Name, names from a
// user's font file that PostScript cannot read as a name made from a
// string; and text with NUL bytes written byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "psextra_fixture.h"

namespace {

class FontName : public PsPrinting {};

TEST_F(FontName, QuotedWhenNotAPlainName)
{
    FONTREC &f = Fontinfo[font_index(FONT_TR)];
    const char *kept = f.psname;
    struct Case {
        const char *name;
        const char *written;
    };
    const Case cases[] = {
        {"Times-Roman", "/Times-Roman "},
        {"My Font", "(My Font) cvn "},
        {"A(b)\\c", "(A\\(b\\)\\\\c) cvn "},
        {"Tab\there", "(Tab\\011here) cvn "},
        {"x/y", "(x/y) cvn "},
        {"", "() cvn "},
    };
    for (const Case &c : cases) {
        out.clear();
        f.psname = c.name;
        prfontname(FONT_TR);
        EXPECT_EQ(out, c.written) << c.name;
    }

    if (have_gs()) {
        out.clear();
        f.psname = "My Font (x)";
        pr_font(FONT_TR, 14);
        std::string page = out + "72 700 moveto (Blank in the name) show\n";
        std::string setup = "/Times-Roman findfont (My Font \\(x\\)) cvn exch definefont pop\n";
        EXPECT_EQ(render(setup, page), "");
    }
    f.psname = kept;
}

TEST_F(FontName, BytesWrittenExactly)
{
    const char data[] = {'%', '!', 0, 'a', '\n', 0, 0, 'b'};
    ps_write(data, sizeof data);
    ASSERT_EQ(out.size(), sizeof data);
    EXPECT_EQ(out, std::string(data, sizeof data));
}

} // namespace
