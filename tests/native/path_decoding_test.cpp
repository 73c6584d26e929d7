#include "assets/percent_decoding.hpp"
#include "assets/utf8_decoding.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct DecodeCase {
    std::string input;
    std::string output;
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.input) << " -> " << testing::PrintToString(c.output);
}

class PercentDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(PercentDecoding, DecodesWellFormedEscapesOnly) {
    EXPECT_EQ(zavrek::percent_decode(GetParam().input), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Escapes, PercentDecoding,
    testing::Values(DecodeCase{"", ""}, DecodeCase{"plain/path.json", "plain/path.json"},
                    DecodeCase{"locales%2Ffr.json", "locales/fr.json"},
                    DecodeCase{"locales%2ffr.json", "locales/fr.json"},
                    DecodeCase{"%41%62%7A%5a", "AbzZ"}, DecodeCase{"caf%C3%A9", "caf\xC3\xA9"},
                    DecodeCase{"%00x", "\0x"s}, DecodeCase{"%FF", "\xFF"},
                    // Malformed escapes stay as they are, and decoding is one pass.
                    DecodeCase{"%", "%"}, DecodeCase{"100%", "100%"}, DecodeCase{"%4", "%4"},
                    DecodeCase{"a%2", "a%2"}, DecodeCase{"%zz", "%zz"}, DecodeCase{"%4g", "%4g"},
                    DecodeCase{"%%41", "%A"}, DecodeCase{"%4%41", "%4A"},
                    DecodeCase{"%2541", "%41"}, DecodeCase{"%+1", "%+1"},
                    DecodeCase{"%-1%20", "%-1 "}));

class Utf8Replacement : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Replacement, ReplacesEachMaximalInvalidSubpart) {
    EXPECT_EQ(zavrek::replace_invalid_utf8(GetParam().input), GetParam().output);
}

#define FFFD "\xEF\xBF\xBD"

INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Replacement,
    testing::Values(
        // Valid text of every length comes back unchanged.
        DecodeCase{"", ""}, DecodeCase{"ascii \x7F", "ascii \x7F"}, DecodeCase{"\0nul"s, "\0nul"s},
        DecodeCase{"caf\xC3\xA9", "caf\xC3\xA9"},
        DecodeCase{"\xE2\x82\xAC \xEF\xBF\xBF", "\xE2\x82\xAC \xEF\xBF\xBF"},
        DecodeCase{"\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        DecodeCase{"\xED\x9F\xBF", "\xED\x9F\xBF"},
        // Stray continuation bytes and bytes that never start a sequence.
        DecodeCase{"\x80", FFFD}, DecodeCase{"a\xBF\x80z", "a" FFFD FFFD "z"},
        DecodeCase{"\xC0\xAF", FFFD FFFD}, DecodeCase{"\xC1\xBF", FFFD FFFD},
        DecodeCase{"\xF5\x80", FFFD FFFD}, DecodeCase{"\xFF\xFE", FFFD FFFD},
        // A sequence cut short is one replacement, and the byte that cut it is
        // read again.
        DecodeCase{"\xC3", FFFD}, DecodeCase{"\xC3(", FFFD "("}, DecodeCase{"\xE2\x82", FFFD},
        DecodeCase{"\xE2\x82z", FFFD "z"}, DecodeCase{"\xF0\x9F\x98", FFFD},
        DecodeCase{"\xF0\x9F\x98\xC3\xA9", FFFD "\xC3\xA9"},
        DecodeCase{"\xE2\xF0\x9F\x98\x80", FFFD "\xF0\x9F\x98\x80"},
        // Overlong forms, surrogates and code points above U+10FFFF fail at their
        // second byte, so every byte is replaced.
        DecodeCase{"\xE0\x80\xAF", FFFD FFFD FFFD}, DecodeCase{"\xED\xA0\x80", FFFD FFFD FFFD},
        DecodeCase{"\xF0\x8F\xBF\xBF", FFFD FFFD FFFD FFFD},
        DecodeCase{"\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},
        DecodeCase{"\xF8\x88\x80\x80\x80", FFFD FFFD FFFD FFFD FFFD}));

} // namespace
