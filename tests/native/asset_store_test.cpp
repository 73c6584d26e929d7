#include "assets/asset_store.hpp"
#include "fixture_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

using zavrek::assets::entries;
using zavrek::assets::get;
using zavrek::testing::fixture_file;

TEST(AssetStore, HoldsOneSortedEntryPerFixtureFile) {
    std::set<std::string> on_disk;
    for (const auto& item : std::filesystem::recursive_directory_iterator(ZAVREK_FIXTURE_DIR)) {
        if (item.is_regular_file()) {
            // Appended rather than "/" + ..., which trips a false -Wrestrict in GCC 12.
            std::string key = "/";
            key += item.path().lexically_relative(ZAVREK_FIXTURE_DIR).generic_string();
            on_disk.insert(key);
        }
    }
    std::set<std::string> in_store;
    const auto table = entries();
    for (std::size_t i = 0; i < table.size(); ++i) {
        in_store.insert(std::string(table[i].key));
        if (i > 0) {
            EXPECT_LT(table[i - 1].key, table[i].key) << "table not strictly sorted at " << i;
        }
    }
    EXPECT_EQ(in_store, on_disk);
}

TEST(AssetStore, GivesEveryFileBackByteForByte) {
    for (const auto& entry : entries()) {
        if (entry.key == "/broken.html") {
            continue;
        }
        const auto bytes = get(entry.key);
        ASSERT_TRUE(bytes.has_value()) << entry.key;
        EXPECT_EQ(*bytes, fixture_file(std::string(entry.key.substr(1)))) << entry.key;
    }
}

// RFC 7932 puts the window size in the first bits of a stream: a set bit, then
// 3 bits holding WBITS - 17, so a 22-bit window reads 0b1011 in the low nibble.
TEST(AssetStore, StoresEveryStreamWithA22BitWindow) {
    for (const auto& entry : entries()) {
        if (entry.key == "/broken.html") {
            continue;
        }
        ASSERT_GT(entry.size, 0u) << entry.key;
        EXPECT_EQ(entry.data[0] & 0x0F, 0x0B) << entry.key;
    }
}

TEST(AssetStore, MatchesKeysExactly) {
    EXPECT_TRUE(get("/index.html"));
    EXPECT_TRUE(get("/Notes.txt"));
    EXPECT_TRUE(get("/caf\xC3\xA9.txt"));
    for (const char* key :
         {"/Index.html", "/INDEX.HTML", "/notes.txt", "index.html", "/index.html/", "//index.html",
          "/index.htm", "/index.html ", "/locales", "/locales/", "/", "", "/page",
          "/locales\\fr.json", "/cafe.txt", "/z", "/\xFF"}) {
        EXPECT_FALSE(get(key)) << "key: " << key;
    }
}

TEST(AssetStore, CountsAStreamThatDoesNotDecompressAsAbsent) {
    bool listed = false;
    for (const auto& entry : entries()) {
        listed = listed || entry.key == "/broken.html";
    }
    ASSERT_TRUE(listed);
    EXPECT_FALSE(get("/broken.html"));
}

} // namespace
