#include "login/update_run.h"

#include <glib.h>

#include <mutex>
#include <thread>

namespace qiv {

struct UpdateRun::Shared {
  std::mutex mutex;
  bool alive = true;  // main thread only
  bool running = true;
  bool progress_queued = false;
  std::uint64_t bytes = 0;
  std::uint64_t total = 0;
  std::function<void(std::uint64_t, std::uint64_t)> on_progress;
  std::function<void()> on_done;
};

namespace {

using SharedPtr = std::shared_ptr<UpdateRun::Shared>;

// Runs fn on the main loop with the shared state kept alive until then.
template <typename Fn>
void OnMainLoop(const SharedPtr& shared, Fn fn) {
  struct Call {
    SharedPtr shared;
    Fn fn;
  };
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* call = static_cast<Call*>(data);
        call->fn(*call->shared);
        return G_SOURCE_REMOVE;
      },
      new Call{shared, std::move(fn)}, [](gpointer data) { delete static_cast<Call*>(data); });
}

}  // namespace

UpdateRun::UpdateRun(const UpdateRunner& runner, std::function<void(std::uint64_t, std::uint64_t)> on_progress,
                     std::function<void()> on_done)
    : shared_(std::make_shared<Shared>()) {
  shared_->on_progress = std::move(on_progress);
  shared_->on_done = std::move(on_done);
  std::thread([runner, shared = shared_] {
    // Reports are folded: the main loop sees the latest figures, at most one
    // pending report at a time however fast the blocks arrive.
    runner([&shared](std::uint64_t bytes, std::uint64_t total) {
      std::lock_guard lock(shared->mutex);
      shared->bytes = bytes;
      shared->total = total;
      if (shared->progress_queued) return;
      shared->progress_queued = true;
      OnMainLoop(shared, [](Shared& s) {
        std::uint64_t bytes = 0, total = 0;
        {
          std::lock_guard lock(s.mutex);
          s.progress_queued = false;
          bytes = s.bytes;
          total = s.total;
        }
        if (s.alive && s.running && s.on_progress) s.on_progress(bytes, total);
      });
    });
    OnMainLoop(shared, [](Shared& s) {
      s.running = false;
      if (s.alive && s.on_done) s.on_done();
    });
  }).detach();
}

UpdateRun::~UpdateRun() { shared_->alive = false; }

bool UpdateRun::running() const { return shared_->running; }

}  // namespace qiv
