#include "web/web_context.h"

#include <libsoup/soup.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/debug_log.h"

namespace qiv {
namespace {

constexpr auto kAnswerLimit = std::chrono::seconds(5);

// One asynchronous WebKit call waited for in a nested main loop. The state is
// shared with the callback, which may come after the wait has given up.
template <typename Result>
struct Pending {
  bool done = false;
  Result result{};
  GMainLoop* loop = nullptr;

  void Finish(Result value) {
    result = std::move(value);
    done = true;
    if (loop) g_main_loop_quit(loop);
  }
};

template <typename Result>
bool Wait(const std::shared_ptr<Pending<Result>>& pending) {
  if (pending->done) return true;
  pending->loop = g_main_loop_new(nullptr, FALSE);
  GSource* timer = g_timeout_source_new(
      static_cast<guint>(std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerLimit).count()));
  g_source_set_callback(
      timer,
      [](gpointer loop) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      pending->loop, nullptr);
  g_source_attach(timer, nullptr);
  g_main_loop_run(pending->loop);
  g_source_destroy(timer);
  g_source_unref(timer);
  g_main_loop_unref(pending->loop);
  pending->loop = nullptr;
  return pending->done;
}

template <typename Result>
gpointer Hold(const std::shared_ptr<Pending<Result>>& pending) {
  return new std::shared_ptr<Pending<Result>>(pending);
}

template <typename Result>
std::shared_ptr<Pending<Result>> Unhold(gpointer data) {
  auto* held = static_cast<std::shared_ptr<Pending<Result>>*>(data);
  auto pending = *held;
  delete held;
  return pending;
}

struct Folders {
  std::string data;
  std::string cache;
  bool in_use = false;
};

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

WebContext*& WebContext::Instance() {
  static WebContext* instance = nullptr;
  return instance;
}

WebContext& WebContext::Default() {
  WebContext*& instance = Instance();
  if (!instance) {
    ChosenFolders().in_use = true;
    instance = new WebContext();
  }
  return *instance;
}

bool WebContext::Exists() { return Instance() != nullptr; }

void WebContext::Release() {
  WebContext*& instance = Instance();
  if (!instance) return;
  g_object_unref(instance->context_);
  g_object_unref(instance->data_manager_);
  delete instance;
  instance = nullptr;
}

bool WebContext::UseFolders(std::string data_folder, std::string cache_folder) {
  Folders& folders = ChosenFolders();
  if (folders.in_use) return false;
  folders.data = std::move(data_folder);
  folders.cache = std::move(cache_folder);
  return true;
}

WebContext::WebContext()
    : data_folder_(FoldersInUse().data), cache_folder_(ChosenFolders().cache) {
  data_manager_ = webkit_website_data_manager_new("base-data-directory", data_folder_.c_str(), "base-cache-directory",
                                                  cache_folder_.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(data_manager_);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_WEB_BROWSER);
  WebKitCookieManager* cookies = cookie_manager();
  const std::string cookie_file = data_folder_ + "cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(cookies, cookie_file.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
}

void WebContext::StartWithoutGpuProbe(const std::function<void()>& start) {
  // WebKit reads these once per process, when it starts its first web
  // process; naming a render device spares it the EGL display it would open
  // to ask for one (Mesa with its compiler, some 10 MB of dirty pages).
  static bool started = false;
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
  for (Variable& variable : variables) {
    if (const char* before = g_getenv(variable.name)) variable.before = before;
    else g_setenv(variable.name, variable.value, TRUE);
  }
  start();
  for (const Variable& variable : variables) {
    if (!variable.before) g_unsetenv(variable.name);
  }
}

WebKitCookieManager* WebContext::cookie_manager() const {
  return webkit_website_data_manager_get_cookie_manager(data_manager_);
}

std::string WebContext::CookieText(const std::string& url) {
  auto pending = std::make_shared<Pending<std::string>>();
  webkit_cookie_manager_get_cookies(
      cookie_manager(), url.c_str(), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto pending = Unhold<std::string>(data);
        GError* error = nullptr;
        GList* cookies = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
        DebugFailure("reading the session's cookies", error);
        std::string text;
        for (GList* item = cookies; item; item = item->next) {
          auto* cookie = static_cast<SoupCookie*>(item->data);
          if (!text.empty()) text += "; ";
          text += soup_cookie_get_name(cookie);
          text += "=";
          text += soup_cookie_get_value(cookie);
        }
        g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
        pending->Finish(std::move(text));
      },
      Hold(pending));
  Wait(pending);
  return pending->done ? pending->result : std::string();
}

