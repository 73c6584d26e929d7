#include "gtk/downloads.hpp"

#include "gtk/file_pickers.hpp"
#include "gtk/gobject_ptr.hpp"
#include "shell/bridge.hpp"
#include "shell/file_names.hpp"

#include <glib/gstdio.h>

namespace zavrek::gtk {
namespace {

bool path_exists(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_EXISTS) ||
           g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK);
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer) {
    const std::string directory = downloads_directory();
    g_mkdir_with_parents(directory.c_str(), 0755);
    const auto path = shell::free_path(
        directory, shell::plain_file_name(suggested_name != nullptr ? suggested_name : ""),
        path_exists);
    if (!path) {
        webkit_download_cancel(download);
        return TRUE;
    }
    // Should the name be taken between here and the download's own creation of
    // the file, WebKit fails the download rather than overwrite.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, path->c_str());
    return TRUE;
}

constexpr const char* failure_key = "zavrek-download-failure";

void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
    g_object_set_data_full(G_OBJECT(download), failure_key,
                           g_strdup(error != nullptr ? error->message : "download failed"), g_free);
}

// The page learns what became of its download, so that it never says a copy
// was saved when none was: a disk full or a name refused fails it.
void on_download_finished(WebKitDownload* download, gpointer) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    if (view == nullptr) {
        return;
    }
    const auto* failure =
        static_cast<const char*>(g_object_get_data(G_OBJECT(download), failure_key));
    const char* destination = webkit_download_get_destination(download);
    const CharPtr name(destination != nullptr ? g_path_get_basename(destination) : g_strdup(""));
    const std::string detail = std::string("{saved:") + (failure == nullptr ? "true" : "false") +
                               ",file:" + shell::json_string(name.get()) +
                               ",reason:" + shell::json_string(failure != nullptr ? failure : "") +
                               "}";
    const std::string script =
        "window.dispatchEvent(new CustomEvent('zavrek-download', { detail: " + detail + " }));";
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), nullptr);
}

} // namespace

std::string downloads_directory() {
    const char* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (configured != nullptr && configured[0] != '\0') {
        return configured;
    }
    const CharPtr fallback(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
    return fallback.get();
}

void save_downloads_in_downloads_folder(WebKitNetworkSession* session) {
    g_signal_connect(session, "download-started", G_CALLBACK(on_download_started), nullptr);
}

void report_downloads(WebKitUserContentManager* manager, const std::string& origin) {
    static const char script[] =
        "Object.defineProperty(window, 'zavrekReportsDownloads', { value: true });";
    add_page_script(manager, origin,
                    std::span(reinterpret_cast<const unsigned char*>(script), sizeof script));
}

} // namespace zavrek::gtk
