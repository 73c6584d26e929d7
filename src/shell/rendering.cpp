#include "shell/rendering.hpp"

#include "assets/ascii_case.hpp"

namespace zavrek::shell {

bool is_software_gl_renderer(std::string_view gl_renderer) {
    for (const std::string_view name : {"llvmpipe", "softpipe", "swrast"}) {
        for (std::size_t at = 0; at + name.size() <= gl_renderer.size(); ++at) {
            if (equal_ignoring_ascii_case(gl_renderer.substr(at, name.size()), name)) {
                return true;
            }
        }
    }
    return false;
}

RenderingPlan plan_rendering(const RenderingFacts& facts) {
    RenderingPlan plan;
    if (!facts.render_node_present) {
        plan.hardware_gpu = false;
        plan.reason = "no GPU render node";
    } else if (facts.gl_renderer && is_software_gl_renderer(*facts.gl_renderer)) {
        plan.hardware_gpu = false;
        plan.reason = "GL renderer \"" + std::string(*facts.gl_renderer) + "\" is software";
    } else {
        plan.reason = "GPU present: toolkit and web view defaults";
        return plan;
    }

    if (facts.toolkit_started) {
        plan.reason += "; GTK renderer unchanged, GTK had started";
    } else if (facts.gsk_renderer) {
        plan.reason += "; GSK_RENDERER=" + std::string(*facts.gsk_renderer) + " kept";
    } else {
        plan.set_cairo_renderer = true;
        plan.reason += "; GTK renderer cairo";
    }
    if (facts.webkit_rendering_variable) {
        plan.reason += "; web view mode left to " + std::string(*facts.webkit_rendering_variable);
    } else {
        plan.never_accelerate = true;
        plan.reason += "; web view hardware acceleration never";
    }
    return plan;
}

} // namespace zavrek::shell
