#include "shell/save_targets.hpp"

#include "shell/base64.hpp"

#include <cmath>

namespace zavrek::shell {
namespace {

// Past 2^53 a page's numbers skip whole numbers, so no token goes beyond.
constexpr double largest_token = 9007199254740992.0;

} // namespace

double SaveTargets::add(std::string path) {
    const std::uint64_t token = next_++;
    paths_[token] = std::move(path);
    return static_cast<double>(token);
}

const std::string* SaveTargets::find(double token) const {
    if (!std::isfinite(token) || token < 1 || token > largest_token || std::trunc(token) != token) {
        return nullptr;
    }
    const auto found = paths_.find(static_cast<std::uint64_t>(token));
    return found == paths_.end() ? nullptr : &found->second;
}

SaveData decode_save_data(std::string_view encoded, std::size_t limit) {
    // Four characters of base64 carry three bytes.
    if (encoded.size() / 4 > limit / 3 + 1) {
        return {.outcome = SaveData::Outcome::too_large, .bytes = {}};
    }
    std::optional<std::string> bytes = decode_base64(encoded);
    if (!bytes) {
        return {.outcome = SaveData::Outcome::damaged, .bytes = {}};
    }
    if (bytes->size() > limit) {
        return {.outcome = SaveData::Outcome::too_large, .bytes = {}};
    }
    return {.outcome = SaveData::Outcome::decoded, .bytes = std::move(*bytes)};
}

} // namespace zavrek::shell
