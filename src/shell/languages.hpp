// The desktop's language preference, as the language tags a web view wants.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zavrek::shell {

// Turns locale names in order of preference (as g_get_language_names() gives
// them: "en_GB.UTF-8", "en_GB", "en", "C") into BCP 47 tags ("en-GB", "en").
// Codesets and modifiers are dropped, duplicates removed; the C and POSIX
// locales mean US English, but only when nothing else comes before them.
std::vector<std::string> language_tags(std::span<const std::string_view> locale_names);

} // namespace zavrek::shell
