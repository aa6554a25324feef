#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gobject_ptr.h"

namespace qiv {

// The process's one web context. It owns where the pages' website data lives:
// cookies kept in the data folder across runs (session cookies only for the
// life of the process, as browsers keep them), local storage beside them, and
// WebKit's disk cache in a folder of its own. Every web view of the process
// is made on it. Main thread only.
class WebContext {
 public:
  static WebContext& Default();

  // Chooses the folders of the process's website data, both ending in "/".
  // Only before the first Default(); afterwards it changes nothing and
  // answers false. The game host keeps its own, apart from the launcher's.
  static bool UseFolders(std::string data_folder, std::string cache_folder);

  // Lets the context go, and with it WebKit's network process, once no page
  // of the process needs it any more. Calls still waiting for WebKit's
  // answer keep it until they have had it; a Default() before then takes it
  // back. A later Default() would start anew.
  static void Release();
  // False once released, also while released calls still wait.
  static bool Exists();

  // Runs start, which must start the process's first web page, so that WebKit
  // does not load GL into this process to find the GPU: for a page drawn
  // without compositing, in a process that later needs no GL of its own (the
  // libraries stay mapped for the life of the process). The page's web
  // process is told to draw without a GPU device and without DMA-BUF buffers.
  // The environment is as before afterwards, so that processes started from
  // here later find the GPU. Only the first call does this; later ones just
  // run start.
  static void StartWithoutGpuProbe(const std::function<void()>& start);

  WebContext(const WebContext&) = delete;
  WebContext& operator=(const WebContext&) = delete;

  WebKitWebContext* context() const { return context_.get(); }
  WebKitWebsiteDataManager* data_manager() const { return data_manager_.get(); }
  WebKitCookieManager* cookie_manager() const;

  // Folder of cookies and local storage, and WebKit's cache folder; both end
  // in "/".
  const std::string& data_folder() const { return data_folder_; }
  const std::string& cache_folder() const { return cache_folder_; }

  // Gives done, once, on the main loop, the cookies the store would send to
  // url, as "name=value; name2=value2": empty when there are none, or when
  // the store has not answered within limit.
  void CookieTextThen(const std::string& url, std::function<void(std::string text)> done,
                      std::chrono::milliseconds limit = std::chrono::seconds(5));

  // Sets each "name=value" piece as a session cookie of url's host, path
  // "/", skipping a piece without a name and every piece of an address
  // without a host. done runs on the main loop once the store has answered
  // for every one, at once (before returning) when none is valid.
  void SetCookiesThen(const std::string& url, const std::vector<std::string>& pieces, std::function<void()> done);

  // Removes every cookie of the store, the kept ones on disk as well; done
  // runs on the main loop once WebKit has finished, whether or not it could.
  void ClearCookiesThen(std::function<void()> done);

  // Empties every cache WebKit keeps for pages (memory, disk, offline
  // application and script caches) and leaves cookies and other website data
  // alone. Returns at once; done runs on the main loop once WebKit has
  // finished, with whether it succeeded and how many sites had cached data
  // before (-1 when WebKit could not tell).
  void ClearCachesThen(std::function<void(bool ok, int sites_found)> done);

 private:
  WebContext();
  ~WebContext() = default;
  static WebContext*& Instance();

  // Held by each call for as long as its answer is awaited.
  std::shared_ptr<void> AwaitAnswer();
  static void AnswerArrived();
  static void DeleteIfReleased();

  std::string data_folder_;
  std::string cache_folder_;
  // The context goes first, before the manager it was made with.
  GObjectPtr<WebKitWebsiteDataManager> data_manager_;
  GObjectPtr<WebKitWebContext> context_;
  int awaited_answers_ = 0;
  bool released_ = false;
};

}  // namespace qiv
