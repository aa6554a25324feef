#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <span>

namespace qiv {

// The tray menu opens this many pixels left of the pointer.
inline constexpr int kTrayMenuOffset = 130;

struct TrayMenuItem {
  const char* text;
  int command;
};

// The tray menu's items in their order: hide/show, clean the cache, exit.
std::span<const TrayMenuItem> TrayMenuItems();

// The tray menu drawn by the launcher itself, for trays that only report the
// click. A chosen item arrives as its command once the menu has closed.
class TrayMenu : public sigc::trackable {
 public:
  explicit TrayMenu(std::function<void(int command)> on_command);
  ~TrayMenu();
  TrayMenu(const TrayMenu&) = delete;
  TrayMenu& operator=(const TrayMenu&) = delete;

  // Opens the menu with its top-left corner 130 pixels left of (x, y), kept
  // inside the work area of the monitor under (x, y).
  void Popup(const Glib::RefPtr<Gdk::Display>& display, int x, int y);

 private:
  void TryPopup(int x, int y, int tries_left);
  void Deliver(int command);

  std::function<void(int)> on_command_;
  std::unique_ptr<Gtk::Menu> menu_;
  Glib::RefPtr<Gdk::Display> display_;
  sigc::connection retry_;
};

}  // namespace qiv
