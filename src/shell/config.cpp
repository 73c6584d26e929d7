#include "shell/config.hpp"

#include <algorithm>
#include <charconv>

namespace zavrek {
namespace {

std::optional<int> parse_version_number(std::string_view text) {
    const bool digits_only =
        !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
    if (!digits_only || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<Version> parse_version(std::string_view text) {
    const auto first_dot = text.find('.');
    const auto second_dot =
        first_dot == std::string_view::npos ? first_dot : text.find('.', first_dot + 1);
    if (second_dot == std::string_view::npos) {
        return std::nullopt;
    }
    const auto major = parse_version_number(text.substr(0, first_dot));
    const auto minor = parse_version_number(text.substr(first_dot + 1, second_dot - first_dot - 1));
    const auto patch = parse_version_number(text.substr(second_dot + 1));
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    return Version{*major, *minor, *patch};
}

std::string private_origin(const Config& config) {
    return std::string(config.private_scheme) + "://" + std::string(config.private_host);
}

} // namespace zavrek
