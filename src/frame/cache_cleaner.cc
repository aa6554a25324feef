#include "frame/cache_cleaner.h"

#include <glib.h>
#include <glibmm/main.h>

#include <chrono>
#include <memory>
#include <thread>

#include "host/host_messages.h"
#include "platform/files/clean_folder.h"
#include "platform/main_loop.h"
#include "web/web_context.h"

namespace qiv {
namespace {

// WebKit answers within moments; a bound keeps a stuck engine or host from
// leaving the overlay up for good.
constexpr auto kLauncherClearLimit = std::chrono::seconds(10);
constexpr int kHostClearLimitMs = 10000;

// One clean, handed from step to step.
struct Clean {
  WindowId host_window;
  std::string folder;
  std::function<void()> cleaned;
};

void LogLookup(const char* which, int sites_found) {
  if (sites_found > 0) {
    g_debug("*******%s:缓存大小为:%d。************", which, sites_found);
  } else {
    g_debug("*******%s:未找到缓存。************", which);
  }
}

// Last, the folder pass on a worker of its own: it may take a while.
void CleanCacheFolder(const std::shared_ptr<Clean>& clean) {
  std::thread([clean] {
    g_debug("临时文件夹路径为:%s", clean->folder.c_str());
    CleanFolder(clean->folder);
    RunOnMainLoop([clean] {
      if (clean->cleaned) clean->cleaned();
    });
  }).detach();
}

// The game host clears its own caches when asked; the folder pass waits for
// its answer.
void ClearHostCaches(const std::shared_ptr<Clean>& clean) {
  if (clean->host_window == 0) {
    CleanCacheFolder(clean);
    return;
  }
  SendWindowMessageThen(clean->host_window, kWmHostClearCaches, 0, 0, kHostClearLimitMs,
                        [clean](bool) { CleanCacheFolder(clean); });
}

// The next step follows WebKit's answer, or the limit, whichever comes first.
void ClearLauncherCaches(const std::shared_ptr<Clean>& clean) {
  // A launcher that has let its web context go keeps its cache only on
  // disk, where the folder pass finds it.
  if (!WebContext::Exists()) {
    LogLookup("第一次查找缓存", 0);
    LogLookup("第二次查找缓存", 0);
    ClearHostCaches(clean);
    return;
  }
  struct Step {
    std::shared_ptr<Clean> clean;
    sigc::connection limit;
    void Next() {
      if (!clean) return;
      limit.disconnect();
      ClearHostCaches(clean);
      clean.reset();
    }
  };
  auto step = std::make_shared<Step>(Step{clean, {}});
  step->limit = Glib::signal_timeout().connect(
      [step] {
        step->Next();
        return false;
      },
      static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(kLauncherClearLimit).count()));
  WebContext::Default().ClearCachesThen([step](bool, int sites_found) {
    // Linux has no size probe: both lookups report the one count.
    LogLookup("第一次查找缓存", sites_found);
    LogLookup("第二次查找缓存", sites_found);
    step->Next();
  });
}

}  // namespace

void StartCacheCleaner(WindowId host_window, const std::string& cache_folder, std::function<void()> cleaned) {
  ClearLauncherCaches(std::make_shared<Clean>(Clean{host_window, cache_folder, std::move(cleaned)}));
}

}  // namespace qiv
