// Ownership of GObjects outside gtkmm: one reference, dropped with the
// pointer. Locals may use g_autoptr; members and values that travel use this.
#pragma once

#include <glib-object.h>

#include <memory>

namespace qiv {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller owns (a new object, a "transfer full"
// return).
template <class T>
GObjectPtr<T> AdoptRef(T* object) {
  return GObjectPtr<T>(object);
}

// Takes a reference of its own to an object someone else owns.
template <class T>
GObjectPtr<T> KeepRef(T* object) {
  return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

}  // namespace qiv
