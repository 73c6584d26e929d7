#include "gtk/languages.hpp"

#include "shell/languages.hpp"

#include <glib.h>

#include <string_view>

namespace zavrek::gtk {

std::vector<std::string> desktop_language_tags() {
    std::vector<std::string_view> names;
    for (const char* const* name = g_get_language_names(); *name != nullptr; ++name) {
        names.emplace_back(*name);
    }
    return shell::language_tags(names);
}

} // namespace zavrek::gtk
