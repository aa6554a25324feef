// The real frame under openbox: placement against panels, restore,
// fullscreen, the title buttons and the strip.
#include <gtest/gtest.h>

#include <fstream>

#include <array>
#include <cstdlib>
#include <functional>

#include "frame/kestrel_q7_dlg.h"
#include "frame_test_support.h"
#include "skin/touch_button.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace qiv {
namespace {

using test::Dock;
using test::Geometry;
using test::OuterGeometry;
using test::RunUntil;
using test::ServerGeometry;
using test::WorkArea;
using test::XidOf;

constexpr const char* kGameUrl = "http://127.0.0.1:18631/play_gamecode?code=jorv&svname=S1%E5%8F%8C/x";

FrameHooks LoginGiving(const std::string& url) {
  FrameHooks hooks;
  hooks.run_login = [url] { return url; };
  return hooks;
}

// The frame's outer rectangle matches the work area once it has settled.
bool FitsWorkArea(CKestrel_Q7Dlg& frame) {
  return RunUntil([&] {
    const Geometry area = WorkArea();
    Geometry outer = OuterGeometry(XidOf(frame));
    outer.viewable = true;
    return outer == area;
  });
}

// Where a restored frame belongs: 1000x700 centred in the work area, frame
// decorations included. Only right once the frame has settled, so callers
// work it out again while they wait.
Geometry Centred(const Geometry& area, CKestrel_Q7Dlg& frame) {
  const Geometry client = ServerGeometry(XidOf(frame));
  const Geometry outer = OuterGeometry(XidOf(frame));
  const int border_x = client.x - outer.x, border_y = client.y - outer.y;
  const int outer_w = 1000 + outer.width - client.width, outer_h = 700 + outer.height - client.height;
  return {area.x + (area.width - outer_w) / 2 + border_x, area.y + (area.height - outer_h) / 2 + border_y, 1000, 700,
          true};
}

TEST(FrameWindowTest, MaximisedFitsTheWorkAreaWithAPanelOnTopThenLeft) {
  Dock dock(Dock::Edge::kTop, 30);
  ASSERT_TRUE(RunUntil([] { return WorkArea().y == 30; }));
  CKestrel_Q7Dlg frame(LoginGiving(kGameUrl));
  frame.InitDialog();
  EXPECT_EQ(frame.server_name(), "S1\u53CC");
  ASSERT_TRUE(FitsWorkArea(frame)) << OuterGeometry(XidOf(frame)) << " work area " << WorkArea();
  EXPECT_TRUE(test::ActionState<bool>(frame, "maximise"));
  EXPECT_TRUE(test::TitleButtonWidget(frame, kCmdRestore)->get_visible());
  EXPECT_FALSE(test::TitleButtonWidget(frame, kCmdMaximise)->get_visible());

  frame.OnCommand(kCmdRestore);
  // Worked out as the frame settles: right after the maximise the client may
  // still be on its way into the window manager's frame.
  Geometry centred;
  EXPECT_TRUE(RunUntil([&] {
    centred = Centred(WorkArea(), frame);
    return ServerGeometry(XidOf(frame)) == centred;
  })) << ServerGeometry(XidOf(frame))
      << " wanted " << centred;
  EXPECT_FALSE(test::ActionState<bool>(frame, "maximise"));
  EXPECT_TRUE(test::TitleButtonWidget(frame, kCmdMaximise)->get_visible());
  EXPECT_FALSE(test::TitleButtonWidget(frame, kCmdRestore)->get_visible());

  dock.MoveTo(Dock::Edge::kLeft, 30);
  ASSERT_TRUE(RunUntil([] { return WorkArea().x == 30 && WorkArea().y == 0; })) << WorkArea();
  frame.OnCommand(kCmdMaximise);
  EXPECT_TRUE(FitsWorkArea(frame)) << OuterGeometry(XidOf(frame)) << " work area " << WorkArea();
}

// The window manager is told of the maximised state too (managers that
// place windows themselves honour only that), and a desktop without
// _NET_WORKAREA gets the monitor's own work area.
TEST(FrameWindowTest, MaximisedIsAStateTheWindowManagerKnows) {
  const auto states = [](CKestrel_Q7Dlg& frame) {
    std::string out;
    test::Shell("xprop -id " + std::to_string(XidOf(frame)) + " _NET_WM_STATE > \"$QIV_TEST_ROOT/state\"");
    std::ifstream in(std::string(std::getenv("QIV_TEST_ROOT")) + "/state");
    std::getline(in, out);
    return out;
  };
  const auto maximised = [&](CKestrel_Q7Dlg& frame) {
    const std::string s = states(frame);
    return s.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
           s.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
  };
  CKestrel_Q7Dlg frame(LoginGiving(kGameUrl));
  frame.InitDialog();
  ASSERT_TRUE(FitsWorkArea(frame));
  EXPECT_TRUE(RunUntil([&] { return maximised(frame); })) << states(frame);
  frame.OnCommand(kCmdRestore);
  EXPECT_TRUE(RunUntil([&] { return !maximised(frame); })) << states(frame);
  EXPECT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)).width == 1000; }));

  const Geometry published = WorkArea();
  ASSERT_TRUE(test::Shell("xprop -root -remove _NET_WORKAREA"));
  ASSERT_TRUE(RunUntil([] { return WorkArea() == Geometry{}; }));
  frame.OnCommand(kCmdMaximise);
  EXPECT_TRUE(RunUntil([&] { return maximised(frame); })) << states(frame);
  EXPECT_TRUE(RunUntil([&] {
    return OuterGeometry(XidOf(frame)) == Geometry{0, 0, 1366, 768, true};
  })) << OuterGeometry(XidOf(frame));
  // Back as the window manager had it, for the tests after this one.
  ASSERT_TRUE(test::Shell("xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '" + std::to_string(published.x) + ", " +
                          std::to_string(published.y) + ", " + std::to_string(published.width) + ", " +
                          std::to_string(published.height) + "'"));
  EXPECT_TRUE(RunUntil([&] { return WorkArea() == published; })) << WorkArea();
}

