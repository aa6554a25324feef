/*
 * Holds the single web context of the process and the website data around it. Default makes the
 * context on first use from the folders set by UseFolders, and from then on the folders can no
 * longer change. Each cookie or cache call takes a token from AwaitAnswer and keeps it until
 * WebKit's answer has been handled. Release marks the context as let go, but it is deleted only
 * when it is released and no tokens are left; a Default call before then keeps it.
 */
#include "web/web_context.h"

#include <glibmm/main.h>
#include <libsoup/soup.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/debug_log.h"
#include "platform/main_loop.h"

namespace qiv {
namespace {

// in_use turns true once Default has made a context, which locks the folders against later
// UseFolders calls.
struct Folders {
  std::string data;
  std::string cache;
  bool in_use = false;
};

// A function-local static, so UseFolders can store folders before any context exists and the
// constructor reads the same copy.
Folders& ChosenFolders() {
  static Folders folders;
  return folders;
}

// Each role chooses its folders before its first page; a context made
// without them is the caller's fault, and said so.
const Folders& FoldersInUse() {
  const Folders& folders = ChosenFolders();
  if (folders.data.empty() || folders.cache.empty()) g_critical("web context made before its folders were chosen");
  return folders;
}

}  // namespace

// The slot that holds the one context: null before the first Default and again after
// DeleteIfReleased has deleted it.
WebContext*& WebContext::Instance() {
  static WebContext* instance = nullptr;
  return instance;
}

// Clearing released_ here lets a Default call that comes after Release, while answers are still
// awaited, take the same context back so it is not deleted.
WebContext& WebContext::Default() {
  WebContext*& instance = Instance();
  if (!instance) {
    ChosenFolders().in_use = true;
    instance = new WebContext();
  }
  instance->released_ = false;
  return *instance;
}

// A context that is released but still waiting for answers counts as gone, even though its object
// still exists.
bool WebContext::Exists() { return Instance() != nullptr && !Instance()->released_; }

// Does nothing when no context was made; otherwise it may delete the context at once if no answer
// is awaited.
void WebContext::Release() {
  if (WebContext* instance = Instance()) {
    instance->released_ = true;
    DeleteIfReleased();
  }
}

// Deletes only when all three hold: a context exists, it was released, and its awaited count is
// zero; otherwise the last answer calls this again.
void WebContext::DeleteIfReleased() {
  WebContext*& instance = Instance();
  if (!instance || !instance->released_ || instance->awaited_answers_ > 0) return;
  delete instance;
  instance = nullptr;
}

// The shared_ptr holds no object, only a deleter; that deleter runs once when the last copy of the
// token is dropped, which ends the wait.
std::shared_ptr<void> WebContext::AwaitAnswer() {
  ++awaited_answers_;
  return std::shared_ptr<void>(nullptr, [](void*) { AnswerArrived(); });
}

void WebContext::AnswerArrived() {
  // Each token that ends lowers the count; only the one that brings it to zero goes on toward
  // deletion.
  if (--Instance()->awaited_answers_ > 0) return;
  // Not from inside WebKit's callback: the call still holds WebKit's objects
  // until the callback has returned.
  RunOnMainLoop(&WebContext::DeleteIfReleased);
}

// Once a context has been made this leaves the stored folders as they are, so the context always
// keeps the folders it was built with.
bool WebContext::UseFolders(std::string data_folder, std::string cache_folder) {
  Folders& folders = ChosenFolders();
  if (folders.in_use) return false;
  folders.data = std::move(data_folder);
  folders.cache = std::move(cache_folder);
  return true;
}

// FoldersInUse reports folders that were never chosen but still returns them, so a context can be
// built with empty paths.
WebContext::WebContext() : data_folder_(FoldersInUse().data), cache_folder_(ChosenFolders().cache) {
  data_manager_ = AdoptRef(webkit_website_data_manager_new("base-data-directory", data_folder_.c_str(),
                                                           "base-cache-directory", cache_folder_.c_str(), nullptr));
  context_ = AdoptRef(webkit_web_context_new_with_website_data_manager(data_manager_.get()));
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
  WebKitCookieManager* cookies = cookie_manager();
  // This relies on the folder ending in "/": for example, "/d/" gives "/d/cookies.sqlite".
  const std::string cookie_file = data_folder_ + "cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(cookies, cookie_file.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
}

void WebContext::StartWithoutGpuProbe(const std::function<void()>& start) {
  // WebKit reads these once per process, when it starts its first web
  // process; naming a render device spares it the EGL display it would open
  // to ask for one (Mesa with its compiler, some 10 MB of dirty pages).
  static bool started = false;
  // The flag makes the environment change happen only once; every later call just runs start.
  if (started) {
    start();
    return;
  }
  started = true;
  struct Variable {
    const char* name;
    const char* value;
    std::optional<std::string> before;
  };
  Variable variables[] = {{"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null", {}},
                          {"WEBKIT_DISABLE_DMABUF_RENDERER", "1", {}}};
  // A variable that was already set keeps its value and is recorded in before, so the loop after
  // start leaves it alone; only the variables set here are unset again.
  for (Variable& variable : variables) {
    if (const char* before = g_getenv(variable.name))
      variable.before = before;
    else
      g_setenv(variable.name, variable.value, TRUE);
  }
  start();
  for (const Variable& variable : variables) {
    if (!variable.before) g_unsetenv(variable.name);
  }
}

WebKitCookieManager* WebContext::cookie_manager() const {
  return webkit_website_data_manager_get_cookie_manager(data_manager_.get());
}

void WebContext::CookieTextThen(const std::string& url, std::function<void(std::string)> done,
                                std::chrono::milliseconds limit) {
  // Shared by WebKit's answer and the limit; whichever comes first gives the text.
  struct Reading {
    std::shared_ptr<void> awaited;
    std::function<void(std::string)> done;
    sigc::connection limit;

    // Timer and answer can both call this; the empty check makes the second call do nothing, and
    // moving done out first means a nested call also finds it empty.
    void Finish(std::string text) {
      if (!done) return;
      limit.disconnect();
      const auto give = std::move(done);
      done = nullptr;
      give(std::move(text));
      // The token is dropped only after done has run, so the context outlives the callback.
      awaited.reset();
    }
  };
  // Timer and answer share one Reading; the copy given to WebKit keeps it alive even after the
  // timer has finished.
  auto reading = std::make_shared<Reading>(Reading{AwaitAnswer(), std::move(done), {}});
  reading->limit = Glib::signal_timeout().connect(
      [reading] {
        reading->Finish(std::string());
        // Returning false stops the timer after its first firing.
        return false;
      },
      static_cast<unsigned>(limit.count()));
  webkit_cookie_manager_get_cookies(
      cookie_manager(), url.c_str(), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes over the heap copy of the shared pointer that was passed as user data, so it is
        // freed when the callback returns.
        const std::unique_ptr<std::shared_ptr<Reading>> reading(static_cast<std::shared_ptr<Reading>*>(data));
        GError* error = nullptr;
        g_autolist(SoupCookie) cookies =
            webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
        DebugFailure("reading the session's cookies", error);
        std::string text;
        // Joins the cookies in store order; for example, cookies a=1 and b=2 give "a=1; b=2", and
        // no cookies give an empty string.
        for (GList* item = cookies; item; item = item->next) {
          auto* cookie = static_cast<SoupCookie*>(item->data);
          if (!text.empty()) text += "; ";
          text += soup_cookie_get_name(cookie);
          text += "=";
          text += soup_cookie_get_value(cookie);
        }
        (*reading)->Finish(std::move(text));
      },
      new std::shared_ptr<Reading>(reading));
}

