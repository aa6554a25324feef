// The game host's window and view inside this process: a socket of a test
// window stands in for the frame's, so the messages, the view's place and the
// click report can be looked at directly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/socket.h>
#include <gtkmm/window.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "frame_test_support.h"
#include "host/game_host.h"
#include "host/game_wnd_dlg.h"
#include "host/host_messages.h"
#include "host/my_html_view.h"
#include "platform/x11/window_messages.h"

namespace qiv {
namespace {

using test::RunUntil;
using testing::ElementsAre;
using testing::IsEmpty;

std::vector<std::string>* debug_lines = nullptr;

void CollectDebug(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
  if (debug_lines) debug_lines->push_back(message);
}

std::vector<std::string> ClickLines() {
  std::vector<std::string> clicks;
  for (const auto& line : *debug_lines) {
    if (line.rfind("单击事件:", 0) == 0) clicks.push_back(line);
  }
  return clicks;
}

class GameWndDlgTest : public testing::Test {
 protected:
  // The stand-in frame lives as long as the process: a host's watcher ends
  // the process once its frame window is gone.
  static void SetUpTestSuite() {
    frame_ = new Gtk::Window();
    socket_ = Gtk::manage(new Gtk::Socket());
    // Kept when a host's plug goes, as the frame keeps its own.
    socket_->signal_plug_removed().connect([] { return true; }, false);
    frame_->set_default_size(900, 600);
    frame_->add(*socket_);
    frame_->show_all();
    ASSERT_TRUE(RunUntil([] { return socket_->get_mapped(); }));
    frame_->get_display()->sync();
    g_log_set_handler("qiv", G_LOG_LEVEL_DEBUG, CollectDebug, nullptr);
  }

  void SetUp() override {
    debug_lines = &lines_;
    dialog_ =
        std::make_unique<CGameWndDlg>(socket_->get_id(), "http://127.0.0.1:9/game?svname=S1 ", [this] { ++quits_; });
    dialog_->OnInitDialog();
    ASSERT_TRUE(RunUntil([&] { return dialog_->get_mapped() && dialog_->get_allocated_height() > 100; }));
  }
  void TearDown() override { debug_lines = nullptr; }

  static Gtk::Window* frame_;
  static Gtk::Socket* socket_;
  std::vector<std::string> lines_;
  std::unique_ptr<CGameWndDlg> dialog_;
  int quits_ = 0;
};

Gtk::Window* GameWndDlgTest::frame_ = nullptr;
Gtk::Socket* GameWndDlgTest::socket_ = nullptr;

TEST_F(GameWndDlgTest, FollowsTheFramesMessages) {
  // The view covers the whole embedded window, and the start address goes
  // out without the space the command line left at its end.
  CMyHtmlView* view = dialog_->view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->current_url(), "http://127.0.0.1:9/game?svname=S1");
  EXPECT_TRUE(RunUntil([&] {
    return view->control_rect() == (Rect{0, 0, dialog_->get_allocated_width(), dialog_->get_allocated_height()});
  }));
  EXPECT_EQ(dialog_->get_allocated_width(), socket_->get_allocated_width());

  // A layout message shows a hidden host again.
  dialog_->hide();
  ASSERT_TRUE(RunUntil([&] { return !dialog_->get_visible(); }));
  ASSERT_TRUE(PostWindowMessage(dialog_->window_id(), kWmHostLayout, 1, 0));
  EXPECT_TRUE(RunUntil([&] { return dialog_->get_visible(); }));

  // Reload goes back to the start address from wherever the page is.
  view->NavigateTo("http://127.0.0.1:9/elsewhere");
  ASSERT_TRUE(PostWindowMessage(dialog_->window_id(), kWmHostReload, 0, 0));
  EXPECT_TRUE(RunUntil([&] { return view->current_url() == "http://127.0.0.1:9/game?svname=S1"; }));

  // Escape and Return do not close the host.
  for (guint key : {GDK_KEY_Escape, GDK_KEY_Return}) {
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(dialog_->get_window()->gobj()));
    event->key.keyval = key;
    gtk_widget_event(GTK_WIDGET(dialog_->gobj()), event);
    gdk_event_free(event);
  }
  test::RunFor(200);
  EXPECT_EQ(quits_, 0);
  EXPECT_NE(dialog_->view(), nullptr);

