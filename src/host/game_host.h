#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/game_host_start.h"
#include "platform/x11/window_messages.h"

namespace qiv {

// Launcher side: starts the game hosts of one frame, the first one and any
// that replaces a host that ended. The first start reads the launcher's
// cookies of the cookie address (on the main thread, where the web context
// lives, without waiting in a loop for them) and keeps that text in memory
// only: the launcher lets its web context go once the first host has the
// session, and a host started again later must hold the same session. An
// early host, started while the login shows, becomes the first host when it
// is ready by then; otherwise the command line's start takes its place. Main
// thread only.
class GameHostStarter {
 public:
  explicit GameHostStarter(std::string program);
  ~GameHostStarter();
  GameHostStarter(const GameHostStarter&) = delete;
  GameHostStarter& operator=(const GameHostStarter&) = delete;

  // Starts the early host: it readies its view on about:blank, shows
  // nothing, and ends with this launcher (its window, which the host
  // watches, goes with the process however it ends).
  void StartEarly();

  // Hands the game address and the cookies to the early host when it is
  // ready; otherwise writes the hand-over file and starts the host of the
  // command line on a short-lived thread of its own. ended runs on the main loop once that host's process has ended
  // (at once when it could not be started). A host this starter started
  // earlier and that still runs is ended first: one frame, one host. The
  // first Start goes on once the cookie text has been read; a Start while
  // it is read replaces it.
  void Start(WindowId frame_window, const std::string& game_url, std::function<void()> ended);

  // The latest host's process, shared with its starter thread and its watch.
  struct Running;
  // The early host, shared with its watch.
  struct Early;

 private:
  struct Request;
  void Launch(Request request);
  bool HandOverToEarly(WindowId frame_window, const std::string& game_url, std::function<void()>& ended);
  void EndEarly();

  std::string program_;
  std::optional<std::string> cookie_text_;
  // The latest Start while the cookie text is read.
  std::unique_ptr<Request> waiting_;
  std::shared_ptr<Running> running_;
  // This starter, for answers that may come after it has gone.
  std::shared_ptr<GameHostStarter*> self_;
  std::shared_ptr<Early> early_;
  // The launcher's window that the early host reports to and watches.
  GdkWindow* anchor_ = nullptr;
  std::unique_ptr<WindowMessageReceiver> anchor_messages_;
};

// Host side, before any web view exists: the host keeps its website data
// apart from the launcher's, so that the session reaches it only through the
// cookie hand-over: its data and cache go to these folders.
void UseGameHostWebData(const std::string& data_folder, const std::string& cache_folder);

// Sets the pieces of a handed-over cookie text that the process's cookie
// store does not already hold, for the cookie address. Returns once the
// store has them, or after some seconds without an answer.
void ImportCookieText(const std::string& handed_over);

// Runs the game host's window inside the frame until WM_CLOSE. Returns the
// exit code.
int RunGameHostWindow(const HostParams& params);

// Runs an early game host, which waits for the sign-in beside the launcher
// whose window params names, until WM_CLOSE. Returns the exit code.
int RunEarlyGameHostWindow(const HostParams& params);

}  // namespace qiv
