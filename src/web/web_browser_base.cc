#include "web/web_browser_base.h"

#include <glibmm/main.h>

#include <algorithm>

#include "platform/desktop/default_browser.h"
#include "web/web_context.h"

namespace qiv {
namespace {

bool IsErrorStatus(guint status) { return status >= 500 && status <= 599; }

}  // namespace

CWebBrowserBase::CWebBrowserBase() {
  view_ =
      AdoptRef(WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_context(WebContext::Default().context()))));
  view_widget_ = Glib::wrap(GTK_WIDGET(view_.get()));

  WebKitSettings* settings = webkit_web_view_get_settings(view_.get());
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);

  g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view_.get(), "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(view_.get(), "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_.get(), "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view_.get(), "load-failed-with-tls-errors", G_CALLBACK(OnTlsFailed), this);

  // The error page's 重试 button, and the network coming back.
  content_manager_ = KeepRef(webkit_web_view_get_user_content_manager(view_.get()));
  const std::string retry_signal = std::string("script-message-received::") + kRetryMessageHandler;
  retry_handler_ = g_signal_connect(content_manager_.get(), retry_signal.c_str(), G_CALLBACK(OnRetryMessage), this);
  webkit_user_content_manager_register_script_message_handler(content_manager_.get(), kRetryMessageHandler);
  network_handler_ =
      g_signal_connect(g_network_monitor_get_default(), "network-changed", G_CALLBACK(OnNetworkChanged), this);
}

CWebBrowserBase::~CWebBrowserBase() {
  retry_timer_.disconnect();
  answer_timer_.disconnect();
  g_signal_handler_disconnect(g_network_monitor_get_default(), network_handler_);
  g_signal_handler_disconnect(content_manager_.get(), retry_handler_);
  webkit_user_content_manager_unregister_script_message_handler(content_manager_.get(), kRetryMessageHandler);
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  webkit_web_view_stop_loading(view_.get());
  if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view_.get()))) {
    gtk_container_remove(GTK_CONTAINER(parent), GTK_WIDGET(view_.get()));
  }
}

Gtk::Fixed* CWebBrowserBase::GetHostWindow() { return nullptr; }
void CWebBrowserBase::OnPageComplete(std::string) {}
void CWebBrowserBase::OnNavigating(std::string, bool*) {}

Rect CWebBrowserBase::HostClientRect() {
  Gtk::Fixed* host = GetHostWindow();
  if (!host) return {};
  int width = host->get_allocated_width();
  int height = host->get_allocated_height();
  // A host not yet laid out reports 1x1; its requested size is what it will get.
  if (width <= 1 || height <= 1) host->get_size_request(width, height);
  return {0, 0, std::max(width, 0), std::max(height, 0)};
}

bool CWebBrowserBase::ActivateInPlace() {
  if (control_rect_.IsEmpty()) control_rect_ = HostClientRect();
  if (activated_) return true;
  activated_ = true;
  Gtk::Fixed* host = GetHostWindow();
  if (!host) return false;
  host->put(*view_widget_, control_rect_.x, control_rect_.y);
  if (control_rect_.IsEmpty()) {
    view_widget_->hide();
  } else {
    view_widget_->show();
    view_widget_->set_size_request(control_rect_.width, control_rect_.height);
  }
  return true;
}

bool CWebBrowserBase::NavigateTo(const std::string& url) {
  current_url_ = url;
  // A fresh start: should this load fail too, its retries begin anew.
  retry_timer_.disconnect();
  failed_retries_ = 0;
  error_page_loading_ = false;
  webkit_web_view_load_uri(view_.get(), url.c_str());
  return true;
}

bool CWebBrowserBase::Retry() {
  if (!showing_error_page()) return false;
  ++failed_retries_;
  LoadFailedAddressAgain();
  return true;
}

void CWebBrowserBase::LoadFailedAddressAgain() {
  retry_timer_.disconnect();
  error_page_loading_ = false;
  g_debug("trying again: %s", error_url_.c_str());
  webkit_web_view_load_uri(view_.get(), error_url_.c_str());
}

void CWebBrowserBase::EndRetries() {
  retry_timer_.disconnect();
  if (!error_url_.empty()) g_debug("the page is back: %s", error_url_.c_str());
  error_url_.clear();
  failed_retries_ = 0;
}

// Shown in place of the failed page, under the failed address, so that the
// view's address stays the one that did not load.
void CWebBrowserBase::ShowErrorPage() {
  const Failure failure = std::move(*failure_);
  failure_.reset();
  error_url_ = failure.url;
  const std::chrono::seconds delay = RetryDelay(failed_retries_);
  const std::string html = ErrorPageHtml({failure.failure, failure.status, failure.detail, int(delay.count())});
  error_page_loading_ = true;
  webkit_web_view_load_alternate_html(view_.get(), html.c_str(), failure.url.c_str(), failure.url.c_str());
  g_debug("error page (%s) for %s: %s", LoadFailureName(failure.failure), failure.url.c_str(), failure.detail.c_str());
  retry_timer_ = Glib::signal_timeout().connect(
      [this] {
        Retry();
        return false;
      },
      static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()));
}

bool CWebBrowserBase::MoveControl(const Rect& rect) {
  if (!activated_) {
    control_rect_ = rect;
    return true;
  }
  Gtk::Fixed* host = GetHostWindow();
  if (!host || view_widget_->get_parent() != host) return false;
  if (rect.IsEmpty()) {
    // Hidden, not removed: the page keeps loading and keeps its state.
    view_widget_->hide();
  } else {
    // Shown first: a hidden widget's size change may not reach the layout.
    view_widget_->show();
    host->move(*view_widget_, rect.x, rect.y);
    view_widget_->set_size_request(rect.width, rect.height);
  }
  control_rect_ = rect;
  return true;
}

