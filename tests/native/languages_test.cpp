#include "shell/languages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using zavrek::shell::language_tags;

struct Case {
    const char* what;
    std::vector<std::string_view> locale_names;
    std::vector<std::string> tags;
};

const Case cases[] = {
    {"British English with its codeset variants",
     {"en_GB.UTF-8", "en_GB", "en.UTF-8", "en", "C"},
     {"en-GB", "en"}},
    {"Simplified Chinese", {"zh_CN.UTF-8", "zh_CN", "zh.UTF-8", "zh", "C"}, {"zh-CN", "zh"}},
    {"the C locale alone means US English", {"C"}, {"en-US"}},
    {"C.UTF-8 means US English once", {"C.UTF-8", "C"}, {"en-US"}},
    {"POSIX means US English", {"POSIX"}, {"en-US"}},
    {"a LANGUAGE list keeps its order",
     {"fr_FR", "fr", "de_DE", "de", "C"},
     {"fr-FR", "fr", "de-DE", "de"}},
    {"a modifier is dropped",
     {"sr_RS.UTF-8@latin", "sr_RS@latin", "sr_RS", "sr", "C"},
     {"sr-RS", "sr"}},
    {"nothing at all means US English", {}, {"en-US"}},
    {"malformed names are skipped", {"", "_", "en_", "e n", "de_AT", "C"}, {"de-AT"}},
    {"a name that is only a codeset is skipped", {".UTF-8", "it_IT"}, {"it-IT"}},
};

TEST(LanguageTags, FollowTheDesktopLocaleNames) {
    for (const Case& c : cases) {
        EXPECT_EQ(language_tags(c.locale_names), c.tags) << c.what;
    }
}

} // namespace
