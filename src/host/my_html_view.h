#pragma once

#include <gtkmm/fixed.h>

#include <functional>
#include <memory>
#include <string>

#include "web/web_browser_base.h"

namespace qiv {

// Reports clicks on links of the page to the debug log, as
// "单击事件:<the link's address>". A small script in the page finds the
// link around the clicked element and hands its address over through a
// script message; the click itself goes on untouched.
class SDocEvtHandler {
 public:
  explicit SDocEvtHandler(WebKitWebView* view);
  ~SDocEvtHandler();
  SDocEvtHandler(const SDocEvtHandler&) = delete;
  SDocEvtHandler& operator=(const SDocEvtHandler&) = delete;

 private:
  static void OnClickMessage(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer self);
  GObjectPtr<WebKitUserContentManager> manager_;
  gulong handler_ = 0;
};

// The game page's view: a web view in the game host's window. New windows go
// to the desktop's default browser (the base does that); the page gets no
// context menu; every finished page and every page title is noted in the debug log.
class CMyHtmlView : public CWebBrowserBase {
 public:
  explicit CMyHtmlView(Gtk::Fixed* host);

  // Opens about:blank, so that WebKit's processes are up before the game
  // address is known; loaded runs once it has loaded.
  void LoadBlankThen(std::function<void()> loaded);

 protected:
  Gtk::Fixed* GetHostWindow() override { return host_; }
  void OnPageComplete(std::string url) override;

 private:
  Gtk::Fixed* host_;
  std::unique_ptr<SDocEvtHandler> events_;
  std::function<void()> blank_loaded_;
};

}  // namespace qiv
