/*
 * Tests CTouchButton on a host window filled with one colour by comparing the X server's pixels
 * with looks computed from the skin images. SetUp gives the button three images, a 28 by 26 size
 * and a click counter, shows it at a fixed place and waits until its looks are ready. ExpectedLook
 * builds the blended pixels. ShowsLook polls captures until they match, so each check waits for
 * the repaint after a state change.
 */
#include <gtest/gtest.h>  // first: the X headers define None

#include "skin/touch_button.h"

#include <gtkmm/fixed.h>

#include <cstdlib>
#include "skin/image.h"
#include "skin/pixels.h"

#include "x_driver.h"

namespace qiv {
namespace {

using namespace testing_x;

// Host paints only the low 24 bits; ExpectedLook hands the whole value to OverPixel and keeps only
// the low 24 bits of the result.
constexpr uint32_t kBackground = 0xFF284050;  // the host's plain surface
constexpr int kButtonX = 40, kButtonY = 30;

// A plain window painted in one colour, with image buttons on it.
class Host : public Gtk::Window {
 public:
  Host() {
    set_decorated(false);
    set_app_paintable(true);
    set_default_size(300, 120);
    move(100, 100);
    add(fixed);
    fixed.show();
  }
  Gtk::Fixed fixed;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // Each channel is taken from its byte and scaled to 0..1, so 0x28 becomes 40 / 255.
    cr->set_source_rgb(((kBackground >> 16) & 0xFF) / 255.0, ((kBackground >> 8) & 0xFF) / 255.0,
                       (kBackground & 0xFF) / 255.0);
    cr->paint();
    return Gtk::Window::on_draw(cr);
  }
};

// What a look must show on the screen: the image blended over the host's colour,
// brightened through the colour matrix for the mouse-over look.
std::vector<uint32_t> ExpectedLook(int image_id, bool brighten, int width, int height) {
  const SkinImage image = LoadPngImage(image_id);
  std::vector<uint32_t> out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t pixel = 0;
      // Outside the image the pixel stays 0 before blending, so those places expect OverPixel(0,
      // kBackground).
      if (x < image.width() && y < image.height()) {
        // The row is found through the surface stride, since a row may hold more bytes than width
        // * 4.
        pixel = reinterpret_cast<const uint32_t*>(image.surface()->get_data() + y * image.surface()->get_stride())[x];
        if (brighten) pixel = HoverPixel(pixel);
      }
      // Capture gives 0xRRGGBB with no top byte, so the expected value is masked the same way.
      out.push_back(OverPixel(pixel, kBackground) & 0xFFFFFF);
    }
  }
  return out;
}

class TouchButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    button.SetImages(209, 210, 230);
    button.set_size_request(28, 26);
    button.signal_clicked().connect([this] { ++clicks; });
    host.fixed.put(button, kButtonX, kButtonY);
    button.show();
    host.show();
    // The pixel checks need the loaded images, so the test starts only once the looks are ready;
    // ASSERT ends it if that takes over 5 seconds.
    ASSERT_TRUE(WaitFor([&] { return button.looks_ready(); }));
    // The host's top-left on the screen; PointAt and the moves away add window coordinates to it.
    RootOf(host, 0, 0, &root_x, &root_y);
  }

  bool ShowsLook(int image_id, bool brighten) {
    const auto expected = ExpectedLook(image_id, brighten, 28, 26);
    // Polls for up to 3 seconds and needs zero pixels differing by more than 2 in any channel.
    return WaitFor([&] { return CountDifferent(Capture(host, kButtonX, kButtonY, 28, 26), expected) == 0; }, 3000);
  }
  void PointAt(int x, int y) {
    MoveTo(root_x + x - 1, root_y + y);  // two moves, so the button sees motion inside it
    MoveTo(root_x + x, root_y + y);
    Pump();
  }

  Host host;
  CTouchButton button;
  int clicks = 0;
  int root_x = 0, root_y = 0;
};

TEST_F(TouchButtonTest, NormalHoverPressedAndLeaveOnThePixels) {
  MoveTo(5, 5);
  EXPECT_TRUE(ShowsLook(209, false)) << "normal look";
  PointAt(kButtonX + 12, kButtonY + 12);
  EXPECT_TRUE(WaitFor([&] { return button.look_in_use() == ButtonLook::kHover; }));
  EXPECT_TRUE(ShowsLook(210, true)) << "mouse-over look: image 210 through the colour matrix";
  Xdo({"mousedown", "1"});
  EXPECT_TRUE(ShowsLook(230, false)) << "pressed look while held, mouse-over flag set";
  // A click counts only on release, so none is seen while the button is held.
  EXPECT_EQ(clicks, 0);
  Xdo({"mouseup", "1"});
  EXPECT_TRUE(WaitFor([&] { return clicks == 1; }));
  // After the release the pointer is still over the button, so it goes back to the hover look
  // rather than the normal one.
  EXPECT_TRUE(ShowsLook(210, true));
  MoveTo(root_x + 250, root_y + 100);
  EXPECT_TRUE(ShowsLook(209, false)) << "leaving restores the normal look";
  EXPECT_EQ(button.input_window()->get_cursor()->get_cursor_type(), Gdk::HAND2);
}

