/*
 * Draws the panel that covers the game area while no game host runs, and turns a click, Enter or
 * space on its button into signal_start_again. Show sets the kind and clears the hover and press
 * state. For the starting kinds it also starts a spinner timer. It then sets whether the widget
 * takes focus and its accessible role, name and description. on_draw lays everything out through
 * LayOutHostNotice. It paints the background, the gilt panel, the spinner or a diamond, two text
 * lines and, for kStopped, the button. The pointer handlers keep hover_ and held_ in step with the
 * button rectangle, which OnButton works out again from the current allocation.
 */
#include "frame/host_notice.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>

#include <cmath>
#include <cstdint>

#include "skin/accessible_button.h"
#include "skin/shapes.h"
#include "skin/text.h"

namespace qiv {
namespace {

// The skin's light text and gold.
constexpr uint32_t kTitleColour = 0xFFFFF3CD;
constexpr uint32_t kDetailColour = 0xFFC8B48C;
constexpr const char* kFontFamily = "微软雅黑";

// Fixed sizes in pixels. The panel is centred in whatever area it gets, so an area narrower than
// 460 gives negative offsets and clips the panel at the edges.
constexpr int kPanelWidth = 460;
constexpr int kPanelHeight = 168;
// Without the button the panel ends below the second line.
constexpr int kPanelHeightWithoutButton = 130;
constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 34;

struct Rgb {
  double r, g, b;
};
// Channel values from 0 to 255 scaled to Cairo's 0 to 1 range.
constexpr Rgb kGoldLight{0xF7 / 255.0, 0xE6 / 255.0, 0xB0 / 255.0};
constexpr Rgb kGold{0xD9 / 255.0, 0xB2 / 255.0, 0x5F / 255.0};
constexpr Rgb kGoldDeep{0x8C / 255.0, 0x62 / 255.0, 0x22 / 255.0};

// A vertical gradient from y0 to y1: light at the top, gold in the middle, deep at 80% and gold
// again at the bottom.
Cairo::RefPtr<Cairo::LinearGradient> GoldGradient(double y0, double y1) {
  auto gold = Cairo::LinearGradient::create(0, y0, 0, y1);
  gold->add_color_stop_rgb(0, kGoldLight.r, kGoldLight.g, kGoldLight.b);
  gold->add_color_stop_rgb(0.5, kGold.r, kGold.g, kGold.b);
  gold->add_color_stop_rgb(0.8, kGoldDeep.r, kGoldDeep.g, kGoldDeep.b);
  gold->add_color_stop_rgb(1, kGold.r, kGold.g, kGold.b);
  return gold;
}

// Single-line centred text. A line too long for its box ends in an ellipsis rather than wrapping.
TextFormat NoticeFormat(double pixel_size, uint32_t argb) {
  TextFormat format;
  format.family = kFontFamily;
  format.pixel_size = pixel_size;
  format.align = TextAlign::kCenter;
  format.trimming = TextTrimming::kEllipsisCharacter;
  format.wrap = false;
  format.argb = argb;
  return format;
}

}  // namespace

HostNoticeText NoticeText(HostNoticeKind kind) {
  switch (kind) {
    case HostNoticeKind::kStarting:
      return {"正在启动游戏……", "请稍候"};
    case HostNoticeKind::kRestarting:
      return {"游戏意外退出，正在重新启动……", "无需重新登录，请稍候"};
    case HostNoticeKind::kStopped:
      return {"游戏在一分钟内多次意外退出，已停止自动重启", "可稍后点击下方按钮再试一次，无需重新登录"};
    case HostNoticeKind::kNone:
      break;
  }
  // kNone gives two empty strings, which draw nothing.
  return {"", ""};
}

HostNoticeLayout LayOutHostNotice(int width, int height, bool with_button) {
  HostNoticeLayout l;
  const int panel_height = with_button ? kPanelHeight : kPanelHeightWithoutButton;
  // The panel is centred by its full height even when it is shorter, so its top and text lines
  // stay put with or without the button. For example, in an 800x600 area the panel starts at (170,
  // 216) and the title at y 278.
  l.panel = {(width - kPanelWidth) / 2, (height - kPanelHeight) / 2, kPanelWidth, panel_height};
  l.title = {l.panel.x + 10, l.panel.y + 62, kPanelWidth - 20, 24};
  l.detail = {l.panel.x + 10, l.panel.y + 92, kPanelWidth - 20, 20};
  // The button is centred across and sits 14 pixels above the panel's bottom edge. It is worked
  // out even when with_button is false; in 800x600 its top is at 216+168-34-14 = 336.
  l.button = {(width - kButtonWidth) / 2, l.panel.y + l.panel.height - kButtonHeight - 14, kButtonWidth, kButtonHeight};
  return l;
}

HostNotice::HostNotice() {
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::LEAVE_NOTIFY_MASK |
             Gdk::KEY_PRESS_MASK | Gdk::FOCUS_CHANGE_MASK);
  // Each spinner frame is loaded once; on_draw picks the one whose id matches steps_.current().
  for (std::size_t i = 0; i < kSpinnerImageIds.size(); ++i) spinner_[i] = LoadPngImage(kSpinnerImageIds[i]);
  // Keeps a parent's show_all from revealing the notice, so only Show makes it visible.
  set_no_show_all(true);
  // To a screen reader the notice is its text, and once the restarts have
  // stopped, the button that starts the game again.
  UseAccessiblePushButton(GTK_WIDGET_GET_CLASS(gobj()));
  // An accessible click acts only in kStopped, the same rule as the mouse and the keys.
  SetAccessibleClick(*this, [this] {
    if (kind_ == HostNoticeKind::kStopped) start_again_.emit();
  });
}

