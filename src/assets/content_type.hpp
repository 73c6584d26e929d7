// The content type of a served asset, from its bytes and its request path.
#pragma once

#include <optional>
#include <string_view>

namespace zavrek {

// The type that the bytes' own signature gives, when it is one of the
// well-known ones (images, audio, video, archives, documents, fonts, XML, shell
// scripts, HTML).
std::optional<std::string_view> sniff_signature(std::string_view bytes);

// The type named by the text after the path's last "."; an unknown extension,
// or none, gives "text/html".
std::string_view type_from_extension(std::string_view path);

// A path ending in ".svg" is typed by its extension; otherwise a recognised
// signature decides, and the extension decides when there is none or it says
// "text/plain".
std::string_view content_type(std::string_view path, std::string_view bytes);

} // namespace zavrek
