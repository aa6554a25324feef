#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>

namespace qiv {

// The tray icon's menu: hide/show, clean the cache, exit. A chosen item
// arrives as its command once the menu has closed.
class TrayMenu : public sigc::trackable {
 public:
  explicit TrayMenu(std::function<void(int command)> on_command);
  ~TrayMenu();
  TrayMenu(const TrayMenu&) = delete;
  TrayMenu& operator=(const TrayMenu&) = delete;

  // Opens the menu with its top-left corner 130 pixels left of (x, y).
  void Popup(const Glib::RefPtr<Gdk::Display>& display, int x, int y);

 private:
  void TryPopup(int x, int y, int tries_left);
  void Deliver(int command);

  std::function<void(int)> on_command_;
  std::unique_ptr<Gtk::Menu> menu_;
  Glib::RefPtr<Gdk::Window> root_;
  sigc::connection retry_;
};

}  // namespace qiv
