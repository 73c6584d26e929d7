// The desktop's language preference, as the language tags a web view wants.
#pragma once

#include <string>
#include <vector>

namespace zavrek::gtk {

// shell::language_tags() of the process's own locale environment.
std::vector<std::string> desktop_language_tags();

} // namespace zavrek::gtk
