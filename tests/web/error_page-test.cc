// The error page's words, its failures and its pauses, without a display.
#include "web/error_page.h"

#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

namespace {

using qiv::LoadFailure;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// Checks ClassifyLoadError against a table of error domains and codes. Connection-level errors
// expect kNoConnection. Timeouts, closed or partial streams, a generic WebKit failure and an
// unknown quark with code 7 expect kNoAnswer. TLS errors expect kInsecure. Cancellations, policy,
// plugin and download errors expect nullopt.
TEST(ErrorPageTest, FailuresByError) {
  const struct {
    GQuark domain;
    int code;
    // nullopt stands for an error that gets no error page at all.
    std::optional<LoadFailure> failure;
  } cases[] = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, LoadFailure::kNoConnection},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, LoadFailure::kNoConnection},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, LoadFailure::kNoConnection},
      {G_IO_ERROR, G_IO_ERROR_PROXY_FAILED, LoadFailure::kNoConnection},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, LoadFailure::kNoConnection},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, LoadFailure::kNoConnection},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, LoadFailure::kNoAnswer},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, LoadFailure::kNoAnswer},
      {G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, LoadFailure::kNoAnswer},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, LoadFailure::kNoAnswer},
      {g_quark_from_static_string("some-other-error-quark"), 7, LoadFailure::kNoAnswer},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, LoadFailure::kInsecure},
      {G_TLS_ERROR, G_TLS_ERROR_NOT_TLS, LoadFailure::kInsecure},
      // Stopped on purpose: no page at all.
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, std::nullopt},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, std::nullopt},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, std::nullopt},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, std::nullopt},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, std::nullopt},
      {WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD, std::nullopt},
      {WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK, std::nullopt},
  };
  for (const auto& c : cases) {
    // The quark's name and the code go into the failure message, so a failing row can be told
    // apart from the others.
    EXPECT_EQ(qiv::ClassifyLoadError(c.domain, c.code), c.failure) << g_quark_to_string(c.domain) << " " << c.code;
  }
}

// The expected pauses double from 2 seconds and then stop at 15. Attempt 3 would double to 16 but
// expects 15, and every later attempt stays at 15.
TEST(ErrorPageTest, PausesGrowThenStay) {
  const int expected[] = {2, 4, 8, 15, 15, 15};
  for (int attempt = 0; attempt < 6; ++attempt) {
    EXPECT_EQ(qiv::RetryDelay(attempt).count(), expected[attempt]) << attempt;
  }
  // A very large attempt number must still give the cap, not a value grown from it.
  EXPECT_EQ(qiv::RetryDelay(1000).count(), 15);
}

// Each failure kind must show its own heading and data-qiv-error name. Every page must also share
// the title, the retry button, the countdown attribute, the script's starting count and the
// qivRetry message handler call.
TEST(ErrorPageTest, PageSaysWhatHappenedInPlainWords) {
  const struct {
    LoadFailure failure;
    const char* heading;
    const char* name;
  } cases[] = {
      {LoadFailure::kNoConnection, "无法连接服务器", "no-connection"},
      {LoadFailure::kNoAnswer, "服务器没有响应", "no-answer"},
      {LoadFailure::kServerError, "服务器出错了", "server-error"},
      {LoadFailure::kInsecure, "无法建立安全连接", "insecure"},
  };
  for (const auto& c : cases) {
    // Uses 502 and 8 so both numbers can be searched for in the output; 8 must reappear as the
    // retry countdown.
    const std::string page = qiv::ErrorPageHtml({c.failure, 502, "why", 8});
    // No '@' may remain anywhere in the page.
    EXPECT_THAT(page, AllOf(HasSubstr(c.heading), HasSubstr(std::string("data-qiv-error=\"") + c.name + "\""),
                            HasSubstr("<title>页面无法打开</title>"), HasSubstr(">重试</button>"),
                            HasSubstr("data-retry-in=\"8\""), HasSubstr("var left = 8,"),
                            HasSubstr("messageHandlers.qivRetry"), Not(HasSubstr("@"))))
        << c.name;
    // The number 502 must appear on the server-error page and nowhere else, even though it is
    // passed for every kind.
    EXPECT_EQ(page.find("502") != std::string::npos, c.failure == LoadFailure::kServerError) << c.name;
    // Nothing from outside the launcher: the network may be gone.
    EXPECT_THAT(page, AllOf(Not(HasSubstr("src=")), Not(HasSubstr("http"))));
  }
}

// The reason must be escaped as HTML text. Angle brackets, ampersands and both quote marks become
// entities, and @-words inside it stay literal.
TEST(ErrorPageTest, TheReasonIsTextNeverMarkup) {
  const std::string page =
      qiv::ErrorPageHtml({LoadFailure::kNoAnswer, 0, "<script>alert(1)</script> & \"@SECONDS@\" '@HANDLER@'", 2});
  EXPECT_THAT(page, HasSubstr("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;@SECONDS@&quot; &#39;@HANDLER@&#39;"));
  // The raw script tag from the reason must never reach the page unescaped.
  EXPECT_THAT(page, Not(HasSubstr("<script>alert")));
}

}  // namespace
