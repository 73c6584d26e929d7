// The asset store: every file of the staged frontend, brotli-compressed at build
// time and compiled in as one sorted constant table.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zavrek::assets {

struct Entry {
    std::string_view key;      // "/" + path inside the frontend folder, e.g. "/locales/fr.json"
    const unsigned char* data; // one brotli stream (22-bit window)
    std::size_t size;          // compressed length
};

// The generated table, sorted by key (byte order), so lookups can bisect.
std::span<const Entry> entries();

// Decompressed bytes of the entry with exactly this key; nothing when the key
// is absent or its stream does not decompress.
std::optional<std::string> get(std::string_view key);

} // namespace zavrek::assets
