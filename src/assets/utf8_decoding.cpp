#include "assets/utf8_decoding.hpp"

namespace zavrek {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

} // namespace

std::string replace_invalid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t start = 0; // first byte of the sequence being read
    int needed = 0;        // continuation bytes still expected
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;

    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            start = i;
            ++i;
            if (byte <= 0x7F) {
                out.push_back(static_cast<char>(byte));
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                needed = 1;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                // E0 would start an overlong form, ED a surrogate.
                lower = byte == 0xE0 ? 0xA0 : 0x80;
                upper = byte == 0xED ? 0x9F : 0xBF;
                needed = 2;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                // F0 would start an overlong form, F4 a code point above U+10FFFF.
                lower = byte == 0xF0 ? 0x90 : 0x80;
                upper = byte == 0xF4 ? 0x8F : 0xBF;
                needed = 3;
            } else {
                out.append(replacement);
            }
            continue;
        }
        if (byte < lower || byte > upper) {
            // The sequence so far is one invalid subpart; this byte is read
            // again as the possible start of the next sequence.
            out.append(replacement);
            needed = 0;
            lower = 0x80;
            upper = 0xBF;
            continue;
        }
        lower = 0x80;
        upper = 0xBF;
        ++i;
        if (--needed == 0) {
            out.append(bytes.substr(start, i - start));
        }
    }
    if (needed != 0) {
        out.append(replacement);
    }
    return out;
}

} // namespace zavrek
