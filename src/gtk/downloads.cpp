#include "gtk/downloads.hpp"

#include "gtk/gobject_ptr.hpp"

#include <glib/gstdio.h>

namespace zavrek::gtk {
namespace {

// Enough for any real folder; a bound so a hostile name cannot spin forever.
constexpr int max_numbered_copies = 9999;

bool path_exists(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_EXISTS) ||
           g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK);
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer) {
    const std::string directory = downloads_directory();
    g_mkdir_with_parents(directory.c_str(), 0755);
    const auto path = free_path(
        directory, plain_file_name(suggested_name != nullptr ? suggested_name : ""), path_exists);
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

std::string plain_file_name(std::string_view suggested) {
    const auto slash = suggested.find_last_of("/\\");
    if (slash != std::string_view::npos) {
        suggested.remove_prefix(slash + 1);
    }
    std::string name;
    for (const char c : suggested) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
            name.push_back(c);
        }
    }
    if (name.empty() || name == "." || name == "..") {
        return "download";
    }
    return name;
}

std::optional<std::string> free_path(const std::string& directory, const std::string& name,
                                     const std::function<bool(const std::string&)>& taken) {
    const std::string first = directory + "/" + name;
    if (!taken(first)) {
        return first;
    }
    // The number goes before the extension; a leading dot starts no extension.
    const auto dot = name.rfind('.');
    const bool has_extension = dot != std::string::npos && dot > 0;
    const std::string stem = has_extension ? name.substr(0, dot) : name;
    const std::string extension = has_extension ? name.substr(dot) : std::string();
    for (int copy = 1; copy <= max_numbered_copies; ++copy) {
        std::string candidate =
            directory + "/" + stem + " (" + std::to_string(copy) + ")" + extension;
        if (!taken(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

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