namespace {

// A session cookie of url's host, path "/", from one "name=value" piece;
// null for a piece without a name or an address without a host.
SoupCookie* SessionCookie(const std::string& url, const std::string& piece) {
  const std::size_t eq = piece.find('=');
  // Without "=" or with "=" at the start the piece has no name: "=x" gives null, while "a=" gives
  // cookie a with an empty value.
  if (eq == std::string::npos || eq == 0) return nullptr;
  g_autoptr(GUri) uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return nullptr;
  const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  if (host.empty()) return nullptr;
  // A max-age of -1 makes libsoup treat it as a session cookie.
  return soup_cookie_new(piece.substr(0, eq).c_str(), piece.substr(eq + 1).c_str(), host.c_str(), "/", -1);
}

}  // namespace

void WebContext::SetCookiesThen(const std::string& url, const std::vector<std::string>& pieces,
                                std::function<void()> done) {
  // Shared by the calls in flight; done runs when the last one has answered.
  struct Batch {
    // The extra 1 keeps done from running while the loop is still starting calls; the Answered
    // call after the loop removes it. For example, two valid pieces raise left to 3, the final
    // call lowers it to 2, and the two answers bring it to 0.
    int left = 1;
    std::function<void()> done;
    std::shared_ptr<void> awaited;
    void Answered() {
      if (--left > 0) return;
      if (done) done();
      awaited.reset();
    }
  };
  auto batch = std::make_shared<Batch>();
  batch->done = std::move(done);
  for (const std::string& piece : pieces) {
    g_autoptr(SoupCookie) cookie = SessionCookie(url, piece);
    if (!cookie) continue;
    // A token is taken only when at least one cookie is sent, so a batch with no valid piece never
    // waits on the context.
    if (!batch->awaited) batch->awaited = AwaitAnswer();
    ++batch->left;
    webkit_cookie_manager_add_cookie(
        cookie_manager(), cookie, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::shared_ptr<Batch>> held(static_cast<std::shared_ptr<Batch>*>(data));
          GError* error = nullptr;
          webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
          DebugFailure("adding a cookie", error);
          (*held)->Answered();
        },
        new std::shared_ptr<Batch>(batch));
  }
  // With no valid piece, left goes from 1 to 0 here, so done runs before the function returns.
  batch->Answered();
}

