/*
 * Records the times of recent game-host ends to decide whether another host may start at once.
 */
#include "frame/host_restarts.h"

#include <algorithm>

namespace qiv {

bool HostRestarts::RestartAfterEnd(Clock::time_point now) {
  std::erase_if(ends_, [now](Clock::time_point end) { return now - end >= kHostEndWindow; });
  ends_.push_back(now);
  // With the limit at three, the third end inside the window makes the size 3, so this returns
  // false.
  return static_cast<int>(ends_.size()) < kHostEndsBeforeStop;
}

void HostRestarts::Forget() { ends_.clear(); }

}  // namespace qiv
