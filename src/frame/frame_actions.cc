/*
 * Scans kFrameActions in order, and the first entry with the command wins.
 */
#include "frame/frame_actions.h"

namespace qiv {

const char* FrameActionName(int command) {
  for (const auto& action : kFrameActions) {
    if (action.command == command) return action.name;
  }
  return nullptr;
}

}  // namespace qiv
