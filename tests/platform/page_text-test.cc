/*
 * Tests FetchPageText against a real httplib server bound to a free loopback port and run on its
 * own thread. The routes serve a short body, one of at least 5000 bytes and one over
 * kMaxPageBytes. Others give a 404, a redirect and bytes that are not valid UTF-8. The tests check
 * that the whole body arrives, that it is cut at kMaxPageBytes, that redirects are followed, and
 * that failures give an empty text.
 */
#include "platform/processes/page_text.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

namespace qiv {
namespace {

// A real HTTP server on loopback, on a port of its own choosing.
class PageTextTest : public testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/short",
                [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    server_.Get("/long",
                [this](const httplib::Request&, httplib::Response& res) { res.set_content(long_body_, "text/plain"); });
    server_.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(kMaxPageBytes + 5000, 'h'), "text/plain");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/short"); });
    server_.Get("/latin", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string("caf\xe9 \xe4\xb8\xad"), "text/plain");
    });
    // The port is chosen by the system; a non-positive result means binding failed.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Waits up to 500 × 10 ms (5 s) for the listening thread, so the first request finds a server.
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  void TearDown() override {
    server_.stop();
    thread_.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string long_body_ = [] {
    std::string body;
    // Lines are added until the body reaches 5000 bytes, well past one 1024-byte read.
    for (int i = 0; body.size() < 5000; ++i) body += "line " + std::to_string(i) + "\n";
    return body;
  }();
};

TEST_F(PageTextTest, ReadsTheWholeBody) {
  EXPECT_EQ(FetchPageText(Url("/short")), "hello");
  // Past the 1024 bytes of a single read: all of it arrives.
  EXPECT_EQ(FetchPageText(Url("/long")), long_body_);
  EXPECT_EQ(FetchPageText(Url("/moved")), "hello");
  // A body over the limit is cut to exactly kMaxPageBytes, not refused.
  EXPECT_EQ(FetchPageText(Url("/huge")), std::string(kMaxPageBytes, 'h'));
}

TEST_F(PageTextTest, FailuresGiveAnEmptyText) {
  EXPECT_EQ(FetchPageText(Url("/missing")), "");
  EXPECT_EQ(FetchPageText(""), "");
  EXPECT_EQ(FetchPageText("not an address"), "");
  // A file URL gives an empty text, like an empty or malformed address.
  EXPECT_EQ(FetchPageText("file:///etc/hostname"), "");
  server_.stop();
  thread_.join();
  // An empty thread replaces the joined one, so TearDown's stop and join still work. The request
  // below then finds nothing listening.
  thread_ = std::thread([] {});
  EXPECT_EQ(FetchPageText(Url("/short")), "");
}

TEST_F(PageTextTest, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  // The lone invalid byte becomes U+FFFD, while the valid multi-byte sequence after the space is
  // kept.
  EXPECT_EQ(FetchPageText(Url("/latin")), "caf\uFFFD 中");
}

}  // namespace
}  // namespace qiv