TEST_F(TouchButtonTest, ReleaseOutsideIsNoClickAndDoubleClickIsTwo) {
  PointAt(kButtonX + 10, kButtonY + 10);
  Xdo({"mousedown", "1"});
  EXPECT_TRUE(ShowsLook(230, false));
  MoveTo(root_x + 250, root_y + 100);
  EXPECT_TRUE(ShowsLook(209, false)) << "held outside shows the unpressed look";
  Xdo({"mouseup", "1"});
  // Gives any late clicked signal time to arrive before the count is checked.
  Idle(200);
  EXPECT_EQ(clicks, 0);
  PointAt(kButtonX + 10, kButtonY + 10);
  // Two clicks 60 ms apart must count as two; the Idle after the count reaches 2 checks that no
  // third follows.
  Xdo({"click", "--repeat", "2", "--delay", "60", "1"});
  EXPECT_TRUE(WaitFor([&] { return clicks == 2; }));
  Idle(200);
  EXPECT_EQ(clicks, 2);
}

TEST_F(TouchButtonTest, MissingImagePaintsNothingAndStillClicks) {
  CTouchButton blind;
  // One id cannot be loaded here, so SetImages gives false and the looks never become ready; the
  // button must still paint nothing and count clicks.
  EXPECT_FALSE(blind.SetImages(209, 99999, 230));
  blind.set_size_request(28, 26);
  int blind_clicks = 0;
  blind.signal_clicked().connect([&] { ++blind_clicks; });
  host.fixed.put(blind, 150, 30);
  blind.show();
  host.queue_draw();
  Idle(300);
  EXPECT_FALSE(blind.looks_ready());
  // Every pixel should be the host colour, so nothing of the button may be drawn.
  const std::vector<uint32_t> plain(28 * 26, kBackground & 0xFFFFFF);
  EXPECT_EQ(CountDifferent(Capture(host, 150, 30, 28, 26), plain), 0);
  PointAt(160, 40);
  Xdo({"click", "1"});
  EXPECT_TRUE(WaitFor([&] { return blind_clicks == 1; }));
  EXPECT_EQ(CountDifferent(Capture(host, 150, 30, 28, 26), plain), 0);
}

TEST_F(TouchButtonTest, TooltipAfterTwoSecondsAndFreshForEachStay) {
  button.SetTooltip("", true);  // an empty text changes nothing
  EXPECT_EQ(button.tooltip(), nullptr);
  button.SetTooltip("刷新", true);
  // An empty text after a real one keeps the existing tooltip instead of removing it.
  button.SetTooltip("", true);
  ASSERT_NE(button.tooltip(), nullptr);
  EXPECT_EQ(button.tooltip()->delays(), (TooltipDelays{2000, 20000, 400}));
  const int made = button.tooltips_made();
  PointAt(kButtonX + 8, kButtonY + 8);
  // Each stay over the button makes a new tooltip, so a second stay after leaving must raise the
  // count to made + 2.
  EXPECT_TRUE(WaitFor([&] { return button.tooltips_made() == made + 1; }));
  // At 1200 ms the tip must still be hidden, and it must appear within the next 2500 ms.
  Idle(1200);
  EXPECT_FALSE(button.tooltip()->shown());
  EXPECT_TRUE(WaitFor([&] { return button.tooltip()->shown(); }, 2500));
  if (const char* dir = std::getenv("QIV_SCREENSHOT_DIR")) {
    Idle(200);
    SaveScreenPng(std::string(dir) + "/tooltip.png");
  }
  MoveTo(root_x + 250, root_y + 100);
  EXPECT_TRUE(WaitFor([&] { return !button.tooltip()->shown(); }));
  PointAt(kButtonX + 9, kButtonY + 9);
  EXPECT_TRUE(WaitFor([&] { return button.tooltips_made() == made + 2; }));
  Xdo({"mousedown", "1"});
  // Held past the 2000 ms show delay without the tip appearing.
  Idle(2500);
  EXPECT_FALSE(button.tooltip()->shown()) << "no tip while the button is held";
  Xdo({"mouseup", "1"});
}

}  // namespace
}  // namespace qiv