TEST(FrameWindowTest, FullscreenCoversTheScreenAndHidesTheButtons) {
  Dock dock(Dock::Edge::kTop, 30);
  ASSERT_TRUE(RunUntil([] { return WorkArea().y == 30; }));
  CKestrel_Q7Dlg frame(LoginGiving(kGameUrl));
  frame.InitDialog();
  ASSERT_TRUE(FitsWorkArea(frame));
  frame.OnCommand(kCmdFullscreen);
  EXPECT_TRUE(RunUntil([&] {
    return ServerGeometry(XidOf(frame)) == Geometry{0, 0, 1366, 768, true};
  })) << ServerGeometry(XidOf(frame));
  EXPECT_TRUE(test::ActionState<bool>(frame, "fullscreen"));
  for (int control : {1001, 1002, 1003, 1004, 1005, 1007, 1008, 1021, 1030}) {
    EXPECT_FALSE(test::TitleButtonWidget(frame, control)->get_mapped()) << control;
  }
  // Escape's command leaves fullscreen for the maximised state.
  frame.OnCommand(kCmdCancel);
  EXPECT_TRUE(FitsWorkArea(frame)) << OuterGeometry(XidOf(frame));
  EXPECT_FALSE(test::ActionState<bool>(frame, "fullscreen"));
  EXPECT_TRUE(test::TitleButtonWidget(frame, kCmdRestore)->get_visible());
  EXPECT_FALSE(test::TitleButtonWidget(frame, kCmdMaximise)->get_visible());
  EXPECT_TRUE(test::TitleButtonWidget(frame, kCmdClose)->get_visible());
}

