// The skinned tooltip of an image button: it shows after the mouse has rested
// on the button for the initial delay and goes after the auto-pop delay.
#pragma once

#include <glibmm/main.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <string>

#include "skin/pixels.h"

namespace qiv {

class SkinTooltip {
 public:
  explicit SkinTooltip(const std::string& text);
  ~SkinTooltip();
  SkinTooltip(const SkinTooltip&) = delete;
  SkinTooltip& operator=(const SkinTooltip&) = delete;

  void SetText(const std::string& text);
  // Automatic delays derived from one time.
  void SetDelays(int automatic_ms);
  void SetActive(bool active);

  // The mouse moved over the tool at these screen coordinates: until the tip
  // shows, each movement starts the initial wait again.
  void PointerMoved(int root_x, int root_y);
  // Mouse left or a button went down: the tip goes and waits for the next rest.
  void Hide();

  bool shown() const { return window_.get_visible(); }
  Gtk::Window& window() { return window_; }
  const TooltipDelays& delays() const { return delays_; }

 private:
  void Show();

  Gtk::Window window_{Gtk::WINDOW_POPUP};
  Gtk::Label label_;
  TooltipDelays delays_ = AutomaticTooltipDelays(500);
  bool active_ = true;
  int root_x_ = 0, root_y_ = 0;
  sigc::connection initial_, autopop_;
};

}  // namespace qiv
