#include "skin/touch_button.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gdkmm/cursor.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "skin/accessible_button.h"
#include "skin/colours.h"

namespace qiv {
namespace {

constexpr int kTooltipAutomaticMs = 2000;

// A look at the background's scale: the background, then the image's pixels
// for that scale blended over it.
Cairo::RefPtr<Cairo::ImageSurface> Compose(const Cairo::RefPtr<Cairo::ImageSurface>& background, int width, int height,
                                           int scale, const Cairo::RefPtr<Cairo::ImageSurface>& image) {
  auto look = CreateScaledSurface(width, height, scale);
  auto cr = Cairo::Context::create(look);
  cr->set_source(background, 0, 0);
  cr->set_operator(Cairo::OPERATOR_SOURCE);
  cr->paint();
  cr->set_operator(Cairo::OPERATOR_OVER);
  cr->set_source(image, 0, 0);
  cr->paint();
  look->flush();
  return look;
}

// The image's pixels for scale, brightened by the hover matrix.
Cairo::RefPtr<Cairo::ImageSurface> Brightened(const SkinImage& image, int scale) {
  const auto& source = image.surface(scale);
  // Pixel for pixel: the copy takes the source's device scale before the paint.
  double x_scale = 1, y_scale = 1;
  cairo_surface_get_device_scale(source->cobj(), &x_scale, &y_scale);
  auto copy = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, source->get_width(), source->get_height());
  cairo_surface_set_device_scale(copy->cobj(), x_scale, y_scale);
  auto cr = Cairo::Context::create(copy);
  cr->set_operator(Cairo::OPERATOR_SOURCE);
  cr->set_source(source, 0, 0);
  cr->paint();
  copy->flush();
  ApplyHoverMatrix(copy->get_data(), copy->get_width(), copy->get_height(), copy->get_stride());
  copy->mark_dirty();
  return copy;
}

}  // namespace

CTouchButton::CTouchButton() : Glib::ObjectBase("qiv_touch_button") {
  set_has_window(false);
  set_can_focus(false);
  // The class is made with the first button; its accessible kind is set before
  // any accessible of it exists. Screen readers click it as a click does.
  UseAccessiblePushButton(GTK_WIDGET_GET_CLASS(gobj()));
  SetAccessibleClick(*this, [this] { clicked_.emit(); });
}

void CTouchButton::SetAccessibleName(const std::string& name) {
  accessible_name_ = name;
  get_accessible()->set_name(name);
}

CTouchButton::~CTouchButton() = default;

bool CTouchButton::SetImages(int normal_id, int hover_id, int pressed_id) {
  normal_image_ = LoadPngImage(normal_id);
  hover_image_ = LoadPngImage(hover_id);
  pressed_image_ = LoadPngImage(pressed_id);
  return !hover_image_.empty();
}

void CTouchButton::SetTooltip(const std::string& text, bool activate) {
  if (text.empty()) return;
  if (!tooltip_) {
    tooltip_ = std::make_unique<SkinTooltip>(text);
    ++tooltips_made_;
  }
  tooltip_text_ = text;
  if (accessible_name_.empty()) get_accessible()->set_name(text);
  tooltip_->SetText(text);
  tooltip_->SetDelays(kTooltipAutomaticMs);
  tooltip_->SetActive(activate);
}

void CTouchButton::on_realize() {
  set_realized();
  set_window(get_parent_window());
  const Gtk::Allocation a = get_allocation();
  GdkWindowAttr attributes{};
  attributes.x = a.get_x();
  attributes.y = a.get_y();
  attributes.width = a.get_width();
  attributes.height = a.get_height();
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.wclass = GDK_INPUT_ONLY;
  attributes.event_mask = static_cast<int>(get_events()) | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                          GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK;
  auto cursor = Gdk::Cursor::create(get_display(), Gdk::HAND2);
  attributes.cursor = cursor->gobj();
  input_window_ = Gdk::Window::create(get_parent_window(), &attributes, GDK_WA_X | GDK_WA_Y | GDK_WA_CURSOR);
  // A window of its own on the X server: crossings into it from the parent's
  // surface then come from the server as they happen. Worked out by the
  // toolkit instead, they reached the button only at the next movement, so a
  // plate could light after the pointer had already gone and stay lit.
  input_window_->ensure_native();
  register_window(input_window_);
}

void CTouchButton::on_unrealize() {
  if (input_window_) {
    unregister_window(input_window_);
    // Destroying drops the reference that creation gave; ours goes with reset().
    input_window_->reference();
    gdk_window_destroy(input_window_->gobj());
    input_window_.reset();
  }
  Gtk::Widget::on_unrealize();
}

void CTouchButton::on_map() {
  Gtk::Widget::on_map();
  if (input_window_) input_window_->show();
}

void CTouchButton::on_unmap() {
  if (input_window_) input_window_->hide();
  mouse_over_ = tracking_ = held_ = held_inside_ = false;
  if (tooltip_) tooltip_->Hide();
  Gtk::Widget::on_unmap();
}

void CTouchButton::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (input_window_) {
    input_window_->move_resize(allocation.get_x(), allocation.get_y(), allocation.get_width(), allocation.get_height());
  }
}

// A size given with set_size_request is the button's size, also when it is
// smaller than its images: they are then cut at its edges.
void CTouchButton::get_preferred_width_vfunc(int& minimum, int& natural) const {
  int width = -1, height = -1;
  get_size_request(width, height);
  minimum = natural = width > 0 ? 0 : normal_image_.width();
}

void CTouchButton::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int width = -1, height = -1;
  get_size_request(width, height);
  minimum = natural = height > 0 ? 0 : normal_image_.height();
}

