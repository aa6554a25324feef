#include "frame/tray_menu.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include "frame/frame_commands.h"

namespace qiv {
namespace {

constexpr int kPopupTries = 20;
constexpr int kPopupRetryMs = 50;

constexpr TrayMenuItem kItems[] = {
    {"隐藏/显示(F10)", kCmdToggleVisible},
    {"清理缓存", kCmdTrayCleanCache},
    {"退出", kCmdTrayExit},
};

// The skin's dark ground and gold, for the menu that this process draws
// itself (an XEmbed tray); hosts of a StatusNotifierItem draw their own.
constexpr const char* kMenuCss = R"(
menu.qiv-tray-menu, .qiv-tray-menu-window {
  background-color: #121212;
}
menu.qiv-tray-menu {
  border: 1px solid #8c6222;
  padding: 4px 0;
}
menu.qiv-tray-menu menuitem {
  color: #dac29d;
  padding: 5px 18px;
}
menu.qiv-tray-menu menuitem:hover {
  background-color: #3e2a19;
  color: #f7e6b0;
}
)";

// Once per process, for the screen: the selectors name only this menu.
void UseMenuStyle(const Glib::RefPtr<Gdk::Screen>& screen) {
  static bool added = false;
  if (added) return;
  added = true;
  auto css = Gtk::CssProvider::create();
  css->load_from_data(kMenuCss);
  Gtk::StyleContext::add_provider_for_screen(screen, css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

std::span<const TrayMenuItem> TrayMenuItems() { return kItems; }

TrayMenu::TrayMenu(std::function<void(int command)> on_command) : on_command_(std::move(on_command)) {}

TrayMenu::~TrayMenu() { retry_.disconnect(); }

void TrayMenu::Popup(const Glib::RefPtr<Gdk::Display>& display, int x, int y) {
  retry_.disconnect();
  menu_ = std::make_unique<Gtk::Menu>();
  for (const auto& [text, command] : kItems) {
    auto* item = Gtk::manage(new Gtk::MenuItem(text));
    const int id = command;
    // After the menu has closed, so that a prompt does not open under it.
    item->signal_activate().connect(
        [this, id] { Glib::signal_idle().connect_once(sigc::bind(sigc::mem_fun(*this, &TrayMenu::Deliver), id)); });
    menu_->append(*item);
  }
  UseMenuStyle(display->get_default_screen());
  menu_->get_style_context()->add_class("qiv-tray-menu");
  // The menu sits in a popup window of its own, which shows at its corners.
  if (auto* window = dynamic_cast<Gtk::Window*>(menu_->get_toplevel())) {
    window->get_style_context()->add_class("qiv-tray-menu-window");
  }
  menu_->show_all();
  display_ = display;
  TryPopup(x, y, kPopupTries);
}

void TrayMenu::TryPopup(int x, int y, int tries_left) {
  // Slid only as far as the monitor's work area needs: GTK's default would
  // flip a menu that does not fit to the other side of the point instead.
  menu_->property_anchor_hints() = Gdk::ANCHOR_SLIDE;
  menu_->popup_at_rect(display_->get_default_screen()->get_root_window(), Gdk::Rectangle(x - kTrayMenuOffset, y, 1, 1),
                       Gdk::GRAVITY_NORTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
  // A menu that cannot grab the pointer (another client still holds it)
  // does not open at all; the click is not lost, it is tried again shortly.
  if (!menu_->get_visible() && tries_left > 1) {
    retry_ = Glib::signal_timeout().connect(
        [this, x, y, tries_left] {
          TryPopup(x, y, tries_left - 1);
          return false;
        },
        kPopupRetryMs);
  }
}

void TrayMenu::Deliver(int command) {
  if (on_command_) on_command_(command);
}

}  // namespace qiv
