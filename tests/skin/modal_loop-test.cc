// The modal run the launcher's windows share, on a real window.
#include <gtest/gtest.h>  // first: the X headers define None

#include "skin/modal_loop.h"

#include "x_driver.h"

namespace qiv {
namespace {

class ModalLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.set_default_size(200, 100);
    // A run that nobody ends fails the test instead of hanging it.
    guard_ = Glib::signal_timeout().connect(
        [this] {
          modal_.End(-1);
          return false;
        },
        5000);
  }
  void TearDown() override { guard_.disconnect(); }

  // Ends the run with result once the window is on screen.
  void EndWhenShown(int result) {
    window_.signal_map_event().connect(
        [this, result](GdkEventAny*) {
          shown_in_run_ = true;
          Glib::signal_idle().connect_once([this, result] { modal_.End(result); });
          return false;
        },
        false);
  }

  Gtk::Window window_;
  ModalLoop modal_;
  sigc::connection guard_;
  bool shown_in_run_ = false;
};

TEST_F(ModalLoopTest, ShowsTheWindowUntilItEndsAndGivesTheResult) {
  EndWhenShown(7);
  EXPECT_EQ(modal_.Run(window_), 7);
  EXPECT_TRUE(shown_in_run_);
  EXPECT_FALSE(window_.get_visible());
  EXPECT_TRUE(modal_.ended());
}

TEST_F(ModalLoopTest, AnEndBeforeTheRunReturnsAtOnceAndNeverShows) {
  bool shown = false;
  window_.signal_show().connect([&] { shown = true; });
  modal_.End(3);
  EXPECT_EQ(modal_.Run(window_), 3);
  EXPECT_FALSE(shown);
}

TEST_F(ModalLoopTest, AfterAResetTheNextRunWaitsForItsOwnEnd) {
  modal_.End(3);
  ASSERT_EQ(modal_.Run(window_), 3);
  modal_.Reset(2);
  EXPECT_FALSE(modal_.ended());
  EndWhenShown(5);
  EXPECT_EQ(modal_.Run(window_), 5);
  EXPECT_TRUE(shown_in_run_);
}

// Runs without a window, for start-up steps that must be over first: an End
// from the main loop ends them, as does one that came first; the limit ends
// a run that nobody ends, with the result Reset gave.
TEST_F(ModalLoopTest, RunsWithoutAWindowEndByEndOrByTheLimit) {
  Glib::signal_idle().connect_once([this] { modal_.End(4); });
  EXPECT_EQ(modal_.Run(), 4);

  modal_.Reset(0);
  Glib::signal_timeout().connect_once([this] { modal_.End(6); }, 50);
  EXPECT_EQ(modal_.RunFor(std::chrono::seconds(4)), 6);
  EXPECT_TRUE(modal_.ended());

  modal_.Reset(0);
  modal_.End(8);
  EXPECT_EQ(modal_.RunFor(std::chrono::seconds(4)), 8);

  modal_.Reset(9);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(modal_.RunFor(std::chrono::milliseconds(100)), 9);
  EXPECT_FALSE(modal_.ended());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << "the guard ended it, not the limit";
  EXPECT_FALSE(window_.get_visible());
}

}  // namespace
}  // namespace qiv
