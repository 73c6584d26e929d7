// The page side of the open-file picker, compiled in from open_picker.js.
#pragma once

#include <span>

namespace zavrek::gtk {

// The script's UTF-8 text; a zero byte follows the span.
std::span<const unsigned char> open_picker_script();

} // namespace zavrek::gtk
