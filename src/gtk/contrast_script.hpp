// The page side of the desktop's contrast preference, compiled in from contrast.js.
#pragma once

#include <span>

namespace zavrek::gtk {

// The script's UTF-8 text; a zero byte follows the span.
std::span<const unsigned char> contrast_script();

} // namespace zavrek::gtk
