/*
 * Tests the frame's window-free logic as pure functions. It covers where title buttons sit, which
 * action each command maps to, and how maximised, restored and fullscreen rectangles come from the
 * monitor and work area, including device-to-logical scaling. It also checks how ApplyFrameEvent
 * turns a flag set and an event into new flags plus a FrameSteps list of geometry, visibility and
 * layout steps, and how HostRestarts limits restarts after repeated ends. Each test builds its own
 * inputs, so no state is shared between them.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "frame/frame_actions.h"
#include "frame/frame_states.h"
#include "frame/host_restarts.h"
#include "frame/placement.h"
#include "frame/title_buttons.h"

namespace qiv {
namespace {

// Buttons are anchored to the right edge: at frame width 1366, control 1001 starts at 1338 and is
// 28 wide, ending exactly at 1366.
TEST(TitleButtonsTest, PlacedFromTheRightEdge) {
  struct Case {
    int control;
    int left_at_1366;
    // Each row gives the expected left edge at width 1366 and the width, which does not depend on
    // frame width.
    int width;
  } cases[] = {
      {1001, 1338, 28}, {1008, 1309, 28}, {1002, 1309, 28}, {1003, 1280, 28}, {1004, 1194, 85},
      {1005, 1096, 97}, {1030, 1017, 85}, {1021, 938, 78},  {1007, 878, 59},
  };
  for (const auto& c : cases) {
    const TitleButton* button = FindTitleButton(c.control);
    ASSERT_NE(button, nullptr) << c.control;
    // The rectangle is asked for with the frame width, and every button sits at y 3.
    const Rect rect = TitleButtonRect(*button, 1366);
    EXPECT_EQ(rect.x, c.left_at_1366) << c.control;
    EXPECT_EQ(rect.y, 3) << c.control;
    EXPECT_EQ(rect.width, c.width) << c.control;
    // Narrowing the frame by 366 moves every button left by 366, so x is the frame width minus a
    // fixed offset. For 1001 that is 1000 - 28 = 972.
    EXPECT_EQ(TitleButtonRect(*button, 1000).x, c.left_at_1366 - 366) << c.control;
  }
  // Command ids with no title button give nullptr, which callers must check before dereferencing.
  EXPECT_EQ(FindTitleButton(1017), nullptr);
  EXPECT_EQ(FindTitleButton(1011), nullptr);
}

// Every command reaches its action by this one table, whichever button, menu
// item or key sends it; the close and clean-cache commands of the title strip
// and the tray share one each.
TEST(FrameActionsTest, EveryCommandAndTitleButtonHasItsAction) {
  // Several commands may share one action name, as close and tray-exit do; the table only maps ids
  // to names.
  struct Case {
    int command;
    const char* action;
  } cases[] = {
      {kCmdClose, "close"},
      {kCmdTrayExit, "close"},
      {kCmdMaximise, "maximise"},
      {kCmdRestore, "restore"},
      {kCmdMinimise, "minimise"},
      {kCmdFullscreen, "fullscreen"},
      {kCmdBossKey, "boss-key"},
      {kCmdCleanCache, "clean-cache"},
      {kCmdTrayCleanCache, "clean-cache"},
      {kCmdRefresh, "refresh"},
      {kCmdServerChoice, "server-choice"},
      {kCmdCancel, "cancel"},
      {kCmdCacheCleaned, "cache-cleaned"},
      {kCmdToggleVisible, "toggle-visible"},
      {kCmdAcceleratorF5, "refresh-if-no-host"},
  };
  // Names are wrapped in std::string because EXPECT_EQ on two const char* compares pointers, not
  // text.
  for (const auto& c : cases) {
    const char* name = FrameActionName(c.command);
    ASSERT_NE(name, nullptr) << c.command;
    EXPECT_EQ(std::string(name), c.action) << c.command;
  }
  // Each title button stands for an action of its own.
  std::vector<std::string> button_actions;
  // Each pair of buttons is compared, so a second button mapped to an action already seen fails on
  // that button's control id.
  for (const TitleButton& button : kTitleButtons) {
    const char* name = FrameActionName(button.control);
    ASSERT_NE(name, nullptr) << button.control;
    for (const std::string& seen : button_actions) EXPECT_NE(seen, name) << button.control;
    button_actions.emplace_back(name);
  }
  // Zero, negative and unlisted ids, including ids near the button range such as 1006 and 1017,
  // all map to no action.
  for (const int unknown : {0, 1006, 1017, 32779, -1}) EXPECT_EQ(FrameActionName(unknown), nullptr) << unknown;
}

// Whichever edge a panel takes, a work area lying inside the monitor comes back unchanged and,
// with no border, fills the maximised frame.
TEST(PlacementTest, MaximisedFillsTheWorkAreaWhereverThePanelIs) {
  const Rect monitor{0, 0, 1366, 768};
  struct Case {
    Rect desktop_work_area;
    Rect placed;
  } cases[] = {
      {{0, 30, 1366, 738}, {0, 30, 1366, 738}},    // panel at the top
      {{30, 0, 1336, 768}, {30, 0, 1336, 768}},    // at the left
      {{0, 0, 1366, 728}, {0, 0, 1366, 728}},      // at the bottom
      {{0, 0, 1300, 768}, {0, 0, 1300, 768}},      // at the right
      {{30, 30, 1336, 738}, {30, 30, 1336, 738}},  // two panels
  };
  for (const auto& c : cases) {
    const Rect area = MonitorWorkArea(monitor, c.desktop_work_area);
    // The empty braces are zero frame extents, so FitToWorkArea has nothing to subtract.
    EXPECT_EQ(FitToWorkArea(area, {}), c.placed);
  }
  // A window manager's border stays inside the work area.
  EXPECT_EQ(FitToWorkArea({0, 30, 1366, 738}, {1, 1, 1, 1}), (Rect{0, 30, 1364, 736}));
}

// MonitorWorkArea intersects the desktop work area with the monitor. Spanning x 0..2390 and y
// 30..768 against the second monitor at x 1366..2390 leaves {1366, 30, 1024, 738}.
TEST(PlacementTest, WorkAreaIsCutToTheMonitor) {
  const Rect second{1366, 0, 1024, 768};
  // A desktop-wide work area spanning two monitors, panel at the top.
  EXPECT_EQ(MonitorWorkArea(second, Rect{0, 30, 2390, 738}), (Rect{1366, 30, 1024, 738}));
  // A work area that does not overlap this monitor falls back to the whole monitor rather than an
  // empty rectangle.
  EXPECT_EQ(MonitorWorkArea(second, Rect{0, 0, 1366, 768}), second);  // misses it
  // With no work area reported at all, the monitor is used too.
  EXPECT_EQ(MonitorWorkArea(second, std::nullopt), second);
}

// The window manager's work area and borders come in device pixels; at scale
// 2 the logical rectangle stays inside them, also for odd numbers.
TEST(PlacementTest, DevicePixelsBecomeLogicalOnesInsideThem) {
  // Device rectangles are divided by the scale, rounding the left and top edges up and the right
  // and bottom edges down.
  struct Case {
    Rect device;
    int scale;
    Rect logical;
  } cases[] = {
      {{0, 56, 2732, 1480}, 2, {0, 28, 1366, 740}},    // a 56-px panel at the top
      {{0, 0, 2732, 1480}, 2, {0, 0, 1366, 740}},      // at the bottom
      {{57, 31, 2675, 1505}, 2, {29, 16, 1337, 752}},  // odd edges move inwards
      {{0, 30, 1366, 738}, 1, {0, 30, 1366, 738}},     // scale 1 changes nothing
      {{-3, 0, 7, 4}, 2, {-1, 0, 3, 2}},
  };
  // For {57, 31, 2675, 1505} at scale 2, the left edge becomes ceil(28.5) = 29 and the right edge
  // 2732 / 2 = 1366, so the width is 1337. Negative edges round the same way: -3 becomes -1, not
  // -2.
  for (const auto& c : cases) EXPECT_EQ(ToLogical(c.device, c.scale), c.logical) << c.scale;
  // Halved border extents round up, so 1 stays 1 and 3 becomes 2, never thinner than the device
  // border.
  const FrameExtents border = ToLogical(FrameExtents{1, 2, 3, 4}, 2);
  EXPECT_EQ((std::array{border.left, border.right, border.top, border.bottom}), (std::array{1, 1, 2, 2}));
  // Maximised at scale 2 with the panel: the logical work area, not the screen.
  const Rect monitor{0, 0, 1366, 768};
  // The full chain runs scale first, then cut to the monitor, then fit, which yields the logical
  // work area below a 28-px panel.
  EXPECT_EQ(FitToWorkArea(MonitorWorkArea(monitor, ToLogical(Rect{0, 56, 2732, 1480}, 2)), {}),
            (Rect{0, 28, 1366, 740}));
}

// The restored frame is 1000x700 centred in the work area: (1366 - 1000) / 2 = 183 and 30 + (738 -
// 700) / 2 = 49. When the area is smaller, the size is kept and the frame is pinned to the area's
// origin instead of going negative.
TEST(PlacementTest, RestoredIsCentredAndFullscreenIsTheScreen) {
  EXPECT_EQ(CentredPlacement({0, 0, 1366, 768}, {}), (Rect{183, 34, 1000, 700}));
  EXPECT_EQ(CentredPlacement({0, 30, 1366, 738}, {}), (Rect{183, 49, 1000, 700}));
  EXPECT_EQ(CentredPlacement({30, 0, 1336, 768}, {}), (Rect{198, 34, 1000, 700}));
  EXPECT_EQ(CentredPlacement({0, 0, 800, 600}, {}), (Rect{0, 0, 1000, 700}));
  // Fullscreen is the monitor rectangle as given, offset included for a second monitor.
  EXPECT_EQ(ScreenPlacement({0, 0, 1366, 768}), (Rect{0, 0, 1366, 768}));
  EXPECT_EQ(ScreenPlacement({1366, 0, 1024, 768}), (Rect{1366, 0, 1024, 768}));
}

// Argument order matches FrameFlags: zoomed, maximised, fullscreen, then minimised-by-button.
FrameFlags Flags(bool zoomed, bool maximised, bool fullscreen, bool minimised_by_button) {
  return {zoomed, maximised, fullscreen, minimised_by_button};
}

// Each row applies one event to a starting flag set and checks both the resulting flags and every
// step returned.
TEST(FrameStatesTest, Transitions) {
  constexpr auto kMax = Geometry::kWorkArea;
  constexpr auto kRes = Geometry::kRestored;
  constexpr auto kScr = Geometry::kScreen;
  // kKeep means the event leaves the frame's rectangle alone.
  constexpr auto kKeep = Geometry::kKeep;
  const FrameFlags maximised = Flags(true, true, false, false);
  const FrameFlags restored = Flags(false, false, false, false);
  const FrameFlags full_from_max = Flags(true, true, true, false);
  const FrameFlags full_from_restored = Flags(true, false, true, false);
  const FrameFlags minimised_max = Flags(true, true, false, true);
  const FrameFlags minimised_res = Flags(false, false, false, true);
  struct Case {
    const char* what;
    FrameFlags before;
    FrameEvent event;
    // Whether the frame is visible when the event arrives; boss key and tray toggle choose hide or
    // show from it.
    bool visible;
    FrameFlags after;
    Geometry geometry;
    Visibility visibility;
    // 0 goes with work-area and restored geometry, 1 with screen geometry; empty means no layout
    // change is sent.
    std::optional<int> host_layout;
    // The restore button is shown only for a maximised result, and empty means unchanged.
    std::optional<bool> restore_shown;
    // Title buttons are hidden on entering fullscreen and shown on leaving it; leaving always
    // lands maximised, even if fullscreen began from restored.
    std::optional<bool> buttons_shown;
    // Only the boss key after a button minimise and a tray click ask for activation.
    bool activate;
  } cases[] = {
      // One case a row, as a table.
      // clang-format off
      {"first show", FrameFlags{}, FrameEvent::kInitialShow, false, maximised, kMax, Visibility::kShow, 0, true, {}, false},
      {"restore button", maximised, FrameEvent::kRestoreButton, true, restored, kRes, Visibility::kKeep, 0, false, {}, false},
      {"maximise button", restored, FrameEvent::kMaximiseButton, true, maximised, kMax, Visibility::kKeep, 0, true, {}, false},
      {"double-click maximised", maximised, FrameEvent::kDoubleClick, true, restored, kRes, Visibility::kKeep, 0, false, {}, false},
      {"double-click restored", restored, FrameEvent::kDoubleClick, true, maximised, kMax, Visibility::kKeep, 0, true, {}, false},
      {"double-click fullscreen", full_from_max, FrameEvent::kDoubleClick, true, full_from_max, kKeep, Visibility::kKeep, {}, {}, {}, false},
      {"fullscreen button", maximised, FrameEvent::kFullscreenButton, true, full_from_max, kScr, Visibility::kKeep, 1, {}, false, false},
      {"fullscreen key restored", restored, FrameEvent::kFullscreenHotkey, true, full_from_restored, kScr, Visibility::kKeep, 1, {}, false, false},
      {"fullscreen key leaves", full_from_restored, FrameEvent::kFullscreenHotkey, true, maximised, kMax, Visibility::kKeep, 0, true, true, false},
      {"escape leaves", full_from_max, FrameEvent::kCancelCommand, true, maximised, kMax, Visibility::kKeep, 0, true, true, false},
      {"escape otherwise", restored, FrameEvent::kCancelCommand, true, restored, kKeep, Visibility::kKeep, {}, {}, {}, false},
      {"minimise button", maximised, FrameEvent::kMinimiseButton, true, minimised_max, kKeep, Visibility::kKeep, {}, {}, {}, false},
      {"boss after minimise, maximised", minimised_max, FrameEvent::kBossHotkey, true, maximised, kMax, Visibility::kShow, 0, true, {}, true},
      {"boss after minimise, restored", minimised_res, FrameEvent::kBossHotkey, true, restored, kRes, Visibility::kShow, 0, false, {}, true},
      {"boss key hides", maximised, FrameEvent::kBossHotkey, true, maximised, kKeep, Visibility::kHide, {}, {}, {}, false},
      {"boss key shows", maximised, FrameEvent::kBossHotkey, false, maximised, kKeep, Visibility::kShow, {}, {}, {}, false},
      {"boss button", restored, FrameEvent::kBossButton, true, restored, kKeep, Visibility::kHide, {}, {}, {}, false},
      {"tray toggle shows", restored, FrameEvent::kToggleVisible, false, restored, kKeep, Visibility::kShow, {}, {}, {}, false},
      {"tray toggle hides", restored, FrameEvent::kToggleVisible, true, restored, kKeep, Visibility::kHide, {}, {}, {}, false},
      {"tray click", full_from_max, FrameEvent::kTrayLeftClick, false, full_from_max, kKeep, Visibility::kShow, {}, {}, {}, true},
      {"refit timer", maximised, FrameEvent::kRefitTimer, true, maximised, kMax, Visibility::kKeep, 0, {}, {}, false},
      {"refit timer fullscreen", full_from_max, FrameEvent::kRefitTimer, true, full_from_max, kScr, Visibility::kKeep, 1, {}, {}, false},
      {"refit timer restored", restored, FrameEvent::kRefitTimer, true, restored, kKeep, Visibility::kKeep, {}, {}, {}, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    // ApplyFrameEvent changes the flags in place, so each row works on its own copy of the
    // starting flags.
    FrameFlags flags = c.before;
    const FrameSteps steps = ApplyFrameEvent(flags, c.event, c.visible);
    EXPECT_EQ(flags.zoomed, c.after.zoomed) << c.what;
    EXPECT_EQ(flags.maximised, c.after.maximised) << c.what;
    EXPECT_EQ(flags.fullscreen, c.after.fullscreen) << c.what;
    EXPECT_EQ(flags.minimised_by_button, c.after.minimised_by_button) << c.what;
    EXPECT_EQ(steps.geometry, c.geometry) << c.what;
    EXPECT_EQ(steps.visibility, c.visibility) << c.what;
    EXPECT_EQ(steps.host_layout, c.host_layout) << c.what;
    EXPECT_EQ(steps.restore_button_shown, c.restore_shown) << c.what;
    EXPECT_EQ(steps.title_buttons_shown, c.buttons_shown) << c.what;
    EXPECT_EQ(steps.activate, c.activate) << c.what;
  }
}

TEST(FrameStatesTest, MinimiseFlagIsKeptOrClearedAsEachPathSays) {
  // The double-click restore leaves the flag alone; the restore button clears it.
  FrameFlags flags = Flags(true, true, false, true);
  // The double-click restores, yet minimised_by_button survives it.
  ApplyFrameEvent(flags, FrameEvent::kDoubleClick, true);
  EXPECT_TRUE(flags.minimised_by_button);
  ApplyFrameEvent(flags, FrameEvent::kMaximiseButton, true);
  EXPECT_FALSE(flags.minimised_by_button);
  // The fullscreen hotkey does not touch it, the button does.
  flags.minimised_by_button = true;
  ApplyFrameEvent(flags, FrameEvent::kFullscreenHotkey, true);
  EXPECT_TRUE(flags.minimised_by_button);
  // This starts from a restored frame still marked as button-minimised.
  flags = Flags(false, false, false, true);
  ApplyFrameEvent(flags, FrameEvent::kFullscreenButton, true);
  EXPECT_FALSE(flags.minimised_by_button);
}

// The fourth argument says whether anything can bring a hidden frame back. When it is false, a
// hide is replaced by keeping visibility and minimising. Showing is never affected, and the
// three-argument calls in Transitions behave as if it were true.
TEST(FrameStatesTest, WithNothingToBringItBackHidingMinimises) {
  struct Case {
    const char* what;
    FrameEvent event;
    bool visible;
    bool reachable;
    Visibility visibility;
    bool minimise;
  } cases[] = {
      {"boss button, reachable", FrameEvent::kBossButton, true, true, Visibility::kHide, false},
      {"boss button, nothing", FrameEvent::kBossButton, true, false, Visibility::kKeep, true},
      {"tray hide, reachable", FrameEvent::kToggleVisible, true, true, Visibility::kHide, false},
      {"tray hide, nothing", FrameEvent::kToggleVisible, true, false, Visibility::kKeep, true},
      {"tray show, nothing", FrameEvent::kToggleVisible, false, false, Visibility::kShow, false},
      {"boss key, reachable", FrameEvent::kBossHotkey, true, true, Visibility::kHide, false},
      // A key that fired once need not fire again (a grab on a Wayland session).
      {"boss key, nothing", FrameEvent::kBossHotkey, true, false, Visibility::kKeep, true},
      {"boss key, hidden", FrameEvent::kBossHotkey, false, false, Visibility::kShow, false},
  };
  for (const auto& c : cases) {
    FrameFlags flags = Flags(true, true, false, false);
    // Flags start maximised and not button-minimised; this event set must never set that flag.
    const FrameSteps steps = ApplyFrameEvent(flags, c.event, c.visible, c.reachable);
    EXPECT_EQ(steps.visibility, c.visibility) << c.what;
    EXPECT_EQ(steps.minimise, c.minimise) << c.what;
    // Not the minimise button: the boss key keeps its meaning of "hide".
    EXPECT_FALSE(flags.minimised_by_button) << c.what;
  }
}

// An end is refused a restart when it is the third within less than a minute. Ends at 0, 30 s and
// 59.999 s stop, while 0, 30 s and 60 s do not.
TEST(HostRestartsTest, ThreeEndsWithinAMinuteStopTheRestarts) {
  using namespace std::chrono_literals;
  // Times are built from the clock's epoch rather than now, so every case is exact.
  const auto t0 = HostRestarts::Clock::time_point{} + 1h;
  struct Case {
    const char* what;
    std::vector<std::chrono::milliseconds> ends;  // after t0
    std::vector<bool> restarts;
  } cases[] = {
      {"one end", {0ms}, {true}},
      {"three quick ends", {0ms, 100ms, 200ms}, {true, true, false}},
      {"third just inside the minute", {0ms, 30s, 59999ms}, {true, true, false}},
      {"first end a minute old", {0ms, 30s, 60s}, {true, true, true}},
      {"spread out", {0ms, 50s, 100s, 150s, 200s}, {true, true, true, true, true}},
      {"a fourth after the stop", {0ms, 1s, 2s, 3s}, {true, true, false, false}},
  };
  for (const auto& c : cases) {
    // A fresh object per case keeps ends from one row out of the next.
    HostRestarts restarts;
    std::vector<bool> got;
    // Each end is reported in order, and the returned decision is collected for comparison.
    for (const auto end : c.ends) got.push_back(restarts.RestartAfterEnd(t0 + end));
    EXPECT_EQ(got, c.restarts) << c.what;
  }

  // The player's own start forgets the earlier ends.
  HostRestarts restarts;
  EXPECT_TRUE(restarts.RestartAfterEnd(t0));
  EXPECT_TRUE(restarts.RestartAfterEnd(t0 + 1s));
  EXPECT_FALSE(restarts.RestartAfterEnd(t0 + 2s));
  // Forget drops the recorded ends, so the count of three starts again from the next end.
  restarts.Forget();
  EXPECT_TRUE(restarts.RestartAfterEnd(t0 + 3s));
  EXPECT_TRUE(restarts.RestartAfterEnd(t0 + 4s));
  EXPECT_FALSE(restarts.RestartAfterEnd(t0 + 5s));
}

// A system restore asks for the refit timer when the frame is zoomed and maximised, but not when
// it is restored.
TEST(FrameStatesTest, SystemRestoreRefitsOnlyAFittedFrame) {
  FrameFlags flags = Flags(true, true, false, false);
  EXPECT_TRUE(ApplyFrameEvent(flags, FrameEvent::kSystemRestore, true).start_refit_timer);
  flags = Flags(false, false, false, false);
  EXPECT_FALSE(ApplyFrameEvent(flags, FrameEvent::kSystemRestore, true).start_refit_timer);
}

}  // namespace
}  // namespace qiv
