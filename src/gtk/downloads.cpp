#include "gtk/downloads.hpp"

#include "gtk/gobject_ptr.hpp"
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

void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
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

} // namespace zavrek::gtk
