#pragma once

#include <gtkmm/fixed.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>

#include "login/update_run.h"
#include "skin/image.h"
#include "skin/modal_loop.h"

namespace qiv {

class CLoginPopupDlg;
struct Places;

struct LoginOptions {
  // The operator's client entry page; empty for the configured one.
  std::string entry_page;
  // The settings file the form reads the remembered account from.
  std::string settings_file;
  // The installation, run before the sign-in page starts and the window
  // shows; it may leave the rest of its work to the installation's worker.
  // Empty: none.
  std::function<void()> install;
  // The self-update, run on a worker thread once per sign-in form at its
  // first loaded page. It may end the process. Empty: no update.
  UpdateRunner run_update;
  // Runs once on the main loop when the sign-in page first shows.
  std::function<void()> page_shown;

  // Installs or repairs the launcher at places for the user running it.
  static void InstallForCurrentUser(const Places& places);
};

// The sign-in window: the login artwork as a shaped window that the player
// drags from any of its visible pixels, with the sign-in form laid over its
// inner area. It ends when the form has caught the game address.
class CKestrelLogin : public Gtk::Window {
 public:
  static constexpr int kFormLeft = 240;
  static constexpr int kFormTop = 60;

  explicit CKestrelLogin(LoginOptions options = {});
  ~CKestrelLogin() override;
  CKestrelLogin(const CKestrelLogin&) = delete;
  CKestrelLogin& operator=(const CKestrelLogin&) = delete;

  // Initialises and shows the window, then runs until sign-in has ended;
  // gives its code (0 after sign-in).
  int DoModal();
  // The initialisation alone: artwork, form, installation. Leaves the window hidden.
  void InitDialog();

  std::string GetGameUrl() const { return game_url_; }

  // Asks whether to quit; a confirmation ends the process at once.
  void ClosePrompt();

  bool ended() const { return modal_.ended(); }
  CLoginPopupDlg* login_form() { return login_form_.get(); }
  // The version text drawn into the artwork, empty when none is shown.
  const std::string& version_text() const { return version_text_; }
  int image_width() const { return image_width_; }
  int image_height() const { return image_height_; }

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_delete_event(GdkEventAny* event) override;

 private:
  SkinImage ComposeLook(const SkinImage& artwork);
  // The artwork and the version text, at whatever scale cr's target has.
  void PaintLook(const Cairo::RefPtr<Cairo::Context>& cr, const SkinImage& artwork) const;
  void OnSignedIn(const std::string& play_address);
  void SetGameUrl(std::string url) { game_url_ = std::move(url); }
  void EndDialog(int code);

  LoginOptions options_;
  std::string game_url_;
  std::string version_text_;
  int image_width_ = 0;
  int image_height_ = 0;
  Gtk::Fixed surface_;
  std::unique_ptr<CLoginPopupDlg> login_form_;
  ModalLoop modal_;
  bool initialised_ = false;
};

}  // namespace qiv
