#include <gtest/gtest.h>  // first: the X headers define None

#include "skin/layered_window.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <cstdlib>

#include "x_driver.h"

namespace qiv {
namespace {

using namespace testing_x;

// A window that counts the presses it receives.
class PressCounter : public Gtk::Window {
 public:
  int presses = 0;

 protected:
  bool on_button_press_event(GdkEventButton*) override {
    ++presses;
    return true;
  }
};

// A desktop-like backdrop that counts presses too.
class Backdrop : public PressCounter {
 public:
  Backdrop() { set_app_paintable(true); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    cr->set_source_rgb(0.23, 0.38, 0.52);
    cr->paint();
    return false;
  }
};

int ShapeRectangles(Gtk::Window& window, int kind) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(gdk_x11_display_get_xdisplay(gdk_display_get_default()),
                                          gdk_x11_window_get_xid(window.get_window()->gobj()), kind, &count, &ordering);
  if (rects) XFree(rects);
  return count;
}

TEST(PaintLayeredWindow, TakesTheImageSizeAndShape) {
  Backdrop behind;
  behind.set_decorated(false);
  behind.add_events(Gdk::BUTTON_PRESS_MASK);
  behind.set_default_size(1366, 768);
  behind.move(0, 0);
  behind.show();
  ASSERT_TRUE(WaitFor([&] { return behind.get_mapped(); }));

  PressCounter login;
  login.add_events(Gdk::BUTTON_PRESS_MASK);
  login.set_default_size(300, 200);
  login.move(0, 0);
  const SkinImage art = LoadPngImage(319);
  PaintLayeredWindow(login, art, art.width(), art.height());
  PaintLayeredWindow(login, art, art.width(), art.height());  // again: still one handler, same shape
  login.show();
  ASSERT_TRUE(WaitFor([&] { return login.get_mapped() && login.get_window()->get_width() == 1351; }));
  EXPECT_EQ(login.get_window()->get_height(), 747);
  EXPECT_FALSE(login.get_decorated());
  EXPECT_FALSE(IsTranslucent(login));  // Xvfb runs no compositor: the shape does the work
  // The X server has the shape once the window is mapped there.
  EXPECT_TRUE(WaitFor([&] { return ShapeRectangles(login, ShapeBounding) > 10; }));
  EXPECT_GT(ShapeRectangles(login, ShapeInput), 10);

  int x = 0, y = 0;
  RootOf(login, 0, 0, &x, &y);
  // A fully transparent corner lets the press through to the window behind.
  MoveTo(x + 1345, y + 5);
  Xdo({"click", "1"});
  EXPECT_TRUE(WaitFor([&] { return behind.presses == 1; }));
  EXPECT_EQ(login.presses, 0);
  // The artwork itself takes it.
  MoveTo(x + 684, y + 387);
  Xdo({"click", "1"});
  EXPECT_TRUE(WaitFor([&] { return login.presses == 1; }));
  EXPECT_EQ(behind.presses, 1);

  // What shows is the image: an opaque pixel of the page well.
  const auto* data = art.surface()->get_data();
  const uint32_t expected = reinterpret_cast<const uint32_t*>(data + 387 * art.surface()->get_stride())[684] & 0xFFFFFF;
  EXPECT_TRUE(WaitFor([&] { return CountDifferent(Capture(login, 684, 387, 1, 1), {expected}) == 0; }));
  if (const char* dir = std::getenv("QIV_SCREENSHOT_DIR")) {
    MoveTo(1360, 760);
    Idle(200);
    SaveScreenPng(std::string(dir) + "/layered-login.png");
  }
}

TEST(PaintLayeredWindow, MissingImageGivesAnEmptyShapeAndNoCrash) {
  Gtk::Window window;
  PaintLayeredWindow(window, SkinImage(), 200, 100);
  window.show();
  ASSERT_TRUE(WaitFor([&] { return window.get_mapped(); }));
  Idle(200);
  EXPECT_EQ(ShapeRectangles(window, ShapeInput), 0);
}

}  // namespace
}  // namespace qiv
