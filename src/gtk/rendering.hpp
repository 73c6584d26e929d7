// Chooses how the window and its web view draw (shell::plan_rendering) from
// what this machine and the process environment say, and applies it.
#pragma once

#include "shell/rendering.hpp"

#include <webkit/webkit.h>

#include <filesystem>
#include <string>

namespace zavrek::gtk {

// Where the system keeps GPU render nodes (renderD128, ...).
inline const std::filesystem::path system_render_nodes = "/dev/dri";

// What can be learnt before GTK starts: render nodes in `render_nodes` and the
// environment. Must be called, and the plan applied with
// `apply_before_toolkit`, before gtk_init, since GTK reads GSK_RENDERER when
// it first draws.
shell::RenderingFacts rendering_facts_before_toolkit(const std::filesystem::path& render_nodes);

// Sets GSK_RENDERER for the process when the plan asks (never over the user's).
void apply_before_toolkit(const shell::RenderingPlan& plan);

// GL_RENDERER of a GL context on the default display, or "" when none can be
// made. Needs GTK initialised; costs a few milliseconds.
std::string gl_renderer();

// `plan` made from `facts` before GTK started, made again once it has: a
// render node may still be driven by a software rasteriser (a virtual GPU
// without 3D), which only its GL renderer tells. Unchanged where there is no
// render node or no GL context can be made. Needs GTK initialised.
shell::RenderingPlan plan_with_toolkit(shell::RenderingFacts facts, shell::RenderingPlan plan);

// Classic scrollbars, always shown, for the web view: for a window drawn
// without a GPU. WebKit shows GTK's overlay scrollbars again whenever the
// layout changes under a resting pointer, and fades them in and out over the
// next second of frames; drawn in software, each of those frames sends the
// whole window to the X server, and every keystroke started a second of them.
// Needs GTK initialised, and comes before the web view is made.
void use_classic_scrollbars();

// Logs the decision once (debug level).
void log_rendering_plan(const shell::RenderingPlan& plan);

// The web view's settings for the plan: the hardware-acceleration policy
// "never" where the plan asks, WebKit's defaults otherwise.
void apply_to_settings(const shell::RenderingPlan& plan, WebKitSettings* settings);

} // namespace zavrek::gtk