namespace {

// A session cookie of url's host, path "/", from one "name=value" piece;
// null for a piece without a name or an address without a host.
SoupCookie* SessionCookie(const std::string& url, const std::string& piece) {
  const std::size_t eq = piece.find('=');
  if (eq == std::string::npos || eq == 0) return nullptr;
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return nullptr;
  const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  g_uri_unref(uri);
  if (host.empty()) return nullptr;
  return soup_cookie_new(piece.substr(0, eq).c_str(), piece.substr(eq + 1).c_str(), host.c_str(), "/", -1);
}

}  // namespace

bool WebContext::SetCookie(const std::string& url, const std::string& piece) {
  SoupCookie* cookie = SessionCookie(url, piece);
  if (!cookie) return false;
  auto pending = std::make_shared<Pending<bool>>();
  webkit_cookie_manager_add_cookie(
      cookie_manager(), cookie, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto pending = Unhold<bool>(data);
        GError* error = nullptr;
        pending->Finish(webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, &error));
        DebugFailure("adding a cookie", error);
      },
      Hold(pending));
  soup_cookie_free(cookie);
  Wait(pending);
  return pending->done && pending->result;
}

void WebContext::SetCookiesThen(const std::string& url, const std::vector<std::string>& pieces,
                                std::function<void()> done) {
  // Shared by the calls in flight; done runs when the last one has answered.
  struct Batch {
    int left = 1;
    std::function<void()> done;
    void Answered() {
      if (--left == 0 && done) done();
    }
  };
  auto batch = std::make_shared<Batch>();
  batch->done = std::move(done);
  for (const std::string& piece : pieces) {
    SoupCookie* cookie = SessionCookie(url, piece);
    if (!cookie) continue;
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
    soup_cookie_free(cookie);
  }
  batch->Answered();
}

void WebContext::ClearCookiesThen(std::function<void()> done) {
  webkit_website_data_manager_clear(
      data_manager_, WEBKIT_WEBSITE_DATA_COOKIES, 0, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(data));
        GError* error = nullptr;
        webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
        DebugFailure("clearing cookies", error);
        if (*done) (*done)();
      },
      new std::function<void()>(std::move(done)));
}

void WebContext::ClearCachesThen(std::function<void(bool ok, int sites_found)> done) {
  constexpr auto kCaches = static_cast<WebKitWebsiteDataTypes>(
      WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE |
      WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE | WEBKIT_WEBSITE_DATA_DOM_CACHE);
  struct Job {
    WebKitWebsiteDataManager* manager;
    std::function<void(bool, int)> done;
    int sites_found = -1;
  };
  // The records are looked up first only to be counted: clearing by type
  // also reaches the memory cache, which keeps no records.
  webkit_website_data_manager_fetch(
      data_manager_, kCaches, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* job = static_cast<Job*>(data);
        GError* error = nullptr;
        GList* records = webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
        if (!error) job->sites_found = static_cast<int>(g_list_length(records));
        g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
        DebugFailure("listing the cached sites", error);
        webkit_website_data_manager_clear(
            job->manager, kCaches, 0, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
              std::unique_ptr<Job> job(static_cast<Job*>(data));
              GError* error = nullptr;
              const bool ok =
                  webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
              if (error) g_message("clearing the web caches failed: %s", error->message);
              g_clear_error(&error);
              if (job->done) job->done(ok, job->sites_found);
            },
            job);
      },
      new Job{data_manager_, std::move(done)});
}

bool WebContext::ClearCaches() {
  auto pending = std::make_shared<Pending<bool>>();
  ClearCachesThen([pending](bool ok, int) { pending->Finish(ok); });
  Wait(pending);
  return pending->done && pending->result;
}

}  // namespace qiv
