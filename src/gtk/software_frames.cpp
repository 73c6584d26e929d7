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

} // namespace

void keep_frame_buffers_in_heap() {
    mallopt(M_MMAP_THRESHOLD, heap_for_allocations_up_to);
    mallopt(M_TRIM_THRESHOLD, heap_kept_free);
}

bool FramePool::fits(int frame_width, int frame_height) const {
    return holder && frame_width <= width && frame_height <= height;
}

Size device_size(GdkSurface* surface) {
    const int scale = std::max(1, gdk_surface_get_scale_factor(surface));
    return {gdk_surface_get_width(surface) * scale, gdk_surface_get_height(surface) * scale};
}

FramePool hold_frame_pool(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window));
    if (!GDK_IS_X11_DISPLAY(display) || renderer == nullptr || !GSK_IS_CAIRO_RENDERER(renderer)) {
        return {};
    }
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    const Size frame = device_size(surface);
    if (frame.width <= 0 || frame.height <= 0) {
        return {};
    }
    Display* x_display = gdk_x11_display_get_xdisplay(display);
    const Window x_window = gdk_x11_surface_get_xid(surface);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x_display, x_window, &attributes) == 0) {
        return {};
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
        return {};
    }
    return {.holder = std::move(holder), .width = frame.width, .height = frame.height};
}

} // namespace zavrek::gtk
