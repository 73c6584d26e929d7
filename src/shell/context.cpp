#include "shell/context.hpp"

#include <algorithm>

namespace zavrek {
namespace {

constexpr int window_icon_size = 32;

bool has_entry(std::span<const assets::Entry> entries, std::string_view key) {
    return std::ranges::binary_search(entries, key, {}, &assets::Entry::key);
}

} // namespace

std::optional<AppContext> build_context(std::string& why) {
    const auto version = parse_version(config.version);
    if (!version) {
        why = "the version is not MAJOR.MINOR.PATCH";
        return std::nullopt;
    }
    const auto icon = window_icon_rgba();
    if (icon.size() != std::size_t{window_icon_size} * window_icon_size * 4) {
        why = "the window icon is not a 32 x 32 RGBA image";
        return std::nullopt;
    }
    const auto entries = assets::entries();
    std::string start_key = "/";
    start_key += config.windows.front().start_document;
    if (!has_entry(entries, start_key)) {
        why = "the asset store has no start document";
        return std::nullopt;
    }
    return AppContext{
        .config = config,
        .package = {.name = config.product_name,
                    .version = *version,
                    .description = "Zavrek",
                    .authors = "The Zavrek authors"},
        .window_icon = {window_icon_size, window_icon_size, icon},
        .assets = entries,
    };
}

} // namespace zavrek
