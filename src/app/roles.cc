#include "app/roles.h"

#include <glib.h>
#include <gtkmm.h>

#include <memory>

#include "app/uninstall.h"
#include "config/install.h"
#include "config/product_strings.h"
#include "config/settings.h"
#include "frame/cache_cleaner.h"
#include "frame/kestrel_q7_dlg.h"
#include "host/cookie_hand_over.h"
#include "host/game_host.h"
#include "login/kestrel_login.h"
#include "platform/files/clean_folder.h"
#include "platform/processes/process.h"
#include "platform/x11/window_property.h"
#include "skin/message_box.h"
#include "update/hand_over.h"
#include "update/update_module.h"
#include "web/web_context.h"

namespace qiv {

void ProcessRoles::RunHandOver(const std::string& command_line) { qiv::RunHandOver(command_line, places_); }

void ProcessRoles::ConfirmUninstall() {
  // Without a display nobody can answer, and no answer counts as cancel.
  if (!has_display_) return;
  if (ShowMessageBox(nullptr, kUninstallTitle, UninstallQuestion()) == kMessageBoxCancel) return;
  StartRemovalStage(places_);
}

void ProcessRoles::RemoveInstallation(const std::string& command_line) {
  qiv::RemoveInstallation(command_line, places_);
}

// The file is taken now; its cookies go into the store of whichever role
// runs, since the game host keeps its web data apart from the launcher's.
void ProcessRoles::ImportHandedOverCookies() { handed_over_cookies_ = TakeHandedOverCookies(); }

int ProcessRoles::RunGameHost(const HostParams& params) {
  if (!has_display_) {
    g_printerr("%s: cannot open the X display\n", g_get_prgname());
    return 1;
  }
  // Earlier builds kept the cache in the data folder.
  RemoveFolder(places_.old_host_web_cache);
  UseGameHostWebData(places_.host_web_data, places_.host_web_cache);
  if (params.early) return RunEarlyGameHostWindow(params);
  ImportCookieText(handed_over_cookies_);
  return RunGameHostWindow(params);
}

int ProcessRoles::RunLauncher() {
  if (!has_display_) {
    g_printerr("%s: cannot open the X display\n", g_get_prgname());
    return 1;
  }
  // Earlier builds kept the cache in the data folder.
  RemoveFolder(places_.old_web_cache);
  WebContext::UseFolders(places_.web_data, places_.web_cache);
  ImportCookieText(handed_over_cookies_);
  // The game host and the cache cleaner plug in here.
  FrameHooks hooks;
  auto host_starter = std::make_shared<GameHostStarter>(ExecutablePath());
  hooks.start_game_host = [host_starter](WindowId frame_window, const std::string& game_url,
                                         std::function<void()> ended) {
    host_starter->Start(frame_window, game_url, std::move(ended));
    // The cookies have been taken; no page of this process needs WebKit now.
    WebContext::Release();
  };
  hooks.clean_cache = [caches = places_.web_caches](WindowId host_window, std::function<void()> cleaned) {
    StartCacheCleaner(host_window, caches, std::move(cleaned));
  };
  // Sign-in comes first. The login window also installs or repairs the
  // launcher before it shows, and runs the self-update at its first page.
  hooks.settings_file = places_.settings_file;
  hooks.run_login = [host_starter, places = places_] {
    LoginOptions options;
    options.settings_file = places.settings_file;
    options.install = [places] { LoginOptions::InstallForCurrentUser(places); };
    // The game host gets ready while the player signs in; not before the
    // page shows, so that it takes nothing from the login's own start.
    options.page_shown = [host_starter] { host_starter->StartEarly(); };
    options.run_update = [places](const UpdateProgress& progress) { RunUpdate(places, progress); };
    CKestrelLogin login(std::move(options));
    login.DoModal();
    return login.GetGameUrl();
  };
  CKestrel_Q7Dlg frame(std::move(hooks));
  // Which server the frame shows, readable from outside on its window.
  frame.signal_realize().connect(
      [&frame] { SetWindowTextProperty(frame.get_window()->gobj(), "_QIV_SERVER_NAME", frame.server_name()); });
  return frame.DoModal();
}

}  // namespace qiv
