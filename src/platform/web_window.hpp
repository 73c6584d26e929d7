// What the shell needs from a desktop platform: one native window holding a
// system web view on the private origin, and the native event loop. Everything
// toolkit-specific lives behind this header (the GTK/WebKitGTK backend is in
// src/gtk/).
#pragma once

#include "assets/request_resolution.hpp"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace zavrek::platform {

struct Icon {
    int width = 0;
    int height = 0;
    std::span<const unsigned char> rgba; // straight alpha, rows top to bottom
};

struct WebWindowOptions {
    std::string app_id;  // reverse-domain identifier; names the web view's data folders
    std::string title;   // window title
    int inner_width = 0; // web view size in logical pixels
    int inner_height = 0;
    bool resizable = true;
    std::string scheme;    // private scheme, e.g. "zavrek"
    std::string origin;    // private origin, e.g. "zavrek://app"
    std::string start_url; // first document, inside the origin
    Icon icon;             // window icon
};

// Answers one request of the web view to the private origin. Called on the
// thread that runs the loop, one request at a time.
using Serve = std::function<Response(std::string_view url)>;

// Ends the process at once because the window cannot start or cannot go on,
// saying why. For failures the backend cannot return from (a fatal error
// inside the web engine, such as a web process that dies during its launch).
using FailStart = void (*)(const char* why);

struct Outcome {
    int exit_code = 0;
    std::string failure; // empty when the window ran until closed
};

// How this backend's web view spells the private origin of `scheme` and
// `host`: a custom scheme where the engine serves one as it is, a host of its
// own under http where it does not.
std::string private_origin(std::string_view scheme, std::string_view host);

// Opens the window, runs the event loop until the window has been closed, and
// returns the loop's exit code. When there is no display, or the web view
// cannot be created, returns at once with `failure` saying why, or, when the
// engine gives no way back, calls `fail_start`.
Outcome run_web_window(const WebWindowOptions& options, const Serve& serve, FailStart fail_start);

} // namespace zavrek::platform
