/*
 * Hands an address to the desktop's default handler only when its scheme is http or https, in any
 * letter case; any other address, or a failed launch, is logged and gives false.
 */
#include "platform/desktop/default_browser.h"

#include <gio/gio.h>

namespace qiv {

bool OpenInDefaultBrowser(const std::string& url) {
  g_autofree gchar* scheme = g_uri_parse_scheme(url.c_str());
  const bool web = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
  if (!web) {
    g_debug("not handing %s to the default browser", url.c_str());
    return false;
  }
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    // The error may still be null after a failure, so an empty text is logged in its place.
    g_message("no default browser for %s: %s", url.c_str(), error ? error->message : "");
    return false;
  }
  return true;
}

}  // namespace qiv
