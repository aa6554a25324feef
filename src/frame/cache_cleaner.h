#pragma once

#include <functional>
#include <string>

#include "platform/window_messages.h"

namespace qiv {

// Cleans the web caches on a worker thread of its own and returns at once:
// first the launcher's caches (WebKit clears them on the main loop), then the
// game host's (asked for by message when host_window is not 0), then the
// cache folder on disk. Cookies stay. Runs cleaned on the worker at the end.
void StartCacheCleaner(WindowId host_window, const std::string& cache_folder, std::function<void()> cleaned);

}  // namespace qiv
