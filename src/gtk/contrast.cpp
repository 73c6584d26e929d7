#include "gtk/contrast.hpp"

#include "gtk/contrast_script.hpp"
#include "gtk/file_pickers.hpp"
#include "shell/contrast.hpp"

#include <gtk/gtk.h>

namespace zavrek::gtk {

bool desktop_asks_for_contrast() {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) {
        return false;
    }
    gchar* theme = nullptr;
    g_object_get(settings, "gtk-theme-name", &theme, nullptr);
    const bool asks = theme != nullptr && shell::theme_asks_for_contrast(theme);
    g_free(theme);
    return asks;
}

void offer_contrast_preference(WebKitUserContentManager* manager, const std::string& origin) {
    if (desktop_asks_for_contrast()) {
        add_page_script(manager, origin, contrast_script());
    }
}

} // namespace zavrek::gtk
