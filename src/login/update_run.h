#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "update/update_module.h"

namespace qiv {

// The self-update as the login form runs it: the whole run on a worker
// thread, so the window keeps painting while it waits for the network.
using UpdateRunner = std::function<void(const UpdateProgress& progress)>;

// One run of an UpdateRunner on its own thread. Its progress and its end
// reach the main loop; once this object is gone, they are dropped. A run that
// hands over to a new build ends the process on its thread.
class UpdateRun {
 public:
  UpdateRun(const UpdateRunner& runner, std::function<void(std::uint64_t bytes, std::uint64_t total)> on_progress,
            std::function<void()> on_done);
  ~UpdateRun();
  UpdateRun(const UpdateRun&) = delete;
  UpdateRun& operator=(const UpdateRun&) = delete;

  bool running() const;

  // What the worker and the main loop share.
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace qiv
