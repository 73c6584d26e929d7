// Owning handles for GLib-allocated things, so every early return releases what
// it took.
#pragma once

#include <glib-object.h>

#include <memory>

namespace zavrek::gtk {

// The deleter of every handle: hands a held pointer to `release`.
template <auto release> struct Release {
    template <typename T> void operator()(T* held) const {
        if (held != nullptr) {
            release(held);
        }
    }
};

template <typename T> using ObjectPtr = std::unique_ptr<T, Release<g_object_unref>>;

// Takes over a reference the caller already owns (a "transfer full" result).
template <typename T> ObjectPtr<T> adopt(T* object) {
    return ObjectPtr<T>(object);
}

using CharPtr = std::unique_ptr<char, Release<g_free>>;
using ErrorPtr = std::unique_ptr<GError, Release<g_error_free>>;
using BytesPtr = std::unique_ptr<GBytes, Release<g_bytes_unref>>;

} // namespace zavrek::gtk
