// The image button of the skin: three looks (normal, mouse over, pressed) drawn
// from PNG resources over what lies behind the button, prepared once.
#pragma once

#include <gdkmm/window.h>
#include <gtkmm/widget.h>

#include <memory>
#include <string>

#include "skin/image.h"
#include "skin/pixels.h"
#include "skin/tooltip.h"

namespace qiv {

// Windowless: it paints into its parent's surface and takes the pointer through
// an input-only window of its own, so its transparent parts show the parent.
// Give it a size with set_size_request; the images are drawn at its top-left.
class CTouchButton : public Gtk::Widget {
 public:
  CTouchButton();
  ~CTouchButton() override;
  CTouchButton(const CTouchButton&) = delete;
  CTouchButton& operator=(const CTouchButton&) = delete;

  // Loads the three images; call once before the button is first drawn. Returns
  // whether the mouse-over image loaded. With any image missing the button
  // paints nothing but still clicks.
  bool SetImages(int normal_id, int hover_id, int pressed_id);

  // An empty text changes nothing. The text also names the button for screen
  // readers unless it has been given a name of its own.
  void SetTooltip(const std::string& text, bool activate = true);
  // The name screen readers announce: the words on the image, for a button
  // without a tooltip or whose tooltip says something else.
  void SetAccessibleName(const std::string& name);

  // A click: the left button pressed and released over the button, or
  // Enter or the space bar while it has the keyboard focus (only a button
  // made focusable with set_can_focus takes it). Each press of a double
  // click counts.
  sigc::signal<void()>& signal_clicked() { return clicked_; }

  bool looks_ready() const { return looks_ready_; }
  ButtonLook look_in_use() const { return look_in_use_; }
  SkinTooltip* tooltip() { return tooltip_.get(); }
  // How many tooltips this button has made; a new one for every stay of the mouse.
  int tooltips_made() const { return tooltips_made_; }
  // The input-only window that takes the pointer (and carries the hand cursor).
  Glib::RefPtr<Gdk::Window> input_window() const { return input_window_; }

 protected:
  void on_realize() override;
  void on_unrealize() override;
  void on_map() override;
  void on_unmap() override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_leave_notify_event(GdkEventCrossing* event) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_focus_in_event(GdkEventFocus* event) override;
  bool on_focus_out_event(GdkEventFocus* event) override;

 private:
  void PrepareLooks(const Cairo::RefPtr<Cairo::Context>& cr);
  bool Contains(double x, double y) const;
  void SetHeldInside(bool inside);
  void DrawFocusRing(const Cairo::RefPtr<Cairo::Context>& cr) const;

  Glib::RefPtr<Gdk::Window> input_window_;
  bool looks_ready_ = false;
  bool mouse_over_ = false;
  bool tracking_ = false;  // the current stay of the mouse has been noticed
  bool held_ = false;      // left button went down on the button and is still down
  bool held_inside_ = false;
  SkinImage hover_image_, normal_image_, pressed_image_;
  std::string tooltip_text_;
  std::string accessible_name_;
  std::unique_ptr<SkinTooltip> tooltip_;
  int tooltips_made_ = 0;
  Cairo::RefPtr<Cairo::ImageSurface> background_;
  Cairo::RefPtr<Cairo::ImageSurface> normal_look_, pressed_look_, hover_look_;
  ButtonLook look_in_use_ = ButtonLook::kNormal;
  sigc::signal<void()> clicked_;
};

}  // namespace qiv
