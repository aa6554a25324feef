// A real web view shows the skin's colour while its page has drawn nothing,
// the page's own colours once it has, and the browser's white again for a
// page without a background of its own.
#include <gtest/gtest.h>
#include <gtkmm.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

#include "support/run_loop.h"
#include "web/first_frame.h"

namespace qiv {
namespace {

using test::RunUntil;

constexpr unsigned kDark = 0x123456;

// A loopback server that takes connections and never answers them, so a page
// from it stays unloaded for as long as the test looks.
class SilentServer {
 public:
  SilentServer() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
    listen(fd_, 8);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() { close(fd_); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/game"; }

 private:
  int fd_;
  int port_ = 0;
};

class FirstFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    window_.set_default_size(320, 200);
    window_.add(*Glib::wrap(GTK_WIDGET(view_)));
    window_.show_all();
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(view_)); }));
  }

  // The colour in the middle of the view as the screen shows it, 0xRRGGBB.
  unsigned Middle() {
    auto pixbuf = Gdk::Pixbuf::create(window_.get_window(), 160, 100, 1, 1);
    const guint8* p = pixbuf->get_pixels();
    return (p[0] << 16) | (p[1] << 8) | p[2];
  }

  Gtk::Window window_;
  WebKitWebView* view_ = nullptr;
};

unsigned Background(WebKitWebView* view) {
  GdkRGBA rgba{};
  webkit_web_view_get_background_color(view, &rgba);
  const auto channel = [](double v) { return static_cast<unsigned>(v * 255 + 0.5); };
  return (channel(rgba.red) << 16) | (channel(rgba.green) << 8) | channel(rgba.blue);
}

TEST_F(FirstFrameTest, TheSkinColourUntilThePageDrawsThenThePagesOwn) {
  PaintUntilFirstFrame(view_, kDark);
  // A page that never comes keeps the colour.
  SilentServer server;
  webkit_web_view_load_uri(view_, server.Url().c_str());
  test::RunFor(500);
  EXPECT_TRUE(AwaitsFirstFrame(view_));
  EXPECT_EQ(Background(view_), kDark);

  webkit_web_view_load_html(view_, "<html><body style='background:#00ff00'></body></html>", "http://127.0.0.1/");
  EXPECT_TRUE(RunUntil([&] { return Middle() == 0x00FF00; }, 20000)) << std::hex << Middle();
  EXPECT_TRUE(RunUntil([&] { return !AwaitsFirstFrame(view_); }, 20000));
}

TEST_F(FirstFrameTest, APageWithoutABackgroundEndsWhiteAsInAnyBrowser) {
  PaintUntilFirstFrame(view_, kDark);
  webkit_web_view_load_html(view_, "<html><body><p>plain</p></body></html>", "http://127.0.0.1/");
  EXPECT_TRUE(RunUntil([&] { return !AwaitsFirstFrame(view_); }, 20000));
  EXPECT_EQ(Background(view_), 0xFFFFFFu);
  EXPECT_TRUE(RunUntil([&] { return Middle() == 0xFFFFFF; })) << std::hex << Middle();
}

}  // namespace
}  // namespace qiv
