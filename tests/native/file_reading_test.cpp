#include "shell/file_reading.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using zavrek::shell::FileContents;
using zavrek::shell::read_whole_file;
using Outcome = FileContents::Outcome;

class ReadWholeFile : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zavrek-read-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path write(const std::string& name, const std::string& bytes) const {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path folder;
};

TEST_F(ReadWholeFile, GivesEveryByteUpToTheLimit) {
    using namespace std::string_literals;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"UTF-8 with CJK", "{\"name\":\"张三 Réveil\"}\n"},
        {"zero and 0xFF bytes", "\x89PNG\r\n\x1a\n\0\0\xff\xfe"s},
        {"exactly the limit", std::string(100, 'x')},
        {"only zero bytes", std::string(100, '\0')},
    };
    for (const auto& c : cases) {
        const FileContents contents = read_whole_file(write("case.zavrek", c.bytes), 100);
        EXPECT_EQ(contents.outcome, Outcome::read) << c.what;
        EXPECT_EQ(contents.bytes, c.bytes) << c.what;
    }
    const std::string large(200 * 1024 + 7, '\xff');
    EXPECT_EQ(read_whole_file(write("large", large), large.size()).bytes, large);
}

TEST_F(ReadWholeFile, RefusesAFileOverTheLimit) {
    const FileContents contents = read_whole_file(write("big.zavrek", std::string(101, 'x')), 100);
    EXPECT_EQ(contents.outcome, Outcome::too_large);
    EXPECT_TRUE(contents.bytes.empty());
}

TEST_F(ReadWholeFile, RefusesWhatIsNotARegularFile) {
    fs::create_directory(folder / "folder");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    fs::create_symlink(folder / "missing", folder / "dangling");
    const fs::path paths[] = {folder / "folder",   folder / "pipe", folder / "missing",
                              folder / "dangling", "/dev/zero",     "/dev/null"};
    for (const fs::path& path : paths) {
        EXPECT_EQ(read_whole_file(path, 100).outcome, Outcome::not_a_file) << path;
    }
}

TEST_F(ReadWholeFile, FollowsALinkToAFile) {
    const fs::path target = write("target.zavrek", "linked");
    fs::create_symlink(target, folder / "link.zavrek");
    const FileContents contents = read_whole_file(folder / "link.zavrek", 100);
    EXPECT_EQ(contents.outcome, Outcome::read);
    EXPECT_EQ(contents.bytes, "linked");
}

TEST_F(ReadWholeFile, GivesTheModificationTime) {
    const fs::path path = write("dated.zavrek", "x");
    // 2026-03-14 09:05:07.250 UTC.
    const std::chrono::sys_time<std::chrono::milliseconds> when{
        std::chrono::milliseconds(1773479107250)};
    fs::last_write_time(path, std::chrono::file_clock::from_sys(when));
    EXPECT_EQ(read_whole_file(path, 100).modified_ms, 1773479107250);
}

// A name checked as a file and then opened could be a pipe by the time it is
// opened, and opening a pipe waits for a writer. Here the name keeps swapping
// between a file and a pipe while it is read: every read must come back, with
// the file's bytes or a refusal, and never take the pipe for a file.
TEST_F(ReadWholeFile, NeverWaitsOnAPipeSwappedInForTheFile) {
    const fs::path chosen = write("chosen.zavrek", "the case");
    const fs::path other = folder / "other";
    ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);

    std::atomic<bool> stop = false;
    std::thread swapper([&] {
        while (!stop) {
            renameat2(AT_FDCWD, chosen.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
        }
    });
    auto reads = std::async(std::launch::async, [&] {
        int wrong = 0;
        for (int attempt = 0; attempt < 20000; ++attempt) {
            const FileContents contents = read_whole_file(chosen, 100);
            const bool right =
                (contents.outcome == Outcome::read && contents.bytes == "the case") ||
                contents.outcome == Outcome::not_a_file;
            wrong += right ? 0 : 1;
        }
        return wrong;
    });
    const bool returned = reads.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    stop = true;
    swapper.join();
    if (!returned) {
        // Lets a read stuck in the pipe's open go, so the test can end.
        for (const fs::path& path : {chosen, other}) {
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ::close(writer);
            }
        }
    }
    EXPECT_TRUE(returned) << "a read waited on the pipe";
    EXPECT_EQ(reads.get(), 0) << "reads that took the pipe for the file";
}

} // namespace