void WebContext::ClearCookiesThen(std::function<void()> done) {
  struct Clearing {
    std::shared_ptr<void> awaited;
    std::function<void()> done;
  };
  webkit_website_data_manager_clear(
      data_manager_.get(), WEBKIT_WEBSITE_DATA_COOKIES, 0, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes over the heap Clearing; its token ends when the callback returns, after done has
        // run.
        const std::unique_ptr<Clearing> clearing(static_cast<Clearing*>(data));
        GError* error = nullptr;
        webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
        DebugFailure("clearing cookies", error);
        if (clearing->done) clearing->done();
      },
      new Clearing{AwaitAnswer(), std::move(done)});
}

void WebContext::ClearCachesThen(std::function<void(bool ok, int sites_found)> done) {
  constexpr auto kCaches = static_cast<WebKitWebsiteDataTypes>(
      WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE |
      WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE | WEBKIT_WEBSITE_DATA_DOM_CACHE);
  struct Job {
    std::shared_ptr<void> awaited;
    std::function<void(bool, int)> done;
    int sites_found = -1;
  };
  // The records are looked up first only to be counted: clearing by type
  // also reaches the memory cache, which keeps no records.
  webkit_website_data_manager_fetch(
      data_manager_.get(), kCaches, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* job = static_cast<Job*>(data);
        GError* error = nullptr;
        g_autolist(WebKitWebsiteData) records =
            webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
        // On a fetch error the count stays -1 and clearing still goes ahead.
        if (!error) job->sites_found = static_cast<int>(g_list_length(records));
        DebugFailure("listing the cached sites", error);
        webkit_website_data_manager_clear(
            WEBKIT_WEBSITE_DATA_MANAGER(source), kCaches, 0, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
              // The same Job is passed on from the fetch step and freed here at the end of the
              // second step.
              const std::unique_ptr<Job> job(static_cast<Job*>(data));
              g_autoptr(GError) error = nullptr;
              const bool ok =
                  webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
              if (error) g_message("clearing the web caches failed: %s", error->message);
              if (job->done) job->done(ok, job->sites_found);
            },
            job);
      },
      new Job{AwaitAnswer(), std::move(done)});
}

}  // namespace qiv
