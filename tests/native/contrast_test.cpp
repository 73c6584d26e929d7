#include "shell/contrast.hpp"

#include <gtest/gtest.h>

namespace {

using zavrek::shell::theme_asks_for_contrast;

TEST(Contrast, GtkHighContrastThemesAskForIt) {
    for (const char* name : {"HighContrast", "HighContrastInverse", "HighContrast-dark"}) {
        EXPECT_TRUE(theme_asks_for_contrast(name)) << name;
    }
}

TEST(Contrast, OtherThemesDoNot) {
    for (const char* name :
         {"", "Default", "Adwaita", "Adwaita-dark", "highcontrast", "MyHighContrast"}) {
        EXPECT_FALSE(theme_asks_for_contrast(name)) << name;
    }
}

} // namespace
