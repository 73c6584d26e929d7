#include "win32/missing_runtime.hpp"

#include "win32/com.hpp"

#include <gtest/gtest.h>

namespace {

TEST(MissingRuntimeText, IsTheThreeTextsWithTheDownloadPageAsALink) {
    EXPECT_EQ(zavrek::win32::narrow(zavrek::win32::missing_runtime_text()),
              "Could not find the WebView2 Runtime.\n\n"
              "Make sure it is installed or download it from "
              "<A HREF=\"https://developer.microsoft.com/en-us/microsoft-edge/webview2/\">"
              "https://developer.microsoft.com/en-us/microsoft-edge/webview2/</A>\n\n"
              "You may have it installed on another user account, but it is not available for "
              "this one.");
}

} // namespace
