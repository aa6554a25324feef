#pragma once

#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>

#include "frame/frame_commands.h"
#include "frame/frame_states.h"
#include "platform/x11/window_messages.h"

namespace qiv {

// What the frame calls out to. Each may be left empty.
struct FrameHooks {
  // Runs the login window modally and gives the game address it ended with.
  std::function<std::string()> run_login;
  // Starts a game host: the window it embeds into, the game address, and
  // what to run on the main loop once that host's process has ended. Called
  // again for every host that replaces one that ended.
  std::function<void(WindowId frame_window, const std::string& game_url, std::function<void()> ended)> start_game_host;
  // Starts cleaning the cache and returns at once: the game host's window (0
  // while there is none) and the end to run when the clean is done. That end
  // may run on any thread; it hands command kCmdCacheCleaned to the frame
  // and waits until the frame has handled it.
  std::function<void(WindowId host_window, std::function<void()> cleaned)> clean_cache;
  // Starts a new launcher process (server choice). Empty: a new process of
  // this executable with no arguments.
  std::function<void()> start_new_launcher;
  // The settings file the hotkeys are read from; empty: the default keys.
  std::string settings_file;
};

// The launcher's main window: a captionless frame with a self-drawn title
// strip and buttons, and below it the socket the game host embeds into.
class CKestrel_Q7Dlg : public Gtk::Window {
 public:
  explicit CKestrel_Q7Dlg(FrameHooks hooks = {});
  ~CKestrel_Q7Dlg() override;
  CKestrel_Q7Dlg(const CKestrel_Q7Dlg&) = delete;
  CKestrel_Q7Dlg& operator=(const CKestrel_Q7Dlg&) = delete;
  CKestrel_Q7Dlg(CKestrel_Q7Dlg&&) = delete;
  CKestrel_Q7Dlg& operator=(CKestrel_Q7Dlg&&) = delete;

  // Initialises the frame and runs it until it ends; gives its end code.
  int DoModal();
  // The initialisation alone: login, tray icon, first show, hotkeys, host.
  void InitDialog();
  // Activates the frame action (frame/frame_actions.h) of one of the
  // commands in frame/frame_commands.h; an unknown id does nothing. The
  // actions sit on the window under the prefix "frame", with the frame's
  // flags, the game host's window and the tray icon as their states.
  void OnCommand(int command);

  bool ended() const;
  int result() const;
  const std::string& server_name() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_window_state_event(GdkEventWindowState* event) override;
  bool on_map_event(GdkEventAny* event) override;
  bool on_unmap_event(GdkEventAny* event) override;
  bool on_delete_event(GdkEventAny* event) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  class Impl;
  std::unique_ptr<Impl> const impl_;
};

}  // namespace qiv
