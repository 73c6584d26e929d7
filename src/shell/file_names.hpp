// Where a download lands: a plain file name, and a path that is not taken yet.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zavrek::shell {

// A suggested name reduced to a plain file name: no folder part, no control
// characters; "download" when nothing is left.
std::string plain_file_name(std::string_view suggested);

// `directory`/`name`, or the first free of "stem (1).ext", "stem (2).ext", ...
// where `taken` tells which paths exist. Nothing when every candidate is taken.
std::optional<std::string> free_path(const std::string& directory, const std::string& name,
                                     const std::function<bool(const std::string&)>& taken);

} // namespace zavrek::shell
