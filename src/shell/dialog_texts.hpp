// The few words the shell itself puts into a native dialog. The toolkit
// translates its own buttons by the desktop's locale; these follow the same
// preference, in the page's languages.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zavrek::shell {

// The name of the filter that shows every file, in the first of `tags`
// (BCP 47, most preferred first) that is French, English or Chinese; English
// when none is.
std::string_view all_files_label(std::span<const std::string> tags);

} // namespace zavrek::shell
