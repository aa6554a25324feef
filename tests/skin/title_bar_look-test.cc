/*
 * Builds an undecorated strip window and places one CTouchButton per kButtons entry on it, then
 * moves the real X pointer over each button to capture its normal, hover and pressed pixels. The
 * window paints a repeating tile with a left and right piece over its ends. The test waits until
 * every button reports looks_ready, then captures the whole strip once as the base of three
 * stacked rows. Each button's hover crop is pasted into row two and its pressed crop into row
 * three.
 */
#include <gtest/gtest.h>  // first: the X headers define None

#include <gtkmm/fixed.h>

#include <cstdlib>
#include <memory>

#include "skin/image.h"
#include "skin/touch_button.h"
#include "x_driver.h"

namespace qiv {
namespace {

using namespace testing_x;

constexpr int kWidth = 900, kStrip = 30;

struct TitleButton {
  // x_from_right is measured from the strip's right edge, so 488 puts a button at x = 900 - 488 =
  // 412; the last three ids are what SetImages receives.
  int x_from_right, width, height, normal, hover, pressed;
};
// The frame's title-bar buttons, left to right (maximise and restore share a place).
const TitleButton kButtons[] = {
    {488, 59, 24, 211, 212, 231}, {428, 78, 24, 226, 219, 236}, {349, 85, 24, 252, 253, 261},
    {270, 97, 24, 223, 215, 233}, {172, 85, 24, 224, 214, 234}, {86, 28, 26, 209, 210, 230},
    {57, 28, 26, 220, 213, 228},  {28, 28, 26, 207, 208, 227},
};

// A title strip drawn from its three pieces, with the buttons on it.
class Strip : public Gtk::Window {
 public:
  Strip() {
    set_decorated(false);
    set_app_paintable(true);
    set_default_size(kWidth, kStrip);
    move(20, 50);
    add(fixed_);
    for (const TitleButton& b : kButtons) {
      auto button = std::make_unique<CTouchButton>();
      button->SetImages(b.normal, b.hover, b.pressed);
      button->set_size_request(b.width, b.height);
      // Every button sits 3 pixels below the strip's top, the same y that the captures and pastes
      // below use.
      fixed_.put(*button, kWidth - b.x_from_right, 3);
      buttons.push_back(std::move(button));
    }
    show_all();
  }
  // Kept in kButtons order, because the test uses one index i for both the button and its
  // TitleButton entry.
  std::vector<std::unique_ptr<CTouchButton>> buttons;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // The tile is painted over the whole window first and the end pieces over it; the base class
    // then draws the child buttons last, on top.
    const SkinImage left = LoadPngImage(203), tile = LoadPngImage(172), right = LoadPngImage(206);
    auto pattern = Cairo::SurfacePattern::create(tile.surface());
    pattern->set_extend(Cairo::EXTEND_REPEAT);
    cr->set_source(pattern);
    cr->paint();
    left.Draw(cr, 0, 0);
    right.Draw(cr, kWidth - right.width(), 0);
    return Gtk::Window::on_draw(cr);
  }

 private:
  Gtk::Fixed fixed_;
};

// Every title-bar button shows three clearly different looks on the real
// window; with QIV_SCREENSHOT_DIR set, the three rows are saved as one picture.
TEST(TitleBarLooks, NormalHoverAndPressedDiffer) {
  Strip strip;
  ASSERT_TRUE(WaitFor([&] {
    for (auto& b : strip.buttons) {
      if (!b->looks_ready()) return false;
    }
    return true;
  }));
  int ox = 0, oy = 0;
  RootOf(strip, 0, 0, &ox, &oy);
  // The point is below the 30-pixel strip, so the whole-strip capture that follows shows every
  // button unhovered.
  MoveTo(ox + 300, oy + 200);
  Idle(200);
  auto rows = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, kWidth, kStrip * 3);
  // Copies a width-by-height block of 0xRRGGBB pixels into rows at (x, y); flush before writing
  // and mark_dirty after keep Cairo consistent with the direct writes.
  auto paste = [&](int x, int y, int w, int h, const std::vector<uint32_t>& pixels) {
    rows->flush();
    for (int r = 0; r < h; ++r) {
      auto* line = reinterpret_cast<uint32_t*>(rows->get_data() + (y + r) * rows->get_stride());
      for (int c = 0; c < w; ++c) line[x + c] = pixels[r * w + c];
    }
    rows->mark_dirty();
  };
  const auto normal_strip = Capture(strip, 0, 0, kWidth, kStrip);
  for (int row = 0; row < 3; ++row) paste(0, row * kStrip, kWidth, kStrip, normal_strip);

  for (size_t i = 0; i < strip.buttons.size(); ++i) {
    const TitleButton& b = kButtons[i];
    const int x = kWidth - b.x_from_right;
    const auto normal = Capture(strip, x, 3, b.width, b.height);
    // Two moves one pixel apart give the button a motion event inside it, not just a pointer
    // already resting there.
    MoveTo(ox + x + b.width / 2 - 1, oy + 3 + b.height / 2);
    MoveTo(ox + x + b.width / 2, oy + 3 + b.height / 2);
    ASSERT_TRUE(WaitFor([&] { return strip.buttons[i]->look_in_use() == ButtonLook::kHover; })) << b.normal;
    Idle(100);
    const auto hover = Capture(strip, x, 3, b.width, b.height);
    Xdo({"mousedown", "1"});
    ASSERT_TRUE(WaitFor([&] { return strip.buttons[i]->look_in_use() == ButtonLook::kPressed; })) << b.normal;
    Idle(100);
    const auto pressed = Capture(strip, x, 3, b.width, b.height);
    MoveTo(ox + 300, oy + 200);  // released away from the button: no click
    Xdo({"mouseup", "1"});
    // With 8 as the tolerance per channel, more than area / 8 pixels must change; for a 28 by 26
    // button that is more than 91 of 728.
    const int area = b.width * b.height;
    EXPECT_GT(CountDifferent(normal, hover, 8), area / 8) << "hover of " << b.normal;
    EXPECT_GT(CountDifferent(normal, pressed, 8), area / 8) << "pressed of " << b.normal;
    EXPECT_GT(CountDifferent(hover, pressed, 8), area / 8) << "hover and pressed of " << b.normal;
    paste(x, kStrip + 3, b.width, b.height, hover);
    paste(x, 2 * kStrip + 3, b.width, b.height, pressed);
  }
  if (const char* dir = std::getenv("QIV_SCREENSHOT_DIR")) {
    rows->write_to_png(std::string(dir) + "/title-bar-buttons.png");
  }
}

}  // namespace
}  // namespace qiv
