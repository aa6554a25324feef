#pragma once

#include <functional>
#include <string>

#include "platform/x11/window_messages.h"

namespace qiv {

// Cleans the web caches and returns at once: first the launcher's caches
// (WebKit clears them), then the game host's (asked for by message when
// host_window is not 0), then the cache folder on disk, on a worker thread of
// its own. Each step waits for the one before, at most some seconds. Cookies
// stay. Runs cleaned on the main loop at the end. Main thread only.
void StartCacheCleaner(WindowId host_window, const std::string& cache_folder, std::function<void()> cleaned);

}  // namespace qiv
