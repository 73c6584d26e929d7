// window.showOpenFilePicker(): a native open dialog, and the bytes of the one
// file the user chose there, read once, as the page's only way to read a file.
#pragma once

#include "gtk/file_pickers.hpp"

namespace zavrek::gtk {

void offer_open_picker(WebKitUserContentManager* manager, const std::string& origin,
                       FilePickers* pickers);

} // namespace zavrek::gtk
