// The browser host with a real WebKit view on an Xvfb display, talking to the
// demo operator site on a loopback port.
#include <arpa/inet.h>
#include <gdkmm/pixbuf.h>
#include <glibmm/spawn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/fixed.h>
#include <gtkmm/window.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/demo_site_process.h"
#include "support/run_loop.h"
#include "support/web_page.h"
#include "web/error_page.h"
#include "web/web_browser_base.h"
#include "web/web_context.h"

// From gdk/gdkx.h, whose X11 macros clash with the test framework's names.
extern "C" unsigned long gdk_x11_window_get_xid(GdkWindow* window);

namespace {

using namespace std::chrono_literals;
using qiv::Rect;
using qiv::test::RunFor;
using qiv::test::RunUntil;
using testing::AllOf;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kPlayS1 = "/game/play_gamecode/jorv/?svname=S1%E5%8F%8C%E7%BA%BF";

// A loopback port where nothing listens (just let go by this process).
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

class TestBrowser : public qiv::CWebBrowserBase {
 public:
  explicit TestBrowser(Gtk::Fixed* host) : host_(host) {}

  std::vector<std::string> navigations;
  std::vector<std::string> completions;
  bool cancel_play = true;

  bool Completed(const std::string& part) const {
    for (const auto& url : completions) {
      if (url.find(part) != std::string::npos) return true;
    }
    return false;
  }

 protected:
  Gtk::Fixed* GetHostWindow() override { return host_; }
  void OnPageComplete(std::string url) override { completions.push_back(std::move(url)); }
  // The sign-in form's rule: a play address ends sign-in and is not loaded.
  void OnNavigating(std::string url, bool* cancel) override {
    if (cancel_play && url.find("play_gamecode") != std::string::npos) *cancel = true;
    navigations.push_back(std::move(url));
  }

