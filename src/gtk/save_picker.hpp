// window.showSaveFilePicker(): a native save dialog, and the writing of the
// file the user chose there.
#pragma once

#include "gtk/file_pickers.hpp"

namespace zavrek::gtk {

void offer_save_picker(WebKitUserContentManager* manager, const std::string& origin,
                       FilePickers* pickers);

} // namespace zavrek::gtk
