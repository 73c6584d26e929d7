// The script that keeps keys and clicks in order, compiled in from input_order.js.
#pragma once

#include <span>

namespace zavrek::gtk {

// The script's UTF-8 text; a zero byte follows the span.
std::span<const unsigned char> input_order_script();

} // namespace zavrek::gtk
