#include "gtk/input_order.hpp"

#include "gtk/file_pickers.hpp"
#include "gtk/input_order_script.hpp"

#include <algorithm>
#include <cstddef>
#include <deque>

namespace zavrek::gtk {
namespace {

// What the window told the page of. A key the page leaves unhandled comes
// back through the window once the page has taken it (WebKit hands it on for
// shortcuts), maybe after later ones: the same event again, not a new press.
struct Told {
    GdkEventType type = GDK_EVENT_LAST;
    guint32 time = 0;
    guint code = 0;

    bool operator==(const Told&) const = default;
};

struct Announcer {
    WebKitWebView* view = nullptr;
    // The latest ones, newest last: an event handed back comes within a few.
    std::deque<Told> recent;
};

constexpr std::size_t recent_kept = 32;

void tell_page(WebKitWebView* view, const char* script) {
    // Sent at once, on the same channel as the events that follow, which
    // WebKit may hold back: the page hears of each before it arrives.
    webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
}

gboolean on_event(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
    auto* announcer = static_cast<Announcer*>(data);
    const GdkEventType type = gdk_event_get_event_type(event);
    if (type != GDK_KEY_PRESS && type != GDK_BUTTON_PRESS) {
        return FALSE;
    }
    const bool key = type == GDK_KEY_PRESS;
    const Told told{type, gdk_event_get_time(event),
                    key ? gdk_key_event_get_keycode(event) : gdk_button_event_get_button(event)};
    auto& recent = announcer->recent;
    if (std::find(recent.begin(), recent.end(), told) == recent.end()) {
        recent.push_back(told);
        if (recent.size() > recent_kept) {
            recent.pop_front();
        }
        tell_page(announcer->view,
                  key ? "window.zavrekInputOrder&&window.zavrekInputOrder.made('key')"
                      : "window.zavrekInputOrder&&window.zavrekInputOrder.made('press')");
    }
    // Only noted: every event goes on to the web view.
    return FALSE;
}

void free_announcer(gpointer data, GClosure*) {
    delete static_cast<Announcer*>(data);
}

} // namespace

void offer_input_order(WebKitUserContentManager* manager, const std::string& origin) {
    add_page_script(manager, origin, input_order_script());
}

void announce_input(GtkWindow* window, WebKitWebView* view) {
    GtkEventController* controller = gtk_event_controller_legacy_new();
    // Before any controller of the web view's own sees the event.
    gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_CAPTURE);
    g_signal_connect_data(controller, "event", G_CALLBACK(on_event), new Announcer{view, {}},
                          free_announcer, GConnectFlags{});
    gtk_widget_add_controller(GTK_WIDGET(window), controller);
}

} // namespace zavrek::gtk
