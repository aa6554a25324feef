#include "login/update_run.h"

#include <mutex>
#include <thread>

#include "platform/main_loop.h"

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
      // The shared state lives until the main loop has run the report.
      RunOnMainLoop([shared] {
        std::uint64_t bytes = 0, total = 0;
        {
          std::lock_guard lock(shared->mutex);
          shared->progress_queued = false;
          bytes = shared->bytes;
          total = shared->total;
        }
        if (shared->alive && shared->running && shared->on_progress) shared->on_progress(bytes, total);
      });
    });
    RunOnMainLoop([shared] {
      shared->running = false;
      if (shared->alive && shared->on_done) shared->on_done();
    });
  }).detach();
}

UpdateRun::~UpdateRun() { shared_->alive = false; }

bool UpdateRun::running() const { return shared_->running; }

}  // namespace qiv
