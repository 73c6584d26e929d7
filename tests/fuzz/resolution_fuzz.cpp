// Any bytes as a request URL: resolution must not crash, must not trip a
// sanitizer, and must always give a well-formed answer.
#include "assets/asset_key.hpp"
#include "assets/percent_decoding.hpp"
#include "assets/request_resolution.hpp"
#include "assets/utf8_decoding.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view origin = "zavrek://app";

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// A plain validity check, independent of the decoder under test.
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        if (b < 0x80) {
            length = 1;
            code = b;
        } else if ((b & 0xE0) == 0xC0) {
            length = 2;
            code = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3;
            code = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4;
            code = b & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (c & 0x3F);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

void check_response(const zavrek::Response& response) {
    require(response.status == 200 || response.status == 500, "status is 200 or 500");
    require(!response.content_type.empty(), "a content type");
    require(response.headers.size() == 1, "exactly one further header");
    require(response.headers[0].first == "Access-Control-Allow-Origin", "origin header");
    require(response.headers[0].second == origin, "origin echoed");
    // The fixture store has a start document, so the failure answer is never due.
    require(response.status == 200, "the start document as last resort");
}

void check_key(const std::string& key) {
    require(key.starts_with('/'), "key starts with /");
    if (key == "/") {
        return;
    }
    require(!key.ends_with('/'), "key does not end with /");
    require(key.find('\\') == std::string::npos, "no backslash in a key");
    require(key.find("//") == std::string::npos, "no empty segment");
    require(key.find("/./") == std::string::npos && !key.ends_with("/."), "no . segment");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    check_response(zavrek::resolve_request(input, origin));
    check_response(zavrek::resolve_request(std::string(origin) + std::string(input), origin));

    const std::string text = zavrek::replace_invalid_utf8(zavrek::percent_decode(input));
    require(is_valid_utf8(text), "decoded path is valid UTF-8");
    require(zavrek::replace_invalid_utf8(text) == text, "valid UTF-8 comes back unchanged");
    if (is_valid_utf8(input)) {
        require(zavrek::replace_invalid_utf8(input) == input, "valid input unchanged");
    }
    check_key(zavrek::asset_key(text));
    return 0;
}
