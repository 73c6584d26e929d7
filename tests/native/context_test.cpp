#include "shell/context.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using zavrek::parse_version;

TEST(ParseVersion, ReadsOnlyPlainTriples) {
    const struct {
        const char* text;
        std::optional<std::array<int, 3>> parts;
    } cases[] = {
        {"1.0.0", std::array{1, 0, 0}},
        {"10.20.30", std::array{10, 20, 30}},
        {"0.0.1", std::array{0, 0, 1}},
        {"1.0", std::nullopt},
        {"1.0.0.0", std::nullopt},
        {"1.0.0-beta", std::nullopt},
        {"01.0.0", std::nullopt},
        {"-1.0.0", std::nullopt},
        {"+1.0.0", std::nullopt},
        {"1..0", std::nullopt},
        {"", std::nullopt},
        {"a.b.c", std::nullopt},
        {"99999999999.0.0", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto version = parse_version(c.text);
        ASSERT_EQ(version.has_value(), c.parts.has_value()) << c.text;
        if (version) {
            EXPECT_EQ((std::array{version->major, version->minor, version->patch}), *c.parts)
                << c.text;
        }
    }
}

TEST(BuildContext, CarriesTheCompiledInConfiguration) {
    std::string why;
    const auto context = zavrek::build_context(why);
    ASSERT_TRUE(context.has_value()) << why;
    EXPECT_EQ(context->config.product_name, "zavrek");
    EXPECT_EQ(context->config.version, "1.0.0");
    EXPECT_EQ(context->package.version.major, 1);
    EXPECT_EQ(context->config.windows.size(), 1u);
    EXPECT_EQ(context->config.windows[0].label, "main");
    EXPECT_EQ(context->config.windows[0].title, "Zavrek");
    EXPECT_EQ(context->window_icon.width, 32);
    EXPECT_EQ(context->window_icon.rgba.size(), 4096u);
    EXPECT_EQ(zavrek::private_origin(context->config), "zavrek://app");
}

TEST(WindowIcon, IsOpaqueInTheMiddleAndTransparentInTheCorner) {
    const auto rgba = zavrek::window_icon_rgba();
    ASSERT_EQ(rgba.size(), 4096u);
    const auto alpha = [&](int x, int y) { return rgba[(y * 32 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(16, 16), 255);
    EXPECT_EQ(alpha(0, 0), 0);
}

} // namespace