// Stops the spinner timer, whose callback captures this, before the widget goes.
HostNotice::~HostNotice() { timer_.disconnect(); }

void HostNotice::Show(HostNoticeKind kind) {
  kind_ = kind;
  // A new kind starts with the button neither lit nor held, so a press begun under the old kind
  // cannot complete under the new one.
  hover_ = held_ = false;
  // Any running timer is stopped first, so repeated calls never stack timers.
  timer_.disconnect();
  if (kind == HostNoticeKind::kNone) {
    hide();
    return;
  }
  if (kind != HostNoticeKind::kStopped) {
    // While a host starts, the spinner advances one step and redraws every kSpinnerPeriodMs until
    // the next Show. kStopped keeps a still diamond instead.
    timer_ = Glib::signal_timeout().connect(
        [this] {
          steps_.Tick();
          queue_draw();
          return true;
        },
        kSpinnerPeriodMs);
  }
  // Only the button takes the keyboard (Enter or the space bar).
  set_can_focus(kind == HostNoticeKind::kStopped);
  const HostNoticeText text = NoticeText(kind);
  auto accessible = get_accessible();
  accessible->set_role(kind == HostNoticeKind::kStopped ? Atk::ROLE_PUSH_BUTTON : Atk::ROLE_LABEL);
  // In kStopped a screen reader gets the button label as the name and both lines as the
  // description. Otherwise the title is the name and the detail line is the description.
  accessible->set_name(kind == HostNoticeKind::kStopped ? kStartAgainLabel : text.title);
  accessible->set_description(kind == HostNoticeKind::kStopped ? std::string(text.title) + " " + text.detail
                                                               : text.detail);
  show();
  queue_draw();
}

bool HostNotice::on_focus_in_event(GdkEventFocus*) {
  queue_draw();
  return false;
}

bool HostNotice::on_focus_out_event(GdkEventFocus*) {
  queue_draw();
  return false;
}

bool HostNotice::on_key_press_event(GdkEventKey* event) {
  const guint key = event->keyval;
  // Enter, keypad Enter and space act as a click only in kStopped; every other key goes to the
  // base class.
  if (kind_ == HostNoticeKind::kStopped && (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_space)) {
    start_again_.emit();
    return true;
  }
  return Gtk::DrawingArea::on_key_press_event(event);
}

bool HostNotice::OnButton(double x, double y) const {
  if (kind_ != HostNoticeKind::kStopped) return false;
  // The layout is worked out again from the current allocation, as on_draw does, so hit testing
  // follows resizes. The right and bottom edges fall outside.
  const Rect b = LayOutHostNotice(get_allocated_width(), get_allocated_height(), true).button;
  return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
}

bool HostNotice::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  const HostNoticeLayout l = LayOutHostNotice(width, height, kind_ == HostNoticeKind::kStopped);
  SetSourceRgb(cr, kSkinDarkRgb);
  cr->paint();

  // The panel: the message box's warm dark body in a gilt edge.
  const Rect& p = l.panel;
  auto body = Cairo::LinearGradient::create(0, p.y, 0, p.y + p.height);
  body->add_color_stop_rgb(0, 0.11, 0.08, 0.06);
  body->add_color_stop_rgb(1, 0.05, 0.04, 0.03);
  // The half-pixel offset puts the stroke on pixel centres, and fill_preserve keeps the path for
  // the gilt stroke.
  RoundedRect(cr, p.x + 0.5, p.y + 0.5, p.width - 1, p.height - 1, 6);
  cr->set_source(body);
  cr->fill_preserve();
  cr->set_source(GoldGradient(p.y, p.y + p.height));
  cr->set_line_width(1.2);
  cr->stroke();
  // A warm glow centred 40 pixels below the panel top fades out over a radius of 180 pixels and is
  // clipped to a shape inset two pixels from the edge.
  auto glow = Cairo::RadialGradient::create(p.x + p.width / 2.0, p.y + 40, 4, p.x + p.width / 2.0, p.y + 40, 180);
  glow->add_color_stop_rgba(0, 0.55, 0.35, 0.15, 0.22);
  glow->add_color_stop_rgba(1, 0.55, 0.35, 0.15, 0);
  RoundedRect(cr, p.x + 2, p.y + 2, p.width - 4, p.height - 4, 5);
  cr->set_source(glow);
  cr->fill();

  if (kind_ == HostNoticeKind::kStopped) {
    // A gilt diamond where the spinner turns while a host starts.
    const double cx = p.x + p.width / 2.0, cy = p.y + 36;
    cr->move_to(cx, cy - 9);
    cr->line_to(cx + 9, cy);
    cr->line_to(cx, cy + 9);
    cr->line_to(cx - 9, cy);
    cr->close_path();
    cr->set_source(GoldGradient(cy - 9, cy + 9));
    cr->fill();
  } else {
    for (std::size_t i = 0; i < kSpinnerImageIds.size(); ++i) {
      // Only the frame whose id is the current step is drawn, centred where the diamond sits in
      // kStopped.
      if (kSpinnerImageIds[i] != steps_.current()) continue;
      const SkinImage& image = spinner_[i];
      image.Draw(cr, p.x + (p.width - image.width()) / 2, p.y + 36 - image.height() / 2);
    }
  }

  const HostNoticeText text = NoticeText(kind_);
  DrawSkinText(cr, text.title, NoticeFormat(16, kTitleColour), l.title.x, l.title.y, l.title.width, l.title.height);
  DrawSkinText(cr, text.detail, NoticeFormat(13, kDetailColour), l.detail.x, l.detail.y, l.detail.width,
               l.detail.height);
  if (kind_ == HostNoticeKind::kStopped) DrawButton(cr, l.button);
  return true;
}

