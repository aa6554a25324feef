#pragma once

#include <gtkmm/fixed.h>
#include <gtkmm/widget.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/rect.h"

namespace qiv {

// One web view placed by hand into a host container. A subclass names the
// host and reacts to the two page events. Pages keep the browser's own
// context menu and keys; a page that asks for a new window never gets one in
// this process: web addresses go to the desktop's default browser.
// Rectangles are in the host's client coordinates.
// Main thread only.
class CWebBrowserBase {
 public:
  CWebBrowserBase();
  virtual ~CWebBrowserBase();
  CWebBrowserBase(const CWebBrowserBase&) = delete;
  CWebBrowserBase& operator=(const CWebBrowserBase&) = delete;

  // Puts the view into the host at the rectangle given to MoveControl before,
  // or over the host's whole client area when that rectangle is empty. A
  // second call does nothing and answers true. False without a host.
  bool ActivateInPlace();
  bool NavigateTo(const std::string& url);
  // Before activation only records the rectangle. Afterwards places the view
  // there; an empty rectangle (all zero) hides it while the page goes on
  // loading. False when the view is not in its host.
  bool MoveControl(const Rect& rect);
  // The widget that shows the page and takes its keys, or null.
  Gtk::Widget* FindDocumentWindow() const;

  WebKitWebView* web_view() const { return view_; }
  const std::string& current_url() const { return current_url_; }
  const Rect& control_rect() const { return control_rect_; }
  bool activated() const { return activated_; }

 protected:
  // The container the view lives in. The base has none.
  virtual Gtk::Fixed* GetHostWindow();
  // A page finished loading, or failed to (url is then the failed address).
  virtual void OnPageComplete(std::string url);
  // A navigation of the page is about to start; setting *cancel stops it.
  virtual void OnNavigating(std::string url, bool* cancel);

  // Where a subclass keeps the rectangle the view is to take later.
  Rect target_rect_;

 private:
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* failing_uri, GError* error,
                               gpointer self);

  Rect HostClientRect();

  Rect control_rect_;
  bool activated_ = false;
  std::string current_url_;
  std::string failed_url_;  // of the load under way, when it has failed
  WebKitWebView* view_ = nullptr;
  Gtk::Widget* view_widget_ = nullptr;
};

}  // namespace qiv
