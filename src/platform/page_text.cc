#include "platform/page_text.h"

#include <glib.h>

#include <chrono>

#include "platform/http_get.h"

namespace qiv {
namespace {

constexpr int kStepTimeoutSeconds = 15;
constexpr auto kWholeTimeout = std::chrono::seconds(60);

}  // namespace

std::string FetchPageText(const std::string& address) {
  HttpGet::Options options;
  options.step_timeout_seconds = kStepTimeoutSeconds;
  HttpGet get(address, options);
  if (get.Open() != HttpGet::OpenResult::kOpened || get.status() > 399) return {};

  // Each read is bounded by the step limit; the whole body by its own, so a
  // server that trickles cannot hold the caller for ever either.
  const auto deadline = std::chrono::steady_clock::now() + kWholeTimeout;
  std::string body;
  char buffer[16384];
  while (body.size() < kMaxPageBytes) {
    const std::ptrdiff_t n = get.Read(buffer, sizeof buffer);
    if (n < 0) return {};
    if (n == 0) break;
    body.append(buffer, std::min(static_cast<std::size_t>(n), kMaxPageBytes - body.size()));
    if (std::chrono::steady_clock::now() > deadline) return {};
  }
  gchar* text = g_utf8_make_valid(body.data(), static_cast<gssize>(body.size()));
  std::string out(text);
  g_free(text);
  return out;
}

}  // namespace qiv
