// The GTK 4 / WebKitGTK 6 backend of the platform seam.
#include "platform/web_window.hpp"

#include "gtk/bridge.hpp"
#include "gtk/contrast.hpp"
#include "gtk/downloads.hpp"
#include "gtk/file_pickers.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/input_order.hpp"
#include "gtk/languages.hpp"
#include "gtk/navigation.hpp"
#include "gtk/rendering.hpp"
#include "gtk/scheme.hpp"
#include "gtk/software_frames.hpp"
#include "gtk/working_case.hpp"
#include "shell/instance_lock.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zavrek::platform {
namespace {

struct Shell {
    const WebWindowOptions& options;
    const Serve& serve;
    FailStart fail_start = nullptr;
    shell::RenderingPlan rendering{};
    guint fatal_handler = 0; // while the loop runs
    GtkApplication* application = nullptr;
    GtkWindow* window = nullptr; // owned by GTK until it is destroyed
    WebKitWebView* view = nullptr;
    gtk::ObjectPtr<WebKitWebContext> context{};
    gtk::ObjectPtr<WebKitNetworkSession> session{};
    gtk::ObjectPtr<GdkTexture> icon{};
    gtk::FramePool frame_pool{}; // while the window is realized
    guint frame_pool_timer = 0;
    gtk::FilePickers picker{};
    shell::Services services{}; // behind the page's bridge
    std::unique_ptr<gtk::WorkingCase> working_case{};
    gtk::ObjectPtr<GFileMonitor> show_requests{}; // a later start's asks to be shown
    bool document_loaded = false;
    bool document_shown_once = false;
    int lost_loads = 0; // web processes ended since the document last loaded
    std::string failure{};
};

std::string user_folder(const char* base, const std::string& app_id) {
    const gtk::CharPtr path(g_build_filename(base, app_id.c_str(), nullptr));
    return path.get();
}

void set_languages(WebKitWebContext* context) {
    const std::vector<std::string> tags = gtk::desktop_language_tags();
    std::vector<const char*> list;
    for (const std::string& tag : tags) {
        list.push_back(tag.c_str());
    }
    list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context, list.data());
}

// Page zoom is off. WebKitGTK binds no zoom to Ctrl + wheel or Ctrl + plus, and
// whatever else sets a zoom level (a future default shortcut, a context menu)
// is undone at once.
void keep_zoom_at_one(WebKitWebView* view, GParamSpec*, gpointer) {
    if (webkit_web_view_get_zoom_level(view) != 1.0) {
        webkit_web_view_set_zoom_level(view, 1.0);
    }
}

// A web process that ends while the document is still loading is given this
// many new ones before the program gives up: one death is bad luck (a process
// killed while it loads, or just before the window heard its load had
// finished), a document that takes every new process down with it is not.
constexpr int most_lost_loads = 3;

// WebKit reports a helper process that cannot start (missing, or dead during
// its launch) with a fatal log message and then aborts, whether it is the
// first web process or one started to bring the document back. The program
// ends with its start-failure message instead of a crash, and the working case
// as the page last handed it over is on disk first.
void fail_on_fatal_engine_error(const gchar*, GLogLevelFlags, const gchar* message, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    std::string why = shell->document_shown_once
                          ? "the web view's process could not be started again: "
                          : "the web view could not be created: ";
    why += message != nullptr ? message : "fatal error";
    if (shell->working_case) {
        shell->working_case->write_latest_now();
    }
    shell->fail_start(why.c_str());
}

void watch_engine_failures(Shell& shell) {
    if (shell.fail_start != nullptr) {
        shell.fatal_handler = g_log_set_handler(
            nullptr, static_cast<GLogLevelFlags>(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL),
            fail_on_fatal_engine_error, &shell);
    }
}

void stop_watching_engine_failures(Shell& shell) {
    if (shell.fatal_handler != 0) {
        g_log_remove_handler(nullptr, shell.fatal_handler);
        shell.fatal_handler = 0;
    }
}

