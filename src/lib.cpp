/*
 * Turns the compiled-in configuration into a running window and the window's outcome into an exit
 * code. Control goes from `run` to `start`, which has `build_context` check the version, icon and
 * start document on a thread of its own, and only then passes the window options and a request
 * handler to the platform. Each step that fails prints its reason on standard error and yields
 * `start_failure_exit_code`.
 */
#include "lib.hpp"

#include "platform/stack_thread.hpp"
#include "platform/web_window.hpp"
#include "request_resolution.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>

namespace zavrek {
namespace {

constexpr int window_icon_size = 32;

// Takes "0" and "10" but refuses "", "01" and "-1". The digit check comes first because
// `std::from_chars` would accept a minus sign; a number too large for `int`, such as 2147483648
// where `int` has 32 bits, comes back as an error and so as nothing.
std::optional<int> parse_version_number(std::string_view text) {
    const bool digits_only =
        !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
    if (!digits_only || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A binary search, so `entries` must be sorted by key: in an unsorted table a key that is there
// could be missed.
bool has_entry(std::span<const assets::Entry> entries, std::string_view key) {
    return std::ranges::binary_search(entries, key, {}, &assets::Entry::key);
}

platform::WebWindowOptions main_window_options(const AppContext& context) {
    const WindowDefinition& window = context.config.windows.front();
    const std::string origin = private_origin(context.config);
    return {
        .app_id = std::string(context.config.identifier),
        .title = std::string(window.title),
        .inner_width = window.inner_width,
        .inner_height = window.inner_height,
        .resizable = window.resizable,
        .scheme = std::string(context.config.private_scheme),
        .origin = origin,
        .start_url = origin + "/" + std::string(window.start_document),
        .icon = {context.window_icon.width, context.window_icon.height, context.window_icon.rgba},
    };
}

constexpr const char* run_failure_message = "error while running the application: ";

// `std::_Exit` runs no destructors or exit handlers and need not flush streams, so the message is
// flushed before it.
[[noreturn]] void fail_start_now(const char* why) {
    std::cerr << run_failure_message << why << std::endl;
    // Straight out: the engine that failed must not run any more code.
    std::_Exit(start_failure_exit_code);
}

int start() {
    std::optional<AppContext> context;
    std::string why;
    // The lambda fills `context` and `why` by reference, which holds because this call waits for
    // the thread. A thread that could not run and a context that was refused are told apart below.
    const bool ran = platform::run_on_thread_and_wait(context_thread_stack_bytes, "app-context-gen",
                                                      [&] { context = build_context(why); });
    if (!ran) {
        std::cerr << "unable to create thread with 8MiB stack\n";
        return start_failure_exit_code;
    }
    if (!context) {
        std::cerr << "the generated application context failed during creation: " << why << '\n';
        return start_failure_exit_code;
    }

    // `serve` keeps a reference to this string, so it has to live until `run_web_window` returns.
    const std::string origin = private_origin(context->config);
    const platform::Serve serve = [&origin](std::string_view url) {
        return resolve_request(url, origin);
    };
    const platform::Outcome outcome =
        platform::run_web_window(main_window_options(*context), serve, fail_start_now);
    // Looked at before the exit code, which is 0 by default and would pass a failed start off as a
    // success.
    if (!outcome.failure.empty()) {
        std::cerr << run_failure_message << outcome.failure << '\n';
        return start_failure_exit_code;
    }
    return outcome.exit_code;
}

} // namespace

std::optional<Version> parse_version(std::string_view text) {
    const auto first_dot = text.find('.');
    // A missing first dot is passed on as `npos`; adding 1 to it would wrap to 0 and search from
    // the start again.
    const auto second_dot =
        first_dot == std::string_view::npos ? first_dot : text.find('.', first_dot + 1);
    if (second_dot == std::string_view::npos) {
        return std::nullopt;
    }
    const auto major = parse_version_number(text.substr(0, first_dot));
    const auto minor = parse_version_number(text.substr(first_dot + 1, second_dot - first_dot - 1));
    const auto patch = parse_version_number(text.substr(second_dot + 1));
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    return Version{*major, *minor, *patch};
}

std::string private_origin(const Config& config) {
    return std::string(config.private_scheme) + "://" + std::string(config.private_host);
}

std::optional<AppContext> build_context(std::string& why) {
    const auto version = parse_version(config.version);
    if (!version) {
        why = "the version is not MAJOR.MINOR.PATCH";
        return std::nullopt;
    }
    const auto icon = window_icon_rgba();
    // Four bytes a pixel: 32 * 32 * 4 = 4096.
    if (icon.size() != std::size_t{window_icon_size} * window_icon_size * 4) {
        why = "the window icon is not a 32 x 32 RGBA image";
        return std::nullopt;
    }
    const auto entries = assets::entries();
    // The key looked up has a leading slash, which the configured document lacks: "index.html"
    // becomes "/index.html".
    std::string start_key = "/";
    start_key += config.windows.front().start_document;
    if (!has_entry(entries, start_key)) {
        why = "the asset store has no start document";
        return std::nullopt;
    }
    return AppContext{
        .config = config,
        .package = {.name = config.product_name,
                    .version = *version,
                    .description = "Zavrek",
                    .authors = "The Zavrek authors"},
        .window_icon = {window_icon_size, window_icon_size, icon},
        .assets = entries,
    };
}

// `std::exit` does not destroy the locals of functions still running, so `start` returns its code
// first and its context is gone by then.
void run() {
    std::exit(start());
}

} // namespace zavrek
