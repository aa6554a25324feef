#pragma once

#include <gdk/gdk.h>
#include <gtkmm/fixed.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>

#include "login/login_rules.h"
#include "login/update_progress_bar.h"
#include "login/update_run.h"
#include "skin/touch_button.h"
#include "web/web_browser_base.h"

namespace qiv {

class CLoginPopupDlg;

// Commands of the sign-in form.
inline constexpr int kCmdFormMinimise = 1016;
inline constexpr int kCmdFormClose = 1027;

// The texts of the launcher's close prompt, shared by the login window.
inline constexpr const char* kLoginCloseTitle = "关闭提示";
inline constexpr const char* kLoginCloseText = "是否退出《Vaelor》登录器？";

// The close prompt of the login window and its form: a confirmation ends the
// process at once with code 0; anything else changes nothing.
void LoginClosePrompt(Gtk::Window* owner);

// The sign-in page's site in the form: it shows the page only once it has
// loaded, runs the self-update at the first load, and takes a play address
// as the end of sign-in instead of loading it. While the update runs the page
// stays hidden and a play address waits, so no sign-in slips past it.
class WebFormLogin : public CWebBrowserBase {
 public:
  WebFormLogin(CLoginPopupDlg* host_window, UpdateRunner run_update);

  // Hands on the play address that ends sign-in (a web address with the
  // signal), once the update has let the login go on. It may come from inside
  // WebKit's navigation decision, so the page must not be torn down there.
  sigc::signal<void(const std::string&)>& signal_play_address() { return play_address_; }
  // Emitted once, when the page first shows.
  sigc::signal<void()>& signal_page_shown() { return page_shown_; }

  bool version_queried() const { return version_queried_; }
  bool update_running() const { return update_ && update_->running(); }
  const Rect& target_rect() const { return target_rect_; }
  void set_target_rect(const Rect& rect) { target_rect_ = rect; }

 protected:
  Gtk::Fixed* GetHostWindow() override;
  void OnPageComplete(std::string url) override;
  void OnNavigating(std::string url, bool* cancel) override;

 private:
  void ShowPage();
  void OnUpdateDone();

  CLoginPopupDlg* host_window_;
  bool version_queried_ = false;
  UpdateRunner run_update_;
  std::unique_ptr<UpdateRun> update_;
  std::string waiting_play_address_;
  sigc::signal<void(const std::string&)> play_address_;
  sigc::signal<void()> page_shown_;
};

// The sign-in form: 1050 x 594 pixels laid over the login window's inner
// area. Only its contents show (the page and the minimise and close buttons);
// where they do not cover it, the login window's own surface is seen and
// takes the pointer.
class CLoginPopupDlg : public Gtk::Fixed {
 public:
  static constexpr int kWidth = 1050;
  static constexpr int kHeight = 594;

  // entry_page: the operator's client entry page. run_update: the self-update
  // (may be empty).
  // settings: where the remembered account is read from.
  CLoginPopupDlg(std::string entry_page, UpdateRunner run_update, const Settings& settings);
  ~CLoginPopupDlg() override;
  CLoginPopupDlg(const CLoginPopupDlg&) = delete;
  CLoginPopupDlg& operator=(const CLoginPopupDlg&) = delete;

  void OnCommand(int command);
  // The minimise button asks the window it sits in to go to the taskbar.
  sigc::signal<void()>& signal_minimise_requested() { return minimise_requested_; }
  // Sign-in has ended with this play address; emitted from the main loop,
  // never inside WebKit's navigation decision. Unconnected, a sign-in is ignored.
  sigc::signal<void(const std::string&)>& signal_signed_in() { return signed_in_; }
  // A download of the self-update reports progress; the bar shows once it
  // has lasted a second.
  void ShowUpdateProgress(std::uint64_t bytes, std::uint64_t total);
  void HideUpdateProgress();
  // The form's key rules for a key press that reaches its window. True when
  // the key was dealt with; false lets the window handle it as usual.
  bool PreTranslateKey(GtkWindow* window, GdkEventKey* event);

  const std::string& page_address() const { return page_address_; }
  const SavedAccount& saved_account() const { return saved_account_; }
  WebFormLogin* web_form() { return web_form_.get(); }
  CTouchButton& minimise_button() { return minimise_button_; }
  CTouchButton& close_button() { return close_button_; }
  UpdateProgressBar& progress_bar() { return progress_bar_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void SignInCheck(const std::string& play_address);
  void FinishSignIn(const std::string& play_address);

  SavedAccount saved_account_;
  std::string page_address_;
  CTouchButton minimise_button_;
  CTouchButton close_button_;
  UpdateProgressBar progress_bar_;
  sigc::connection progress_delay_;
  bool progress_started_ = false;
  std::unique_ptr<WebFormLogin> web_form_;
  sigc::signal<void()> minimise_requested_;
  sigc::signal<void(const std::string&)> signed_in_;
};

}  // namespace qiv
