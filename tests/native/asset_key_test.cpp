#include "assets/asset_key.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct KeyCase {
    std::string path;
    std::string key;
};

class AssetKey : public testing::TestWithParam<KeyCase> {};

TEST_P(AssetKey, FollowsTheSegmentRule) {
    EXPECT_EQ(zavrek::asset_key(GetParam().path), GetParam().key) << "path: " << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AssetKey,
    testing::Values(KeyCase{"index.html", "/index.html"},
                    KeyCase{"locales/fr.json", "/locales/fr.json"},
                    // Both slashes separate, repeated separators make empty segments.
                    KeyCase{"locales\\fr.json", "/locales/fr.json"},
                    KeyCase{"\\locales//\\fr.json\\", "/locales/fr.json"},
                    KeyCase{"/index.html", "/index.html"},
                    // "." segments vanish wherever they stand.
                    KeyCase{"./locales/./fr.json/.", "/locales/fr.json"},
                    // ".." never climbs: it stays as a segment of its own.
                    KeyCase{"locales/../index.html", "/locales/../index.html"},
                    KeyCase{"..\\..\\etc\\passwd", "/../../etc/passwd"},
                    // Only exactly "." is dropped.
                    KeyCase{".../.hidden/x.", "/.../.hidden/x."}, KeyCase{"a b/ c", "/a b/ c"},
                    // Nothing left: "/", which no entry has.
                    KeyCase{"", "/"}, KeyCase{".", "/"}, KeyCase{"/./\\.//", "/"},
                    KeyCase{"caf\xC3\xA9.txt", "/caf\xC3\xA9.txt"}));

} // namespace
