#include "shell/base64.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using zavrek::shell::decode_base64;
using zavrek::shell::encode_base64;

using namespace std::string_literals;

// RFC 4648's test vectors, then bytes that text handling tends to damage.
TEST(Base64, EncodesAndDecodesKnownVectors) {
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, "iVBORw0KGgoAAAANSUhEUg=="},
        {"\0"s, "AA=="},
        {"\xff\xff\xff"s, "////"},
        {"\xfb\xef\xbe"s, "++++"},
        {"张三"s, "5byg5LiJ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode_base64(c.bytes), c.text) << c.text;
        EXPECT_EQ(decode_base64(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, EveryByteValueSurvivesARoundTrip) {
    std::string bytes;
    for (int round = 0; round < 3; ++round) {
        for (int value = 0; value < 256; ++value) {
            bytes += static_cast<char>(value);
        }
        bytes += static_cast<char>(round); // lengths 256·k + k: each padding case
        EXPECT_EQ(decode_base64(encode_base64(bytes)), bytes) << bytes.size();
    }
}

TEST(Base64, RefusesAnythingButCanonicalText) {
    const char* const refused[] = {
        "Zg",          // padding missing
        "Zg=",         // length not a multiple of four
        "Zm9v\n",      // line break
        " Zm9v",       // space
        "Zm9v====",    // a whole group of padding
        "Z===",        // one digit cannot make a byte
        "Zg==Zg==",    // padding before the end
        "Zm=v",        // padding inside a group
        "Zh==",        // bits beyond the last byte
        "Zm9=",        // same, with one padding character
        "Zm9v-_==",    // the URL-safe alphabet
        "Zm9\xc3\xa9", // a non-ASCII character
    };
    for (const char* text : refused) {
        EXPECT_EQ(decode_base64(text), std::nullopt) << text;
    }
    EXPECT_EQ(decode_base64("Zm9\0"s), std::nullopt) << "a zero byte";
}

} // namespace