// The skin's confirm button, lit under the pointer and pressed while held.
void HostNotice::DrawButton(const Cairo::RefPtr<Cairo::Context>& cr, const Rect& r) const {
  const bool lit = hover_ || has_focus();
  // Held darkens the fill to 80% and lit (hover or focus) brightens it to 130%; held wins over
  // lit.
  const double k = held_ ? 0.8 : lit ? 1.3 : 1.0;
  RoundedRect(cr, r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1, 4.5);
  cr->set_source_rgba(0, 0, 0, 0.9);
  cr->fill();
  RoundedRect(cr, r.x + 1.5, r.y + 1.5, r.width - 3, r.height - 3, 3.5);
  auto fill = Cairo::LinearGradient::create(0, r.y + 1, 0, r.y + r.height - 1);
  fill->add_color_stop_rgb(0, 0.62 * k, 0.22 * k, 0.12 * k);
  fill->add_color_stop_rgb(0.5, 0.42 * k, 0.12 * k, 0.06 * k);
  fill->add_color_stop_rgb(1, 0.24 * k, 0.06 * k, 0.03 * k);
  cr->set_source(fill);
  cr->fill_preserve();
  cr->set_source(GoldGradient(r.y + 1, r.y + r.height - 1));
  cr->set_line_width(lit ? 1.6 : 1.2);
  cr->stroke();
  RoundedRect(cr, r.x + 3, r.y + 3, r.width - 6, r.height / 2.0 - 3, 2.5);
  auto sheen = Cairo::LinearGradient::create(0, r.y + 3, 0, r.y + r.height / 2.0);
  sheen->add_color_stop_rgba(0, 1, 0.95, 0.8, lit ? 0.26 : 0.16);
  sheen->add_color_stop_rgba(1, 1, 0.95, 0.8, 0);
  cr->set_source(sheen);
  cr->fill();
  // The label drops one pixel while held, so the button looks pressed.
  const int offset = held_ ? 1 : 0;
  DrawSkinText(cr, kStartAgainLabel, NoticeFormat(14, kTitleColour), r.x, r.y + 8 + offset, r.width, 20);
}

bool HostNotice::on_button_press_event(GdkEventButton* event) {
  // Only a single left press on the button starts a hold; double- and triple-click events are
  // ignored. Every press is consumed.
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS && OnButton(event->x, event->y)) {
    held_ = true;
    queue_draw();
  }
  return true;
}

bool HostNotice::on_button_release_event(GdkEventButton* event) {
  // start_again_ fires only when the press began on the button and the release ends on it;
  // releasing elsewhere just drops the hold.
  if (event->button != 1 || !held_) return true;
  held_ = false;
  queue_draw();
  if (OnButton(event->x, event->y)) start_again_.emit();
  return true;
}

bool HostNotice::on_motion_notify_event(GdkEventMotion* event) {
  const bool over = OnButton(event->x, event->y);
  if (over != hover_) {
    hover_ = over;
    // The pointer cursor shows only over the button; an empty cursor hands back the parent
    // window's.
    get_window()->set_cursor(over ? Gdk::Cursor::create(get_display(), "pointer") : Glib::RefPtr<Gdk::Cursor>());
    queue_draw();
  }
  return true;
}

// Leaving clears only the hover. held_ stays, so the release still decides whether the click
// counts.
bool HostNotice::on_leave_notify_event(GdkEventCrossing*) {
  if (hover_) {
    hover_ = false;
    queue_draw();
  }
  return true;
}

}  // namespace qiv
