// The page side of the kept working case, compiled in from working_case.js.
#pragma once

#include <span>

namespace zavrek::gtk {

// The script's UTF-8 text, a function of the kept case's base64; a zero byte
// follows the span.
std::span<const unsigned char> working_case_script();

} // namespace zavrek::gtk
