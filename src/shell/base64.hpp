// Bytes carried between the page and the shell as text: the page's
// script-message channel carries strings, not buffers, and must not alter a
// single byte of an image or a case file on the way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zavrek::shell {

// Standard base64 (RFC 4648, "+/" alphabet, "=" padding, no line breaks).
std::string encode_base64(std::string_view bytes);

// The bytes of canonical standard base64, as btoa() and encode_base64 write
// it; nothing for any other text (wrong length, stray characters, misplaced
// padding, non-zero padding bits), so a damaged message is refused rather than
// written as damaged bytes.
std::optional<std::string> decode_base64(std::string_view text);

} // namespace zavrek::shell
