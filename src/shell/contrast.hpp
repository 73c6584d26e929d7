// Whether the desktop asks for more contrast. GTK 4.8 has no contrast setting
// of its own: a desktop that wants more contrast (GNOME's accessibility
// switch, or the user's settings.ini) puts one of GTK's high-contrast themes
// in force, and that theme's name is what tells.
#pragma once

#include <string_view>

namespace zavrek::shell {

// True for GTK's own "HighContrast" and "HighContrastInverse" themes and the
// themes named after them ("HighContrast-dark", ...).
bool theme_asks_for_contrast(std::string_view gtk_theme_name);

} // namespace zavrek::shell