TEST(FrameWindowTest, TitleButtonsFollowTheRightEdge) {
  CKestrel_Q7Dlg frame(LoginGiving(kGameUrl));
  frame.InitDialog();
  ASSERT_TRUE(FitsWorkArea(frame));
  ASSERT_TRUE(RunUntil([&] { return frame.get_allocated_width() == 1366; }));
  auto left_of = [&](int control) {
    int x = -1, y = -1;
    test::TitleButtonWidget(frame, control)->translate_coordinates(frame, 0, 0, x, y);
    return std::pair{x, y};
  };
  EXPECT_TRUE(RunUntil([&] { return left_of(1001).first == 1338; })) << left_of(1001).first;
  EXPECT_EQ(left_of(1001), (std::pair{1338, 3}));
  EXPECT_EQ(left_of(1007), (std::pair{878, 3}));
  EXPECT_EQ(test::TitleButtonWidget(frame, kCmdClose)->get_allocated_width(), 28);
  EXPECT_EQ(test::TitleButtonWidget(frame, kCmdServerChoice)->get_allocated_width(), 59);
}

// The colour of one pixel of the frame as the screen shows it.
std::array<int, 3> PixelAt(CKestrel_Q7Dlg& frame, int x, int y) {
  auto pixbuf = Gdk::Pixbuf::create(frame.get_window(), x, y, 1, 1);
  const guint8* p = pixbuf->get_pixels();
  return {p[0], p[1], p[2]};
}

TEST(FrameWindowTest, StripIsDrawnOnlyOutsideFullscreen) {
  CKestrel_Q7Dlg frame(LoginGiving(kGameUrl));
  frame.InitDialog();
  ASSERT_TRUE(FitsWorkArea(frame));
  const std::array<int, 3> game_area{0x12, 0x12, 0x12};
  test::RunFor(200);
  // Between the server name and the buttons the strip shows its middle tile.
  EXPECT_NE(PixelAt(frame, 600, 15), game_area);
  EXPECT_EQ(PixelAt(frame, 600, 300), game_area);
  frame.OnCommand(kCmdFullscreen);
  ASSERT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)).height == 768; }));
  EXPECT_TRUE(RunUntil([&] { return PixelAt(frame, 600, 15) == game_area; }));
}

TEST(FrameWindowTest, DoubleClickTogglesAndOnlyARestoredFrameDrags) {
  CKestrel_Q7Dlg frame(LoginGiving(kGameUrl));
  frame.InitDialog();
  ASSERT_TRUE(FitsWorkArea(frame));
  auto on_strip = [&](int dx, int dy) {
    const Geometry g = ServerGeometry(XidOf(frame));
    return std::to_string(g.x + 600 + dx) + " " + std::to_string(g.y + 15 + dy);
  };
  // Dragging the maximised frame moves nothing.
  ASSERT_TRUE(test::Shell("xdotool mousemove " + on_strip(0, 0) + " mousedown 1 mousemove " + on_strip(40, 40) +
                          " mousemove " + on_strip(80, 80) + " mouseup 1"));
  test::RunFor(300);
  EXPECT_EQ(OuterGeometry(XidOf(frame)), WorkArea());

  ASSERT_TRUE(test::Shell("xdotool mousemove " + on_strip(0, 0) + " click --repeat 2 --delay 60 1"));
  EXPECT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)).width == 1000; })) << ServerGeometry(XidOf(frame));
  EXPECT_FALSE(test::ActionState<bool>(frame, "maximise"));

  // A restored frame follows the pointer.
  const Geometry before = ServerGeometry(XidOf(frame));
  ASSERT_TRUE(test::Shell("xdotool mousemove " + on_strip(-300, 0) + " mousedown 1 mousemove " + on_strip(-250, 50) +
                          " sleep 0.1 mousemove " + on_strip(-200, 100) + " sleep 0.1 mouseup 1"));
  EXPECT_TRUE(RunUntil([&] {
    const Geometry g = ServerGeometry(XidOf(frame));
    return g.x == before.x + 100 && g.y == before.y + 100;
  })) << ServerGeometry(XidOf(frame))
      << " from " << before;

  ASSERT_TRUE(test::Shell("xdotool mousemove " + on_strip(-300, 0) + " click --repeat 2 --delay 60 1"));
  EXPECT_TRUE(FitsWorkArea(frame)) << OuterGeometry(XidOf(frame));
  EXPECT_TRUE(test::ActionState<bool>(frame, "maximise"));
}

