/*
 * Places title strip buttons by their offset from the right edge, and looks buttons up by control
 * id, taking the first match in table order.
 */
#include "frame/title_buttons.h"

namespace qiv {

Rect TitleButtonRect(const TitleButton& button, int client_width) {
  // For a client area 1000 wide, the close button's rectangle is {972, 3, 28, 26}.
  return {client_width - button.offset_from_right, kTitleButtonTop, button.width, button.height};
}

const TitleButton* FindTitleButton(int control) {
  for (const auto& button : kTitleButtons) {
    if (button.control == control) return &button;
  }
  return nullptr;
}

const char* TitleButtonName(const TitleButton& button) {
  if (button.tooltip) return button.tooltip;
  switch (button.control) {
    case kCmdClose:
      return "关闭";
    case kCmdMaximise:
      return "最大化";
    case kCmdRestore:
      return "还原";
    case kCmdMinimise:
      return "最小化";
    default:
      return "";
  }
}

}  // namespace qiv
