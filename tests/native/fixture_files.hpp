// Reads the fixture files that the test store was packed from, so the tests
// compare what the store gives with the files themselves.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace zavrek::testing {

inline std::string fixture_file(const std::string& relative) {
    // The names are UTF-8 (café.txt), which Windows reads only from a UTF-8
    // string of its own type.
    const std::filesystem::path path =
        std::filesystem::path(ZAVREK_FIXTURE_DIR) / std::u8string(relative.begin(), relative.end());
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("missing fixture file " + path.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace zavrek::testing