Gtk::Widget* CWebBrowserBase::FindDocumentWindow() const {
  return activated_ && view_widget_->get_parent() ? view_widget_ : nullptr;
}

gboolean CWebBrowserBase::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                         gpointer self) {
  auto* browser = static_cast<CWebBrowserBase*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return browser->DecideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string url = uri ? uri : "";

  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    OpenInDefaultBrowser(url);
    return TRUE;
  }
  bool cancel = false;
  browser->OnNavigating(std::move(url), &cancel);
  if (!cancel) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A server's error page (5xx) for the main frame is turned away before it
// shows; the load then fails, and our own page says what happened. Frames
// inside a page and everything a page loads keep whatever the server sent.
bool CWebBrowserBase::DecideResponse(WebKitResponsePolicyDecision* decision) {
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return false;
  const guint status = webkit_uri_response_get_status_code(webkit_response_policy_decision_get_response(decision));
  if (!IsErrorStatus(status)) return false;
  server_status_ = static_cast<int>(status);
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return true;
}

// Script that opens a window without a navigation decision first (window.open
// with a user gesture) lands here; the address goes out and no view is made.
GtkWidget* CWebBrowserBase::OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri && *uri) OpenInDefaultBrowser(uri);
  return nullptr;
}

// A load that fails before its page is committed leaves the view at its old
// address (about:blank at first); the page event names the failed address.
// WebKit's own error page never shows: ours follows once the load has ended.
gboolean CWebBrowserBase::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error,
                                       gpointer self) {
  auto* browser = static_cast<CWebBrowserBase*>(self);
  std::string url = failing_uri ? failing_uri : "";
  browser->failed_url_ = url;
  browser->answer_timer_.disconnect();
  if (!browser->error_page_loading_ && error) browser->NoteFailure(url, error);
  return TRUE;
}

void CWebBrowserBase::NoteFailure(const std::string& url, const GError* error) {
  const bool turned_away =
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
  const bool stopped = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                       g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  Failure failure{url, LoadFailure::kNoConnection, 0, error->message ? error->message : ""};
  if (server_status_ != 0 && turned_away) {
    failure.failure = LoadFailure::kServerError;
    failure.status = server_status_;
    failure.detail = "HTTP " + std::to_string(server_status_);
  } else if (answer_timed_out_ && stopped) {
    failure.failure = LoadFailure::kNoAnswer;
    failure.detail = "no answer within " + std::to_string(answer_limit_.count() / 1000) + " s";
  } else if (tls_failed_) {
    failure.failure = LoadFailure::kInsecure;
  } else if (auto kind = ClassifyLoadError(error->domain, error->code)) {
    failure.failure = *kind;
  } else {
    return;
  }
  failure_ = std::move(failure);
}

gboolean CWebBrowserBase::OnTlsFailed(WebKitWebView*, gchar*, GTlsCertificate*, GTlsCertificateFlags, gpointer self) {
  static_cast<CWebBrowserBase*>(self)->tls_failed_ = true;
  return FALSE;
}

void CWebBrowserBase::OnRetryMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self) {
  g_debug("retry asked for by the page");
  static_cast<CWebBrowserBase*>(self)->Retry();
}

// Back on the network, the error page does not wait for its next turn. A
// retry already under way is left to finish.
void CWebBrowserBase::OnNetworkChanged(GNetworkMonitor*, gboolean available, gpointer self) {
  auto* browser = static_cast<CWebBrowserBase*>(self);
  if (!available || !browser->showing_error_page() || webkit_web_view_is_loading(browser->view_.get())) return;
  browser->failed_retries_ = 0;
  browser->LoadFailedAddressAgain();
}

void CWebBrowserBase::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* browser = static_cast<CWebBrowserBase*>(self);
  // Our own error page's load is nobody's business but ours.
  if (browser->error_page_loading_) {
    if (event == WEBKIT_LOAD_FINISHED) browser->error_page_loading_ = false;
    return;
  }
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      browser->failed_url_.clear();
      browser->failure_.reset();
      browser->server_status_ = 0;
      browser->tls_failed_ = false;
      browser->answer_timed_out_ = false;
      browser->answer_timer_.disconnect();
      // A server that takes the connection and never answers would keep
      // the view waiting for good.
      browser->answer_timer_ = Glib::signal_timeout().connect(
          [browser] {
            browser->answer_timed_out_ = true;
            webkit_web_view_stop_loading(browser->view_.get());
            return false;
          },
          static_cast<unsigned>(browser->answer_limit_.count()));
      return;
    case WEBKIT_LOAD_COMMITTED:
      // A page of the server's is on screen: the error page and its retries are over.
      browser->answer_timer_.disconnect();
      browser->EndRetries();
      return;
    case WEBKIT_LOAD_REDIRECTED:
      return;
    case WEBKIT_LOAD_FINISHED:
      break;
  }
  browser->answer_timer_.disconnect();
  std::string url = std::move(browser->failed_url_);
  browser->failed_url_.clear();
  if (url.empty()) {
    const gchar* uri = webkit_web_view_get_uri(view);
    url = uri ? uri : "";
  }
  if (browser->failure_) browser->ShowErrorPage();
  browser->OnPageComplete(std::move(url));
}

}  // namespace qiv
