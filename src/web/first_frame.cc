#include "web/first_frame.h"

namespace qiv {
namespace {

constexpr const char* kHandlerName = "qivFirstFrame";
constexpr const char* kStateKey = "qiv-first-frame";

// Two animation frames on, the first one has reached the screen.
constexpr const char* kFirstFrameScript = R"(
requestAnimationFrame(function () {
  requestAnimationFrame(function () { window.webkit.messageHandlers.qivFirstFrame.postMessage(''); });
});
)";

struct Waiting {
  WebKitUserContentManager* manager;
  WebKitUserScript* script;
  gulong handler;
};

void Release(gpointer data) {
  auto* waiting = static_cast<Waiting*>(data);
  g_signal_handler_disconnect(waiting->manager, waiting->handler);
  webkit_user_content_manager_unregister_script_message_handler(waiting->manager, kHandlerName);
  webkit_user_content_manager_remove_script(waiting->manager, waiting->script);
  webkit_user_script_unref(waiting->script);
  g_object_unref(waiting->manager);
  delete waiting;
}

void OnFirstFrame(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer view) {
  const GdkRGBA white{1, 1, 1, 1};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &white);
  // Let go after this signal has run its course.
  g_object_ref(view);
  g_idle_add_once(
      [](gpointer view) {
        g_object_set_data(G_OBJECT(view), kStateKey, nullptr);
        g_object_unref(view);
      },
      view);
}

}  // namespace

void PaintUntilFirstFrame(WebKitWebView* view, unsigned rgb) {
  const GdkRGBA colour{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
  webkit_web_view_set_background_color(view, &colour);
  if (AwaitsFirstFrame(view)) return;
  auto* waiting = new Waiting{WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view))),
                              webkit_user_script_new(kFirstFrameScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr),
                              0};
  webkit_user_content_manager_add_script(waiting->manager, waiting->script);
  waiting->handler = g_signal_connect(waiting->manager, "script-message-received::qivFirstFrame",
                                      G_CALLBACK(OnFirstFrame), view);
  webkit_user_content_manager_register_script_message_handler(waiting->manager, kHandlerName);
  g_object_set_data_full(G_OBJECT(view), kStateKey, waiting, Release);
}

bool AwaitsFirstFrame(WebKitWebView* view) { return g_object_get_data(G_OBJECT(view), kStateKey) != nullptr; }

}  // namespace qiv