void hold_frame_pool(gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    shell->frame_pool_timer = 0;
    if (shell->window != nullptr && gtk_widget_get_realized(GTK_WIDGET(shell->window))) {
        shell->frame_pool = {};
        shell->frame_pool = gtk::hold_frame_pool(shell->window);
    }
}

// Taking the pool costs the window tens of milliseconds, so it waits until
// the page is on screen, or the window has kept its new size for a moment.
void hold_frame_pool_soon(Shell& shell) {
    if (shell.frame_pool_timer != 0) {
        g_source_remove(shell.frame_pool_timer);
    }
    shell.frame_pool_timer = g_timeout_add_once(1000, hold_frame_pool, &shell);
}

// A window grown past the held pool (maximised, or moved to a larger
// monitor) gets a pool for its new size.
void on_surface_layout(GdkSurface* surface, int, int, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    const gtk::Size size = gtk::device_size(surface);
    if (shell->frame_pool.holder && !shell->frame_pool.fits(size.width, size.height)) {
        hold_frame_pool_soon(*shell);
    }
}

void follow_window_size(GtkWidget* window, gpointer data) {
    g_signal_connect(gtk_native_get_surface(GTK_NATIVE(window)), "layout",
                     G_CALLBACK(on_surface_layout), data);
}

void release_frame_pool(GtkWidget*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (shell->frame_pool_timer != 0) {
        g_source_remove(shell->frame_pool_timer);
        shell->frame_pool_timer = 0;
    }
    shell->frame_pool = {};
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_FINISHED) {
        auto* shell = static_cast<Shell*>(data);
        shell->document_loaded = true;
        shell->document_shown_once = true;
        shell->lost_loads = 0;
        // Nobody types a dose in the first second the page is on screen.
        if (!shell->frame_pool.holder && shell->frame_pool_timer == 0) {
            hold_frame_pool_soon(*shell);
        }
    }
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (!shell->document_loaded && ++shell->lost_loads >= most_lost_loads) {
        shell->failure = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                             ? "the web view ran out of memory before the document loaded"
                             : "the web view's process ended before the document loaded";
        g_application_quit(G_APPLICATION(shell->application));
        return;
    }
    // The stored preferences are safe on disk; bring the document back, with
    // the working case as it was last handed over.
    shell->document_loaded = false;
    shell->working_case->hand_back_latest();
    webkit_web_view_load_uri(view, shell->options.start_url.c_str());
}

void show_icon(GtkWidget* window, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (shell->icon && GDK_IS_TOPLEVEL(surface)) {
        GList icons{shell->icon.get(), nullptr, nullptr};
        gdk_toplevel_set_icon_list(GDK_TOPLEVEL(surface), &icons);
    }
}

gtk::ObjectPtr<GdkTexture> make_icon(const Icon& icon) {
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) {
        return nullptr;
    }
    const gtk::BytesPtr bytes(g_bytes_new_static(icon.rgba.data(), icon.rgba.size()));
    return gtk::adopt(gdk_memory_texture_new(icon.width, icon.height, GDK_MEMORY_R8G8B8A8,
                                             bytes.get(), static_cast<gsize>(icon.width) * 4));
}

// The requested size is the web view's; a title bar drawn by the window itself
// (client-side decorations) comes on top of it.
void size_window_around_view(GtkWindow* window, GtkWidget* view, int width, int height) {
    gtk_widget_realize(GTK_WIDGET(window));
    int window_width = 0;
    int window_height = 0;
    int view_width = 0;
    int view_height = 0;
    gtk_widget_measure(GTK_WIDGET(window), GTK_ORIENTATION_HORIZONTAL, -1, &window_width, nullptr,
                       nullptr, nullptr);
    gtk_widget_measure(GTK_WIDGET(window), GTK_ORIENTATION_VERTICAL, -1, &window_height, nullptr,
                       nullptr, nullptr);
    gtk_widget_measure(view, GTK_ORIENTATION_HORIZONTAL, -1, &view_width, nullptr, nullptr,
                       nullptr);
    gtk_widget_measure(view, GTK_ORIENTATION_VERTICAL, -1, &view_height, nullptr, nullptr, nullptr);
    gtk_window_set_default_size(window, width + (window_width - view_width),
                                height + (window_height - view_height));
}

