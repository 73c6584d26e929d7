#include "shell/file_reading.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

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

} // namespace
