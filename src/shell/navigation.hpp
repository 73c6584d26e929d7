// What a navigation of the web view may do: the document stays on the private
// origin.
#pragma once

#include <string_view>

namespace zavrek::shell {

enum class NavigationVerdict {
    allow,    // stays inside the private origin
    download, // a data or blob URL, as a download link gives
    refuse,   // anything else: remote pages, local files, other schemes
};

NavigationVerdict judge_navigation(std::string_view uri, std::string_view origin);

} // namespace zavrek::shell
