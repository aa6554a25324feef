// How the launcher's windows run modally.
#pragma once

#include <glibmm/main.h>
#include <gtkmm/window.h>

#include <chrono>
#include <optional>

namespace qiv {

// The modal run of one window: a nested main loop that lasts until End gives
// the result. An End that comes first, from the window's own initialisation,
// makes the run return at once. The runs without a window serve a start-up
// step that must be over before the next one begins, and a process whose
// only window is shown inside another's. No other code runs a loop of its own.
class ModalLoop {
 public:
  ModalLoop() = default;
  ~ModalLoop();
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

  // Shows and activates the window unless it shows already, runs until End
  // and hides the window; gives the result.
  int Run(Gtk::Window& window);
  // Runs without a window until End; gives the result.
  int Run();
  // As Run(), but the limit ends the run too, with the result Reset gave
  // (0 without a Reset).
  int RunFor(std::chrono::milliseconds limit);
  // Ends the run, or the next one before it starts.
  void End(int result);
  // Forgets an earlier End, for another run that answers result unless End
  // gives another.
  void Reset(int result);

  bool ended() const { return ended_; }
  int result() const { return result_; }

 private:
  void Spin(std::optional<std::chrono::milliseconds> limit);

  Glib::RefPtr<Glib::MainLoop> loop_;
  int result_ = 0;
  bool ended_ = false;
};

}  // namespace qiv
