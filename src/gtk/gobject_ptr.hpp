// Owning handles for GLib-allocated things, so every early return releases what
// it took.
#pragma once

#include <glib-object.h>

#include <memory>

namespace zavrek::gtk {

struct ObjectUnref {
    void operator()(gpointer object) const {
        if (object != nullptr) {
            g_object_unref(object);
        }
    }
};

template <typename T> using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

// Takes over a reference the caller already owns (a "transfer full" result).
template <typename T> ObjectPtr<T> adopt(T* object) {
    return ObjectPtr<T>(object);
}

struct Free {
    void operator()(gpointer memory) const { g_free(memory); }
};

using CharPtr = std::unique_ptr<char, Free>;

struct ErrorFree {
    void operator()(GError* error) const {
        if (error != nullptr) {
            g_error_free(error);
        }
    }
};

using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct BytesUnref {
    void operator()(GBytes* bytes) const {
        if (bytes != nullptr) {
            g_bytes_unref(bytes);
        }
    }
};

using BytesPtr = std::unique_ptr<GBytes, BytesUnref>;

} // namespace zavrek::gtk
