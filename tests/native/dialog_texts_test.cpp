#include "shell/dialog_texts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zavrek::shell::all_files_label;

TEST(AllFilesLabel, FollowsTheFirstLanguageThePageKnows) {
    const struct {
        std::vector<std::string> tags;
        const char* label;
    } cases[] = {
        {{"fr-FR", "fr", "en-US"}, "Tous les fichiers"},
        {{"zh-CN", "zh"}, "所有文件"},
        {{"zh-Hant-TW"}, "所有文件"},
        {{"en-GB", "fr"}, "All files"},
        {{"de-DE", "de", "fr"}, "Tous les fichiers"},
        {{"FR-ca"}, "Tous les fichiers"},
        {{"de-DE", "es"}, "All files"},
        {{"frr"}, "All files"},
        {{}, "All files"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(all_files_label(c.tags), c.label) << (c.tags.empty() ? "" : c.tags.front());
    }
}

} // namespace
