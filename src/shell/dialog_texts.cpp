#include "shell/dialog_texts.hpp"

#include "assets/ascii_case.hpp"

namespace zavrek::shell {
namespace {

struct Label {
    std::string_view language;
    std::string_view text;
};

constexpr Label all_files[] = {
    {"en", "All files"},
    {"fr", "Tous les fichiers"},
    {"zh", "所有文件"},
};

std::string_view primary_language(std::string_view tag) {
    return tag.substr(0, tag.find('-'));
}

} // namespace

std::string_view all_files_label(std::span<const std::string> tags) {
    for (const std::string& tag : tags) {
        for (const Label& label : all_files) {
            if (equal_ignoring_ascii_case(primary_language(tag), label.language)) {
                return label.text;
            }
        }
    }
    return all_files[0].text;
}

} // namespace zavrek::shell
