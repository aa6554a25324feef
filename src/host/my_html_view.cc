#include "host/my_html_view.h"

#include <glib.h>

#include <utility>

#include "platform/debug_log.h"
#include "skin/colours.h"
#include "web/first_frame.h"

namespace qiv {
namespace {

constexpr const char* kClickHandlerName = "qivClick";
constexpr const char* kBlankPage = "about:blank";

// Runs in the page's top frame from the document's start. Walks from the
// clicked element up to the nearest "a" and posts its href, made absolute
// as the page resolves it.
constexpr const char* kClickScript = R"(
document.addEventListener('click', function (event) {
  for (var node = event.target; node; node = node.parentElement) {
    if (node.tagName === 'a' || node.tagName === 'A') {
      var href = node.getAttribute('href');
      if (href === null) href = '';
      else try { href = new URL(href, document.baseURI).href; } catch (e) {}
      window.webkit.messageHandlers.qivClick.postMessage(String(href));
      return;
    }
  }
}, true);
)";

}  // namespace

SDocEvtHandler::SDocEvtHandler(WebKitWebView* view)
    : manager_(KeepRef(webkit_web_view_get_user_content_manager(view))) {
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new(kClickScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager_.get(), script);
  handler_ = g_signal_connect(manager_.get(), "script-message-received::qivClick", G_CALLBACK(OnClickMessage), this);
  webkit_user_content_manager_register_script_message_handler(manager_.get(), kClickHandlerName);
}

SDocEvtHandler::~SDocEvtHandler() {
  g_signal_handler_disconnect(manager_.get(), handler_);
  webkit_user_content_manager_unregister_script_message_handler(manager_.get(), kClickHandlerName);
  webkit_user_content_manager_remove_all_scripts(manager_.get());
}

void SDocEvtHandler::OnClickMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  g_autofree gchar* href = jsc_value_to_string(value);
  g_debug("单击事件:%s", href);
}

CMyHtmlView::CMyHtmlView(Gtk::Fixed* host) : host_(host), events_(std::make_unique<SDocEvtHandler>(web_view())) {
  // The frame's dark game area, not the browser's white, until the game draws.
  PaintUntilFirstFrame(web_view(), kSkinDarkRgb);
  // The game page shows no context menu of the browser.
  g_signal_connect(
      web_view(), "context-menu",
      G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) { return TRUE; }),
      nullptr);
  g_signal_connect(web_view(), "notify::title", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer) {
                     const gchar* title = webkit_web_view_get_title(view);
                     if (title && *title) g_debug("page title: %s", title);
                   }),
                   nullptr);
}

void CMyHtmlView::LoadBlankThen(std::function<void()> loaded) {
  blank_loaded_ = std::move(loaded);
  NavigateTo(kBlankPage);
}

void CMyHtmlView::OnPageComplete(std::string url) {
  // The blank page of a host that waits is no game page.
  if (url == kBlankPage) {
    g_debug("page complete: %s", url.c_str());
    if (auto loaded = std::exchange(blank_loaded_, {})) loaded();
    return;
  }
  DebugMark("game-page-loaded");
  g_debug("page complete: %s", url.c_str());
}

}  // namespace qiv