 private:
  Gtk::Fixed* host_;
};

class WebBrowserBaseTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    opened_file_ = qiv::test::RegisterRecordingBrowser();
    site_ = new qiv::test::DemoSiteProcess();
    // Whatever a page asks for, WebKit reaches nothing but loopback: every
    // other host goes to a proxy address where nothing listens.
    const char* const loopback[] = {"localhost", "127.0.0.1", "::1", nullptr};
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new("http://127.0.0.1:9", loopback);
    webkit_website_data_manager_set_network_proxy_settings(qiv::WebContext::Default().data_manager(),
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
  }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }

  static std::string OpenedAddresses() {
    std::ifstream in(opened_file_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void SetUp() override {
    ASSERT_TRUE(site_->started()) << "the demo site did not start";
    window_.set_default_size(888, 534);
    fixed_.set_size_request(888, 534);
    window_.add(fixed_);
    window_.move(0, 0);
    window_.show_all();
    ASSERT_TRUE(RunUntil([&] { return fixed_.get_mapped() && fixed_.get_allocated_width() == 888; }, 20000));
  }

  // Opens the entry page as the sign-in form does: hidden until it has loaded.
  void OpenEntryPage(TestBrowser& browser) {
    ASSERT_TRUE(browser.ActivateInPlace());
    browser.NavigateTo(site_->Url("/client/index/jorv/?from=launcher&filename=web_browser_base-test"));
    ASSERT_TRUE(browser.MoveControl({}));
    ASSERT_TRUE(RunUntil([&] { return browser.Completed("/client/index/jorv/"); }, 20000));
    ASSERT_TRUE(browser.MoveControl({0, 0, 888, 534}));
  }

  void SignIn(TestBrowser& browser) {
    qiv::test::EvaluateScript(browser.web_view(),
                              "var f = document.getElementById('signin'); f.account.value = 'demo';"
                              "f.password.value = '123456'; f.requestSubmit(); 'sent'");
    ASSERT_TRUE(RunUntil([&] { return browser.Completed("/client/servers/jorv/"); }, 20000));
  }

  static qiv::test::DemoSiteProcess* site_;
  static std::string opened_file_;
  Gtk::Window window_;
  Gtk::Fixed fixed_;
};

qiv::test::DemoSiteProcess* WebBrowserBaseTest::site_ = nullptr;
std::string WebBrowserBaseTest::opened_file_;

TEST_F(WebBrowserBaseTest, ActivationAndMoveControlFollowTheRectangles) {
  class NoHost : public qiv::CWebBrowserBase {};
  NoHost homeless;
  EXPECT_FALSE(homeless.ActivateInPlace());
  EXPECT_EQ(homeless.FindDocumentWindow(), nullptr);

  // Without a rectangle of its own the view takes the host's client area.
  TestBrowser whole(&fixed_);
  ASSERT_TRUE(whole.ActivateInPlace());
  EXPECT_EQ(whole.control_rect(), (Rect{0, 0, 888, 534}));

  // A rectangle given before activation is only kept, then used.
  TestBrowser placed(&fixed_);
  ASSERT_TRUE(placed.MoveControl({40, 30, 400, 300}));
  EXPECT_EQ(placed.FindDocumentWindow(), nullptr);
  ASSERT_TRUE(placed.ActivateInPlace());
  ASSERT_TRUE(placed.ActivateInPlace()) << "a second activation does nothing and succeeds";
  Gtk::Widget* page = placed.FindDocumentWindow();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(RunUntil([&] { return page->get_mapped() && page->get_allocated_width() == 400; }, 20000));
  Gtk::Allocation at = page->get_allocation();
  EXPECT_EQ(at.get_x(), 40);
  EXPECT_EQ(at.get_y(), 30);
  EXPECT_EQ(at.get_height(), 300);

  ASSERT_TRUE(placed.MoveControl({}));
  EXPECT_FALSE(page->get_visible());
  ASSERT_TRUE(RunUntil([&] { return !page->get_mapped(); }, 20000));

  ASSERT_TRUE(placed.MoveControl({100, 60, 400, 400}));
  ASSERT_TRUE(RunUntil([&] { return page->get_mapped() && page->get_allocation().get_height() == 400; }, 20000));
  at = page->get_allocation();
  EXPECT_EQ(at.get_y(), 60);
  EXPECT_EQ(at.get_width(), 400);
  EXPECT_EQ(at.get_x(), 100);
  EXPECT_EQ(placed.control_rect(), (Rect{100, 60, 400, 400}));
}

TEST_F(WebBrowserBaseTest, PageLoadsWhileHiddenAndSignInCookiesCanBeRead) {
  TestBrowser browser(&fixed_);
  ASSERT_TRUE(browser.ActivateInPlace());
  const std::string entry = site_->Url("/client/index/jorv/?from=launcher&filename=web_browser_base-test");
  ASSERT_TRUE(browser.NavigateTo(entry));
  EXPECT_EQ(browser.current_url(), entry);
  ASSERT_TRUE(browser.MoveControl({0, 0, 0, 0}));
  ASSERT_TRUE(RunUntil([&] { return !browser.completions.empty(); }, 20000));
  EXPECT_EQ(browser.completions.front(), entry) << "the page completes while the view is hidden";
  EXPECT_FALSE(browser.FindDocumentWindow()->get_visible());
  ASSERT_FALSE(browser.navigations.empty());
  EXPECT_EQ(browser.navigations.front(), entry);
  EXPECT_EQ(qiv::test::EvaluateScript(browser.web_view(), "document.title"), "Vaelor · 账号登录");

  ASSERT_TRUE(browser.MoveControl({0, 0, 888, 534}));
  ASSERT_TRUE(RunUntil([&] { return browser.FindDocumentWindow()->get_mapped(); }, 20000));
  // The page really reaches the screen: its dark night sky, not a blank view.
  const auto sky_brightness = [&] {
    Glib::RefPtr<Gdk::Pixbuf> shot = Gdk::Pixbuf::create(window_.get_window(), 20, 20, 1, 1);
    if (!shot) return 255;
    const guint8* pixel = shot->get_pixels();
    return std::max({int(pixel[0]), int(pixel[1]), int(pixel[2])});
  };
  EXPECT_TRUE(RunUntil([&] { return sky_brightness() < 80; }, 10000)) << "brightness " << sky_brightness();

  SignIn(browser);
  EXPECT_THAT(browser.navigations, Contains(HasSubstr("/client/login/jorv/")));
  EXPECT_THAT(qiv::test::EvaluateScript(browser.web_view(), "document.body.innerText"), HasSubstr("欢迎回来，demo"));

  // The ticked remember box brings the account back on the next visit.
  browser.completions.clear();
  ASSERT_TRUE(browser.NavigateTo(entry));
  ASSERT_TRUE(RunUntil([&] { return browser.Completed("/client/index/jorv/"); }, 20000));
  EXPECT_EQ(qiv::test::EvaluateScript(browser.web_view(), "document.getElementById('signin').account.value"), "demo");

  qiv::WebContext& web = qiv::WebContext::Default();
  const std::string root = site_->Url("/");
  // The store answers within its own limit, well inside the wait.
  const auto cookie_text = [&web](const std::string& url) {
    auto text = std::make_shared<std::optional<std::string>>();
    web.CookieTextThen(url, [text](std::string answer) { *text = std::move(answer); });
    RunUntil([text] { return text->has_value(); }, 20000);
    return text->value_or("(no answer)");
  };
  const std::string cookies = cookie_text(root);
  EXPECT_THAT(cookies, AllOf(testing::ContainsRegex("(^|; )qiv_session=[0-9a-f]{32}(;|$)"),
                             testing::ContainsRegex("(^|; )qiv_account=demo(;|$)")));
  EXPECT_THAT(cookies, Not(AllOf(testing::StartsWith(" "), testing::EndsWith(";"))));
  EXPECT_EQ(cookie_text("http://127.0.0.2:1/"), "") << "another host has no cookies";

  auto set = std::make_shared<bool>(false);
  web.SetCookiesThen(root, {"handed=over"}, [set] { *set = true; });
  EXPECT_TRUE(RunUntil([set] { return *set; }, 20000));
  // A piece without a name is no cookie: nothing is set, nothing awaited.
  bool skipped = false;
  web.SetCookiesThen(root, {"=nameless"}, [&skipped] { skipped = true; });
  EXPECT_TRUE(skipped);
  EXPECT_THAT(cookie_text(root),
              AllOf(HasSubstr("handed=over"), HasSubstr("qiv_account=demo"), Not(HasSubstr("nameless"))));

  // The style sheet is cached on disk; clearing the caches drops it and
  // keeps every cookie.
  const auto disk_cache_entries = [&] {
    struct Count {
      bool done = false;
      int entries = -1;
    };
    auto count = std::make_shared<Count>();
    webkit_website_data_manager_fetch(
        web.data_manager(), WEBKIT_WEBSITE_DATA_DISK_CACHE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::shared_ptr<Count>> held(static_cast<std::shared_ptr<Count>*>(data));
          GList* list = webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
          (*held)->entries = static_cast<int>(g_list_length(list));
          g_list_free_full(list, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
          (*held)->done = true;
        },
        new std::shared_ptr<Count>(count));
    RunUntil([&] { return count->done; }, 20000);
    return count->entries;
  };
  // The network process writes its cache in the background.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (disk_cache_entries() == 0 && std::chrono::steady_clock::now() < deadline) RunFor(100);
  ASSERT_GT(disk_cache_entries(), 0);
  auto cleared = std::make_shared<std::optional<bool>>();
  web.ClearCachesThen([cleared](bool ok, int) { *cleared = ok; });
  ASSERT_TRUE(RunUntil([cleared] { return cleared->has_value(); }, 20000));
  EXPECT_TRUE(cleared->value());
  EXPECT_EQ(disk_cache_entries(), 0);
  EXPECT_THAT(cookie_text(root), AllOf(HasSubstr("qiv_session="), HasSubstr("handed=over")));
}

// A server of the test's own on loopback that can go away and come back on
// the same port: "/page" is a page, "/down" a server error, "/parts" a page
// whose picture and frame get server errors, "/silent" never answers.
class StandIn {
 public:
  StandIn() : port_(ClosedPort()) {}
  ~StandIn() { Stop(); }

  bool Start() {
    server_ = std::make_unique<httplib::Server>();
    server_->Get("/page", [this](const httplib::Request&, httplib::Response& res) {
      ++pages_;
      res.set_content("<title>served</title><p>the page</p>", "text/html");
    });
    server_->Get("/down", [](const httplib::Request&, httplib::Response& res) {
      res.status = 503;
      res.set_content("<title>busy</title><p>the server's own error text</p>", "text/html");
    });
    server_->Get("/parts", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<title>parts</title><img src='/down'><iframe src='/down'></iframe>", "text/html");
    });
    server_->Get("/silent", [this](const httplib::Request&, httplib::Response&) {
      while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    stopping_ = false;
    if (!server_->bind_to_port("127.0.0.1", port_)) return false;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 500 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return server_->is_running();
  }
  void Stop() {
    if (!server_) return;
    stopping_ = true;
    server_->stop();
    thread_.join();
    server_.reset();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int pages() const { return pages_; }

 private:
  int port_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> pages_{0};
};

std::string ErrorKind(WebKitWebView* view) {
  return qiv::test::EvaluateScript(view, "document.body ? (document.body.dataset.qivError || '') : ''");
}
std::string RetryIn(WebKitWebView* view) {
  return qiv::test::EvaluateScript(view, "document.body ? (document.body.dataset.retryIn || '') : ''");
}
std::string Title(WebKitWebView* view) { return qiv::test::EvaluateScript(view, "document.title"); }
void AnnounceNetwork(bool available) {
  g_signal_emit_by_name(g_network_monitor_get_default(), "network-changed", available ? TRUE : FALSE);
}

// The site down: the view shows our page instead of the browser's, under the
// failed address, and tries again by itself with growing pauses, at once when
// the network comes back, and when the player presses 重试. The page that
// finally loads ends it all. Each failed attempt is one completed page; the
// error pages themselves are never reported.
TEST_F(WebBrowserBaseTest, UnreachablePageIsRetriedUntilItLoads) {
  StandIn server;
  TestBrowser browser(&fixed_);
  ASSERT_TRUE(browser.ActivateInPlace());
  const std::string page = server.Url("/page");
  ASSERT_TRUE(browser.NavigateTo(page));
  ASSERT_TRUE(RunUntil([&] { return browser.showing_error_page(); }, 20000));
  ASSERT_TRUE(RunUntil([&] { return RetryIn(browser.web_view()) == "2"; }, 20000));
  EXPECT_EQ(ErrorKind(browser.web_view()), "no-connection");
  EXPECT_EQ(Title(browser.web_view()), qiv::kErrorPageTitle);
  EXPECT_THAT(qiv::test::EvaluateScript(browser.web_view(), "document.body.innerText"),
              AllOf(HasSubstr("无法连接服务器"), HasSubstr("重试"), HasSubstr("Connection refused")));
  EXPECT_EQ(webkit_web_view_get_uri(browser.web_view()), page) << "the view keeps the address that failed";
  EXPECT_EQ(browser.error_page_address(), page);
  EXPECT_EQ(browser.completions, std::vector<std::string>{page});

  // By itself after about two seconds; the next pause is longer.
  ASSERT_TRUE(RunUntil([&] { return RetryIn(browser.web_view()) == "4"; }, 20000));
  EXPECT_EQ(browser.completions, (std::vector<std::string>{page, page}));
  // The button tries at once; the pause after it grows again.
  qiv::test::EvaluateScript(browser.web_view(), "document.getElementById('retry').click(); 'clicked'");
  ASSERT_TRUE(RunUntil([&] { return RetryIn(browser.web_view()) == "8"; }, 20000));
  // The network back: at once, and the pauses start from the beginning (the
  // timer would have made it 15).
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(browser.web_view()); }, 20000));
  AnnounceNetwork(true);
  ASSERT_TRUE(RunUntil([&] { return RetryIn(browser.web_view()) == "2"; }, 20000));
  ASSERT_EQ(browser.completions.size(), 4u);

  // A network going away changes nothing; the site back, the next try loads it.
  AnnounceNetwork(false);
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(RunUntil([&] { return Title(browser.web_view()) == "served"; }, 20000));
  EXPECT_FALSE(browser.showing_error_page());
  EXPECT_EQ(browser.completions.back(), page);
  EXPECT_EQ(browser.completions.size(), 5u);
  // No more tries once it has loaded, whatever the network says.
  AnnounceNetwork(true);
  RunFor(2500);
  EXPECT_EQ(server.pages(), 1);
  EXPECT_FALSE(browser.Retry()) << "nothing to retry";
}