// A restore asked for while the maximised size is still on its way to the
// server must win: the frame ends restored, not left at the work area.
TEST(FrameWindowTest, ARestoreWhileTheMaximisedSizeIsInFlightIsKept) {
  CKestrel_Q7Dlg frame(LoginGiving(kGameUrl));
  frame.InitDialog();
  // Sends the work-area request without reading the server's answer.
  gtk_container_check_resize(GTK_CONTAINER(frame.gobj()));
  frame.OnCommand(kCmdRestore);
  gtk_container_check_resize(GTK_CONTAINER(frame.gobj()));
  EXPECT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)).width == 1000; })) << ServerGeometry(XidOf(frame));
  test::RunFor(300);
  EXPECT_EQ(ServerGeometry(XidOf(frame)), Centred(WorkArea(), frame));
}

// A restored frame the player has put somewhere stays exactly there through
// hiding and showing (the tray's command, the boss key) and a minimise, even
// reaching a little past the screen's bottom edge, where a window manager
// placing a window mapped again would pull it back up. A maximised frame
// fits the work area again after each of these and after leaving fullscreen.
TEST(FrameWindowTest, TheFrameKeepsItsPlaceThroughHideShowMinimiseAndFullscreen) {
  CKestrel_Q7Dlg frame(LoginGiving(kGameUrl));
  frame.InitDialog();
  ASSERT_TRUE(FitsWorkArea(frame));
  const test::XWindow window = XidOf(frame);
  struct Away {
    const char* how;
    std::function<void()> go, back;
  } aways[] = {
      {"the tray's hide and show", [&] { frame.OnCommand(kCmdToggleVisible); },
       [&] { frame.OnCommand(kCmdToggleVisible); }},
      {"the boss-key button, back through the tray", [&] { frame.OnCommand(kCmdBossKey); },
       [&] { frame.OnCommand(kCmdToggleVisible); }},
      {"minimised and restored from the taskbar", [&] { frame.OnCommand(kCmdMinimise); },
       [&] { test::Shell("xdotool windowactivate " + std::to_string(window)); }},
  };
  const auto away_and_back = [&](const Away& away) {
    away.go();
    ASSERT_TRUE(RunUntil([&] { return !ServerGeometry(window).viewable; }));
    away.back();
    ASSERT_TRUE(RunUntil([&] { return ServerGeometry(window).viewable; }));
    // Long enough for a window manager's or GTK's late move to show.
    test::RunFor(200);
  };

  for (const Away& away : aways) {
    SCOPED_TRACE(away.how);
    away_and_back(away);
    EXPECT_TRUE(FitsWorkArea(frame)) << OuterGeometry(window) << " work area " << WorkArea();
  }
  for (int round = 0; round < 2; ++round) {
    frame.OnCommand(kCmdFullscreen);
    ASSERT_TRUE(RunUntil([&] { return OuterGeometry(window) == Geometry{0, 0, 1366, 768, true}; }));
    frame.OnCommand(kCmdCancel);
    test::RunFor(200);
    EXPECT_TRUE(FitsWorkArea(frame)) << "after fullscreen " << round << ": " << OuterGeometry(window);
  }

  frame.OnCommand(kCmdRestore);
  ASSERT_TRUE(RunUntil([&] { return ServerGeometry(window).width == 1000; }));
  const Geometry placed{123, 77, 1000, 700, true};
  for (int round = 0; round < 2; ++round) {
    for (const Away& away : aways) {
      SCOPED_TRACE(away.how);
      // Where a drag on the strip would leave it.
      frame.move(placed.x, placed.y);
      ASSERT_TRUE(RunUntil([&] { return OuterGeometry(window) == placed; })) << OuterGeometry(window);
      away_and_back(away);
      EXPECT_TRUE(RunUntil([&] { return OuterGeometry(window) == placed; })) << OuterGeometry(window);
      EXPECT_EQ(ServerGeometry(window), placed);
    }
  }
}

