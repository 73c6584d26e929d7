#include "shell/file_writing.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zavrek::shell::FileWrite;
using zavrek::shell::replace_file_contents;
using Outcome = FileWrite::Outcome;

class ReplaceFileContents : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zavrek-write-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        old_umask = umask(022);
    }
    void TearDown() override {
        umask(old_umask);
        fs::remove_all(folder);
    }

    fs::path write(const std::string& name, const std::string& bytes, mode_t mode) const {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        chmod(path.c_str(), mode);
        return path;
    }

    static std::string read(const fs::path& path) {
        std::ifstream stream(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }

    static mode_t mode_of(const fs::path& path) {
        struct stat status {};
        EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
        return status.st_mode & 07777;
    }

    // Whatever the write left in the folder, hidden files included.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
    mode_t old_umask = 0;
};

TEST_F(ReplaceFileContents, ANewFileGetsTheBytesAndTheUsualPermissions) {
    using namespace std::string_literals;
    const std::string bytes = "\x89PNG\r\n\x1a\n\0\xff 张三\n"s;
    const FileWrite result = replace_file_contents(folder / "new.zavrek", bytes);
    EXPECT_EQ(result.outcome, Outcome::written) << result.message;
    EXPECT_EQ(read(folder / "new.zavrek"), bytes);
    EXPECT_EQ(mode_of(folder / "new.zavrek"), 0644u);
    EXPECT_EQ(entries(), std::vector<std::string>{"new.zavrek"});
}

TEST_F(ReplaceFileContents, ANewFileCanBeMadePrivate) {
    ASSERT_EQ(replace_file_contents(folder / "private.json", "{}", 0600).outcome, Outcome::written);
    EXPECT_EQ(mode_of(folder / "private.json"), 0600u);
}

TEST_F(ReplaceFileContents, AnExistingFileKeepsItsPermissions) {
    for (const mode_t mode : {0600u, 0640u, 0664u, 0755u, 0444u}) {
        const fs::path path = write("kept.zavrek", "old content, longer than the new one", mode);
        const FileWrite result = replace_file_contents(path, "new");
        EXPECT_EQ(result.outcome, Outcome::written) << std::oct << mode << " " << result.message;
        EXPECT_EQ(read(path), "new") << std::oct << mode;
        EXPECT_EQ(mode_of(path), mode) << std::oct << mode;
        EXPECT_EQ(entries(), std::vector<std::string>{"kept.zavrek"}) << std::oct << mode;
        fs::remove(path);
    }
}

TEST_F(ReplaceFileContents, AnExistingFileKeepsItsOwnerAndGroup) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "giving a file another owner needs root";
    }
    const fs::path path = write("owned.zavrek", "old", 0640);
    ASSERT_EQ(chown(path.c_str(), 4321, 8765), 0);
    ASSERT_EQ(replace_file_contents(path, "new").outcome, Outcome::written);
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 8765u);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// A link the user chose stays a link, and the file it leads to is the one
// written: relative or absolute, through a chain, or dangling.
TEST_F(ReplaceFileContents, WritesThroughSymbolicLinks) {
    fs::create_directory(folder / "cases");
    const fs::path target = write("cases/real.zavrek", "old", 0600);
    fs::create_symlink("cases/real.zavrek", folder / "relative.zavrek");
    fs::create_symlink(target, folder / "absolute.zavrek");
    fs::create_symlink("relative.zavrek", folder / "chain.zavrek");
    for (const char* link : {"relative.zavrek", "absolute.zavrek", "chain.zavrek"}) {
        const std::string bytes = std::string("through ") + link;
        const FileWrite result = replace_file_contents(folder / link, bytes);
        EXPECT_EQ(result.outcome, Outcome::written) << link << " " << result.message;
        EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
        EXPECT_EQ(read(target), bytes) << link;
        EXPECT_EQ(mode_of(target), 0600u) << link;
    }
    EXPECT_EQ(fs::read_symlink(folder / "relative.zavrek"), "cases/real.zavrek");
    std::vector<std::string> in_cases;
    for (const auto& entry : fs::directory_iterator(folder / "cases")) {
        in_cases.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(in_cases, std::vector<std::string>{"real.zavrek"});

    fs::create_symlink("cases/later.zavrek", folder / "dangling.zavrek");
    EXPECT_EQ(replace_file_contents(folder / "dangling.zavrek", "made").outcome, Outcome::written);
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.zavrek"));
    EXPECT_EQ(read(folder / "cases/later.zavrek"), "made");
}

// Writing to a pipe would wait for a reader, to a device would send it the
// bytes: neither is a file the user can keep, and both stay as they were.
TEST_F(ReplaceFileContents, RefusesWhatIsNotARegularFile) {
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    fs::create_symlink(folder / "pipe", folder / "link-to-pipe");
    fs::create_directory(folder / "folder");
    for (const fs::path& path :
         {folder / "pipe", folder / "link-to-pipe", folder / "folder", fs::path("/dev/null")}) {
        const FileWrite result = replace_file_contents(path, "bytes");
        EXPECT_EQ(result.outcome, Outcome::not_a_regular_file) << path;
        EXPECT_NE(result.message.find("not a regular file"), std::string::npos) << result.message;
    }
    EXPECT_TRUE(fs::is_fifo(folder / "pipe"));
    EXPECT_TRUE(fs::is_symlink(folder / "link-to-pipe"));
    EXPECT_TRUE(fs::is_directory(folder / "folder"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"folder", "link-to-pipe", "pipe"}));
}

TEST_F(ReplaceFileContents, AFailureSaysWhyAndLeavesNothingBehind) {
    fs::create_symlink("loop-b", folder / "loop-a");
    fs::create_symlink("loop-a", folder / "loop-b");
    for (const fs::path& path : {folder / "missing-folder" / "case.zavrek", folder / "loop-a"}) {
        const FileWrite result = replace_file_contents(path, "bytes");
        EXPECT_EQ(result.outcome, Outcome::failed) << path;
        EXPECT_NE(result.message.find("could not be written"), std::string::npos) << result.message;
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"loop-a", "loop-b"}));
}

} // namespace
