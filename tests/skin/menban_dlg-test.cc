#include <gtest/gtest.h>  // first: the X headers define None

#include "skin/menban_dlg.h"

#include <cstdlib>
#include <string>

#include "skin/resource_ids.h"
#include "x_driver.h"

namespace qiv {
namespace {

using namespace testing_x;

constexpr int kLeft = 100, kTop = 40, kWidth = 1000, kHeight = 700;

// Stands in for the frame: a plain coloured window that counts presses.
class Frame : public Gtk::Window {
 public:
  Frame() : Gtk::Window(Gtk::WINDOW_POPUP) {
    set_app_paintable(true);
    add_events(Gdk::BUTTON_PRESS_MASK);
    move(kLeft, kTop);
    set_size_request(kWidth, kHeight);
  }
  int presses = 0;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    cr->set_source_rgb(1, 0, 0);
    cr->paint();
    return true;
  }
  bool on_button_press_event(GdkEventButton*) override {
    ++presses;
    return true;
  }
};

uint32_t ScreenPixel(int x, int y) {
  GdkWindow* root = gdk_get_default_root_window();
  gdk_display_sync(gdk_display_get_default());
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(root, x, y, 1, 1);
  if (!pixbuf) return 0;
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
  const uint32_t rgb = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  g_object_unref(pixbuf);
  return rgb;
}

class MenbanDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    frame_.show();
    ASSERT_TRUE(WaitFor([&] { return frame_.get_mapped(); }));
    Idle(100);
  }
  void ShowOverlay() {
    overlay_.Place(kLeft, kTop, kWidth, kHeight);
    overlay_.show();
    ASSERT_TRUE(WaitFor([&] { return overlay_.get_mapped(); }));
    Idle(200);
  }
  Frame frame_;
  CMenbanDlg overlay_{frame_};
};

// Without a compositor nothing can blend the panel with the frame, and a
// picture of what was under it would go stale: the panel is the plain dark
// ground of about (25,25,25), with no trace of the red frame, and the
// spinner and the text drawn on it.
TEST_F(MenbanDlgTest, CoversTheFrameWithTheDarkPanel) {
  ASSERT_FALSE(Gdk::Screen::get_default()->is_composited());
  EXPECT_FALSE(overlay_.get_visible()) << "created hidden";
  ShowOverlay();
  for (const auto& [x, y] : {std::pair{2, 2}, {kWidth - 3, kHeight - 3}, {kWidth / 2, 100}}) {
    const uint32_t rgb = ScreenPixel(kLeft + x, kTop + y);
    EXPECT_NEAR(static_cast<int>(rgb >> 16), 25, 3) << x << "," << y;
    EXPECT_NEAR(static_cast<int>((rgb >> 8) & 0xFF), 25, 3) << x << "," << y;
    EXPECT_NEAR(static_cast<int>(rgb & 0xFF), 25, 3) << x << "," << y;
  }
  // Outside the frame's rectangle nothing changed.
  EXPECT_NE(ScreenPixel(kLeft - 2, kTop + 10), ScreenPixel(kLeft + 2, kTop + 10));

  // The spinner sits at (488, 298), and nothing of it outside its 23 x 23.
  const auto ground = Capture(overlay_, 488 - 23, 298, 23, 23);
  EXPECT_GT(CountDifferent(Capture(overlay_, 488, 298, 23, 23), ground, 8), 100);
  EXPECT_EQ(CountDifferent(Capture(overlay_, 488 + 23, 298, 23, 23), ground, 8), 0);
  // The text is inside (400, 334, 200, 31); the rows under it are plain.
  EXPECT_GT(CountDifferent(Capture(overlay_, 400, 334, 200, 31), Capture(overlay_, 400, 400, 200, 31), 8), 50);
  EXPECT_EQ(CountDifferent(Capture(overlay_, 300, 365, 400, 20), Capture(overlay_, 300, 400, 400, 20), 8), 0);

  if (const char* folder = std::getenv("QIV_SHOT_DIR")) SaveScreenPng(std::string(folder) + "/overlay-alone.png");
}

TEST_F(MenbanDlgTest, TakesTheMouseFromTheFrameWhileShown) {
  MoveTo(kLeft + 300, kTop + 300);
  Xdo({"click", "1"});
  ASSERT_TRUE(WaitFor([&] { return frame_.presses == 1; }));
  ShowOverlay();
  Xdo({"click", "1"});
  Idle(300);
  EXPECT_EQ(frame_.presses, 1);
  overlay_.hide();
  Idle(100);
  Xdo({"click", "1"});
  EXPECT_TRUE(WaitFor([&] { return frame_.presses == 2; }));
}

TEST_F(MenbanDlgTest, OnlyTheSpinnerTimerMovesTheSpinner) {
  EXPECT_EQ(overlay_.current_frame(), 276);
  std::vector<int> shown;
  for (int tick = 0; tick < 5; ++tick) {
    overlay_.OnTimer(77);
    overlay_.OnTimer(kSpinnerTimerId);
    overlay_.OnTimer(102);
    shown.push_back(overlay_.current_frame());
  }
  EXPECT_EQ(shown, (std::vector<int>{276, 277, 278, 279, 276}));

  // The running timer goes on from there, and a stop keeps the step.
  ShowOverlay();
  const auto before = Capture(overlay_, 488, 298, 23, 23);
  overlay_.StartTimer();
  EXPECT_TRUE(WaitFor([&] { return overlay_.current_frame() == 277; }, 1000));
  Idle(50);
  EXPECT_GT(CountDifferent(Capture(overlay_, 488, 298, 23, 23), before, 8), 10) << "the spinner is drawn again";
  overlay_.KillTimer();
  const int stopped_at = overlay_.current_frame();
  Idle(500);
  EXPECT_EQ(overlay_.current_frame(), stopped_at);
}

TEST(OverlayText, ALongTextIsCutWithAnEllipsisOnOneLine) {
  const TextFormat format = OverlayTextFormat();
  struct Case {
    std::string text;
    bool cut;
  };
  const Case cases[] = {
      {"缓存清理中，请稍后……", false},
      {"Cleaning the cache of the game client, please wait a little while longer", true},
      {"缓存清理中，请稍后，缓存清理中，请稍后，缓存清理中，请稍后……", true},
      {"Averyveryveryveryveryveryveryveryveryveryverylongwordwithoutanybreakinsideit", true},
  };
  for (const Case& c : cases) {
    const TextFit fit = MeasureSkinText(c.text, format, 200, 31);
    EXPECT_EQ(fit.lines, 1) << c.text;
    EXPECT_EQ(fit.ellipsized, c.cut) << c.text;
  }
}

}  // namespace
}  // namespace qiv
