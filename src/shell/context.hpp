// What the program starts from, gathered from the compiled-in data and checked
// before any window opens.
#pragma once

#include "assets/asset_store.hpp"
#include "platform/web_window.hpp"
#include "shell/config.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zavrek {

struct PackageInfo {
    std::string_view name;
    Version version;
    std::string_view description;
    std::string_view authors;
};

// The 32 x 32 window icon as RGBA bytes, generated at build time from icons/.
std::span<const unsigned char> window_icon_rgba();

struct AppContext {
    Config config;
    PackageInfo package;
    platform::Icon window_icon;
    std::span<const assets::Entry> assets;
};

// Gathers the context from the compiled-in data. Nothing when a part of it is
// unusable, with `why` saying which.
std::optional<AppContext> build_context(std::string& why);

} // namespace zavrek
