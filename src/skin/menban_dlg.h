// The busy overlay: a translucent dark panel with a spinner and a line of
// text that covers the frame while the cache is cleaned.
#pragma once

#include <gtkmm/window.h>

#include "skin/busy_overlay.h"
#include "skin/image.h"
#include "skin/text.h"

namespace qiv {

// How the panel's text is drawn: one line, centred, cut at a word with "…".
TextFormat OverlayTextFormat();

// A window of its frame (transient for it), hidden until the frame places
// and shows it; the window manager keeps it above the frame and nothing
// else. While shown it takes the mouse from the frame. With a compositor the
// whole panel is translucent over the frame; without one it is opaque.
class CMenbanDlg : public Gtk::Window {
 public:
  explicit CMenbanDlg(Gtk::Window& frame);
  ~CMenbanDlg() override;
  CMenbanDlg(const CMenbanDlg&) = delete;
  CMenbanDlg& operator=(const CMenbanDlg&) = delete;

  // Covers the screen rectangle; the stacking order is left alone.
  void Place(int x, int y, int width, int height);
  // Starts and stops the spinner's 200 ms timer.
  void StartTimer();
  void KillTimer();
  // One tick of a timer; only the spinner's timer moves the spinner.
  void OnTimer(int timer_id);

  // The spinner frame shown now (an image id).
  int current_frame() const { return steps_.current(); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  const SkinImage& SpinnerImage(int id) const;
  void InvalidateSpinner();

  SkinImage texture_;
  std::array<SkinImage, kSpinnerImageIds.size()> spinner_;
  SpinnerSteps steps_;
  std::string text_;
  sigc::connection timer_;
};

}  // namespace qiv
