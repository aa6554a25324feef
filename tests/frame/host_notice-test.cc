// What a screen reader and the keyboard get of the game area's notice: its
// text while a host starts, and once the restarts have stopped, a button
// that starts the game again.
#include <gtest/gtest.h>

#include <gtkmm/window.h>

#include "frame/host_notice.h"
#include "frame_test_support.h"
#include "support/a11y_probe.h"

namespace qiv {
namespace {

using test::FindAccessible;
using test::ReadAccessibleTree;
using test::RunUntil;

TEST(HostNoticeTest, ScreenReadersHearTheNoticeAndPressItsButton) {
  Gtk::Window window;
  window.set_title("notice");
  window.set_default_size(640, 400);
  HostNotice notice;
  window.add(notice);
  int starts = 0;
  notice.signal_start_again().connect([&] { ++starts; });
  notice.Show(HostNoticeKind::kRestarting);
  window.show_all();
  ASSERT_TRUE(RunUntil([&] { return notice.get_mapped(); }));

  auto tree = ReadAccessibleTree("--want 游戏意外退出");
  const auto* label = FindAccessible(tree, "label", "游戏意外退出，正在重新启动……");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->description, "无需重新登录，请稍候");
  EXPECT_FALSE(label->has_state("focusable"));
  EXPECT_EQ(FindAccessible(tree, "push button", kStartAgainLabel), nullptr);

  notice.Show(HostNoticeKind::kStopped);
  tree = ReadAccessibleTree(std::string("--want ") + kStartAgainLabel + " --press " + kStartAgainLabel);
  const auto* button = FindAccessible(tree, "push button", kStartAgainLabel);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->actions, "click");
  EXPECT_TRUE(button->has_state("focusable"));
  EXPECT_NE(button->description.find("已停止自动重启"), std::string::npos) << button->description;
  EXPECT_TRUE(RunUntil([&] { return starts == 1; }));

  // And from the keyboard.
  notice.grab_focus();
  ASSERT_TRUE(RunUntil([&] { return notice.has_focus(); }));
  ASSERT_TRUE(test::Shell("xdotool windowactivate --sync " + std::to_string(test::XidOf(window)) + " key Return"));
  EXPECT_TRUE(RunUntil([&] { return starts == 2; }));

  // Back to a starting host: nothing to press.
  notice.Show(HostNoticeKind::kStarting);
  EXPECT_FALSE(notice.get_can_focus());
  tree = ReadAccessibleTree("--want 正在启动游戏");
  EXPECT_NE(FindAccessible(tree, "label", "正在启动游戏……"), nullptr);
  EXPECT_EQ(FindAccessible(tree, "push button", kStartAgainLabel), nullptr);
}

}  // namespace
}  // namespace qiv
