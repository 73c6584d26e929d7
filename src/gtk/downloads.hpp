// Where downloads go: the user's Downloads folder, under the name the page
// suggested, never over an existing file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <webkit/webkit.h>

namespace zavrek::gtk {

// A suggested name reduced to a plain file name: no folder part, no control
// characters; "download" when nothing is left.
std::string plain_file_name(std::string_view suggested);

// `directory`/`name`, or the first free of "stem (1).ext", "stem (2).ext", ...
// where `taken` tells which paths exist. Nothing when every candidate is taken.
std::optional<std::string> free_path(const std::string& directory, const std::string& name,
                                     const std::function<bool(const std::string&)>& taken);

// The user's Downloads folder: the XDG one, or ~/Downloads when none is set.
std::string downloads_directory();

// Sends every download of `session` to a free path in downloads_directory().
void save_downloads_in_downloads_folder(WebKitNetworkSession* session);

} // namespace zavrek::gtk
