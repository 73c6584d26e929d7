// The store key of a request path.
#pragma once

#include <string>
#include <string_view>

namespace zavrek {

// "/" followed by the path's segments joined by "/". Both "/" and "\" separate
// segments; empty and "." segments are dropped, ".." stays a segment (it never
// climbs, so it can only name an entry spelled that way). A path with no
// segments left gives "/", which no entry has.
std::string asset_key(std::string_view path);

} // namespace zavrek
