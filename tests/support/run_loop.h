#pragma once

#include <functional>

namespace qiv::test {

// Runs the main loop until done() holds or the time is up; gives done().
bool RunUntil(const std::function<bool()>& done, int timeout_ms = 5000);

// Runs the main loop for a while, for things that must not happen.
void RunFor(int ms);

}  // namespace qiv::test
