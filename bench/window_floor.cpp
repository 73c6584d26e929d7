// zavrek-bench-floor: the least a WebKitGTK program can be, for comparison in
// the start-up benchmark: a GTK window of the same size holding a default web
// view on a one-colour page with one character (the colour tells the page on
// screen from the empty view; the character gives a first contentful paint).
#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace {

void quit_loop(GtkWidget*, gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

} // namespace

int main() {
    if (!gtk_init_check()) {
        g_printerr("no display\n");
        return 101;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), "Zavrek floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    GtkWidget* view = webkit_web_view_new();
    gtk_window_set_child(GTK_WINDOW(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(quit_loop), loop);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                              "<!DOCTYPE html><title>floor</title>"
                              "<body style='background:#0f172a;color:#e2e8f0'><p>.</p>",
                              nullptr);
    gtk_window_present(GTK_WINDOW(window));
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}
