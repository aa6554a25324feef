#include "config/install_run.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qiv {
namespace {

std::mutex mutex;
std::condition_variable changed;
bool running = false;
bool let_go = false;

}  // namespace

void StartInstallWorker(std::function<void()> work, std::chrono::milliseconds start_delay) {
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (running) return;
    running = true;
    let_go = start_delay.count() <= 0;
  }
  // Detached: an exit that has waited its limit ends the process with it.
  std::thread([work = std::move(work), start_delay] {
    {
      // A page that never loads does not keep the installation from running.
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait_for(lock, start_delay, [] { return let_go; });
    }
    work();
    const std::lock_guard<std::mutex> lock(mutex);
    running = false;
    changed.notify_all();
  }).detach();
}

void LetInstallWorkerGo() {
  const std::lock_guard<std::mutex> lock(mutex);
  let_go = true;
  changed.notify_all();
}

bool AwaitInstallWorker(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex);
  let_go = true;
  changed.notify_all();
  return changed.wait_for(lock, limit, [] { return !running; });
}

}  // namespace qiv
