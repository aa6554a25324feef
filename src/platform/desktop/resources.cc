/*
 * Registers the resource bundle linked into the executable at most once, and copies a resource's
 * bytes out of it by path into a string, logging and returning nothing when the lookup fails.
 */
#include "platform/desktop/resources.h"

#include <gio/gio.h>

#include "platform/debug_log.h"

extern "C" void qiv_register_resource(void);

namespace qiv {

void RegisterResources() {
  // A function-local static runs the registration once, even when several threads call in
  // together.
  static const bool registered = [] {
    qiv_register_resource();
    return true;
  }();
  (void)registered;
}

std::optional<std::string> LoadResource(const std::string& path) {
  GError* error = nullptr;
  g_autoptr(GBytes) bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error);
  if (!bytes) {
    DebugFailure("no resource " + path, error);
    return std::nullopt;
  }
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // The string owns its own copy, so the bytes outlive the GBytes that g_autoptr frees on return.
  return std::string(data ? data : "", size);
}

}  // namespace qiv
