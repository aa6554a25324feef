/*
 * A popup window holding one label, shown after the pointer rests and hidden by a timer.
 * PointerMoved stores the pointer and restarts the initial timer until the tip shows; Show places
 * the window beside the pointer within the monitor's work area and starts the auto-pop timer; Hide
 * stops both. The timer lambdas capture this, which is why the destructor disconnects them.
 */
#include "skin/tooltip.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>

namespace qiv {
namespace {

// These rules reach only widgets with the qiv-tooltip class that the constructor adds.
constexpr const char* kTooltipCss =
    "window.qiv-tooltip { background-color: #1c140d; border: 1px solid #b08a45; }"
    "window.qiv-tooltip label { color: #f0dfb8; font-family: \"WenQuanYi Micro Hei\", sans-serif;"
    " font-size: 12px; padding: 3px 7px; }";

}  // namespace

SkinTooltip::SkinTooltip(const std::string& text) {
  window_.set_type_hint(Gdk::WINDOW_TYPE_HINT_TOOLTIP);
  window_.set_resizable(false);
  window_.get_style_context()->add_class("qiv-tooltip");
  auto css = Gtk::CssProvider::create();
  css->load_from_data(kTooltipCss);
  // A provider added to a style context styles only that widget, so the label needs it as well.
  window_.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  label_.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  label_.set_text(text);
  label_.show();
  window_.add(label_);
}

SkinTooltip::~SkinTooltip() {
  initial_.disconnect();
  autopop_.disconnect();
}

void SkinTooltip::SetText(const std::string& text) {
  label_.set_text(text);
  // Shrinks the window to the new label's size; a shorter text would otherwise keep the old width.
  window_.resize(1, 1);
}

void SkinTooltip::SetDelays(int automatic_ms) { delays_ = AutomaticTooltipDelays(automatic_ms); }

void SkinTooltip::SetActive(bool active) {
  active_ = active;
  // Turning the tip off hides it and stops its timers at once.
  if (!active_) Hide();
}

void SkinTooltip::PointerMoved(int root_x, int root_y) {
  root_x_ = root_x;
  root_y_ = root_y;
  // The position is kept even when no timer starts, so Show always uses the last pointer.
  if (!active_ || shown()) return;
  initial_.disconnect();
  initial_ = Glib::signal_timeout().connect(
      [this] {
        Show();
        // Returning false makes the timeout fire once.
        return false;
      },
      delays_.initial_ms);
}

void SkinTooltip::Hide() {
  initial_.disconnect();
  autopop_.disconnect();
  window_.hide();
}

void SkinTooltip::Show() {
  // Below and right of the pointer, kept on the pointer's monitor.
  int width = 0, height = 0;
  window_.get_preferred_width(width, width);
  window_.get_preferred_height(height, height);
  // Without a monitor at the point, a large area keeps the clamping below from moving the tip.
  Gdk::Rectangle area(0, 0, 1 << 15, 1 << 15);
  if (auto monitor = window_.get_display()->get_monitor_at_point(root_x_, root_y_)) monitor->get_workarea(area);
  // Example: pointer at 1900, tip 100 wide, work area 0 to 1920: x = min(1902, 1820) = 1820.
  int x = std::min(root_x_ + 2, area.get_x() + area.get_width() - width);
  int y = root_y_ + 20;
  // No room below: the tip goes above the pointer instead.
  if (y + height > area.get_y() + area.get_height()) y = root_y_ - height - 4;
  // max keeps the top-left corner inside the work area even when the tip is larger than it.
  window_.move(std::max(area.get_x(), x), std::max(area.get_y(), y));
  window_.show();
  autopop_.disconnect();
  autopop_ = Glib::signal_timeout().connect(
      [this] {
        // Only the window hides, so shown() turns false and the next PointerMoved starts another
        // wait.
        window_.hide();
        return false;
      },
      delays_.autopop_ms);
}

}  // namespace qiv
