// Percent-decoding of the path of a request URL.
#pragma once

#include <string>
#include <string_view>

namespace zavrek {

// Each "%" followed by two hexadecimal digits becomes that byte; a "%" without
// two hexadecimal digits after it stays as it is. The result may be any bytes.
std::string percent_decode(std::string_view text);

} // namespace zavrek