TEST(FrameWindowTest, MinimumSizeIsFourHundredSquare) {
  CKestrel_Q7Dlg frame(LoginGiving(kGameUrl));
  frame.InitDialog();
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(x, XidOf(frame), &hints, &supplied));
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 400);
  EXPECT_EQ(hints.min_height, 400);
}

TEST(FrameWindowTest, RestoredFromTheTaskbarAMaximisedFrameRefitsItself) {
  Dock dock(Dock::Edge::kTop, 30);
  ASSERT_TRUE(RunUntil([] { return WorkArea().y == 30; }));
  CKestrel_Q7Dlg frame(LoginGiving(kGameUrl));
  frame.InitDialog();
  ASSERT_TRUE(FitsWorkArea(frame));
  frame.OnCommand(kCmdMinimise);
  ASSERT_TRUE(RunUntil([&] { return !ServerGeometry(XidOf(frame)).viewable; }));
  // The panel moves while the frame is minimised.
  dock.MoveTo(Dock::Edge::kLeft, 30);
  ASSERT_TRUE(RunUntil([] { return WorkArea().x == 30; }));
  ASSERT_TRUE(test::Shell("xdotool windowactivate " + std::to_string(XidOf(frame))));
  EXPECT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)).viewable; }));
  EXPECT_TRUE(FitsWorkArea(frame)) << OuterGeometry(XidOf(frame)) << " work area " << WorkArea();
}

// Not a check: keeps the maximised frame up for a screenshot.
// A title button lit by the pointer goes dark again whichever way the pointer
// leaves it: onto the strip, a neighbour, the game area or off the frame.
TEST(FrameWindowTest, HoverEndsWhenThePointerLeaves) {
  CKestrel_Q7Dlg frame(LoginGiving(kGameUrl));
  frame.InitDialog();
  ASSERT_TRUE(FitsWorkArea(frame));
  ASSERT_TRUE(RunUntil([&] { return frame.get_allocated_width() == 1366; }));
  auto* refresh = dynamic_cast<CTouchButton*>(test::TitleButtonWidget(frame, kCmdRefresh));
  ASSERT_NE(refresh, nullptr);
  ASSERT_TRUE(RunUntil([&] { return refresh->looks_ready(); }));
  const Geometry at = ServerGeometry(XidOf(frame));
  const int x = at.x + 1366 - 428 + 39, y = at.y + 15;
  const auto move = [](int to_x, int to_y) {
    return test::Shell("xdotool mousemove --sync " + std::to_string(to_x) + " " + std::to_string(to_y));
  };
  struct Away {
    const char* where;
    int dx, dy;
  } aways[] = {
      {"the strip", -300, 0},        {"the server button", -60, 0},
      {"the game area", 0, 300},     {"the clear-cache button", 80, 0},
      {"the strip under it", 0, 14},
  };
  for (const Away& away : aways) {
    ASSERT_TRUE(move(x, y));
    EXPECT_TRUE(RunUntil([&] { return refresh->look_in_use() == ButtonLook::kHover; })) << "before " << away.where;
    ASSERT_TRUE(move(x + away.dx, y + away.dy));
    EXPECT_TRUE(RunUntil([&] { return refresh->look_in_use() == ButtonLook::kNormal; })) << away.where;
  }
  // Clicked, then left.
  ASSERT_TRUE(move(x, y));
  ASSERT_TRUE(test::Shell("xdotool click 1"));
  ASSERT_TRUE(move(x, y + 300));
  EXPECT_TRUE(RunUntil([&] { return refresh->look_in_use() == ButtonLook::kNormal; })) << "after a click";
}

TEST(FrameWindowTest, DISABLED_HoldForScreenshot) {
  Dock dock(Dock::Edge::kTop, 30);
  CKestrel_Q7Dlg frame(LoginGiving(kGameUrl));
  frame.InitDialog();
  FitsWorkArea(frame);
  test::RunFor(1000);
  const char* shot = std::getenv("QIV_SHOT");
  if (shot) test::Shell(std::string("import -window root ") + shot);
}

}  // namespace
}  // namespace qiv
