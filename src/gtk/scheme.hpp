// Serves the private scheme to a web context from the shell's request resolution.
#pragma once

#include "platform/web_window.hpp"

#include <webkit/webkit.h>

namespace zavrek::gtk {

// Answers every request for `scheme` through `serve`, which must outlive the
// context. The scheme is registered as secure and CORS-enabled, so module
// scripts, fetch and persistent storage work from its documents.
void serve_private_scheme(WebKitWebContext* context, const char* scheme,
                          const platform::Serve* serve);

} // namespace zavrek::gtk
