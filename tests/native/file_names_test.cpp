#include "shell/file_names.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using zavrek::shell::free_path;
using zavrek::shell::plain_file_name;

TEST(PlainFileName, KeepsOnlyAPlainName) {
    const struct {
        const char* suggested;
        const char* name;
    } cases[] = {
        {"zavrek_2026_14_03_09_05_07.csv", "zavrek_2026_14_03_09_05_07.csv"},
        {"rapport réveil été.csv", "rapport réveil été.csv"},
        {"../../.bashrc", ".bashrc"},
        {"/etc/passwd", "passwd"},
        {"C:\\Users\\x\\report.csv", "report.csv"},
        {"a\nb\tc.csv", "abc.csv"},
        {"", "download"},
        {".", "download"},
        {"..", "download"},
        {"folder/", "download"},
        {"张三.csv", "张三.csv"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plain_file_name(c.suggested), c.name) << c.suggested;
    }
}

struct FreePathCase {
    const char* what;
    std::set<std::string> existing;
    const char* name;
    const char* path;
};

TEST(FreePath, NeverNamesAnExistingFile) {
    const FreePathCase cases[] = {
        {"free name is kept", {}, "r.csv", "/d/r.csv"},
        {"first copy", {"/d/r.csv"}, "r.csv", "/d/r (1).csv"},
        {"next free copy", {"/d/r.csv", "/d/r (1).csv", "/d/r (2).csv"}, "r.csv", "/d/r (3).csv"},
        {"a gap is reused", {"/d/r.csv", "/d/r (2).csv"}, "r.csv", "/d/r (1).csv"},
        {"no extension", {"/d/notes"}, "notes", "/d/notes (1)"},
        {"dot file has no extension", {"/d/.profile"}, ".profile", "/d/.profile (1)"},
        {"only the last extension moves", {"/d/a.tar.gz"}, "a.tar.gz", "/d/a.tar (1).gz"},
    };
    for (const FreePathCase& c : cases) {
        const auto taken = [&](const std::string& path) { return c.existing.count(path) > 0; };
        EXPECT_EQ(free_path("/d", c.name, taken).value_or("<none>"), c.path) << c.what;
    }
}

TEST(FreePath, GivesUpWhenEveryCandidateIsTaken) {
    const auto always = [](const std::string&) { return true; };
    EXPECT_FALSE(free_path("/d", "r.csv", always).has_value());
}

} // namespace
