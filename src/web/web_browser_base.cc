#include "web/web_browser_base.h"

#include <algorithm>

#include "platform/default_browser.h"
#include "web/web_context.h"

namespace qiv {

CWebBrowserBase::CWebBrowserBase() {
  view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(WebContext::Default().context()));
  g_object_ref_sink(view_);
  view_widget_ = Glib::wrap(GTK_WIDGET(view_));

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
}

CWebBrowserBase::~CWebBrowserBase() {
  g_signal_handlers_disconnect_by_data(view_, this);
  webkit_web_view_stop_loading(view_);
  if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view_))) {
    gtk_container_remove(GTK_CONTAINER(parent), GTK_WIDGET(view_));
  }
  g_object_unref(view_);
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
  webkit_web_view_load_uri(view_, url.c_str());
  return true;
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

gboolean CWebBrowserBase::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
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
  static_cast<CWebBrowserBase*>(self)->OnNavigating(std::move(url), &cancel);
  if (!cancel) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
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
gboolean CWebBrowserBase::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError*, gpointer self) {
  static_cast<CWebBrowserBase*>(self)->failed_url_ = failing_uri ? failing_uri : "";
  return FALSE;
}

void CWebBrowserBase::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* browser = static_cast<CWebBrowserBase*>(self);
  if (event == WEBKIT_LOAD_STARTED) browser->failed_url_.clear();
  if (event != WEBKIT_LOAD_FINISHED) return;
  std::string url = std::move(browser->failed_url_);
  browser->failed_url_.clear();
  if (url.empty()) {
    const gchar* uri = webkit_web_view_get_uri(view);
    url = uri ? uri : "";
  }
  browser->OnPageComplete(std::move(url));
}

}  // namespace qiv
