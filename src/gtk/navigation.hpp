// Keeps the web view on the private origin: what a navigation may do.
#pragma once

#include <string>
#include <string_view>

#include <webkit/webkit.h>

namespace zavrek::gtk {

enum class NavigationVerdict {
    allow,    // stays inside the private origin
    download, // a data or blob URL, as a download link gives
    refuse,   // anything else: remote pages, local files, other schemes
};

NavigationVerdict judge_navigation(std::string_view uri, std::string_view origin);

// Applies judge_navigation() to every navigation of `view` and refuses every
// new window. `origin` must outlive the view.
void keep_on_origin(WebKitWebView* view, const std::string* origin);

} // namespace zavrek::gtk
