#pragma once

#include <array>

#include "frame/frame_commands.h"
#include "platform/rect.h"

namespace qiv {

// Height of the strip the frame draws itself at the top of its client area.
inline constexpr int kTitleStripHeight = 30;

// One button of the title strip. x is counted back from the client area's
// right edge; every button sits 3 pixels below the top. A click activates the
// frame action of its control id.
struct TitleButton {
  int control;
  int image_normal;
  int image_hover;
  int image_pressed;
  const char* tooltip;  // nullptr: none
  int offset_from_right;
  int width;
  int height;
};

inline constexpr int kTitleButtonTop = 3;

inline constexpr std::array<TitleButton, 9> kTitleButtons{{
    {kCmdClose, 207, 208, 227, nullptr, 28, 28, 26},
    {kCmdMaximise, 220, 213, 228, nullptr, 57, 28, 26},
    {kCmdRestore, 221, 217, 229, nullptr, 57, 28, 26},
    {kCmdMinimise, 209, 210, 230, nullptr, 86, 28, 26},
    {kCmdFullscreen, 224, 214, 234, "全屏/取消全屏（快捷键F11）", 172, 85, 24},
    {kCmdBossKey, 223, 215, 233, "老板键（快捷键F10）", 270, 97, 24},
    {kCmdCleanCache, 252, 253, 261, "清除缓存", 349, 85, 24},
    {kCmdRefresh, 226, 219, 236, "刷新", 428, 78, 24},
    {kCmdServerChoice, 211, 212, 231, "选择新的服务器", 488, 59, 24},
}};

// Where a button goes in a client area client_width pixels wide.
Rect TitleButtonRect(const TitleButton& button, int client_width);

// What a screen reader calls the button: its tooltip, or for the window
// buttons without one, the window action it stands for.
const char* TitleButtonName(const TitleButton& button);

// The button of a control id, or nullptr.
const TitleButton* FindTitleButton(int control);

}  // namespace qiv
