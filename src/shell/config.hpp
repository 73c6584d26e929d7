// The program's compiled-in configuration: its name, version, private origin
// and main window.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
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

// "scheme://host", the origin every document of the shell is served from.
std::string private_origin(const Config& config);

} // namespace zavrek
