// The output file: a write that fails half way through the document is a
// fatal error, and the file asked for keeps its old contents, with no
// partial or temporary file beside it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/driver.h"

namespace {

std::string Dir;

std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::set<std::string> dir_entries(const std::string &dir)
{
    std::set<std::string> names;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr) {
        return names;
    }
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") {
            names.insert(n);
        }
    }
    closedir(d);
    return names;
}

// The whole run with files no larger than a few kilobytes: the prolog alone
// is bigger, so writing the document fails part way.
void run_with_small_file_limit()
{
    setenv("QEVQUIET", "1", 1);
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 4096;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        exit(99);
    }
    std::string out = Dir + "/out.ps";
    std::string in = Dir + "/piece.qev";
    char prog[] = "qev";
    char opt[] = "-f";
    char *argv[] = {prog, opt, out.data(), in.data(), nullptr};
    optind = 0;
    qev_main(4, argv);
}

TEST(OutputFileDeathTest, FailedWriteKeepsTheOldFile)
{
    char templ[] = "/tmp/qevoutXXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    Dir = templ;
    {
        std::ofstream piece(Dir + "/piece.qev");
        piece << "score\nmusic\n1: c;d;e;f;\nbar\n";
        std::ofstream old(Dir + "/out.ps");
        old << "the old document\n";
    }
    EXPECT_EXIT(run_with_small_file_limit(), testing::ExitedWithCode(1),
                "^\n! Fatal user error: can't write output to '.*/out.ps': [^\n]+\n$");
    EXPECT_EQ(read_file(Dir + "/out.ps"), "the old document\n");
    EXPECT_EQ(dir_entries(Dir), (std::set<std::string>{"out.ps", "piece.qev"}));
    unlink((Dir + "/out.ps").c_str());
    unlink((Dir + "/piece.qev").c_str());
    rmdir(Dir.c_str());
}

} // namespace
