// The files a user chose in save dialogs, each known to the page only by a
// token: the page can write these and nothing else, so a token that names no
// chosen file, whatever number the page makes up, must find nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zavrek::shell {

// The most bytes the page may ask to write in one save: far above any case
// file or report, and a chart picture at the largest screen, yet far below
// what would strain the program's memory while it is decoded and written.
inline constexpr std::size_t largest_save = 64 * 1024 * 1024;

class SaveTargets {
  public:
    // Remembers a chosen file; its token is a whole number a page's number
    // holds exactly.
    double add(std::string path);
    // The file chosen under `token`, or nothing when the token is not one
    // that add() gave (NaN, an infinity, a fraction, a number never given).
    const std::string* find(double token) const;

  private:
    std::map<std::uint64_t, std::string> paths_;
    std::uint64_t next_ = 1;
};

// The bytes the page sent in base64 for a save.
struct SaveData {
    enum class Outcome { decoded, too_large, damaged };
    Outcome outcome = Outcome::damaged;
    std::string bytes; // when decoded
};

// Decodes `encoded`, refusing more than `limit` bytes before decoding them.
SaveData decode_save_data(std::string_view encoded, std::size_t limit = largest_save);

} // namespace zavrek::shell
