#include "shell/lib.hpp"

#include "assets/request_resolution.hpp"
#include "platform/web_window.hpp"
#include "shell/context.hpp"
#include "shell/stack_thread.hpp"

#include <cstdlib>
#include <iostream>

namespace zavrek {
namespace {

platform::WebWindowOptions main_window_options(const AppContext& context) {
    const WindowDefinition& window = context.config.windows.front();
    const std::string origin =
        platform::private_origin(context.config.private_scheme, context.config.private_host);
    return {
        .app_id = std::string(context.config.identifier),
        .title = std::string(window.title),
        .inner_width = window.inner_width,
        .inner_height = window.inner_height,
        .resizable = window.resizable,
        .scheme = std::string(context.config.private_scheme),
        .origin = origin,
        .start_url = origin + "/" + std::string(window.start_document),
        .icon = context.window_icon,
    };
}

constexpr const char* run_failure_message = "error while running the application: ";

[[noreturn]] void fail_start_now(const char* why) {
    std::cerr << run_failure_message << why << std::endl;
    // Straight out: the engine that failed must not run any more code.
    std::_Exit(start_failure_exit_code);
}

int start() {
    std::optional<AppContext> context;
    std::string why;
    const bool ran = shell::run_on_thread_and_wait(context_thread_stack_bytes, "app-context-gen",
                                                   [&] { context = build_context(why); });
    if (!ran) {
        std::cerr << "unable to create thread with 8MiB stack\n";
        return start_failure_exit_code;
    }
    if (!context) {
        std::cerr << "the generated application context failed during creation: " << why << '\n';
        return start_failure_exit_code;
    }

    const std::string origin =
        platform::private_origin(context->config.private_scheme, context->config.private_host);
    const platform::Serve serve = [&origin](std::string_view url) {
        return resolve_request(url, origin);
    };
    const platform::Outcome outcome =
        platform::run_web_window(main_window_options(*context), serve, fail_start_now);
    if (!outcome.failure.empty()) {
        std::cerr << run_failure_message << outcome.failure << '\n';
        return start_failure_exit_code;
    }
    return outcome.exit_code;
}

} // namespace

void run() {
    std::exit(start());
}

} // namespace zavrek
