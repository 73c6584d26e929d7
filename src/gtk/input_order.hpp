// Keys and clicks in the order they were made. WebKitGTK hands the page key
// events and mouse events through two queues of their own, so a click can
// overtake keys typed before it; the page is told of every key press and
// button press as the window receives them, ahead of the events themselves,
// and a script of the shell's (input_order.js) restores their order.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>

namespace zavrek::gtk {

// Adds the script that restores the order to documents of `origin`.
void offer_input_order(WebKitUserContentManager* manager, const std::string& origin);

// Tells `view`'s page of each key press and button press that `window`
// receives, before the web view takes it. `view` must live as long as
// `window` (it is the window's child).
void announce_input(GtkWindow* window, WebKitWebView* view);

} // namespace zavrek::gtk
