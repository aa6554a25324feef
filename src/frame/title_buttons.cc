#include "frame/title_buttons.h"

namespace qiv {

Rect TitleButtonRect(const TitleButton& button, int client_width) {
  return {client_width - button.offset_from_right, kTitleButtonTop, button.width, button.height};
}

const TitleButton* FindTitleButton(int control) {
  for (const auto& button : kTitleButtons) {
    if (button.control == control) return &button;
  }
  return nullptr;
}

}  // namespace qiv
