// Keeps the memory that software-drawn frames pass through mapped from one
// frame to the next. Without a GPU, every frame of the chart's animation
// sends a picture of the whole web view through the program's heap and
// through cairo's shared memory with the X server; left to their defaults,
// both hand that memory back after each frame and take fresh pages for the
// next, and on a virtual machine a fresh page costs far more than drawing it.
#pragma once

#include "gtk/gobject_ptr.hpp"

#include <cairo.h>
#include <gtk/gtk.h>

#include <memory>

namespace zavrek::gtk {

// Stops glibc's heap from returning view-sized buffers to the system after
// each frame (by mmap and trimming), so the next frame reuses their pages.
void keep_frame_buffers_in_heap();

using SurfacePtr = std::unique_ptr<cairo_surface_t, Release<cairo_surface_destroy>>;

struct Size {
    int width = 0;
    int height = 0;
};

// The surface's size in device pixels: the largest frame drawn for it.
Size device_size(GdkSurface* surface);

// A held piece of one of cairo's shared-memory pools, and the largest frame
// the pool takes.
struct FramePool {
    SurfacePtr holder;
    int width = 0;
    int height = 0;

    // True when a frame of this size (device pixels) fits the held pool.
    bool fits(int frame_width, int frame_height) const;
};

// With GTK's cairo renderer on X11, cairo copies each frame to the X server
// through a shared-memory pool that it drops as soon as nothing in it is in
// use, and makes anew, with fresh pages on both sides, for the next frame.
// The returned pool holds a small piece of one pool big enough for a frame of
// the window's present size, so that pool stays; frames then reuse it. cairo
// sizes a pool at eight times the next power of two of the frame, and clears
// the sizing frame in it: a pool for the window rather than for the largest
// monitor costs a quarter of the memory at a 3840 x 2160 monitor. A window
// that grows past it needs a larger one (hold again). Empty where the window
// does not draw that way (GL renderer, Wayland, an X server without shared
// memory). Call once the window is realized; release before the display
// closes, and before holding again, so that the new piece lands in the new
// pool.
FramePool hold_frame_pool(GtkWindow* window);

} // namespace zavrek::gtk
