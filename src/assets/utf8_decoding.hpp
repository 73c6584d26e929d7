// Reading request bytes as UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace zavrek {

// The bytes read as UTF-8, each maximal invalid subsequence replaced by U+FFFD
// (the decoder of the WHATWG Encoding standard), written back as UTF-8. Valid
// input comes back unchanged.
std::string replace_invalid_utf8(std::string_view bytes);

} // namespace zavrek
