#include "shell/rendering.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

using zavrek::shell::is_software_gl_renderer;
using zavrek::shell::plan_rendering;
using zavrek::shell::RenderingFacts;

struct Case {
    const char* what;
    RenderingFacts facts;
    bool hardware_gpu;
    bool set_cairo_renderer;
    bool never_accelerate;
};

const Case cases[] = {
    {"no render node: software for both", {.render_node_present = false}, false, true, true},
    {"a render node: defaults", {.render_node_present = true}, true, false, false},
    {"a render node with a hardware GL renderer: defaults",
     {.render_node_present = true, .gl_renderer = "AMD Radeon RX 6600 (radeonsi, navi23)"},
     true,
     false,
     false},
    {"a render node driven by llvmpipe: software for both",
     {.render_node_present = true, .gl_renderer = "llvmpipe (LLVM 15.0.6, 256 bits)"},
     false,
     true,
     true},
    {"llvmpipe found once GTK has started: the web view only",
     {.render_node_present = true, .gl_renderer = "softpipe", .toolkit_started = true},
     false,
     false,
     true},
    {"the user's GSK_RENDERER wins",
     {.render_node_present = false, .gsk_renderer = "ngl"},
     false,
     false,
     true},
    {"the user's WebKit variable wins",
     {.render_node_present = false, .webkit_rendering_variable = "WEBKIT_FORCE_COMPOSITING_MODE"},
     false,
     true,
     false},
    {"both of the user's choices win",
     {.render_node_present = false,
      .gsk_renderer = "gl",
      .webkit_rendering_variable = "WEBKIT_DISABLE_DMABUF_RENDERER"},
     false,
     false,
     false},
    {"with a GPU the user's variables change nothing of ours",
     {.render_node_present = true,
      .gsk_renderer = "cairo",
      .webkit_rendering_variable = "WEBKIT_DISABLE_COMPOSITING_MODE"},
     true,
     false,
     false},
};

TEST(RenderingPlan, SoftwarePathsOnlyWithoutAGpuAndWithoutTheUsersChoice) {
    for (const Case& c : cases) {
        const auto plan = plan_rendering(c.facts);
        EXPECT_EQ(plan.hardware_gpu, c.hardware_gpu) << c.what;
        EXPECT_EQ(plan.set_cairo_renderer, c.set_cairo_renderer) << c.what;
        EXPECT_EQ(plan.never_accelerate, c.never_accelerate) << c.what;
        EXPECT_FALSE(plan.reason.empty()) << c.what;
    }
}

// The facts stand for a user's own environment; nothing is launched here, and
// no launch by a test or benchmark sets these variables.
TEST(RenderingPlan, ReasonNamesWhatWasKept) {
    const auto plan = plan_rendering({.render_node_present = false,
                                      .gsk_renderer = "ngl",
                                      .webkit_rendering_variable = "WEBKIT_FORCE_DMABUF_RENDERER"});
    EXPECT_NE(plan.reason.find("GSK_RENDERER=ngl"), std::string::npos) << plan.reason;
    EXPECT_NE(plan.reason.find("WEBKIT_FORCE_DMABUF_RENDERER"), std::string::npos) << plan.reason;
}

TEST(SoftwareGlRenderer, NamesMesasRasterisersInAnyCase) {
    const std::pair<std::string_view, bool> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"Gallium 0.4 on softpipe", true},
        {"Software Rasterizer (swrast)", true},
        {"LLVMPIPE", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"virgl (AMD Radeon)", false},
        {"llvm", false},
        {"", false},
    };
    for (const auto& [renderer, software] : cases) {
        EXPECT_EQ(is_software_gl_renderer(renderer), software) << renderer;
    }
}

} // namespace
