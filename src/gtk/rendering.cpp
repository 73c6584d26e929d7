// The debug log line is filtered by G_MESSAGES_DEBUG=zavrek.
#define G_LOG_DOMAIN "zavrek"

#include "gtk/rendering.hpp"

#include "gtk/gobject_ptr.hpp"

#include <epoxy/gl.h>
#include <glob.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <string_view>

namespace zavrek::gtk {
namespace {

std::optional<std::string_view> environment_value(std::string_view name) {
    const char* value = g_getenv(std::string(name).c_str());
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string_view(value);
}

bool render_node_present(const std::filesystem::path& folder) {
    const std::string pattern = (folder / "renderD*").string();
    glob_t found{};
    const bool present =
        glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    return present;
}

} // namespace

shell::RenderingFacts rendering_facts_before_toolkit(const std::filesystem::path& render_nodes) {
    shell::RenderingFacts facts;
    facts.render_node_present = render_node_present(render_nodes);
    facts.gsk_renderer = environment_value("GSK_RENDERER");
    for (const std::string_view name : shell::webkit_rendering_variables) {
        if (environment_value(name)) {
            facts.webkit_rendering_variable = name;
            break;
        }
    }
    return facts;
}

void apply_before_toolkit(const shell::RenderingPlan& plan) {
    if (plan.set_cairo_renderer) {
        g_setenv("GSK_RENDERER", "cairo", FALSE);
    }
}

std::string gl_renderer() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) {
        return {};
    }
    // Each failure's error is owned once, by the handle made right after the
    // call that set it: GTK refuses GL outright with GDK_DEBUG=gl-disable.
    GError* creation_error = nullptr;
    const ObjectPtr<GdkGLContext> context(gdk_display_create_gl_context(display, &creation_error));
    const ErrorPtr creation_failure(creation_error);
    if (!context) {
        return {};
    }
    GError* realize_error = nullptr;
    const bool realized = gdk_gl_context_realize(context.get(), &realize_error);
    const ErrorPtr realize_failure(realize_error);
    if (!realized) {
        return {};
    }
    gdk_gl_context_make_current(context.get());
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string renderer = name != nullptr ? name : "";
    gdk_gl_context_clear_current();
    return renderer;
}

shell::RenderingPlan plan_with_toolkit(shell::RenderingFacts facts, shell::RenderingPlan plan) {
    if (!facts.render_node_present) {
        return plan;
    }
    const std::string renderer = gl_renderer();
    if (renderer.empty()) {
        return plan;
    }
    facts.gl_renderer = renderer;
    facts.toolkit_started = true;
    return shell::plan_rendering(facts);
}

void use_classic_scrollbars() {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings != nullptr) {
        g_object_set(settings, "gtk-overlay-scrolling", FALSE, nullptr);
    }
}

void log_rendering_plan(const shell::RenderingPlan& plan) {
    g_debug("rendering: %s", plan.reason.c_str());
}

void apply_to_settings(const shell::RenderingPlan& plan, WebKitSettings* settings) {
    if (plan.never_accelerate) {
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
}

} // namespace zavrek::gtk
