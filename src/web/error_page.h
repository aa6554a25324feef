// The page a web view shows in place of one that could not be loaded: what
// went wrong, in the player's words, and when it is tried again.
#pragma once

#include <glib.h>

#include <chrono>
#include <optional>
#include <string>

namespace qiv {

// What kept a page from loading, as the player is told it.
enum class LoadFailure {
  kNoConnection,  // the server could not be reached at all
  kNoAnswer,      // reached, but no (complete) answer came
  kServerError,   // the server answered with an error status (5xx)
  kInsecure,      // the secure connection could not be set up
};

// Which failure a main-frame load error is, or nothing for a load that was
// stopped on purpose (cancelled, turned away by a policy decision, handed to
// a download or a plug-in): those deserve no page.
std::optional<LoadFailure> ClassifyLoadError(GQuark domain, int code);

// The name a failure carries in the page's marker (data-qiv-error).
const char* LoadFailureName(LoadFailure failure);

struct ErrorPageContent {
  LoadFailure failure = LoadFailure::kNoConnection;
  int status = 0;            // the HTTP status of a server error
  std::string detail;        // the technical reason, shown small for support
  int retry_in_seconds = 0;  // when the page is tried again by itself
};

// The title every error page carries, so that it can be told from any other.
inline constexpr const char* kErrorPageTitle = "页面无法打开";

// A self-contained page (no outside resources: the network may be gone) in
// the skin's dark and gold, with a 重试 button that posts the script message
// kRetryMessageHandler.
std::string ErrorPageHtml(const ErrorPageContent& content);
inline constexpr const char* kRetryMessageHandler = "qivRetry";

// How long to wait before the attempt-th retry (0-based) of a failed page:
// 2, 4 and 8 seconds, then every 15 seconds.
std::chrono::seconds RetryDelay(int attempt);

}  // namespace qiv
