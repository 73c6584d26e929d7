#include "shell/contrast.hpp"

namespace zavrek::shell {

bool theme_asks_for_contrast(std::string_view gtk_theme_name) {
    return gtk_theme_name.starts_with("HighContrast");
}

} // namespace zavrek::shell