// A server error on the page itself shows our page, never the server's
// text; errors of a picture or a frame inside a page change nothing. A
// connection that is not secure, and a server that never answers, get our
// page too; a load stopped on purpose does not.
TEST_F(WebBrowserBaseTest, WhichFailuresShowTheErrorPage) {
  StandIn server;
  ASSERT_TRUE(server.Start());
  TestBrowser browser(&fixed_);
  ASSERT_TRUE(browser.ActivateInPlace());
  browser.set_answer_limit(1500ms);

  ASSERT_TRUE(browser.NavigateTo(server.Url("/down")));
  ASSERT_TRUE(RunUntil([&] { return ErrorKind(browser.web_view()) == "server-error"; }, 20000));
  const std::string text = qiv::test::EvaluateScript(browser.web_view(), "document.body.innerText");
  EXPECT_THAT(text, AllOf(HasSubstr("服务器出错了"), HasSubstr("503")));
  EXPECT_THAT(text, Not(HasSubstr("the server's own error text")));
  EXPECT_EQ(browser.completions, std::vector<std::string>{server.Url("/down")});

  ASSERT_TRUE(browser.NavigateTo(server.Url("/parts")));
  ASSERT_TRUE(RunUntil([&] { return Title(browser.web_view()) == "parts"; }, 20000));
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(browser.web_view()); }, 20000));
  RunFor(500);
  EXPECT_FALSE(browser.showing_error_page());
  EXPECT_EQ(Title(browser.web_view()), "parts");
  EXPECT_THAT(
      qiv::test::EvaluateScript(browser.web_view(), "document.querySelector('iframe').contentDocument.body.innerText"),
      HasSubstr("the server's own error text"))
      << "a frame inside the page shows what its server sent";

  // Plain HTTP spoken where TLS was expected.
  std::string secure = server.Url("/page");
  secure.replace(0, 4, "https");
  ASSERT_TRUE(browser.NavigateTo(secure));
  ASSERT_TRUE(RunUntil([&] { return ErrorKind(browser.web_view()) == "insecure"; }, 20000));
  EXPECT_THAT(qiv::test::EvaluateScript(browser.web_view(), "document.body.innerText"), HasSubstr("无法建立安全连接"));

  ASSERT_TRUE(browser.NavigateTo(server.Url("/silent")));
  ASSERT_TRUE(RunUntil([&] { return ErrorKind(browser.web_view()) == "no-answer"; }, 20000));
  EXPECT_EQ(browser.error_page_address(), server.Url("/silent"));

  // Back to a page, then a load stopped half way: the page stays as it was.
  ASSERT_TRUE(browser.NavigateTo(server.Url("/page")));
  ASSERT_TRUE(RunUntil([&] { return Title(browser.web_view()) == "served"; }, 20000));
  browser.set_answer_limit(60s);
  ASSERT_TRUE(browser.NavigateTo(server.Url("/silent")));
  ASSERT_TRUE(RunUntil([&] { return webkit_web_view_is_loading(browser.web_view()); }, 20000));
  RunFor(300);
  webkit_web_view_stop_loading(browser.web_view());
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(browser.web_view()); }, 20000));
  RunFor(500);
  EXPECT_FALSE(browser.showing_error_page());
  EXPECT_EQ(Title(browser.web_view()), "served");
}

