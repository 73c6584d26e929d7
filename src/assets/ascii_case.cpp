/*
 * Folds A to Z onto a to z byte by byte, independent of locale; the suffix and equality tests
 * check lengths, then reuse the prefix test.
 */
#include "assets/ascii_case.hpp"

#include <algorithm>

namespace zavrek {
namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return lower(a) == lower(b); });
}

bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix) {
    // The size check comes first because the unsigned subtraction would wrap for a text shorter
    // than the suffix.
    return text.size() >= suffix.size() &&
           starts_with_ignoring_ascii_case(text.substr(text.size() - suffix.size()), suffix);
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && starts_with_ignoring_ascii_case(a, b);
}

} // namespace zavrek
