#include <gtest/gtest.h>  // first: the X headers define None

#include <gtkmm/fixed.h>

#include "skin/message_box.h"
#include "skin/touch_button.h"
#include "support/a11y_probe.h"
#include "x_driver.h"

namespace qiv {
namespace {

using namespace testing_x;
using test::FindAccessible;
using test::ReadAccessibleTree;

// What a screen reader finds of image buttons: push buttons named by their
// tooltip or their own name, with a click action that clicks.
TEST(AccessibilityTest, ImageButtonsArePushButtonsWithNamesAndAClick) {
  Gtk::Window window;
  window.set_title("buttons");
  Gtk::Fixed fixed;
  window.add(fixed);
  CTouchButton tipped, named, both;
  struct Case {
    CTouchButton* button;
    const char* tooltip;
    const char* name;
    bool focusable;
    const char* heard;
  };
  const Case cases[] = {
      {&tipped, "清除缓存", nullptr, false, "清除缓存"},
      {&named, nullptr, "最小化", true, "最小化"},
      // A name of its own wins over the tooltip, set before or after it.
      {&both, "老板键（快捷键F10）", "关闭", false, "关闭"},
  };
  int clicks_on_named = 0;
  named.signal_clicked().connect([&] { ++clicks_on_named; });
  int x = 10;
  for (const Case& c : cases) {
    c.button->SetImages(209, 210, 230);
    c.button->set_size_request(28, 26);
    if (c.name) c.button->SetAccessibleName(c.name);
    if (c.tooltip) c.button->SetTooltip(c.tooltip);
    c.button->set_can_focus(c.focusable);
    fixed.put(*c.button, x, 10);
    x += 40;
  }
  window.show_all();
  ASSERT_TRUE(WaitFor([&] { return window.get_mapped(); }));

  const auto tree = ReadAccessibleTree("--want 最小化 --press 最小化");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heard);
    const auto* line = FindAccessible(tree, "push button", c.heard);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->actions, "click");
    EXPECT_EQ(line->has_state("focusable"), c.focusable);
    EXPECT_TRUE(line->has_state("showing"));
  }
  EXPECT_TRUE(WaitFor([&] { return clicks_on_named == 1; }));
}

// The message box tells its title and text, and its buttons answer it.
TEST(AccessibilityTest, MessageBoxTellsTitleAndTextAndIsAnswered) {
  CCustomMessageBox box;
  box.SetTitleAndText("关闭提示", "是否退出《Vaelor》登录器？");
  std::vector<test::AccessibleLine> tree;
  box.signal_shown().connect([&] { tree = ReadAccessibleTree("--want 取消 --press 取消"); });
  auto guard = Glib::signal_timeout().connect(
      [&] {
        box.EndDialog(-1);
        return false;
      },
      60000);
  EXPECT_EQ(box.DoModal(), kMessageBoxCancel);
  guard.disconnect();

  const auto* alert = FindAccessible(tree, "alert", "关闭提示");
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->description, "是否退出《Vaelor》登录器？");
  for (const char* name : {"确定", "取消", "关闭"}) {
    SCOPED_TRACE(name);
    const auto* button = FindAccessible(tree, "push button", name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->actions, "click");
    EXPECT_TRUE(button->has_state("focusable"));
  }
}

}  // namespace
}  // namespace qiv
