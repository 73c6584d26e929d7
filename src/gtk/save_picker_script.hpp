// The page side of the save-file picker, compiled in from save_picker.js.
#pragma once

#include <span>

namespace zavrek::gtk {

// The script's UTF-8 text; a zero byte follows the span.
std::span<const unsigned char> save_picker_script();

} // namespace zavrek::gtk
