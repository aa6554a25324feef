#include "config/install_run.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qiv {
namespace {

std::mutex mutex;
std::condition_variable ended;
bool running = false;

}  // namespace

void StartInstallWorker(std::function<void()> work) {
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (running) return;
    running = true;
  }
  // Detached: an exit that has waited its limit ends the process with it.
  std::thread([work = std::move(work)] {
    work();
    const std::lock_guard<std::mutex> lock(mutex);
    running = false;
    ended.notify_all();
  }).detach();
}

bool AwaitInstallWorker(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex);
  return ended.wait_for(lock, limit, [] { return !running; });
}

}  // namespace qiv
