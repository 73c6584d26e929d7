// WebKitGTK does not report a desktop's wish for more contrast to the
// `prefers-contrast` media query; where GTK's theme shows that wish, the page
// is given a query that answers as a browser's would on such a desktop.
#pragma once

#include <webkit/webkit.h>

#include <string>

namespace zavrek::gtk {

// Whether GTK's theme in force asks for more contrast. Needs GTK initialised.
bool desktop_asks_for_contrast();

// When it does, adds to documents of `origin` a script that makes
// matchMedia("(prefers-contrast: more)") match; nothing otherwise.
void offer_contrast_preference(WebKitUserContentManager* manager, const std::string& origin);

} // namespace zavrek::gtk
