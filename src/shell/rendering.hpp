// How the window and its web view draw: on the GPU, or in software when there
// is none. Decided once at start from what the machine and the user's
// environment say, before the toolkit reads any of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zavrek::shell {

// What was found at start. An environment variable that is unset or empty is
// nullopt.
struct RenderingFacts {
    bool render_node_present = false;               // a /dev/dri/renderD* node exists
    std::optional<std::string_view> gl_renderer{};  // GL_RENDERER, when it was read
    std::optional<std::string_view> gsk_renderer{}; // GSK_RENDERER
    // The first of WebKit's own rendering variables that is set
    // (WEBKIT_DISABLE_COMPOSITING_MODE, WEBKIT_DISABLE_DMABUF_RENDERER, ...).
    std::optional<std::string_view> webkit_rendering_variable{};
    // GTK has started, so GSK_RENDERER set now would no longer be read as a
    // whole (the GL renderer can only be read once it has).
    bool toolkit_started = false;
};

struct RenderingPlan {
    bool hardware_gpu = true;
    // Set GSK_RENDERER to "cairo" for the process: GTK's GL renderer on a
    // software rasteriser costs more than it saves.
    bool set_cairo_renderer = false;
    // Give the web view the hardware-acceleration policy "never": WebKit's
    // GPU path on a software rasteriser is many times slower to show the page
    // and to animate it, and holds far more memory.
    bool never_accelerate = false;
    std::string reason; // one line for the debug log
};

// The variables whose presence means the user chose WebKit's rendering mode.
inline constexpr std::string_view webkit_rendering_variables[] = {
    "WEBKIT_DISABLE_COMPOSITING_MODE",  "WEBKIT_FORCE_COMPOSITING_MODE",
    "WEBKIT_DISABLE_DMABUF_RENDERER",   "WEBKIT_FORCE_DMABUF_RENDERER",
    "WEBKIT_DMABUF_RENDERER_FORCE_SHM", "WEBKIT_SKIA_ENABLE_CPU_RENDERING",
};

// True when a GL_RENDERER string names one of Mesa's software rasterisers
// (llvmpipe, softpipe, swrast), in any case.
bool is_software_gl_renderer(std::string_view gl_renderer);

// Without a render node there is no GPU to use; with one, a GL renderer that
// turns out to be a software rasteriser means none either. Where there is no
// GPU, software paths for both GTK and WebKit, except where the user's own
// variable already says how to draw. Where there is one, nothing changes.
RenderingPlan plan_rendering(const RenderingFacts& facts);

} // namespace zavrek::shell
