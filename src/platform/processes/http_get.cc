#include "platform/processes/http_get.h"

#include <libsoup/soup.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/debug_log.h"
#include "platform/gobject_ptr.h"

namespace qiv {

class HttpGet::Impl {
 public:
  const GObjectPtr<GCancellable> cancellable = AdoptRef(g_cancellable_new());
  GObjectPtr<SoupSession> session;
  GObjectPtr<SoupMessage> message;
  GObjectPtr<GInputStream> body;

  // The deadline's watch: a thread that cancels the request when the time is
  // up, unless the request ends first.
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::atomic<bool> deadline_passed{false};
  std::thread watch;

  void StartDeadline(int seconds) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    watch = std::thread([this, limit] {
      std::unique_lock lock(mutex);
      if (ended.wait_until(lock, limit, [this] { return done; })) return;
      deadline_passed = true;
      g_cancellable_cancel(cancellable.get());
    });
  }

  ~Impl() {
    if (watch.joinable()) {
      {
        std::lock_guard lock(mutex);
        done = true;
      }
      ended.notify_all();
      watch.join();
    }
    if (body) {
      GError* error = nullptr;
      g_input_stream_close(body.get(), nullptr, &error);
      DebugFailure("closing a reply", error);
    }
  }
};

std::string_view TrimAddress(std::string_view address) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!address.empty() && blank(address.front())) address.remove_prefix(1);
  while (!address.empty() && blank(address.back())) address.remove_suffix(1);
  return address;
}

namespace {

bool IsWebAddress(const std::string& address) {
  // The parser reads up to a NUL; an address cut there would be another one.
  if (address.find('\0') != std::string::npos) return false;
  g_autoptr(GUri) uri = g_uri_parse(address.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
  if (!uri) return false;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  return (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0) && host && *host;
}

std::string ErrorText(const GError* error) {
  return error && error->message ? error->message : "unknown network error";
}

}  // namespace

HttpGet::HttpGet(std::string address, Options options)
    : address_(TrimAddress(address)), options_(std::move(options)), impl_(std::make_unique<Impl>()) {}

HttpGet::~HttpGet() = default;

HttpGet::OpenResult HttpGet::Open() {
  if (!IsWebAddress(address_)) return OpenResult::kNotHttp;
  impl_->message = AdoptRef(soup_message_new("GET", address_.c_str()));
  if (!impl_->message) return OpenResult::kNotHttp;

  // The session's default proxy resolver is GIO's, which follows the
  // desktop's settings; its TLS database verifies certificates.
  impl_->session =
      AdoptRef(soup_session_new_with_options("timeout", static_cast<guint>(options_.step_timeout_seconds), nullptr));
  // The bytes come as the server sends them: a length it announces is the
  // length that arrives.
  soup_session_remove_feature_by_type(impl_->session.get(), SOUP_TYPE_CONTENT_DECODER);
  if (!options_.user_agent.empty()) soup_session_set_user_agent(impl_->session.get(), options_.user_agent.c_str());

  if (options_.deadline_seconds > 0) impl_->StartDeadline(options_.deadline_seconds);
  g_autoptr(GError) error = nullptr;
  impl_->body =
      AdoptRef(soup_session_send(impl_->session.get(), impl_->message.get(), impl_->cancellable.get(), &error));
  if (!impl_->body) {
    error_ = impl_->deadline_passed ? DeadlineError() : ErrorText(error);
    return OpenResult::kFailed;
  }
  status_ = static_cast<int>(soup_message_get_status(impl_->message.get()));
  return OpenResult::kOpened;
}

std::string HttpGet::Header(const char* name) const {
  if (!impl_->message) return {};
  const char* value = soup_message_headers_get_one(soup_message_get_response_headers(impl_->message.get()), name);
  return value ? value : "";
}

std::ptrdiff_t HttpGet::Read(char* buffer, std::size_t size) {
  if (!impl_->body) return -1;
  g_autoptr(GError) error = nullptr;
  const gssize n = g_input_stream_read(impl_->body.get(), buffer, size, impl_->cancellable.get(), &error);
  // A body cut short by the server ends where it stops; the caller sees
  // that it is shorter than announced.
  if (n < 0 && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT)) return 0;
  if (n < 0) error_ = impl_->deadline_passed ? DeadlineError() : ErrorText(error);
  return n;
}

void HttpGet::Cancel() { g_cancellable_cancel(impl_->cancellable.get()); }

std::string HttpGet::DeadlineError() const {
  return "no complete reply within " + std::to_string(options_.deadline_seconds) + " s";
}

}  // namespace qiv
