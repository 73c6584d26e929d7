// Where downloads go: the user's Downloads folder, under the name the page
// suggested, never over an existing file.
#pragma once

#include <string>

#include <webkit/webkit.h>

namespace zavrek::gtk {

// The user's Downloads folder: the XDG one, or ~/Downloads when none is set.
std::string downloads_directory();

// Sends every download of `session` to a free path in downloads_directory().
void save_downloads_in_downloads_folder(WebKitNetworkSession* session);

// Tells documents of `origin` that each download's end is reported to them, as
// a `zavrek-download` event whose detail is { saved, file, reason }.
void report_downloads(WebKitUserContentManager* manager, const std::string& origin);

} // namespace zavrek::gtk
