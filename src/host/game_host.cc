#include "host/game_host.h"

#include <glib.h>
#include <glibmm/main.h>

#include <cstdint>
#include <thread>

#include "config/product_strings.h"
#include "config/settings.h"
#include "host/cookie_hand_over.h"
#include "host/game_host_start.h"
#include "host/game_wnd_dlg.h"
#include "platform/clean_folder.h"
#include "web/web_context.h"

namespace qiv {

void StartGameHostThread(const std::string& program, WindowId frame_window, const std::string& game_url) {
  GameHostStart start;
  start.program = program;
  start.frame_window = static_cast<std::int32_t>(frame_window);
  start.game_url = game_url;
  start.cookie_text = WebContext::Default().CookieText(CookieUrl());
  std::thread([start = std::move(start)] {
    // Reaped on the main loop when it ends, so a host that ends first does
    // not linger as a zombie beside a running launcher.
    if (const int pid = StartGameHost(start); pid > 0) {
      g_child_watch_add(pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
    }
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
