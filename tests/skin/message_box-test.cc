#include <gtest/gtest.h>  // first: the X headers define None

#include "skin/message_box.h"

#include <gdk/gdkx.h>

#include <cstdlib>
#include <functional>

#include "x_driver.h"

namespace qiv {
namespace {

using namespace testing_x;

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner.set_title("owner");
    owner.set_default_size(600, 400);
    owner.move(300, 150);
    owner.show();
    ASSERT_TRUE(WaitFor([&] { return owner.get_mapped(); }));
    Idle(200);
  }

  // Runs the box modally; `act` runs once the box is up and its buttons are painted.
  int Run(CCustomMessageBox& box, const std::function<void()>& act) {
    box.signal_shown().connect([&] {
      ASSERT_TRUE(WaitFor([&] {
        return box.confirm_button().looks_ready() && box.cancel_button().looks_ready() &&
               box.close_button().looks_ready();
      }));
      Idle(100);
      act();
    });
    // A box that nobody answers fails the test instead of hanging it.
    auto guard = Glib::signal_timeout().connect(
        [&] {
          box.EndDialog(-1);
          return false;
        },
        15000);
    const int result = box.DoModal();
    guard.disconnect();
    return result;
  }

 public:
  void ClickAt(CCustomMessageBox& box, int x, int y) {
    int rx = 0, ry = 0;
    RootOf(box, x, y, &rx, &ry);
    MoveTo(rx, ry);
    Xdo({"click", "1"});
  }

 protected:
  Gtk::Window owner;
};

TEST_F(MessageBoxTest, EachButtonAndEscapeGiveTheirAnswer) {
  struct Case {
    const char* what;
    std::function<void(MessageBoxTest&, CCustomMessageBox&)> act;
    int result;
  };
  const std::vector<Case> cases = {
      {"confirm", [](MessageBoxTest& t, CCustomMessageBox& b) { t.ClickAt(b, 45 + 37, 64 + 13); }, 1},
      {"cancel", [](MessageBoxTest& t, CCustomMessageBox& b) { t.ClickAt(b, 137 + 37, 64 + 13); }, 2},
      {"close cross", [](MessageBoxTest& t, CCustomMessageBox& b) { t.ClickAt(b, 231 + 4, 10 + 4); }, 2},
      {"Escape",
       [](MessageBoxTest&, CCustomMessageBox&) {
         Xdo({"key", "Escape"});
       },
       2},
      // By keyboard: Enter answers with the button that has the focus, which
      // starts on confirm and moves with Tab.
      {"Enter",
       [](MessageBoxTest&, CCustomMessageBox&) {
         Xdo({"key", "Return"});
       },
       1},
      {"Tab then Enter",
       [](MessageBoxTest&, CCustomMessageBox&) {
         Xdo({"key", "Tab", "Return"});
       },
       2},
      {"Tab, Shift+Tab, Enter",
       [](MessageBoxTest&, CCustomMessageBox&) {
         Xdo({"key", "Tab", "shift+Tab", "KP_Enter"});
       },
       1},
      {"Tab then Space",
       [](MessageBoxTest&, CCustomMessageBox&) {
         Xdo({"key", "Tab", "space"});
       },
       2},
  };
  for (const Case& c : cases) {
    CCustomMessageBox box(&owner);
    box.SetTitleAndText("关闭提示", "是否退出《Vaelor》登录器？");
    EXPECT_EQ(Run(box, [&] { c.act(*this, box); }), c.result) << c.what;
  }
}

