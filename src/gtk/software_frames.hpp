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

// With GTK's cairo renderer on X11, cairo copies each frame to the X server
// through a shared-memory pool that it drops as soon as nothing in it is in
// use, and makes anew, with fresh pages on both sides, for the next frame.
// The returned surface holds a small piece of one pool big enough for a frame
// the size of the largest monitor, so that pool stays; frames then reuse it.
// Null where the window does not draw that way (GL renderer, Wayland, an X
// server without shared memory). Call once the window is realized; release
// before the display closes.
SurfacePtr hold_frame_pool(GtkWindow* window);

} // namespace zavrek::gtk
