// The frame on a screen at scale 2 (GDK_SCALE=2, a 2732x1536 screen) with a
// 56-pixel panel: maximised it fits the work area as at scale 1, and its
// skin is drawn from the 2x images, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frame/kestrel_q7_dlg.h"
#include "frame_test_support.h"
#include "platform/desktop/resources.h"
#include "skin/image.h"
#include "skin/touch_button.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace qiv {
namespace {

using test::Dock;
using test::Geometry;
using test::OuterGeometry;
using test::RunUntil;
using test::WorkArea;
using test::XidOf;

constexpr const char* kGameUrl = "http://127.0.0.1:18631/play_gamecode?code=jorv&svname=S1%E5%8F%8C/x";
constexpr int kPanel = 56;

// The pixels of a picture as 0xRRGGBB, opaque ones only compared.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;
  std::vector<bool> opaque;
};

Picture FromSurface(const Cairo::RefPtr<Cairo::ImageSurface>& s) {
  Picture p{s->get_width(), s->get_height(), {}, {}};
  for (int y = 0; y < p.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(s->get_data() + y * s->get_stride());
    for (int x = 0; x < p.width; ++x) {
      p.rgb.push_back(row[x] & 0xFFFFFF);
      p.opaque.push_back((row[x] >> 24) == 0xFF);
    }
  }
  return p;
}

// A rectangle of a window as the X server holds it, in device pixels.
Picture Grab(Window window, int x, int y, int width, int height) {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XSync(display, False);
  Picture p{width, height, {}, {}};
  XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
  if (!image) return {};
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      p.rgb.push_back(XGetPixel(image, col, row) & 0xFFFFFF);
      p.opaque.push_back(true);
    }
  }
  XDestroyImage(image);
  return p;
}

// How many opaque pixels of the picture differ from the screen at (left, top)
// by more than a rounding step in any channel.
int Differences(const Picture& screen, const Picture& picture, int left, int top) {
  int differing = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int i = y * picture.width + x;
      if (!picture.opaque[i]) continue;
      const std::uint32_t a = screen.rgb[(top + y) * screen.width + left + x], b = picture.rgb[i];
      for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) {
          ++differing;
          break;
        }
      }
    }
  }
  return differing;
}

Picture Resource2x(int id) {
  const auto bytes = LoadResource("/qiv/skin/" + std::to_string(id) + "@2x.png");
  return bytes ? FromSurface(DecodePng(*bytes).surface()) : Picture{};
}

TEST(FrameAtScaleTwoTest, MaximisedFitsTheWorkAreaAndTheSkinUsesItsTwiceSizedImages) {
  ASSERT_STREQ(std::getenv("GDK_SCALE"), "2");
  Dock dock(Dock::Edge::kTop, kPanel);
  ASSERT_TRUE(RunUntil([] { return WorkArea().y == kPanel; })) << WorkArea();
  CKestrel_Q7Dlg frame(FrameHooks{.run_login = [] { return std::string(kGameUrl); }});
  frame.InitDialog();
  ASSERT_EQ(frame.get_scale_factor(), 2);

  // The work area and the window's outer rectangle, both in device pixels.
  EXPECT_TRUE(RunUntil([&] {
    Geometry outer = OuterGeometry(XidOf(frame));
    outer.viewable = true;
    return outer == WorkArea();
  })) << OuterGeometry(XidOf(frame))
      << " work area " << WorkArea();
  EXPECT_TRUE(RunUntil([&] { return frame.get_allocated_width() == 1366; })) << frame.get_allocated_width();

  // The strip's left piece, whose lettering is soft when a 1x image is
  // stretched, and the right piece, over which the close button's clear
  // right edge lies: both exactly as the 2x images have them, so neither is
  // stretched nor framed by a line of their own.
  const Picture left = Resource2x(203), right = Resource2x(206);
  ASSERT_EQ(left.width, 406);
  ASSERT_EQ(right.width, 182);
  const int strip_width = 2 * 1366;
  Picture screen;
  EXPECT_TRUE(RunUntil([&] {
    screen = Grab(XidOf(frame), 0, 0, strip_width, 60);
    return screen.width == strip_width && Differences(screen, left, 0, 0) == 0;
  })) << Differences(screen, left, 0, 0)
      << " pixels of the left piece differ";
  // The close button covers x from R-28 to R, y from 3 to 29 (logical); its
  // image is 26x24, so its last two columns show the strip behind it.
  Picture behind_close = right;
  for (int y = 0; y < right.height; ++y) {
    for (int x = 0; x < right.width; ++x) {
      const int logical_x = 1366 - 91 + x / 2, logical_y = y / 2;
      const bool on_image = logical_x >= 1366 - 28 && logical_x < 1366 - 2 && logical_y >= 3 && logical_y < 27;
      const bool other_buttons = logical_x < 1366 - 28 && logical_y >= 3 && logical_y < 29;
      if (on_image || other_buttons) behind_close.opaque[y * right.width + x] = false;
    }
  }
  EXPECT_EQ(Differences(screen, behind_close, strip_width - 182, 0), 0);

  // Lit by the pointer, the close button shows its whole brightened image at
  // the same size: the cross reaches into the image's lower right quarter,
  // which would otherwise still show the plain strip.
  auto* close = dynamic_cast<CTouchButton*>(test::TitleButtonWidget(frame, kCmdClose));
  ASSERT_NE(close, nullptr);
  const Geometry at = test::ServerGeometry(XidOf(frame));
  ASSERT_TRUE(test::Shell("xdotool mousemove --sync " + std::to_string(at.x + strip_width - 2 * 28 + 10) + " " +
                          std::to_string(at.y + 2 * 3 + 10)));
  ASSERT_TRUE(RunUntil([&] { return close->look_in_use() == ButtonLook::kHover; }));
  test::RunFor(100);
  Picture lower_right = right;
  for (int y = 0; y < right.height; ++y) {
    for (int x = 0; x < right.width; ++x) {
      const int logical_x = 1366 - 91 + x / 2, logical_y = y / 2;
      const bool quarter = logical_x >= 1366 - 28 + 13 && logical_x < 1366 - 2 && logical_y >= 3 + 12 && logical_y < 27;
      lower_right.opaque[y * right.width + x] = quarter;
    }
  }
  screen = Grab(XidOf(frame), 0, 0, strip_width, 60);
  EXPECT_GT(Differences(screen, lower_right, strip_width - 182, 0), 20);
}

}  // namespace
}  // namespace qiv
