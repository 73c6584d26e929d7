// The Win32 implementation of the shell's file work: a chosen file read
// whole within its limit, and a save that replaces the old file whole.
#include "shell/file_reading.hpp"
#include "shell/file_writing.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zavrek::shell;

class Win32FileWork : public testing::Test {
  protected:
    void SetUp() override {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        folder = fs::temp_directory_path() / ("zavrek-files-" + std::to_string(stamp));
        fs::create_directories(folder);
    }
    void TearDown() override {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        fs::remove_all(folder);
    }
    fs::path write(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    }
    static std::string read(const fs::path& path) {
        std::ifstream stream(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

TEST_F(Win32FileWork, ReadsAFileWholeWithItsModificationTime) {
    const fs::path path = write("case.json", "{\"a\":\"é\"}\r\n");
    const FileContents contents = read_whole_file(path, 1024);
    EXPECT_EQ(contents.outcome, FileContents::Outcome::read);
    EXPECT_EQ(contents.bytes, "{\"a\":\"é\"}\r\n");
    const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    EXPECT_LT(std::abs(now_ms - contents.modified_ms), 60 * 1000);
}

TEST_F(Win32FileWork, RefusesWhatIsNoFileOrTooLarge) {
    write("big.json", std::string(2049, 'x'));
    write("exact.json", std::string(2048, 'x'));
    fs::create_directories(folder / "a folder");
    EXPECT_EQ(read_whole_file(folder / "big.json", 2048).outcome, FileContents::Outcome::too_large);
    EXPECT_EQ(read_whole_file(folder / "exact.json", 2048).outcome, FileContents::Outcome::read);
    EXPECT_EQ(read_whole_file(folder / "a folder", 2048).outcome,
              FileContents::Outcome::not_a_file);
    EXPECT_EQ(read_whole_file(folder / "missing.json", 2048).outcome,
              FileContents::Outcome::not_a_file);
}

TEST_F(Win32FileWork, ASaveMakesANewFileAndLeavesNothingBeside) {
    const FileWrite result = replace_file_contents(folder / "report.csv", "a,b\n1,2\n");
    EXPECT_EQ(result.outcome, FileWrite::Outcome::written) << result.message;
    EXPECT_EQ(read(folder / "report.csv"), "a,b\n1,2\n");
    EXPECT_EQ(GetFileAttributesW((folder / "report.csv").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(entries(), std::vector<std::string>{"report.csv"});
}

TEST_F(Win32FileWork, ASaveReplacesTheOldFileWholeKeepingItsAttributes) {
    const fs::path path = write("report.csv", std::string(10000, 'o'));
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
    const FileWrite result = replace_file_contents(path, "new");
    EXPECT_EQ(result.outcome, FileWrite::Outcome::written) << result.message;
    EXPECT_EQ(read(path), "new");
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN),
              static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(entries(), std::vector<std::string>{"report.csv"});
}

TEST_F(Win32FileWork, AFolderIsNeverWrittenAndAMissingFolderFailsWithAMessage) {
    fs::create_directories(folder / "a folder");
    const FileWrite onto_folder = replace_file_contents(folder / "a folder", "x");
    EXPECT_EQ(onto_folder.outcome, FileWrite::Outcome::not_a_regular_file);
    EXPECT_TRUE(fs::is_directory(folder / "a folder"));
    const FileWrite nowhere = replace_file_contents(folder / "missing" / "report.csv", "x");
    EXPECT_EQ(nowhere.outcome, FileWrite::Outcome::failed);
    EXPECT_EQ(nowhere.message.rfind("The file could not be written: ", 0), 0u) << nowhere.message;
    EXPECT_EQ(nowhere.message.back(), '.');
}

TEST_F(Win32FileWork, APrivateFolderIsMadeWithTheFoldersAboveIt) {
    EXPECT_TRUE(make_private_folder(folder / "a" / "b" / "c"));
    EXPECT_TRUE(fs::is_directory(folder / "a" / "b" / "c"));
    EXPECT_TRUE(make_private_folder(folder / "a"));
}

} // namespace
