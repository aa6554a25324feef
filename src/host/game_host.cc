#include "host/game_host.h"

#include <glib.h>
#include <glibmm/main.h>

#include <cstdint>
#include <mutex>
#include <thread>

#include "config/product_strings.h"
#include "config/settings.h"
#include "host/cookie_hand_over.h"
#include "host/game_host_start.h"
#include "host/game_wnd_dlg.h"
#include "platform/clean_folder.h"
#include "platform/process.h"
#include "web/web_context.h"

namespace qiv {

// Its watch may outlive the starter.
struct GameHostStarter::Running {
  std::mutex mutex;
  int pid = 0;
};

namespace {

// What a child watch or a failed start hands to the main loop.
struct HostEnd {
  std::shared_ptr<GameHostStarter::Running> running;
  int pid;
  std::function<void()> ended;
};

void RunHostEnd(std::unique_ptr<HostEnd> end) {
  {
    std::lock_guard lock(end->running->mutex);
    if (end->running->pid == end->pid) end->running->pid = 0;
  }
  if (end->ended) end->ended();
}

}  // namespace

GameHostStarter::GameHostStarter(std::string program)
    : program_(std::move(program)), running_(std::make_shared<Running>()) {}

GameHostStarter::~GameHostStarter() = default;

void GameHostStarter::Start(WindowId frame_window, const std::string& game_url, std::function<void()> ended) {
  if (!cookie_text_) cookie_text_ = WebContext::Default().CookieText(CookieUrl());
  {
    std::lock_guard lock(running_->mutex);
    if (running_->pid > 0) EndProcess(running_->pid);
  }
  GameHostStart start;
  start.program = program_;
  start.frame_window = static_cast<std::int32_t>(frame_window);
  start.game_url = game_url;
  start.cookie_text = *cookie_text_;
  auto end = std::make_unique<HostEnd>(HostEnd{running_, -1, std::move(ended)});
  std::thread([start = std::move(start), end = std::move(end)]() mutable {
    end->pid = StartGameHost(start);
    if (end->pid <= 0) {
      g_idle_add_full(
          G_PRIORITY_DEFAULT,
          [](gpointer data) -> gboolean {
            RunHostEnd(std::unique_ptr<HostEnd>(static_cast<HostEnd*>(data)));
            return G_SOURCE_REMOVE;
          },
          end.release(), nullptr);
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
          RunHostEnd(std::unique_ptr<HostEnd>(static_cast<HostEnd*>(data)));
        },
        end.release());
  }).detach();
}

void UseGameHostWebData() {
  // Earlier builds kept the cache in the data folder.
  RemoveFolder(GetDataFolder() + "host-web-cache/");
  WebContext::UseFolders(GetDataFolder() + "host-web/", GameHostWebCacheFolder());
}

void ImportCookieText(const std::string& handed_over) {
  if (handed_over.empty()) return;
  WebContext& web = WebContext::Default();
  const std::string url = CookieUrl();
  for (const std::string& piece : CookiePiecesToSet(handed_over, web.CookieText(url))) web.SetCookie(url, piece);
}

int RunGameHostWindow(const HostParams& params) {
  const auto loop = Glib::MainLoop::create();
  CGameWndDlg dialog(static_cast<WindowId>(static_cast<std::uint32_t>(params.frame_window)), params.game_url,
                     [loop] { loop->quit(); });
  dialog.OnInitDialog();
  loop->run();
  return 0;
}

}  // namespace qiv
