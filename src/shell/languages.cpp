#include "shell/languages.hpp"

#include <algorithm>

namespace zavrek::shell {
namespace {

bool is_tag_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// "sr_RS.UTF-8@latin" -> "sr-RS"; nothing usable gives an empty tag.
std::string tag_of(std::string_view locale_name) {
    const auto end = locale_name.find_first_of(".@");
    std::string tag(locale_name.substr(0, end));
    std::replace(tag.begin(), tag.end(), '_', '-');
    const bool well_formed = !tag.empty() && tag.front() != '-' && tag.back() != '-' &&
                             std::all_of(tag.begin(), tag.end(), is_tag_character);
    return well_formed ? tag : std::string();
}

} // namespace

std::vector<std::string> language_tags(std::span<const std::string_view> locale_names) {
    std::vector<std::string> tags;
    for (const std::string_view name : locale_names) {
        std::string tag = tag_of(name);
        if (tag == "C" || tag == "POSIX") {
            // glib always ends its list with "C"; it stands for a language only
            // when it is the whole preference.
            if (!tags.empty()) {
                continue;
            }
            tag = "en-US";
        }
        if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end()) {
            tags.push_back(std::move(tag));
        }
    }
    if (tags.empty()) {
        tags.emplace_back("en-US");
    }
    return tags;
}

} // namespace zavrek::shell
