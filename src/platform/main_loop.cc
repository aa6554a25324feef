#include "platform/main_loop.h"

#include <glib.h>

#include <future>
#include <memory>
#include <utility>

namespace qiv {

void RunOnMainLoop(std::function<void()> fn) {
  using Fn = std::function<void()>;
  // g_idle_add queues on the default context whichever thread calls it; the
  // call is never made inline, unlike g_main_context_invoke's, which runs on
  // a worker that happens to acquire the context while the loop is idle.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Fn*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Fn(std::move(fn)), [](gpointer data) { delete static_cast<Fn*>(data); });
}

bool RunOnMainLoopAndWait(std::function<void()> fn, std::chrono::milliseconds limit) {
  if (g_main_context_is_owner(g_main_context_default())) {
    fn();
    return true;
  }
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ran = done->get_future();
  RunOnMainLoop([fn = std::move(fn), done] {
    fn();
    done->set_value();
  });
  return ran.wait_for(limit) == std::future_status::ready;
}

}  // namespace qiv
