#pragma once

#include <gtkmm/fixed.h>
#include <gtkmm/widget.h>
#include <webkit2/webkit2.h>

#include <sigc++/connection.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/gobject_ptr.h"
#include "platform/rect.h"
#include "web/error_page.h"

namespace qiv {

// One web view placed by hand into a host container. A subclass names the
// host and reacts to the two page events. Pages keep the browser's own
// context menu and keys; a page that asks for a new window never gets one in
// this process: web addresses go to the desktop's default browser.
// A main-frame page that cannot be loaded (no connection, no answer, an
// error status 5xx, a failed secure connection) is replaced by a page of our
// own that says so and is tried again by itself: after 2, 4 and 8 seconds,
// then every 15 seconds, and at once when the network comes back. A page that
// loads ends the retries. Stopped and cancelled loads show nothing of the kind,
// and WebKit's own error page never shows.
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
  // Loads url; a retry waiting for an earlier failed page is dropped.
  bool NavigateTo(const std::string& url);
  // Loads the failed address of the error page again, at once. False, doing
  // nothing, when no error page shows.
  bool Retry();
  // Before activation only records the rectangle. Afterwards places the view
  // there; an empty rectangle (all zero) hides it while the page goes on
  // loading. False when the view is not in its host.
  bool MoveControl(const Rect& rect);
  // The widget that shows the page and takes its keys, or null.
  Gtk::Widget* FindDocumentWindow() const;

  WebKitWebView* web_view() const { return view_.get(); }
  const std::string& current_url() const { return current_url_; }
  const Rect& control_rect() const { return control_rect_; }
  bool activated() const { return activated_; }
  // Whether the view shows the page of a failed load, and for which address.
  bool showing_error_page() const { return !error_url_.empty(); }
  const std::string& error_page_address() const { return error_url_; }
  // How long a main-frame load may wait for the server's answer before it
  // counts as unanswered (30 seconds unless changed).
  void set_answer_limit(std::chrono::milliseconds limit) { answer_limit_ = limit; }

 protected:
  // The container the view lives in. The base has none.
  virtual Gtk::Fixed* GetHostWindow();
  // A page finished loading, or failed to (url is then the failed address;
  // the error page that follows is not reported again).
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
  static gboolean OnTlsFailed(WebKitWebView* view, gchar* failing_uri, GTlsCertificate* certificate,
                              GTlsCertificateFlags errors, gpointer self);
  static void OnRetryMessage(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer self);
  static void OnNetworkChanged(GNetworkMonitor* monitor, gboolean available, gpointer self);

  Rect HostClientRect();
  bool DecideResponse(WebKitResponsePolicyDecision* decision);
  void NoteFailure(const std::string& url, const GError* error);
  void ShowErrorPage();
  void LoadFailedAddressAgain();
  void EndRetries();

  // A failure of the load under way that deserves the error page.
  struct Failure {
    std::string url;
    LoadFailure failure = LoadFailure::kNoConnection;
    int status = 0;
    std::string detail;
  };

  Rect control_rect_;
  bool activated_ = false;
  std::string current_url_;
  std::string failed_url_;  // of the load under way, when it has failed
  GObjectPtr<WebKitWebView> view_;
  Gtk::Widget* view_widget_ = nullptr;

  // The load under way: an error status we turned away, a certificate that
  // failed, an answer that never came.
  int server_status_ = 0;
  bool tls_failed_ = false;
  bool answer_timed_out_ = false;
  std::optional<Failure> failure_;
  std::chrono::milliseconds answer_limit_{30000};
  sigc::connection answer_timer_;

  // The error page: the address it stands for (empty when none shows),
  // whether it is still being loaded, and its retries.
  std::string error_url_;
  bool error_page_loading_ = false;
  int failed_retries_ = 0;
  sigc::connection retry_timer_;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  gulong retry_handler_ = 0;
  gulong network_handler_ = 0;
};

}  // namespace qiv