// Where the web view draws without acceleration, tells the page so
// (data-rendering="software" on its root element): WebKit then draws no
// backdrop blur, and the page uses opaque surfaces where it would blur.
void tell_page_how_it_draws(const shell::RenderingPlan& plan, WebKitUserContentManager* manager,
                            const std::string& origin) {
    if (!plan.never_accelerate) {
        return;
    }
    // Run before the document is parsed, when it may not have a root yet.
    static constexpr char script[] =
        "(() => {\n"
        "    const mark = () => document.documentElement.setAttribute('data-rendering', "
        "'software');\n"
        "    if (document.documentElement) mark();\n"
        "    else document.addEventListener('readystatechange', mark, { once: true });\n"
        "})();\n";
    gtk::add_page_script(manager, origin,
                         std::span(reinterpret_cast<const unsigned char*>(script), sizeof script));
}

WebKitWebView* make_view(Shell& shell) {
    const WebWindowOptions& options = shell.options;
    shell.context = gtk::adopt(webkit_web_context_new());
    set_languages(shell.context.get());
    gtk::serve_private_scheme(shell.context.get(), options.scheme.c_str(), &shell.serve);

    shell.session = gtk::adopt(
        webkit_network_session_new(user_folder(g_get_user_data_dir(), options.app_id).c_str(),
                                   user_folder(g_get_user_cache_dir(), options.app_id).c_str()));
    gtk::save_downloads_in_downloads_folder(shell.session.get());

    const auto content = gtk::adopt(webkit_user_content_manager_new());
    gtk::offer_file_pickers(content.get(), options.origin, &shell.picker);
    tell_page_how_it_draws(shell.rendering, content.get(), options.origin);
    gtk::offer_contrast_preference(content.get(), options.origin);
    gtk::offer_input_order(content.get(), options.origin);
    gtk::report_downloads(content.get(), options.origin);
    gtk::carry_bridge(content.get(), options.origin, &shell.services);
    shell.working_case = std::make_unique<gtk::WorkingCase>(
        content.get(), options.origin,
        std::filesystem::path(user_folder(g_get_user_data_dir(), options.app_id)) /
            "working-case.json",
        shell.services);

    const auto settings = gtk::adopt(webkit_settings_new());
    gtk::apply_to_settings(shell.rendering, settings.get());

    auto* view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.context.get(),
                                     "network-session", shell.session.get(), "user-content-manager",
                                     content.get(), "settings", settings.get(), nullptr));
    gtk::keep_on_origin(view, &options.origin);
    g_signal_connect(view, "notify::zoom-level", G_CALLBACK(keep_zoom_at_one), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &shell);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &shell);
    return view;
}

void forget_window(GtkWidget*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    shell->window = nullptr;
    shell->view = nullptr;
    shell->picker.parent = nullptr;
}

void open_window(GtkApplication* application, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (shell->window != nullptr) {
        return;
    }
    const WebWindowOptions& options = shell->options;
    shell->view = make_view(*shell);
    shell->window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_application(shell->window, application);
    gtk_window_set_title(shell->window, options.title.c_str());
    gtk_window_set_resizable(shell->window, options.resizable ? TRUE : FALSE);
    gtk_window_set_child(shell->window, GTK_WIDGET(shell->view));
    shell->picker.parent = shell->window;
    gtk::announce_input(shell->window, shell->view);

    // Loading first lets the web view's processes start while the window is
    // realized, which is the slow part of showing it.
    webkit_web_view_load_uri(shell->view, options.start_url.c_str());

    shell->icon = make_icon(options.icon);
    g_signal_connect_after(shell->window, "realize", G_CALLBACK(show_icon), shell);
    g_signal_connect_after(shell->window, "realize", G_CALLBACK(follow_window_size), shell);
    g_signal_connect(shell->window, "unrealize", G_CALLBACK(release_frame_pool), shell);
    g_signal_connect(shell->window, "destroy", G_CALLBACK(forget_window), shell);
    size_window_around_view(shell->window, GTK_WIDGET(shell->view), options.inner_width,
                            options.inner_height);
    gtk_window_present(shell->window);
}

