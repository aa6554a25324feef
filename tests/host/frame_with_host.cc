// A launcher's frame for the game-host tests, in a process of its own so that
// a test can kill it. Optionally signs in on the demo site first, then runs
// the real frame, which starts the real game host through the launcher's own
// starter.
//   frame_with_host <host program> <game url> [<sign-in page url>]
// Writes "frame <socket id>" at every host start, "host <host window id>"
// for every host that announces itself, "notice <kind>" as the game area's
// notice changes (with "button <x> <y>", the screen point of its button, for
// "notice stopped"), "overlay shown <id>" and "overlay hidden" as the busy
// overlay comes and goes, and, once the frame has ended, "closed" to
// standard output. Like the launcher, it lets its web context go once the
// first host has started. SIGHUP (WebKit takes SIGUSR1)
// closes the frame through its close prompt, answered with OK; SIGUSR2 asks
// for a cache clean as the tray menu does.
#include <glib-unix.h>
#include <gtkmm.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include <gdk/gdkx.h>

#include "config/settings.h"
#include "frame/cache_cleaner.h"
#include "frame/host_notice.h"
#include "frame/kestrel_q7_dlg.h"
#include "frame_test_support.h"
#include "host/game_host.h"
#include "platform/desktop/resources.h"
#include "skin/menban_dlg.h"
#include "skin/message_box.h"
#include "support/places.h"
#include "web/web_browser_base.h"
#include "web/web_context.h"

namespace {

class SignInPage : public qiv::CWebBrowserBase {
 public:
  explicit SignInPage(Gtk::Fixed* host) : host_(host) {}
  std::string completed;

 protected:
  Gtk::Fixed* GetHostWindow() override { return host_; }
  void OnPageComplete(std::string url) override { completed = std::move(url); }

 private:
  Gtk::Fixed* host_;
};

qiv::HostNotice* FindNotice(qiv::CKestrel_Q7Dlg& frame) {
  auto* overlay = dynamic_cast<Gtk::Container*>(frame.get_child());
  if (!overlay) return nullptr;
  for (Gtk::Widget* child : overlay->get_children()) {
    if (auto* notice = dynamic_cast<qiv::HostNotice*>(child)) return notice;
  }
  return nullptr;
}

const char* NoticeName(qiv::HostNoticeKind kind) {
  switch (kind) {
    case qiv::HostNoticeKind::kStarting:
      return "starting";
    case qiv::HostNoticeKind::kRestarting:
      return "restarting";
    case qiv::HostNoticeKind::kStopped:
      return "stopped";
    case qiv::HostNoticeKind::kNone:
      break;
  }
  return "none";
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Signs in as "demo" the way a player does, so the web context holds the
// site's session cookies.
bool SignIn(const std::string& page_url) {
  Gtk::Window window;
  Gtk::Fixed fixed;
  fixed.set_size_request(800, 500);
  window.add(fixed);
  window.show_all();
  SignInPage page(&fixed);
  page.ActivateInPlace();
  page.NavigateTo(page_url);
  if (!qiv::test::RunUntil([&] { return Contains(page.completed, "/client/index/jorv/"); }, 20000)) return false;
  webkit_web_view_evaluate_javascript(page.web_view(),
                                      "var f = document.getElementById('signin'); f.account.value = 'demo';"
                                      "f.password.value = '123456'; f.submit(); 'sent'",
                                      -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  return qiv::test::RunUntil([&] { return Contains(page.completed, "/client/servers/jorv/"); }, 20000);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  Gtk::Main::init_gtkmm_internals();
  qiv::RegisterResources();
  const std::string program = argv[1];
  const std::string game_url = argv[2];
  if (argc > 3 && !SignIn(argv[3])) {
    std::printf("sign-in failed\n");
    return 3;
  }

  const qiv::Places places = qiv::test::HomePlaces();
  g_mkdir_with_parents(places.res.c_str(), 0700);
  const qiv::Settings settings(places.settings_file);
  settings.Write("Setting", "screentoggle", "F10");
  settings.Write("Setting", "fullscreen", "F11");

  qiv::FrameHooks hooks;
  hooks.settings_file = places.settings_file;
  hooks.run_login = [game_url] { return game_url; };
  auto starter = std::make_shared<qiv::GameHostStarter>(program);
  hooks.start_game_host = [starter](qiv::WindowId frame, const std::string& url, std::function<void()> ended) {
    std::printf("frame %lu\n", frame);
    std::fflush(stdout);
    starter->Start(frame, url, std::move(ended));
    qiv::WebContext::Release();
  };
  hooks.clean_cache = [caches = places.web_caches](qiv::WindowId host, std::function<void()> cleaned) {
    qiv::StartCacheCleaner(host, caches, std::move(cleaned));
  };
  qiv::CKestrel_Q7Dlg frame(std::move(hooks));
  Glib::signal_timeout().connect(
      [&frame] {
        qiv::CMenbanDlg* overlay = qiv::test::FrameOverlay(frame);
        if (!overlay) return true;
        overlay->signal_map_event().connect(
            [overlay](GdkEventAny*) {
              std::printf("overlay shown %lu\n", gdk_x11_window_get_xid(overlay->get_window()->gobj()));
              std::fflush(stdout);
              return false;
            },
            false);
        overlay->signal_hide().connect([] {
          std::printf("overlay hidden\n");
          std::fflush(stdout);
        });
        return false;
      },
      10);

  qiv::WindowId last_host = 0;
  qiv::HostNoticeKind last_notice = qiv::HostNoticeKind::kNone;
  Glib::signal_timeout().connect(
      [&frame, &last_host, &last_notice] {
        // A new host may well get the window id of the one it replaces.
        if (qiv::test::FrameHostWindow(frame) != last_host) {
          last_host = qiv::test::FrameHostWindow(frame);
          if (last_host != 0) std::printf("host %lu\n", last_host);
          std::fflush(stdout);
        }
        qiv::HostNotice* notice = FindNotice(frame);
        if (notice && notice->kind() != last_notice &&
            notice->get_mapped() == (notice->kind() != qiv::HostNoticeKind::kNone)) {
          last_notice = notice->kind();
          std::printf("notice %s\n", NoticeName(last_notice));
          if (last_notice == qiv::HostNoticeKind::kStopped) {
            const qiv::Rect b =
                qiv::LayOutHostNotice(notice->get_allocated_width(), notice->get_allocated_height(), true).button;
            int x = 0, y = 0;
            notice->get_window()->get_origin(x, y);
            std::printf("button %d %d\n", x + b.x + b.width / 2, y + b.y + b.height / 2);
          }
          std::fflush(stdout);
        }
        return true;
      },
      20);
  g_unix_signal_add(
      SIGHUP,
      [](gpointer data) -> gboolean {
        qiv::test::AnswerNextBox(qiv::kMessageBoxConfirm);
        static_cast<qiv::CKestrel_Q7Dlg*>(data)->OnCommand(qiv::kCmdClose);
        return G_SOURCE_CONTINUE;
      },
      &frame);

  g_unix_signal_add(
      SIGUSR2,
      [](gpointer data) -> gboolean {
        static_cast<qiv::CKestrel_Q7Dlg*>(data)->OnCommand(qiv::kCmdTrayCleanCache);
        return G_SOURCE_CONTINUE;
      },
      &frame);

  const int result = frame.DoModal();
  std::printf("closed\n");
  std::fflush(stdout);
  return result;
}
