// How the frame answers a game host that ended by itself.
#pragma once

#include <chrono>
#include <vector>

namespace qiv {

// Hosts that end this often within the window are failing for a reason a
// new start would only repeat; the frame then waits for the player.
inline constexpr int kHostEndsBeforeStop = 3;
inline constexpr std::chrono::seconds kHostEndWindow{60};

// Counts the ends of the game host and decides whether the frame starts
// another at once.
class HostRestarts {
 public:
  using Clock = std::chrono::steady_clock;

  // Records an end at now; true when a new host is to be started, false when
  // this is the kHostEndsBeforeStop-th end within kHostEndWindow.
  bool RestartAfterEnd(Clock::time_point now);
  // The player starts the game again: earlier ends no longer count.
  void Forget();

 private:
  std::vector<Clock::time_point> ends_;
};

}  // namespace qiv