// The parent has already drawn itself into the surface under the button, so
// the first full paint takes those pixels as the background of all three looks.
void CTouchButton::PrepareLooks(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (looks_ready_ || normal_image_.empty() || hover_image_.empty() || pressed_image_.empty()) return;
  const int width = get_allocated_width(), height = get_allocated_height();
  if (width <= 0 || height <= 0) return;
  // The part of the button inside its window must be painted whole, or the
  // background would be captured in part.
  const Gtk::Allocation a = get_allocation();
  const int visible_x2 = std::min(width, get_window()->get_width() - a.get_x());
  const int visible_y2 = std::min(height, get_window()->get_height() - a.get_y());
  double x1, y1, x2, y2;
  cr->get_clip_extents(x1, y1, x2, y2);
  if (x1 > std::max(0, -a.get_x()) || y1 > std::max(0, -a.get_y()) || x2 < visible_x2 || y2 < visible_y2) {
    queue_draw();  // a partial repaint would capture a partial background
    return;
  }
  // The looks are made at the screen's scale, pixel for pixel: a look drawn
  // at 1x and stretched onto a 2x screen would be soft, and its edge pixels,
  // blended with the nothing outside it, would show as a faint frame.
  const int scale = TargetScale(cr);
  if (!background_) {
    // In the target's logical coordinates; its device scale and offset apply
    // to the snapshot as they do to the target.
    double dx = 0, dy = 0;
    cr->user_to_device(dx, dy);
    background_ = CreateScaledSurface(width, height, scale);
    auto snapshot = Cairo::Context::create(background_);
    snapshot->set_operator(Cairo::OPERATOR_SOURCE);
    snapshot->set_source(cr->get_target(), -dx, -dy);
    snapshot->paint();
    background_->flush();
  }
  normal_look_ = Compose(background_, width, height, scale, normal_image_.surface(scale));
  pressed_look_ = Compose(background_, width, height, scale, pressed_image_.surface(scale));
  hover_look_ = Compose(background_, width, height, scale, Brightened(hover_image_, scale));
  looks_ready_ = true;
}

bool CTouchButton::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  PrepareLooks(cr);
  if (!looks_ready_) return false;
  look_in_use_ = ChooseButtonLook(held_inside_, mouse_over_);
  const auto& look = look_in_use_ == ButtonLook::kPressed ? pressed_look_
                     : look_in_use_ == ButtonLook::kHover ? hover_look_
                                                          : normal_look_;
  cr->save();
  cr->set_operator(Cairo::OPERATOR_SOURCE);
  cr->set_source(look, 0, 0);
  cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
  cr->fill();
  cr->restore();
  DrawFocusRing(cr);
  return false;
}

// A thin gold line around the image while the keyboard is in use and the
// focus is here; the mouse alone shows none, as elsewhere on the desktop.
void CTouchButton::DrawFocusRing(const Cairo::RefPtr<Cairo::Context>& cr) const {
  const auto* window = dynamic_cast<const Gtk::Window*>(get_toplevel());
  if (!has_focus() || !window || !window->get_focus_visible()) return;
  const double width = std::min(normal_image_.width(), get_allocated_width());
  const double height = std::min(normal_image_.height(), get_allocated_height());
  cr->save();
  SetSourceRgb(cr, kSkinGoldRgb);
  cr->set_line_width(1);
  cr->rectangle(0.5, 0.5, width - 1, height - 1);
  cr->stroke();
  cr->restore();
}

bool CTouchButton::on_key_press_event(GdkEventKey* event) {
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      clicked_.emit();
      return true;
    default:
      return false;
  }
}

bool CTouchButton::on_focus_in_event(GdkEventFocus*) {
  queue_draw();
  return false;
}

bool CTouchButton::on_focus_out_event(GdkEventFocus*) {
  queue_draw();
  return false;
}

bool CTouchButton::Contains(double x, double y) const {
  return x >= 0 && y >= 0 && x < get_allocated_width() && y < get_allocated_height();
}

void CTouchButton::SetHeldInside(bool inside) {
  if (held_inside_ == inside) return;
  held_inside_ = inside;
  queue_draw();
}

bool CTouchButton::on_motion_notify_event(GdkEventMotion* event) {
  if (held_) SetHeldInside(Contains(event->x, event->y));
  if (!tracking_ && Contains(event->x, event->y)) {
    // A new stay of the mouse: mouse-over look at once, and a fresh tooltip.
    tracking_ = true;
    mouse_over_ = true;
    queue_draw();
    if (!tooltip_text_.empty()) {
      tooltip_.reset();
      SetTooltip(tooltip_text_, true);
    }
  }
  if (tooltip_ && !held_) tooltip_->PointerMoved(static_cast<int>(event->x_root), static_cast<int>(event->y_root));
  return false;
}

bool CTouchButton::on_leave_notify_event(GdkEventCrossing* event) {
  if (held_) SetHeldInside(Contains(event->x, event->y));
  tracking_ = false;
  mouse_over_ = false;
  if (tooltip_) tooltip_->Hide();
  queue_draw();
  return false;
}

bool CTouchButton::on_button_press_event(GdkEventButton* event) {
  // The second press of a double click arrives as its own press too; the
  // extra double-click event adds nothing.
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
  held_ = true;
  SetHeldInside(true);
  if (tooltip_) tooltip_->Hide();
  return true;
}

bool CTouchButton::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1 || !held_) return false;
  held_ = false;
  const bool inside = Contains(event->x, event->y);
  SetHeldInside(false);
  if (inside) clicked_.emit();
  return true;
}

}  // namespace qiv