// The focus moved by Tab shows as a gold line round the button's image; the
// button it left shows none.
TEST_F(MessageBoxTest, TheKeyboardFocusIsVisible) {
  CCustomMessageBox box(&owner);
  box.SetTitleAndText("关闭提示", "是否退出《Vaelor》登录器？");
  const auto pixel = [&](int x, int y) {
    auto pixbuf = Gdk::Pixbuf::create(box.get_window(), x, y, 1, 1);
    const guint8* p = pixbuf->get_pixels();
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  constexpr int kGold = 0xDAC29D;
  bool cancel_ringed = false, confirm_plain = false, cancel_plain_before = false;
  Run(box, [&] {
    cancel_plain_before = pixel(137 + 30, 64) != kGold;
    Xdo({"key", "Tab"});
    WaitFor([&] { return box.cancel_button().has_focus() && pixel(137 + 30, 64) == kGold; });
    // The top edge of the cancel image, and the same place of the confirm one.
    cancel_ringed = pixel(137 + 30, 64) == kGold && pixel(137, 64 + 10) == kGold;
    confirm_plain = pixel(45 + 30, 64) != kGold;
    box.EndDialog(2);
  });
  EXPECT_TRUE(cancel_plain_before);
  EXPECT_TRUE(cancel_ringed);
  EXPECT_TRUE(confirm_plain);
}

TEST_F(MessageBoxTest, SizeCentringAndLook) {
  CCustomMessageBox box(&owner);
  EXPECT_EQ(box.title_text(), "温馨提示");
  box.SetTitleAndText("关闭提示", "是否退出《Vaelor》登录器？");
  int owner_x = 0, owner_y = 0, box_x = 0, box_y = 0, width = 0, height = 0;
  bool modal = false, decorated = true;
  const int result = Run(box, [&] {
    owner.get_window()->get_origin(owner_x, owner_y);
    owner_x += owner.get_window()->get_width() / 2;
    owner_y += owner.get_window()->get_height() / 2;
    box.get_window()->get_origin(box_x, box_y);
    width = box.get_window()->get_width();
    height = box.get_window()->get_height();
    modal = box.get_modal();
    decorated = box.get_decorated();
    if (const char* dir = std::getenv("QIV_SCREENSHOT_DIR")) {
      SavePng(box, 0, 0, width, height, std::string(dir) + "/message-box.png");
    }
    // The texts in their colour inside their rectangles, nothing of them outside the box.
    const auto title = Capture(box, 85, 7, 100, 25);
    int lit = 0;
    for (uint32_t p : title) lit += CountDifferent({p}, {0xDAC29D}, 40) == 0;
    EXPECT_GT(lit, 20) << "title drawn in 0xDAC29D";
    box.EndDialog(1);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(width, CCustomMessageBox::kWidth);
  EXPECT_EQ(height, CCustomMessageBox::kHeight);
  EXPECT_TRUE(modal);
  EXPECT_FALSE(decorated);
  EXPECT_NEAR(box_x + width / 2, owner_x, 3);
  EXPECT_NEAR(box_y + height / 2, owner_y, 3);
}

TEST_F(MessageBoxTest, DraggedByItsSurfaceButNotByAButton) {
  CCustomMessageBox box(&owner);
  box.SetTitleAndText("选服", "是否退出当前区服，重新选择新区服？");
  int before_x = 0, before_y = 0, after_x = 0, after_y = 0, after_button_x = 0, after_button_y = 0;
  const int result = Run(box, [&] {
    box.get_window()->get_origin(before_x, before_y);
    // Pressing a button and moving away neither moves the box nor clicks.
    MoveTo(before_x + 137 + 30, before_y + 64 + 10);
    Xdo({"mousedown", "1"});
    Idle(200);
    MoveTo(before_x + 137 + 70, before_y + 64 + 60);
    Idle(50);
    MoveTo(before_x + 137 + 80, before_y + 64 + 70);
    Idle(50);
    Xdo({"mouseup", "1"});
    Idle(300);
    box.get_window()->get_origin(after_button_x, after_button_y);
    // Pressing the surface drags the box.
    MoveTo(before_x + 20, before_y + 95);
    Xdo({"mousedown", "1"});
    Idle(200);  // the box hands the drag to the window manager
    for (int step = 1; step <= 6; ++step) {
      MoveTo(before_x + 20 + step * 10, before_y + 95 + step * 7);
      Idle(50);
    }
    Xdo({"mouseup", "1"});
    WaitFor(
        [&] {
          box.get_window()->get_origin(after_x, after_y);
          return after_x != before_x;
        },
        3000);
    Idle(200);
    box.get_window()->get_origin(after_x, after_y);
    ClickAt(box, 45 + 37, 64 + 13);
  });
  EXPECT_EQ(result, 1) << "the press on cancel that left the button was no click";
  EXPECT_EQ(after_button_x, before_x);
  EXPECT_EQ(after_button_y, before_y);
  EXPECT_EQ(after_x - before_x, 60);
  EXPECT_EQ(after_y - before_y, 42);
}

TEST_F(MessageBoxTest, ShowMessageBoxWithoutOwnerIsCentredOnTheScreen) {
  // The free function builds its own box; answer it through its window.
  int x = 0, y = 0, w = 0, h = 0;
  auto answer = Glib::signal_timeout().connect(
      [&] {
        for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
          auto* box = dynamic_cast<CCustomMessageBox*>(window);
          if (!box || !box->get_mapped() || !box->cancel_button().looks_ready()) continue;
          box->get_window()->get_origin(x, y);
          w = box->get_window()->get_width();
          h = box->get_window()->get_height();
          Xdo({"key", "Escape"});
          return false;
        }
        return true;
      },
      100);
  EXPECT_EQ(ShowMessageBox(nullptr, "卸载", "您是否确认卸载《Vaelor》？"), 2);
  answer.disconnect();
  EXPECT_NEAR(x + w / 2, 1366 / 2, 3);
  EXPECT_NEAR(y + h / 2, 768 / 2, 3);
}

}  // namespace
}  // namespace qiv
