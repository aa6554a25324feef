/*
 * Thin GLib debug-log helpers for timing marks and unreported failures.
 */
#include "platform/debug_log.h"

#include <glib.h>

#include <string>

namespace qiv {

void DebugMark(std::string_view event) {
  // Checked first so the copy and clock read are skipped when debug output is dropped.
  if (!g_log_writer_default_would_drop(G_LOG_LEVEL_DEBUG, G_LOG_DOMAIN)) {
    g_debug("mark %s %" G_GINT64_FORMAT, std::string(event).c_str(), g_get_monotonic_time());
  }
}

void DebugFailure(std::string_view what, GError* error) {
  if (!error) return;
  g_debug("%s: %s", std::string(what).c_str(), error->message);
  g_error_free(error);
}

}  // namespace qiv
