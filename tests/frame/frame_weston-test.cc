// The real frame on a Wayland desktop: XWayland inside weston, whose window
// manager places windows itself, keeps a 32-pixel panel along the top and
// publishes no work area.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "frame/frame_commands.h"
#include "frame/kestrel_q7_dlg.h"
#include "frame_test_support.h"

namespace qiv {
namespace {

using test::Geometry;
using test::RunUntil;
using test::ServerGeometry;
using test::XidOf;

// Everything of the 1366x768 screen below weston's panel.
constexpr Geometry kBelowThePanel{0, 32, 1366, 736, true};

// With QIV_SCREENSHOT_DIR set, the screen as weston shows it goes there as
// name.png (the X root of XWayland shows nothing of it).
void Screenshot(const std::string& name) {
  if (const char* dir = std::getenv("QIV_SCREENSHOT_DIR")) {
    test::Shell(std::string("cd '") + dir +
                "' && rm -f wayland-screenshot-*.png && weston-screenshooter && mv wayland-screenshot-*.png '" + name +
                ".png'");
  }
}

FrameHooks LoginGiving(const std::string& url) {
  FrameHooks hooks;
  hooks.run_login = [url] { return url; };
  return hooks;
}

TEST(FrameWestonTest, TheMaximisedFrameIsWhereTheWindowManagerPutsItAndStaysThere) {
  ASSERT_EQ(test::WorkArea(), Geometry{}) << "weston publishes no work area";
  // Its global shortcuts make the boss key a way back for a hidden frame.
  test::ShortcutsPortal portal;
  ASSERT_TRUE(portal.ready());
  CKestrel_Q7Dlg frame(LoginGiving("http://127.0.0.1:18631/play_gamecode?code=jorv&svname=S1/x"));
  frame.InitDialog();
  const test::XWindow window = XidOf(frame);
  // Its window buttons at the right end of the strip are on screen, and its
  // bottom edge too.
  ASSERT_TRUE(RunUntil([&] { return ServerGeometry(window) == kBelowThePanel; })) << ServerGeometry(window);
  Screenshot("weston-frame-maximised");

  struct Away {
    const char* how;
    std::function<void()> go, back;
  } aways[] = {
      {"the boss key and back", [&] { test::ShortcutsPortal::Press("hotkey-2"); },
       [&] { test::ShortcutsPortal::Press("hotkey-2"); }},
      {"fullscreen and back", [&] { frame.OnCommand(kCmdFullscreen); }, [&] { frame.OnCommand(kCmdCancel); }},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Away& away : aways) {
      SCOPED_TRACE(away.how);
      away.go();
      ASSERT_TRUE(RunUntil([&] { return ServerGeometry(window) != kBelowThePanel; }));
      if (round == 0 && std::getenv("QIV_SCREENSHOT_DIR")) {
        test::RunFor(500);
        Screenshot(std::string("weston-frame-") + away.how);
      }
      away.back();
      ASSERT_TRUE(RunUntil([&] { return ServerGeometry(window) == kBelowThePanel; })) << ServerGeometry(window);
      // Long enough for a window manager's or GTK's late move to show.
      test::RunFor(300);
      EXPECT_EQ(ServerGeometry(window), kBelowThePanel);
    }
  }
}

}  // namespace
}  // namespace qiv