  ASSERT_TRUE(PostWindowMessage(dialog_->window_id(), kWmClose, 0, 0));
  EXPECT_TRUE(RunUntil([&] { return quits_ == 1; }));
  EXPECT_EQ(dialog_->view(), nullptr);
}

// Between the embedding and the game's first frame the host shows the
// frame's dark game area: neither the theme's grey nor the browser's white.
TEST_F(GameWndDlgTest, DarkUntilTheGameDraws) {
  const int silent = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), length), 0);
  listen(silent, 8);
  getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/game";

  dialog_.reset();
  dialog_ = std::make_unique<CGameWndDlg>(socket_->get_id(), url, [this] { ++quits_; });
  dialog_->OnInitDialog();
  const auto middle = [&] {
    auto pixbuf = Gdk::Pixbuf::create(frame_->get_window(), 450, 300, 1, 1);
    const guint8* p = pixbuf->get_pixels();
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  ASSERT_TRUE(RunUntil([&] { return dialog_->get_mapped(); }));
  for (int look = 0; look < 5; ++look) {
    test::RunFor(100);
    EXPECT_EQ(middle(), 0x121212) << std::hex << middle();
  }
  close(silent);
}

TEST_F(GameWndDlgTest, ReportsClicksOnLinksWithTheirAddress) {
  CMyHtmlView* view = dialog_->view();
  ASSERT_NE(view, nullptr);
  // The start address (nothing listens there) is done with first, so that its
  // error page cannot take the place of the test page.
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(view->web_view()); }, 20000));
  bool loaded = false;
  const gulong handler = g_signal_connect(view->web_view(), "load-changed",
                                          G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
                                            if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                                          }),
                                          &loaded);
  webkit_web_view_load_html(view->web_view(), R"(<!doctype html><body>
<p id="plain">no link here</p>
<a href="#top"><span><b id="nested">inside a link</b></span></a>
<a href="/pay/jorv/?x=1" id="relative">relative</a>
<A HREF="http://127.0.0.1:9/news/" id="upper">upper case</A>
<a id="bare">no address</a>
<svg width="20" height="20"><a href="#svg"><rect id="shape" width="20" height="20"/></a></svg>
</body>)",
                            "http://127.0.0.1:9/game/");
  ASSERT_TRUE(RunUntil([&] { return loaded; }, 20000));
  g_signal_handler_disconnect(view->web_view(), handler);

  // Each click is dispatched as the page's own script would; a link's
  // default action of following a fragment leaves the page in place.
  struct Case {
    const char* id;
    const char* logged;  // nullptr: nothing
  };
  const Case cases[] = {
      {"plain", nullptr},
      {"nested", "单击事件:http://127.0.0.1:9/game/#top"},
      {"upper", "单击事件:http://127.0.0.1:9/news/"},
      {"bare", "单击事件:"},
      {"shape", "单击事件:http://127.0.0.1:9/game/#svg"},
  };
  for (const auto& c : cases) {
    lines_.clear();
    const std::string script = std::string("document.getElementById('") + c.id +
                               "').dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true})); 0";
    webkit_web_view_evaluate_javascript(view->web_view(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
    if (c.logged) {
      EXPECT_TRUE(RunUntil([&] { return !ClickLines().empty(); }, 5000)) << c.id;
      EXPECT_THAT(ClickLines(), ElementsAre(c.logged)) << c.id;
    } else {
      test::RunFor(300);
      EXPECT_THAT(ClickLines(), IsEmpty()) << c.id;
    }
  }
}

// The first start waits for the launcher's cookies without holding the main
// loop; a start meanwhile takes its place, so that one host starts, not two.
TEST(GameHostStarterTest, AStartWhileTheCookiesAreReadTakesItsPlace) {
  GameHostStarter starter("/bin/true");
  int first_ended = 0;
  int second_ended = 0;
  starter.Start(1, "http://127.0.0.1:9/one", [&first_ended] { ++first_ended; });
  starter.Start(1, "http://127.0.0.1:9/two", [&second_ended] { ++second_ended; });
  ASSERT_TRUE(RunUntil([&] { return second_ended == 1; }, 20000));
  test::RunFor(500);
  EXPECT_EQ(first_ended, 0) << "the first start's host was started as well";
  EXPECT_EQ(second_ended, 1);
}

}  // namespace
}  // namespace qiv