TEST_F(WebBrowserBaseTest, NavigationToThePlayAddressCanBeCancelled) {
  TestBrowser browser(&fixed_);
  OpenEntryPage(browser);
  SignIn(browser);
  const std::string servers = webkit_web_view_get_uri(browser.web_view());

  browser.navigations.clear();
  qiv::test::EvaluateScript(browser.web_view(), "document.querySelector('a.realm').click(); 'clicked'");
  ASSERT_TRUE(RunUntil([&] { return !browser.navigations.empty(); }, 20000));
  EXPECT_EQ(browser.navigations.back(), site_->Url(kPlayS1));
  RunFor(500);
  EXPECT_FALSE(browser.Completed("play_gamecode"));
  EXPECT_EQ(webkit_web_view_get_uri(browser.web_view()), servers);
  EXPECT_FALSE(webkit_web_view_is_loading(browser.web_view()));
  EXPECT_FALSE(browser.showing_error_page()) << "a cancelled navigation is no failure";
  EXPECT_NE(Title(browser.web_view()), qiv::kErrorPageTitle);

  // Let through, the same address shows the game page for the signed-in account.
  browser.cancel_play = false;
  qiv::test::EvaluateScript(browser.web_view(), "document.querySelector('a.realm').click(); 'clicked'");
  ASSERT_TRUE(RunUntil([&] { return browser.Completed("play_gamecode"); }, 20000));
  EXPECT_EQ(qiv::test::EvaluateScript(browser.web_view(), "document.getElementById('account').textContent"), "demo");
  EXPECT_EQ(qiv::test::EvaluateScript(browser.web_view(), "document.getElementById('server').textContent"), "S1双线");
}

