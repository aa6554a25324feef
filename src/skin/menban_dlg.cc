#include "skin/menban_dlg.h"

#include <glibmm/main.h>

#include "config/product_strings.h"

namespace qiv {

TextFormat OverlayTextFormat() {
  TextFormat format;
  format.family = "arial";
  format.pixel_size = 14;
  format.align = TextAlign::kCenter;
  format.trimming = TextTrimming::kEllipsisWord;
  format.wrap = false;
  format.argb = 0xFFFFF5D3;
  return format;
}

CMenbanDlg::CMenbanDlg(Gtk::Window& frame)
    : Gtk::Window(Gtk::WINDOW_TOPLEVEL), text_(LoadProductString(kIdsCleaningCache)) {
  // A window the window manager stacks with its frame: above the frame only,
  // below whatever other program the player brings forward, and never on its
  // own in a taskbar or pager.
  set_transient_for(frame);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_UTILITY);
  set_decorated(false);
  set_resizable(false);
  set_skip_taskbar_hint(true);
  set_skip_pager_hint(true);
  set_focus_on_map(false);
  set_accept_focus(false);
  set_app_paintable(true);
  // An RGBA visual lets a compositor blend the panel with the frame.
  if (auto visual = get_screen()->get_rgba_visual()) gtk_widget_set_visual(GTK_WIDGET(gobj()), visual->gobj());
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::SCROLL_MASK);
  texture_ = LoadPngImage(kOverlayTextureId);
  for (std::size_t i = 0; i < kSpinnerImageIds.size(); ++i) spinner_[i] = LoadPngImage(kSpinnerImageIds[i]);
}

CMenbanDlg::~CMenbanDlg() { timer_.disconnect(); }

void CMenbanDlg::Place(int x, int y, int width, int height) {
  move(x, y);
  resize(width, height);
  set_size_request(width, height);
  queue_draw();
}

void CMenbanDlg::StartTimer() {
  timer_.disconnect();
  timer_ = Glib::signal_timeout().connect(
      [this] {
        OnTimer(kSpinnerTimerId);
        return true;
      },
      kSpinnerPeriodMs);
}

void CMenbanDlg::KillTimer() { timer_.disconnect(); }

void CMenbanDlg::OnTimer(int timer_id) {
  if (timer_id != kSpinnerTimerId) return;
  steps_.Tick();
  InvalidateSpinner();
}

const SkinImage& CMenbanDlg::SpinnerImage(int id) const {
  for (std::size_t i = 0; i < kSpinnerImageIds.size(); ++i) {
    if (kSpinnerImageIds[i] == id) return spinner_[i];
  }
  return spinner_[0];
}

void CMenbanDlg::InvalidateSpinner() {
  if (!get_realized()) return;
  const SkinImage& image = SpinnerImage(steps_.current());
  const Rect r = SpinnerRect(get_allocated_width(), get_allocated_height(), image.width(), image.height());
  queue_draw_area(r.x, r.y, r.width, r.height);
}

bool CMenbanDlg::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  cr->save();
  cr->set_operator(Cairo::OPERATOR_SOURCE);
  cr->set_source_rgba(0, 0, 0, 0);
  cr->paint();
  cr->set_operator(Cairo::OPERATOR_OVER);

  // The panel is drawn opaque first, then laid over with one alpha, so
  // spinner and text are exactly as translucent as the ground.
  cr->push_group();
  cr->set_source_rgb(1, 1, 1);
  cr->paint();
  if (!texture_.empty()) {
    auto pattern = Cairo::SurfacePattern::create(texture_.surface());
    pattern->set_extend(Cairo::EXTEND_REPEAT);
    cr->set_source(pattern);
    cr->paint();
  }
  const SkinImage& spinner = SpinnerImage(steps_.current());
  const Rect s = SpinnerRect(width, height, spinner.width(), spinner.height());
  spinner.Draw(cr, s.x, s.y);
  const Rect t = OverlayTextRect(width, height);
  DrawSkinText(cr, text_, OverlayTextFormat(), t.x, t.y, t.width, t.height);
  cr->pop_group_to_source();
  // Without a compositor nothing would blend the panel with the frame below:
  // it is drawn opaque rather than over a picture that would go stale.
  cr->paint_with_alpha(get_screen()->is_composited() ? kOverlayAlpha / 255.0 : 1.0);
  cr->restore();
  return true;
}

}  // namespace qiv
