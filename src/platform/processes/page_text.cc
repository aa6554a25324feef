#include "platform/processes/page_text.h"

#include <glib.h>

#include <chrono>

#include "platform/processes/http_get.h"

namespace qiv {
namespace {

constexpr int kStepTimeoutSeconds = 15;
constexpr auto kWholeTimeout = std::chrono::seconds(60);

}  // namespace

std::string FetchPageText(const std::string& address) {
  HttpGet::Options options;
  options.step_timeout_seconds = kStepTimeoutSeconds;
  HttpGet get(address, options);
  if (get.Open() != HttpGet::OpenResult::kOpened || get.status() > 399) {
    g_debug("no page from %s: %s", address.c_str(),
            get.error().empty() ? ("status " + std::to_string(get.status())).c_str() : get.error().c_str());
    return {};
  }

  // Each read is bounded by the step limit; the whole body by its own, so a
  // server that trickles cannot hold the caller for ever either.
  const auto deadline = std::chrono::steady_clock::now() + kWholeTimeout;
  std::string body;
  char buffer[16384];
  while (body.size() < kMaxPageBytes) {
    const std::ptrdiff_t n = get.Read(buffer, sizeof buffer);
    if (n < 0) {
      g_debug("page from %s cut off: %s", address.c_str(), get.error().c_str());
      return {};
    }
    if (n == 0) break;
    body.append(buffer, std::min(static_cast<std::size_t>(n), kMaxPageBytes - body.size()));
    if (std::chrono::steady_clock::now() > deadline) {
      g_debug("page from %s took too long", address.c_str());
      return {};
    }
  }
  g_autofree gchar* text = g_utf8_make_valid(body.data(), static_cast<gssize>(body.size()));
  return text;
}

}  // namespace qiv
