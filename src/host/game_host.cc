#include "host/game_host.h"

#include <gdk/gdk.h>
#include <glib.h>

#include <cstdint>
#include <mutex>
#include <thread>

#include "config/product_strings.h"
#include "host/cookie_hand_over.h"
#include "host/game_host_start.h"
#include "host/game_wnd_dlg.h"
#include "host/host_messages.h"
#include "platform/debug_log.h"
#include "platform/files/folders.h"
#include "platform/main_loop.h"
#include "platform/processes/process.h"
#include "skin/modal_loop.h"
#include "web/web_context.h"

namespace qiv {

// Its watch may outlive the starter.
struct GameHostStarter::Running {
  std::mutex mutex;
  int pid = 0;
};

// Main thread only.
struct GameHostStarter::Early {
  std::shared_ptr<Running> running;
  int pid = 0;          // 0 once it has ended
  WindowId window = 0;  // where kWmHostSignIn goes; 0 until it is ready
  bool handed = false;  // it has the session and is the frame's host
  std::function<void()> ended;
};

// A Start that waits for the cookie text.
struct GameHostStarter::Request {
  WindowId frame_window;
  std::string game_url;
  std::function<void()> ended;
};

namespace {

// The handed-over cookies are in the store before the role's first page
// loads: bounded by the read's own limit and as long again for the writes.
constexpr auto kCookieImportLimit = std::chrono::seconds(10);

// What a child watch or a failed start hands to the main loop.
struct HostEnd {
  std::shared_ptr<GameHostStarter::Running> running;
  int pid;
  std::function<void()> ended;
};

void RunHostEnd(const HostEnd& end) {
  {
    std::lock_guard lock(end.running->mutex);
    if (end.running->pid == end.pid) end.running->pid = 0;
  }
  if (end.ended) end.ended();
}

}  // namespace

GameHostStarter::GameHostStarter(std::string program)
    : program_(std::move(program)),
      running_(std::make_shared<Running>()),
      self_(std::make_shared<GameHostStarter*>(this)) {}

GameHostStarter::~GameHostStarter() {
  *self_ = nullptr;
  EndEarly();
  anchor_messages_.reset();
  if (anchor_) gdk_window_destroy(anchor_);
}

void GameHostStarter::StartEarly() {
  if (early_) return;
  GdkWindowAttr attributes{};
  attributes.wclass = GDK_INPUT_ONLY;
  attributes.window_type = GDK_WINDOW_TOPLEVEL;
  attributes.width = attributes.height = 1;
  attributes.override_redirect = TRUE;
  anchor_ = gdk_window_new(nullptr, &attributes, GDK_WA_NOREDIR);
  early_ = std::make_shared<Early>();
  early_->running = running_;
  anchor_messages_ =
      std::make_unique<WindowMessageReceiver>(anchor_, [early = early_](long message, long wparam, long) {
        if (message != kWmHostReady || early->pid <= 0 || early->handed) return;
        early->window = static_cast<WindowId>(wparam);
      });
  // The host must find the window the moment it starts.
  gdk_display_sync(gdk_window_get_display(anchor_));
  const int pid = StartProcess(BuildEarlyHostCommandLine(program_, static_cast<std::int32_t>(WindowIdOf(anchor_))));
  if (pid <= 0) return;
  early_->pid = pid;
  g_child_watch_add(
      pid,
      [](GPid child, gint, gpointer data) {
        g_spawn_close_pid(child);
        const std::unique_ptr<std::shared_ptr<Early>> held(static_cast<std::shared_ptr<Early>*>(data));
        Early& early = **held;
        early.pid = 0;
        early.window = 0;
        if (early.handed) RunHostEnd(HostEnd{early.running, child, early.ended});
      },
      new std::shared_ptr<Early>(early_));
}

// The host has its window ready and takes the file before it acknowledges;
// it does the rest from its own main loop. A host that does not answer is
// ended, and the command line's start follows.
bool GameHostStarter::HandOverToEarly(WindowId frame_window, const std::string& game_url,
                                      std::function<void()>& ended) {
  if (!early_ || early_->handed || early_->pid <= 0) return false;
  if (early_->window != 0) {
    const auto path = EarlyHandOverFilePath(early_->pid);
    if (path && WriteEarlyHandOver(*path, {game_url, *cookie_text_}) &&
        SendWindowMessage(early_->window, kWmHostSignIn, static_cast<long>(frame_window), 0)) {
      early_->handed = true;
      early_->ended = std::move(ended);
      std::lock_guard lock(running_->mutex);
      running_->pid = early_->pid;
      return true;
    }
    if (path) RemoveFile(*path);
  }
  g_debug("early game host not ready at sign-in");
  EndEarly();
  return false;
}

// An early host that never got the session ends with the launcher.
void GameHostStarter::EndEarly() {
  if (!early_ || early_->handed || early_->pid <= 0) return;
  EndProcess(early_->pid);
  early_->pid = 0;
}

void GameHostStarter::Start(WindowId frame_window, const std::string& game_url, std::function<void()> ended) {
  DebugMark("game-host-start");
  Request request{frame_window, game_url, std::move(ended)};
  if (cookie_text_) {
    Launch(std::move(request));
    return;
  }
  // The text is read once, without holding the frame in a loop while it is
  // built. A Start meanwhile takes the place of the one that waits.
  const bool reading = waiting_ != nullptr;
  waiting_ = std::make_unique<Request>(std::move(request));
  if (reading) return;
  WebContext::Default().CookieTextThen(CookieUrl(), [self = self_](std::string text) {
    GameHostStarter* starter = *self;
    if (!starter) return;
    starter->cookie_text_ = std::move(text);
    const std::unique_ptr<Request> request = std::move(starter->waiting_);
    starter->Launch(std::move(*request));
  });
}

void GameHostStarter::Launch(Request request) {
  {
    std::lock_guard lock(running_->mutex);
    if (running_->pid > 0) EndProcess(running_->pid);
  }
  if (HandOverToEarly(request.frame_window, request.game_url, request.ended)) return;
  GameHostStart start;
  start.program = program_;
  start.frame_window = static_cast<std::int32_t>(request.frame_window);
  start.game_url = request.game_url;
  start.cookie_text = *cookie_text_;
  auto end = std::make_shared<HostEnd>(HostEnd{running_, -1, std::move(request.ended)});
  std::thread([start = std::move(start), end] {
    end->pid = StartGameHost(start);
    if (end->pid <= 0) {
      RunOnMainLoop([end] { RunHostEnd(*end); });
      return;
    }
    const int pid = end->pid;
    {
      std::lock_guard lock(end->running->mutex);
      end->running->pid = pid;
    }
    // Reaped on the main loop when it ends, so a host that ends first does
    // not linger as a zombie beside a running launcher.
    g_child_watch_add(
        pid,
        [](GPid child, gint, gpointer data) {
          g_spawn_close_pid(child);
          RunHostEnd(*std::unique_ptr<HostEnd>(static_cast<HostEnd*>(data)));
        },
        new HostEnd(std::move(*end)));
  }).detach();
}

void UseGameHostWebData(const std::string& data_folder, const std::string& cache_folder) {
  WebContext::UseFolders(data_folder, cache_folder);
}

void ImportCookieText(const std::string& handed_over) {
  if (handed_over.empty()) return;
  // Shared with the answers, which may come after the wait has given up.
  auto importing = std::make_shared<ModalLoop>();
  const std::string url = CookieUrl();
  WebContext::Default().CookieTextThen(url, [importing, url, handed_over](std::string kept) {
    WebContext::Default().SetCookiesThen(url, CookiePiecesToSet(handed_over, kept), [importing] { importing->End(0); });
  });
  importing->RunFor(kCookieImportLimit);
}

int RunEarlyGameHostWindow(const HostParams& params) {
  ModalLoop run;
  CGameWndDlg dialog(0, std::string(), [&run] { run.End(0); });
  dialog.WaitForSignIn(static_cast<WindowId>(static_cast<std::uint32_t>(params.frame_window)));
  return run.Run();
}

int RunGameHostWindow(const HostParams& params) {
  ModalLoop run;
  CGameWndDlg dialog(static_cast<WindowId>(static_cast<std::uint32_t>(params.frame_window)), params.game_url,
                     [&run] { run.End(0); });
  dialog.OnInitDialog();
  return run.Run();
}

}  // namespace qiv
