// The bridge's WebKit transport: the page's requests arrive through a script
// message handler with replies, and each is answered through its reply.
#pragma once

#include "shell/bridge.hpp"

#include <webkit/webkit.h>

#include <string>

namespace zavrek::gtk {

// Defines window.zavrekShell in every document of `origin` shown with
// `manager`, and hands its requests to `services`, which must outlive the
// manager's views.
void carry_bridge(WebKitUserContentManager* manager, const std::string& origin,
                  const shell::Services* services);

} // namespace zavrek::gtk