// A later start on the same profile ends at once and asks for this window
// instead, as a desktop's single-window program does.
void on_show_request(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (event != G_FILE_MONITOR_EVENT_DELETED && shell->window != nullptr) {
        gtk_window_present(shell->window);
    }
}

void watch_show_requests(Shell& shell, const std::filesystem::path& data_folder) {
    const auto file =
        gtk::adopt(g_file_new_for_path(shell::show_request_file(data_folder).c_str()));
    shell.show_requests =
        gtk::adopt(g_file_monitor_file(file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr));
    if (shell.show_requests) {
        g_signal_connect(shell.show_requests.get(), "changed", G_CALLBACK(on_show_request), &shell);
    }
}

// SIGINT and SIGTERM close the window as its close button would, so the web
// view shuts down in order and its storage reaches the disk.
gboolean close_on_signal(gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (shell->window != nullptr) {
        gtk_window_close(shell->window);
    } else {
        g_application_quit(G_APPLICATION(shell->application));
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

std::string private_origin(std::string_view scheme, std::string_view host) {
    return std::string(scheme) + "://" + std::string(host);
}

Outcome run_web_window(const WebWindowOptions& options, const Serve& serve, FailStart fail_start) {
    g_set_prgname(options.app_id.c_str());
    g_set_application_name(options.title.c_str());
    const shell::RenderingFacts facts =
        gtk::rendering_facts_before_toolkit(gtk::system_render_nodes);
    shell::RenderingPlan rendering = shell::plan_rendering(facts);
    gtk::apply_before_toolkit(rendering);
    if (!gtk_init_check()) {
        return {.exit_code = 0, .failure = "no display could be opened"};
    }
    rendering = gtk::plan_with_toolkit(facts, rendering);
    gtk::log_rendering_plan(rendering);
    if (!rendering.hardware_gpu) {
        gtk::keep_frame_buffers_in_heap();
        gtk::use_classic_scrollbars();
    }

    // One program per profile: a second one would keep the same working case
    // as the first, each overwriting the other's.
    const std::filesystem::path data_folder = user_folder(g_get_user_data_dir(), options.app_id);
    const shell::InstanceClaim claim = shell::claim_profile(data_folder);
    if (claim.outcome == shell::InstanceClaim::Outcome::already) {
        shell::ask_first_to_show(data_folder);
        g_printerr("%s is already open for this user; its window was brought forward.\n",
                   options.title.c_str());
        return {.exit_code = 0, .failure = {}};
    }

    Shell shell{
        .options = options, .serve = serve, .fail_start = fail_start, .rendering = rendering};
    watch_engine_failures(shell);
    const auto application =
        gtk::adopt(gtk_application_new(options.app_id.c_str(), G_APPLICATION_NON_UNIQUE));
    shell.application = application.get();
    g_signal_connect(application.get(), "activate", G_CALLBACK(open_window), &shell);
    watch_show_requests(shell, data_folder);

    const guint interrupt = g_unix_signal_add(SIGINT, close_on_signal, &shell);
    const guint terminate = g_unix_signal_add(SIGTERM, close_on_signal, &shell);
    // No arguments: the program takes none, and GApplication must not parse any.
    const int status = g_application_run(G_APPLICATION(application.get()), 0, nullptr);
    g_source_remove(interrupt);
    g_source_remove(terminate);
    stop_watching_engine_failures(shell);
    if (shell.working_case) {
        shell.working_case->finish_writing();
    }

    if (shell.window != nullptr) {
        gtk_window_destroy(shell.window);
    }
    return {.exit_code = status, .failure = shell.failure};
}

} // namespace zavrek::platform
