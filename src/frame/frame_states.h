#pragma once

#include <optional>

namespace qiv {

// What the frame records about its own state. zoomed is the window system's
// maximised state; maximised is the frame's own record that it is fitted to
// the work area (it survives a minimise, zoomed does too).
struct FrameFlags {
  bool zoomed = false;
  bool maximised = false;
  bool fullscreen = false;
  bool minimised_by_button = false;
};

enum class FrameEvent {
  kMaximiseButton,
  kRestoreButton,
  kDoubleClick,
  kMinimiseButton,
  kFullscreenButton,
  kFullscreenHotkey,  // only delivered while the frame is active
  kCancelCommand,     // Escape's command, also what a cancelled Alt+F4 turns into
  kBossButton,
  kBossHotkey,
  kToggleVisible,  // tray menu "hide/show"
  kTrayLeftClick,
  kSystemRestore,  // the window manager brings a minimised frame back
  kRefitTimer,
  kInitialShow,
};

enum class Geometry { kKeep, kWorkArea, kRestored, kScreen };
enum class Visibility { kKeep, kShow, kHide };

// What the window has to do for one event, in this order: visibility,
// minimise, geometry, buttons, host message, strip, activation.
struct FrameSteps {
  Visibility visibility = Visibility::kKeep;
  bool minimise = false;
  Geometry geometry = Geometry::kKeep;
  std::optional<bool> title_buttons_shown;   // all nine together
  std::optional<bool> restore_button_shown;  // true: 1002 shown, 1008 hidden
  std::optional<int> host_layout;            // WM_HOST_LAYOUT wParam
  bool invalidate_strip = false;
  bool activate = false;
  bool start_refit_timer = false;
  friend bool operator==(const FrameSteps&, const FrameSteps&) = default;
};

// Applies one event to the flags and says what the window must do. visible
// is whether the frame is shown right now. hidden_reachable is whether a
// hidden frame can be brought back: by an icon in a notification area or by
// the boss key. Without either, the boss-key button and the tray's hide item
// minimise the frame instead, so it is never lost.
FrameSteps ApplyFrameEvent(FrameFlags& flags, FrameEvent event, bool visible, bool hidden_reachable = true);

}  // namespace qiv
