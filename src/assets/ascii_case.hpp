// Comparisons that ignore the case of ASCII letters only, as URL schemes,
// header names and file extensions are compared; other bytes must match exactly.
#pragma once

#include <string_view>

namespace zavrek {

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix);
bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix);
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

} // namespace zavrek
