// The frame's commands as named actions: every command id of
// frame/frame_commands.h, from whichever button, menu or key it comes,
// activates the frame action of the same name.
#pragma once

#include <array>

#include "frame/frame_commands.h"

namespace qiv {

// The prefix the frame's actions carry on its window ("frame.close").
inline constexpr const char* kFrameActionPrefix = "frame";

struct FrameAction {
  int command;
  const char* name;
};

// Two ids may share an action: the title strip and the tray menu close and
// clean the cache alike. F5 starts a game host only when there is none, so it
// is not refresh.
inline constexpr std::array kFrameActions{
    FrameAction{kCmdClose, "close"},
    FrameAction{kCmdTrayExit, "close"},
    FrameAction{kCmdMaximise, "maximise"},
    FrameAction{kCmdRestore, "restore"},
    FrameAction{kCmdMinimise, "minimise"},
    FrameAction{kCmdFullscreen, "fullscreen"},
    FrameAction{kCmdBossKey, "boss-key"},
    FrameAction{kCmdCleanCache, "clean-cache"},
    FrameAction{kCmdTrayCleanCache, "clean-cache"},
    FrameAction{kCmdRefresh, "refresh"},
    FrameAction{kCmdServerChoice, "server-choice"},
    FrameAction{kCmdCancel, "cancel"},
    FrameAction{kCmdCacheCleaned, "cache-cleaned"},
    FrameAction{kCmdToggleVisible, "toggle-visible"},
    FrameAction{kCmdAcceleratorF5, "refresh-if-no-host"},
};

// Actions without a command id. The hotkeys differ from their buttons: the
// fullscreen key counts only while the frame is active.
inline constexpr const char* kBossHotkeyAction = "boss-hotkey";
inline constexpr const char* kFullscreenHotkeyAction = "fullscreen-hotkey";
inline constexpr const char* kTrayActivateAction = "tray-activate";
// State only, never activated: the game host's window (0 while there is
// none), and the tray icon as "(sbbsts)": its kind ("status-notifier",
// "status-icon" or "none"), whether it is added, whether a notification area
// shows it, its bus name, the X window of the status icon once embedded, and
// the tooltip it shows.
inline constexpr const char* kHostWindowAction = "host-window";
inline constexpr const char* kTrayAction = "tray";

// The action of a command id; nullptr for an unknown id.
const char* FrameActionName(int command);

}  // namespace qiv
