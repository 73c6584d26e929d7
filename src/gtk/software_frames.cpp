#include "gtk/software_frames.hpp"

#include <cairo-xlib.h>
#include <gdk/x11/gdkx.h>
#include <malloc.h>

#include <algorithm>

namespace zavrek::gtk {
namespace {

// Above any frame buffer up to a 1920 x 1080 view at scale 2 (33 MB), and the
// most glibc accepts; a larger allocation still gets its own mapping.
constexpr int heap_for_allocations_up_to = 32 * 1024 * 1024;
// Free memory at the top of the heap kept for the next frames, instead of
// being returned after each one.
constexpr int heap_kept_free = 64 * 1024 * 1024;

struct Size {
    int width = 0;
    int height = 0;
};

// The largest monitor in device pixels: the largest frame the window can need.
Size largest_monitor(GdkDisplay* display) {
    Size largest;
    GListModel* monitors = gdk_display_get_monitors(display);
    for (guint i = 0; i < g_list_model_get_n_items(monitors); ++i) {
        auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, i));
        GdkRectangle area{};
        gdk_monitor_get_geometry(monitor, &area);
        const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
        if (static_cast<long>(area.width) * area.height * scale * scale >
            static_cast<long>(largest.width) * largest.height) {
            largest = {area.width * scale, area.height * scale};
        }
        g_object_unref(monitor);
    }
    return largest;
}

} // namespace

void keep_frame_buffers_in_heap() {
    mallopt(M_MMAP_THRESHOLD, heap_for_allocations_up_to);
    mallopt(M_TRIM_THRESHOLD, heap_kept_free);
}

SurfacePtr hold_frame_pool(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window));
    if (!GDK_IS_X11_DISPLAY(display) || renderer == nullptr || !GSK_IS_CAIRO_RENDERER(renderer)) {
        return nullptr;
    }
    const Size frame = largest_monitor(display);
    if (frame.width <= 0 || frame.height <= 0) {
        return nullptr;
    }
    Display* x_display = gdk_x11_display_get_xdisplay(display);
    const Window x_window = gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(window)));
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x_display, x_window, &attributes) == 0) {
        return nullptr;
    }
    // Image surfaces made like this come from cairo's shared-memory pools for
    // the display. The frame-sized one makes a pool big enough; the small one,
    // placed in that pool, keeps it once the large one is gone.
    const SurfacePtr target(
        cairo_xlib_surface_create(x_display, x_window, attributes.visual, 1, 1));
    const SurfacePtr sizing(cairo_surface_create_similar_image(target.get(), CAIRO_FORMAT_ARGB32,
                                                               frame.width, frame.height));
    SurfacePtr holder(
        cairo_surface_create_similar_image(target.get(), CAIRO_FORMAT_ARGB32, 64, 64));
    if (cairo_surface_status(holder.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    return holder;
}

} // namespace zavrek::gtk
