// The launcher's own confirmation box: a captionless 256 x 109 skinned window
// with a title, a message, confirm and cancel buttons and a close cross.
#pragma once

#include <gtkmm/fixed.h>
#include <gtkmm/window.h>

#include <string>

#include "skin/image.h"
#include "skin/modal_loop.h"
#include "skin/touch_button.h"

namespace qiv {

// Answers of the box: confirm, and cancel (the cancel button, the close cross,
// Escape, or closing the window).
inline constexpr int kMessageBoxConfirm = 1;
inline constexpr int kMessageBoxCancel = 2;

// Asks the player: a modal box centred on its owner (on the screen without
// one); answers kMessageBoxConfirm or kMessageBoxCancel.
int ShowMessageBox(Gtk::Window* owner, const std::string& title, const std::string& text);

class CCustomMessageBox : public Gtk::Window {
 public:
  static constexpr int kWidth = 256;
  static constexpr int kHeight = 109;

  explicit CCustomMessageBox(Gtk::Window* owner = nullptr);
  ~CCustomMessageBox() override;

  void SetTitleAndText(const std::string& title, const std::string& text);

  // Shows the box and runs a nested main loop until it is answered; the owner
  // takes no input meanwhile.
  int DoModal();
  // Ends a running DoModal with a result.
  void EndDialog(int result);

  const std::string& title_text() const { return title_; }
  const std::string& message_text() const { return message_; }
  CTouchButton& confirm_button() { return confirm_; }
  CTouchButton& cancel_button() { return cancel_; }
  CTouchButton& close_button() { return close_; }
  // Called when the box has been shown inside DoModal (tests drive it from here).
  sigc::signal<void()>& signal_shown() { return shown_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_delete_event(GdkEventAny* event) override;

 private:
  // A fixed layout that asks for no size, so that the close button, which
  // reaches past the right edge, cannot widen the box.
  class Surface : public Gtk::Fixed {
   protected:
    void get_preferred_width_vfunc(int& minimum, int& natural) const override { minimum = natural = 0; }
    void get_preferred_height_vfunc(int& minimum, int& natural) const override { minimum = natural = 0; }
  };

  void PlaceButton(CTouchButton& button, int x, int y, int width, int height, int normal, int hover, int pressed);

  Surface surface_;  // before the buttons, so that it outlives them
  CTouchButton confirm_;
  CTouchButton cancel_;
  CTouchButton close_;
  SkinImage background_;
  std::string title_ = "温馨提示";
  std::string message_;
  Gtk::Window* owner_ = nullptr;
  ModalLoop modal_;
  sigc::signal<void()> shown_;
  sigc::connection shown_idle_;
};

}  // namespace qiv
