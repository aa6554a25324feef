// What the game area shows while the frame has no game host: a host being
// started (again), or the restarts given up with a button to start again.
#pragma once

#include <gtkmm/drawingarea.h>

#include <array>

#include "platform/rect.h"
#include "skin/busy_overlay.h"
#include "skin/colours.h"
#include "skin/image.h"

namespace qiv {

enum class HostNoticeKind { kNone, kStarting, kRestarting, kStopped };

// The notice's texts: a title line and a line below it.
struct HostNoticeText {
  const char* title;
  const char* detail;
};
HostNoticeText NoticeText(HostNoticeKind kind);
inline constexpr const char* kStartAgainLabel = "重新启动游戏";

// Where the notice's parts sit in a game area of width x height; the panel
// is shorter without the button.
struct HostNoticeLayout {
  Rect panel, title, detail, button;
};
HostNoticeLayout LayOutHostNotice(int width, int height, bool with_button);

// Covers the game area, drawn in the skin's colours; hidden for kNone. The
// button shows only for kStopped; while a host starts, the spinner turns.
class HostNotice : public Gtk::DrawingArea {
 public:
  HostNotice();
  ~HostNotice() override;
  HostNotice(const HostNotice&) = delete;
  HostNotice& operator=(const HostNotice&) = delete;

  void Show(HostNoticeKind kind);
  HostNoticeKind kind() const { return kind_; }
  sigc::signal<void()>& signal_start_again() { return start_again_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_leave_notify_event(GdkEventCrossing* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_focus_in_event(GdkEventFocus* event) override;
  bool on_focus_out_event(GdkEventFocus* event) override;

 private:
  bool OnButton(double x, double y) const;
  void DrawButton(const Cairo::RefPtr<Cairo::Context>& cr, const Rect& r) const;

  HostNoticeKind kind_ = HostNoticeKind::kNone;
  std::array<SkinImage, kSpinnerImageIds.size()> spinner_;
  SpinnerSteps steps_;
  sigc::connection timer_;
  bool hover_ = false;
  bool held_ = false;
  sigc::signal<void()> start_again_;
};

}  // namespace qiv
