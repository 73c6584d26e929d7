// Keeps the web view on the private origin.
#pragma once

#include <string>

#include <webkit/webkit.h>

namespace zavrek::gtk {

// Applies shell::judge_navigation() to every navigation of `view` and refuses
// every new window. `origin` must outlive the view.
void keep_on_origin(WebKitWebView* view, const std::string* origin);

} // namespace zavrek::gtk
