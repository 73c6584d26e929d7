/*
 * Checks the two halves of saving a file: a SaveTargets table that hands out a numeric token for
 * each chosen path, and a decoder that turns base64 text into bytes under a size limit. A path
 * goes in through add, and only the exact double that add returned leads back to it; anything else
 * gives a null pointer. The decoder reports its result as an outcome beside the bytes, and the
 * bytes stay empty unless the outcome is decoded.
 */
#include "shell/save_targets.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using zavrek::shell::decode_save_data;
using zavrek::shell::SaveData;
using zavrek::shell::SaveTargets;

TEST(SaveTargets, FindsAChosenFileOnlyByItsOwnToken) {
    SaveTargets targets;
    const double first = targets.add("/home/user/first.csv");
    const double second = targets.add("/home/user/second.csv");
    ASSERT_NE(targets.find(first), nullptr);
    EXPECT_EQ(*targets.find(first), "/home/user/first.csv");
    ASSERT_NE(targets.find(second), nullptr);
    EXPECT_EQ(*targets.find(second), "/home/user/second.csv");

    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Each value must miss without being rounded or cast into a valid token. NaN equals nothing,
    // and the nextafter values sit one representable step away from a real token, so truncating or
    // rounding before the lookup could turn them into a hit. 1e300 is beyond every standard
    // integer type, where a plain cast would be undefined.
    const double refused[] = {std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::quiet_NaN(),
                              infinity,
                              -infinity,
                              first + 0.5,
                              std::nextafter(first, 0.0),
                              std::nextafter(second, infinity),
                              0,
                              -0.0,
                              -first,
                              second + 1,
                              9007199254740993.0,
                              1e300};
    for (const double token : refused) {
        EXPECT_EQ(targets.find(token), nullptr) << token;
    }
}

TEST(SaveTargets, NothingIsFoundBeforeAFileIsChosen) {
    const SaveTargets targets;
    for (const double token : {1.0, 0.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(targets.find(token), nullptr) << token;
    }
}

// The limit counts decoded bytes, not characters, and is inclusive: "eHl6dw==" is 8 characters
// less 2 of padding, so 4 bytes, which pass at 4 and fail at 3.
TEST(SaveData, DecodesUpToTheLimitAndRefusesMore) {
    const struct {
        const char* encoded;
        std::size_t limit;
        SaveData::Outcome outcome;
        std::string bytes;
    } cases[] = {
        {"", 0, SaveData::Outcome::decoded, ""},
        {"eA==", 1, SaveData::Outcome::decoded, "x"},
        {"eA==", 0, SaveData::Outcome::too_large, ""},
        {"eHl6", 3, SaveData::Outcome::decoded, "xyz"},
        {"eHl6", 2, SaveData::Outcome::too_large, ""},
        {"eHl6dw==", 3, SaveData::Outcome::too_large, ""},
        {"eHl6dw==", 4, SaveData::Outcome::decoded, "xyzw"},
        {"eA=", 10, SaveData::Outcome::damaged, ""},
        {"e!==", 10, SaveData::Outcome::damaged, ""},
    };
    for (const auto& c : cases) {
        const SaveData data = decode_save_data(c.encoded, c.limit);
        EXPECT_EQ(data.outcome, c.outcome) << c.encoded << " within " << c.limit;
        EXPECT_EQ(data.bytes, c.bytes) << c.encoded << " within " << c.limit;
    }
}

// Far too much text is refused on its length, without being decoded.
TEST(SaveData, RefusesTextFarOverTheLimitWhateverItHolds) {
    // As base64 this length would give 3 MiB, over the 1 MiB limit. Since '!' is outside the
    // alphabet, a decoder that looked at the text first would answer damaged instead.
    const std::string huge(4 * 1024 * 1024, '!');
    EXPECT_EQ(decode_save_data(huge, 1024 * 1024).outcome, SaveData::Outcome::too_large);
    EXPECT_EQ(decode_save_data(std::string(8, 'A'), 1024).outcome, SaveData::Outcome::decoded);
}

} // namespace
