// The MIDI writer's file output: every byte reaches the file, and a write
// that cannot be completed ends the run with the writer's message.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "midi/midi.h"

namespace {

std::string temp_path()
{
    const char *dir = std::getenv("TMPDIR");
    std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/midi_test.XXXXXX";
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd >= 0) {
        close(fd);
    }
    return buf.data();
}

// Writes `count` bytes to a new file limited to `limit` bytes, as the
// limit makes the first write short and the next one fail.
void write_past_limit(const std::string &path, size_t count, rlim_t limit)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{limit, limit};
    setrlimit(RLIMIT_FSIZE, &lim);
    FILE *f = std::fopen(path.c_str(), "wb");
    std::vector<unsigned char> bytes(count, 0x90);
    write_file_bytes(fileno(f), bytes.data(), bytes.size());
    std::exit(0);
}

}  // namespace

TEST(MidiFileBytes, EveryByteReachesTheFile)
{
    std::string path = temp_path();
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::vector<unsigned char> bytes(300000);
    for (size_t i = 0; i < bytes.size(); i++) {
        bytes[i] = static_cast<unsigned char>(i * 7);
    }
    write_file_bytes(fileno(f), bytes.data(), bytes.size());
    std::fclose(f);
    FILE *r = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> back(bytes.size() + 1);
    size_t got = std::fread(back.data(), 1, back.size(), r);
    std::fclose(r);
    std::remove(path.c_str());
    back.resize(got);
    EXPECT_EQ(back, bytes);
}

TEST(MidiFileBytesDeathTest, WriteThatCannotCompleteIsFatal)
{
    std::string path = temp_path();
    // The first write stops short at 1000 bytes; the retry of the rest fails.
    EXPECT_EXIT(write_past_limit(path, 5000, 1000), testing::ExitedWithCode(1),
                "Fatal user error: write of midi file failed");
    std::remove(path.c_str());
}
