#include "shell/file_names.hpp"

namespace zavrek::shell {
namespace {

// Enough for any real folder; a bound so a hostile name cannot spin forever.
constexpr int max_numbered_copies = 9999;

} // namespace

std::string plain_file_name(std::string_view suggested) {
    const auto slash = suggested.find_last_of("/\\");
    if (slash != std::string_view::npos) {
        suggested.remove_prefix(slash + 1);
    }
    std::string name;
    for (const char c : suggested) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
            name.push_back(c);
        }
    }
    if (name.empty() || name == "." || name == "..") {
        return "download";
    }
    return name;
}

std::optional<std::string> free_path(const std::string& directory, const std::string& name,
                                     const std::function<bool(const std::string&)>& taken) {
    const std::string first = directory + "/" + name;
    if (!taken(first)) {
        return first;
    }
    // The number goes before the extension; a leading dot starts no extension.
    const auto dot = name.rfind('.');
    const bool has_extension = dot != std::string::npos && dot > 0;
    const std::string stem = has_extension ? name.substr(0, dot) : name;
    const std::string extension = has_extension ? name.substr(dot) : std::string();
    for (int copy = 1; copy <= max_numbered_copies; ++copy) {
        std::string candidate =
            directory + "/" + stem + " (" + std::to_string(copy) + ")" + extension;
        if (!taken(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace zavrek::shell
