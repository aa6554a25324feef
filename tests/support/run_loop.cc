#include "support/run_loop.h"

#include <glib.h>

#include <chrono>

namespace qiv::test {

bool RunUntil(const std::function<bool()>& done, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // A short timer wakes the blocking iteration, so that a condition changed
  // by another process or thread is seen without spinning.
  const guint wake = g_timeout_add(
      5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool reached = done();
  while (!reached && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    reached = done();
  }
  g_source_remove(wake);
  return reached;
}

void RunFor(int ms) {
  RunUntil([] { return false; }, ms);
}

}  // namespace qiv::test
