// The prolog the program writes is its PostScript parts, joined in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "postscript/prolog.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(Prolog, TextIsThePartsJoinedInOrder)
{
    fs::path dir = fs::path(__FILE__).parent_path().parent_path().parent_path() / "src" / "postscript";
    std::istringstream list(slurp(dir / "prolog_parts.txt"));
    std::string part, joined;
    int n = 0;
    while (std::getline(list, part)) {
        if (part.empty())
            continue;
        joined += slurp(dir / part);
        ++n;
    }
    ASSERT_GE(n, 3);
    EXPECT_TRUE(joined == prolog_text) << "the embedded prolog differs from src/postscript's parts";
    // Every line ends, so what the driver writes next starts a line.
    ASSERT_FALSE(joined.empty());
    EXPECT_EQ(joined.back(), '\n');
}

}  // namespace