TEST_F(WebBrowserBaseTest, NewWindowLinkGoesToTheDefaultBrowser) {
  TestBrowser browser(&fixed_);
  browser.cancel_play = false;
  OpenEntryPage(browser);
  SignIn(browser);
  ASSERT_TRUE(browser.NavigateTo(site_->Url(kPlayS1)));
  ASSERT_TRUE(RunUntil([&] { return browser.Completed("play_gamecode"); }, 20000));
  const std::string game = webkit_web_view_get_uri(browser.web_view());

  // A real click: a script's click on such a link is a blocked popup.
  const std::string box =
      qiv::test::EvaluateScript(browser.web_view(),
                                "var r = document.getElementById('news').getBoundingClientRect();"
                                "Math.round(r.left + r.width / 2) + ' ' + Math.round(r.top + r.height / 2)");
  std::istringstream coordinates(box);
  int x = -1, y = -1;
  coordinates >> x >> y;
  ASSERT_GT(x, 0) << box;
  const auto toplevels_before = Gtk::Window::list_toplevels().size();
  const std::string xid = std::to_string(gdk_x11_window_get_xid(window_.get_window()->gobj()));
  const std::vector<std::string> click = {"xdotool",         "mousemove",       "--sync", "--window", xid,
                                          std::to_string(x), std::to_string(y), "click",  "1"};
  int status = -1;
  Glib::spawn_sync("", click, Glib::SPAWN_SEARCH_PATH, {}, nullptr, nullptr, &status);
  EXPECT_EQ(status, 0);

  ASSERT_TRUE(RunUntil([&] { return OpenedAddresses().find("/news/") != std::string::npos; }, 20000))
      << "the default browser was not started";
  EXPECT_EQ(OpenedAddresses(), site_->Url("/news/") + "\n");
  RunFor(300);
  EXPECT_EQ(Gtk::Window::list_toplevels().size(), toplevels_before) << "no window opened in the process";
  EXPECT_EQ(webkit_web_view_get_uri(browser.web_view()), game);
  EXPECT_FALSE(browser.Completed("/news/"));
}

}  // namespace
