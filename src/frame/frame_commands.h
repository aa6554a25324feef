// The commands the frame answers: its title-strip buttons, its tray menu and
// its own signals.
#pragma once

namespace qiv {

// Title-strip buttons, by control id.
inline constexpr int kCmdClose = 1001;
inline constexpr int kCmdRestore = 1002;
inline constexpr int kCmdMinimise = 1003;
inline constexpr int kCmdFullscreen = 1004;
inline constexpr int kCmdBossKey = 1005;
inline constexpr int kCmdServerChoice = 1007;
inline constexpr int kCmdMaximise = 1008;
inline constexpr int kCmdRefresh = 1021;
inline constexpr int kCmdCleanCache = 1030;

// Escape's command, also what a cancelled window-manager close turns into.
inline constexpr int kCmdCancel = 2;
// A cache clean has ended.
inline constexpr int kCmdCacheCleaned = 10002;
// Tray menu items.
inline constexpr int kCmdToggleVisible = 32775;
inline constexpr int kCmdTrayCleanCache = 32776;
inline constexpr int kCmdTrayExit = 32777;
// F5 that reaches the frame: it starts a game host when there is none, as
// refresh does, and does nothing otherwise.
inline constexpr int kCmdAcceleratorF5 = 32778;

}  // namespace qiv
