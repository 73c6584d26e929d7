// The program's start operation and its compiled-in configuration.
#pragma once

#include "asset_store.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zavrek {

inline constexpr int start_failure_exit_code = 101;

// The context is built on a thread of its own with this stack, whatever the
// platform's default thread stack is.
inline constexpr std::size_t context_thread_stack_bytes = 8 * 1024 * 1024;

struct WindowDefinition {
    std::string_view label;
    std::string_view start_document; // path inside the private origin
    std::string_view title;
    int inner_width;  // logical pixels
    int inner_height; // logical pixels
    bool resizable;
    bool created_at_start;
};

struct Config {
    std::string_view product_name;
    std::string_view version;
    std::string_view identifier;     // names the web view's data folder
    std::string_view private_scheme; // the document's origin is scheme://host
    std::string_view private_host;
    std::array<WindowDefinition, 1> windows;
};

inline constexpr Config config{
    .product_name = "zavrek",
    .version = "1.0.0",
    .identifier = "org.zavrek.Zavrek",
    .private_scheme = "zavrek",
    .private_host = "app",
    .windows = {{{
        .label = "main",
        .start_document = "index.html",
        .title = "Zavrek",
        .inner_width = 1280,
        .inner_height = 800,
        .resizable = true,
        .created_at_start = true,
    }}},
};

struct Version {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// Reads "MAJOR.MINOR.PATCH" (decimal, no leading zeros, no sign, no suffix).
std::optional<Version> parse_version(std::string_view text);

struct PackageInfo {
    std::string_view name;
    Version version;
    std::string_view description;
    std::string_view authors;
};

struct WindowIcon {
    int width = 0;
    int height = 0;
    std::span<const unsigned char> rgba;
};

// The 32 x 32 window icon as RGBA bytes, generated at build time from icons/.
std::span<const unsigned char> window_icon_rgba();

struct AppContext {
    Config config;
    PackageInfo package;
    WindowIcon window_icon;
    std::span<const assets::Entry> assets;
};

// Gathers the context from the compiled-in data. Nothing when a part of it is
// unusable, with `why` saying which.
std::optional<AppContext> build_context(std::string& why);

// "scheme://host", the origin every document of the shell is served from.
std::string private_origin(const Config& config);

// Runs the program: builds the context, opens the main window and runs the
// event loop. Ends the process with 0 once the window has been closed, or with
// 101 and a message on standard error when the program cannot start.
[[noreturn]] void run();

} // namespace zavrek
