#include "frame/cache_cleaner.h"

#include <glib.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "host/host_messages.h"
#include "platform/clean_folder.h"
#include "web/web_context.h"

namespace qiv {
namespace {

// WebKit answers within moments; a bound keeps a stuck engine or host from
// leaving the overlay up for good.
constexpr auto kLauncherClearLimit = std::chrono::seconds(10);
constexpr int kHostClearLimitMs = 10000;

void LogLookup(const char* which, int sites_found) {
  if (sites_found > 0) {
    g_debug("*******%s:缓存大小为:%d。************", which, sites_found);
  } else {
    g_debug("*******%s:未找到缓存。************", which);
  }
}

// WebKit lives on the main loop; the worker waits there for its answer.
void ClearLauncherCaches() {
  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> done = finished->get_future();
  auto* job = new std::shared_ptr<std::promise<void>>(finished);
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        std::unique_ptr<std::shared_ptr<std::promise<void>>> job(static_cast<std::shared_ptr<std::promise<void>>*>(data));
        // A launcher that has let its web context go keeps its cache only on
        // disk, where the folder pass finds it.
        if (!WebContext::Exists()) {
          LogLookup("第一次查找缓存", 0);
          LogLookup("第二次查找缓存", 0);
          (*job)->set_value();
          return G_SOURCE_REMOVE;
        }
        WebContext::Default().ClearCachesThen([finished = *job](bool, int sites_found) {
          // Linux has no size probe: both lookups report the one count.
          LogLookup("第一次查找缓存", sites_found);
          LogLookup("第二次查找缓存", sites_found);
          finished->set_value();
        });
        return G_SOURCE_REMOVE;
      },
      job);
  done.wait_for(kLauncherClearLimit);
}

}  // namespace

void StartCacheCleaner(WindowId host_window, const std::string& cache_folder, std::function<void()> cleaned) {
  std::thread([host_window, cache_folder, cleaned = std::move(cleaned)] {
    ClearLauncherCaches();
    if (host_window != 0) SendWindowMessage(host_window, kWmHostClearCaches, 0, 0, kHostClearLimitMs);
    g_debug("临时文件夹路径为:%s", cache_folder.c_str());
    CleanFolder(cache_folder);
    if (cleaned) cleaned();
  }).detach();
}

}  // namespace qiv
