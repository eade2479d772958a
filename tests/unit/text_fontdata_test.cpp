// The committed font tables are what the generator makes from the AFM files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the table generator on the installed AFM files and compares its output, byte for byte, with
// the committed source. The test skips itself when the fonts, the script or python3 are absent.
const char *const AFM_DIR = "/usr/share/fonts/type1/urw-base35";

std::string slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(TextFontData, GeneratorReproducesTheCommittedTable)
{
    fs::path root = fs::path(__FILE__).parent_path().parent_path().parent_path();
    fs::path tool = root / "tools" / "gen_fontdata.py";
    fs::path committed = root / "src" / "text" / "fontdata.cpp";
    if (!fs::exists(fs::path(AFM_DIR) / "NimbusRoman-Regular.afm"))
        GTEST_SKIP() << "fonts-urw-base35 is not installed";
    if (!fs::exists(tool) || std::system("python3 -c '' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "generator or python3 not available";
    // The seed and a stack address make a name that parallel runs are unlikely to share.
    fs::path out = fs::temp_directory_path() /
                   ("qev-fontdata-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    "-" + std::to_string(reinterpret_cast<uintptr_t>(&out)) + ".cpp");
    std::string cmd = "python3 '" + tool.string() + "' --afm-dir '" + AFM_DIR + "' -o '" +
                      out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string fresh = slurp(out);
    fs::remove(out);
    // slurp returns an empty string for an unreadable file, so two missing files would otherwise
    // compare equal.
    ASSERT_FALSE(fresh.empty());
    EXPECT_TRUE(fresh == slurp(committed)) << "src/text/fontdata.cpp differs from the generator's output";
}

}  // namespace
