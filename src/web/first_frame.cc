/*
 * Keeps a web view in a chosen colour until its page has shown a frame, then paints it white.
 * PaintUntilFirstFrame attaches a Waiting to the view under kStateKey. The Waiting holds a user
 * script that posts a message after two animation frames, and the handler for that message.
 * OnFirstFrame paints the view white and later clears the key; the key's destroy notify deletes
 * the Waiting, which detaches both the script and the handler. AwaitsFirstFrame reports whether
 * the key is still set.
 */
#include "web/first_frame.h"

#include <glibmm/main.h>

#include <memory>

#include "platform/gobject_ptr.h"

namespace qiv {
namespace {

// Must match the name the script posts to and the detail of the signal connected in
// PaintUntilFirstFrame.
constexpr const char* kHandlerName = "qivFirstFrame";
constexpr const char* kStateKey = "qiv-first-frame";

// Two animation frames on, the first one has reached the screen.
constexpr const char* kFirstFrameScript = R"(
requestAnimationFrame(function () {
  requestAnimationFrame(function () { window.webkit.messageHandlers.qivFirstFrame.postMessage(''); });
});
)";

// The script and its message handler, kept on the view until the first frame.
struct Waiting {
  GObjectPtr<WebKitUserContentManager> manager;
  std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> script;
  gulong handler = 0;

  ~Waiting() {
    g_signal_handler_disconnect(manager.get(), handler);
    webkit_user_content_manager_unregister_script_message_handler(manager.get(), kHandlerName);
    webkit_user_content_manager_remove_script(manager.get(), script.get());
  }
};

void OnFirstFrame(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
  auto* view = WEBKIT_WEB_VIEW(data);
  const GdkRGBA white{1, 1, 1, 1};
  webkit_web_view_set_background_color(view, &white);
  // Let go after this signal has run its course.
  Glib::signal_idle().connect_once([held = std::shared_ptr<WebKitWebView>(KeepRef(view))] {
    g_object_set_data(G_OBJECT(held.get()), kStateKey, nullptr);
  });
}

}  // namespace

void PaintUntilFirstFrame(WebKitWebView* view, unsigned rgb) {
  // Splits 0xRRGGBB into channels from 0 to 1: 0x1E150E gives 30/255, 21/255 and 14/255.
  const GdkRGBA colour{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
  webkit_web_view_set_background_color(view, &colour);
  // If a wait is already under way, only the colour changes, so the script and handler are never
  // added twice.
  if (AwaitsFirstFrame(view)) return;
  auto* waiting = new Waiting{KeepRef(webkit_web_view_get_user_content_manager(view)),
                              {webkit_user_script_new(kFirstFrameScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr),
                               &webkit_user_script_unref}};
  webkit_user_content_manager_add_script(waiting->manager.get(), waiting->script.get());
  waiting->handler = g_signal_connect(waiting->manager.get(), "script-message-received::qivFirstFrame",
                                      G_CALLBACK(OnFirstFrame), view);
  webkit_user_content_manager_register_script_message_handler(waiting->manager.get(), kHandlerName);
  g_object_set_data_full(G_OBJECT(view), kStateKey, waiting, [](gpointer data) { delete static_cast<Waiting*>(data); });
}

bool AwaitsFirstFrame(WebKitWebView* view) { return g_object_get_data(G_OBJECT(view), kStateKey) != nullptr; }

}  // namespace qiv
