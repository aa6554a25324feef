#include "skin/message_box.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>

#include "skin/text.h"

namespace qiv {
namespace {

constexpr int kBackgroundId = 304;
constexpr uint32_t kTextColor = 0xFFDAC29D;

}  // namespace

CCustomMessageBox::CCustomMessageBox(Gtk::Window* owner) : owner_(owner) {
  set_decorated(false);
  set_resizable(false);
  set_app_paintable(true);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  set_size_request(kWidth, kHeight);
  set_default_size(kWidth, kHeight);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::KEY_PRESS_MASK);
  if (owner_) {
    set_transient_for(*owner_);
    set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  } else {
    set_position(Gtk::WIN_POS_CENTER);
  }
  // Right edge R and bottom edge B of the client area place the buttons.
  const int right = kWidth, bottom = kHeight;
  PlaceButton(close_, right - 25, 10, 28, 26, 316, 316, 316);
  PlaceButton(confirm_, 45, bottom - 45, 82, 34, 314, 313, 313);
  PlaceButton(cancel_, 137, bottom - 45, 82, 34, 312, 311, 311);
  // The words the images carry, for screen readers.
  close_.SetAccessibleName("关闭");
  confirm_.SetAccessibleName("确定");
  cancel_.SetAccessibleName("取消");
  get_accessible()->set_role(Atk::ROLE_ALERT);
  // The focus ring shows once the keyboard is used.
  property_focus_visible().signal_changed().connect([this] { queue_draw(); });
  confirm_.signal_clicked().connect([this] { EndDialog(kMessageBoxConfirm); });
  cancel_.signal_clicked().connect([this] { EndDialog(kMessageBoxCancel); });
  close_.signal_clicked().connect([this] { EndDialog(kMessageBoxCancel); });
  add(surface_);
  surface_.show_all();
  set_title(title_);
}

CCustomMessageBox::~CCustomMessageBox() {
  shown_idle_.disconnect();
  // Unparented first, so each button lets go of its own input window itself.
  for (CTouchButton* button : {&confirm_, &cancel_, &close_}) surface_.remove(*button);
}

void CCustomMessageBox::PlaceButton(CTouchButton& button, int x, int y, int width, int height, int normal, int hover,
                                    int pressed) {
  button.SetImages(normal, hover, pressed);
  button.set_size_request(width, height);
  // Tab moves between the three; Enter answers with the one that has the focus.
  button.set_can_focus(true);
  surface_.put(button, x, y);
}

void CCustomMessageBox::SetTitleAndText(const std::string& title, const std::string& text) {
  title_ = title;
  message_ = text;
  set_title(title_);
  // Drawn, not laid out: a screen reader hears them from the box itself.
  get_accessible()->set_name(title_);
  get_accessible()->set_description(message_);
  queue_draw();
}

int CCustomMessageBox::DoModal() {
  background_ = LoadPngImage(kBackgroundId);
  modal_.Reset(kMessageBoxCancel);
  set_modal(true);
  // The box may be answered and gone before an idle runs: keep the idle's
  // connection so it can be cut.
  auto shown = signal_map_event().connect([this](GdkEventAny*) {
    shown_idle_.disconnect();
    shown_idle_ = Glib::signal_idle().connect([this] {
      shown_.emit();
      return false;
    });
    return false;
  });
  // The default button starts with the focus, so Tab goes on to cancel.
  confirm_.grab_focus();
  const int result = modal_.Run(*this);
  shown.disconnect();
  shown_idle_.disconnect();
  set_modal(false);
  return result;
}

void CCustomMessageBox::EndDialog(int result) { modal_.End(result); }

bool CCustomMessageBox::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  cr->save();
  cr->set_source_rgb(0.06, 0.045, 0.035);  // under the texts when the background is missing
  cr->paint();
  background_.Draw(cr, 0, 0);
  const TextFormat title{.family = "微软雅黑",
                         .pixel_size = 15,
                         .style = FontStyle::kBold,
                         .align = TextAlign::kCenter,
                         .trimming = TextTrimming::kEllipsisCharacter,
                         .argb = kTextColor};
  DrawSkinText(cr, title_, title, 85, 7, 100, 25);
  TextFormat message = title;
  message.family = "arial";
  message.pixel_size = 11;
  message.style = FontStyle::kRegular;
  DrawSkinText(cr, message_, message, 28, 33, 220, 30);
  cr->restore();
  return Gtk::Window::on_draw(cr);  // the buttons, over this surface
}

bool CCustomMessageBox::on_button_press_event(GdkEventButton* event) {
  // Presses on the buttons go to the buttons; anywhere else drags the box.
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS) {
    begin_move_drag(static_cast<int>(event->button), static_cast<int>(event->x_root), static_cast<int>(event->y_root),
                    event->time);
    return true;
  }
  return Gtk::Window::on_button_press_event(event);
}

bool CCustomMessageBox::on_key_press_event(GdkEventKey* event) {
  switch (event->keyval) {
    case GDK_KEY_Escape:
      EndDialog(kMessageBoxCancel);
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      // The button with the focus answers; without one, the confirm button
      // is the default button.
      if (get_focus()) return Gtk::Window::on_key_press_event(event);
      EndDialog(kMessageBoxConfirm);
      return true;
    default:
      return Gtk::Window::on_key_press_event(event);
  }
}

bool CCustomMessageBox::on_delete_event(GdkEventAny*) {
  EndDialog(kMessageBoxCancel);
  return true;
}

int ShowMessageBox(Gtk::Window* owner, const std::string& title, const std::string& text) {
  CCustomMessageBox box(owner);
  box.SetTitleAndText(title, text);
  return box.DoModal();
}

}  // namespace qiv
