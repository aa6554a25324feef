// The X11 pieces under the frame: window messages with their
// acknowledgements, and global hotkeys on the root window.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "frame_test_support.h"
#include "host/host_messages.h"
#include "platform/x11/global_hotkeys.h"
#include "platform/x11/window_messages.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace qiv {
namespace {

using test::RunUntil;

struct Received {
  long message, wparam, lparam;
  bool operator==(const Received&) const = default;
};

class MessagesTest : public testing::Test {
 protected:
  void SetUp() override {
    gtk_widget_realize(GTK_WIDGET(window_.gobj()));
    receiver_ = std::make_unique<WindowMessageReceiver>(window_.get_window()->gobj(), [this](long m, long w, long l) {
      received_.push_back({m, w, l});
    });
    id_ = gdk_x11_window_get_xid(window_.get_window()->gobj());
    // Other connections see the window only once it has reached the server.
    gdk_display_sync(gdk_display_get_default());
  }

  Gtk::Window window_;
  std::unique_ptr<WindowMessageReceiver> receiver_;
  std::vector<Received> received_;
  WindowId id_ = 0;
};

TEST_F(MessagesTest, SendWaitsForTheReceiver) {
  std::atomic<int> result{-1};
  std::thread sender([&] { result = SendWindowMessage(id_, kWmHostLayout, 1, 7) ? 1 : 0; });
  EXPECT_TRUE(RunUntil([&] { return result != -1; }));
  sender.join();
  EXPECT_EQ(result, 1);
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0], (Received{kWmHostLayout, 1, 7}));
}

TEST_F(MessagesTest, PostDoesNotWait) {
  // Nothing runs the receiver's loop while posting.
  EXPECT_TRUE(PostWindowMessage(id_, kWmHostReload, 0, 0));
  EXPECT_TRUE(PostWindowMessage(id_, kWmHostAttached, 0x1234567, 0));
  EXPECT_TRUE(RunUntil([&] { return received_.size() == 2; }));
  EXPECT_EQ(received_[0], (Received{kWmHostReload, 0, 0}));
  // Window ids travel whole.
  EXPECT_EQ(received_[1], (Received{kWmHostAttached, 0x1234567, 0}));
}

TEST_F(MessagesTest, ABusyReceiverTimesTheSendOut) {
  // The receiver's loop is this thread, which is blocked in the send.
  EXPECT_FALSE(SendWindowMessage(id_, kWmClose, 0, 0, 200));
  // The message still arrives afterwards.
  EXPECT_TRUE(RunUntil([&] { return received_.size() == 1; }));
}

TEST_F(MessagesTest, MissingWindowsFailAtOnce) {
  EXPECT_TRUE(WindowExists(id_));
  // Ids never handed out by the server.
  EXPECT_FALSE(WindowExists(0x7FFFFFF));
  EXPECT_FALSE(WindowExists(0));
  // Without waiting out the send's long timeout.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SendWindowMessage(0x7FFFFFF, kWmHostLayout, 0, 0, 10000));
  EXPECT_FALSE(SendWindowMessage(0, kWmHostLayout, 0, 0, 10000));
  EXPECT_FALSE(PostWindowMessage(0x7FFFFFF, kWmHostReload, 0, 0));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
  EXPECT_TRUE(received_.empty());
}

TEST_F(MessagesTest, OtherClientMessagesPassThrough) {
  // A receiver takes only its own messages; the window's other ones go on.
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id_;
  event.xclient.message_type = XInternAtom(x, "_QIV_SOMETHING_ELSE", False);
  event.xclient.format = 32;
  XSendEvent(x, id_, False, NoEventMask, &event);
  XFlush(x);
  test::RunFor(200);
  EXPECT_TRUE(received_.empty());
}

// The send that waits on the main loop: each answer reaches its own send,
// in whatever order the receiver acknowledges; the limit answers the ones it
// never does; a missing window is answered at once, never inside the call.
TEST_F(MessagesTest, ASendOnTheMainLoopHearsItsOwnAcknowledgement) {
  std::vector<std::function<void()>> acknowledge;
  receiver_ = std::make_unique<WindowMessageReceiver>(window_.get_window()->gobj(), [&](long m, long w, long l) {
    received_.push_back({m, w, l});
    if (w != 0) acknowledge.push_back(WindowMessageReceiver::DeferAcknowledgement());
  });
  std::vector<std::pair<int, bool>> answers;
  const auto send = [&](int which, long wparam, int timeout_ms, WindowId target = 0) {
    SendWindowMessageThen(target ? target : id_, kWmHostClearCaches, wparam, which, timeout_ms,
                          [&answers, which](bool acknowledged) {
                            answers.push_back({which, acknowledged});
                          });
  };
  send(1, 0, 10000);  // acknowledged on the handler's return
  send(2, 1, 10000);
  send(3, 1, 10000);
  send(4, 1, 300);  // never acknowledged
  send(5, 0, 10000, 0x7FFFFFF);
  EXPECT_TRUE(answers.empty());
  ASSERT_TRUE(RunUntil([&] { return acknowledge.size() == 3 && answers.size() == 2; }));
  std::sort(answers.begin(), answers.end());
  EXPECT_EQ(answers, (std::vector<std::pair<int, bool>>{{1, true}, {5, false}}));
  acknowledge[1]();
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 3; }));
  EXPECT_EQ(answers.back(), (std::pair<int, bool>{3, true}));
  acknowledge[0]();
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 5; }));
  EXPECT_EQ(answers[3], (std::pair<int, bool>{2, true}));
  EXPECT_EQ(answers[4], (std::pair<int, bool>{4, false}));
  acknowledge[2]();
  test::RunFor(200);
  EXPECT_EQ(answers.size(), 5u) << "a late acknowledgement answers nothing again";
  EXPECT_EQ(received_.size(), 4u);
}

class HotkeysTest : public testing::Test {
 protected:
  std::vector<int> pressed_;
  GlobalHotkeys hotkeys_{[this](int id) { pressed_.push_back(id); }};
};

TEST_F(HotkeysTest, KeysReachUsWithAndWithoutTheLocks) {
  ASSERT_TRUE(hotkeys_.Register(2, 0, XK_F10));
  ASSERT_TRUE(hotkeys_.Register(3, ControlMask | ShiftMask, XK_a));
  ASSERT_TRUE(test::Shell("xdotool key F10"));
  EXPECT_TRUE(RunUntil([&] { return pressed_ == std::vector{2}; }));
  ASSERT_TRUE(test::Shell("xdotool key ctrl+shift+a"));
  EXPECT_TRUE(RunUntil([&] { return pressed_ == std::vector{2, 3}; }));
  // Another modifier set is another key.
  ASSERT_TRUE(test::Shell("xdotool key ctrl+a shift+F10"));
  test::RunFor(300);
  EXPECT_EQ(pressed_, (std::vector{2, 3}));
  ASSERT_TRUE(test::Shell("xdotool key Num_Lock F10 Num_Lock Caps_Lock F10 Caps_Lock"));
  EXPECT_TRUE(RunUntil([&] { return pressed_ == std::vector{2, 3, 2, 2}; }));
  hotkeys_.Unregister(2);
  ASSERT_TRUE(test::Shell("xdotool key F10"));
  test::RunFor(300);
  EXPECT_EQ(pressed_.size(), 4u);
}

TEST_F(HotkeysTest, AKeyAnotherProgramHoldsFailsQuietly) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const KeyCode f10 = XKeysymToKeycode(other, XK_F10);
  XGrabKey(other, f10, 0, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);
  EXPECT_FALSE(hotkeys_.Register(2, 0, XK_F10));
  EXPECT_TRUE(hotkeys_.Register(3, 0, XK_F11));
  ASSERT_TRUE(test::Shell("xdotool key F10 F11"));
  EXPECT_TRUE(RunUntil([&] { return pressed_ == std::vector{3}; }));
  XCloseDisplay(other);
}

TEST_F(HotkeysTest, NoKeyMeansNoGrab) {
  // Keysym 0 must never become a grab of every key.
  EXPECT_FALSE(hotkeys_.Register(2, ControlMask, 0));
  EXPECT_FALSE(hotkeys_.Register(3, 0, 0x1234ABCD));
  ASSERT_TRUE(test::Shell("xdotool key ctrl+b F1"));
  test::RunFor(300);
  EXPECT_TRUE(pressed_.empty());
}

TEST_F(HotkeysTest, AModifierAloneIsNeverGrabbed) {
  // Such a grab would catch the modifier on the whole desktop: Alt+F4 in
  // another program would reach the launcher instead.
  struct Case {
    unsigned long keysym;
    unsigned modifiers;
  };
  const Case cases[] = {
      {XK_Alt_L, 0},
      {XK_Alt_R, 0},
      {XK_Control_L, 0},
      {XK_Control_R, 0},
      {XK_Shift_L, 0},
      {XK_Shift_R, 0},
      {XK_Super_L, 0},
      {XK_Super_R, 0},
      {XK_Alt_L, ControlMask},
      {XK_Control_L, Mod1Mask},
      {XK_Shift_L, ControlMask | Mod1Mask},
  };
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  for (const auto& c : cases) {
    SCOPED_TRACE(XKeysymToString(c.keysym) + std::string(" mods ") + std::to_string(c.modifiers));
    if (XKeysymToKeycode(x, c.keysym) == 0) continue;  // not on this keyboard
    EXPECT_FALSE(hotkeys_.Register(2, c.modifiers, c.keysym));
  }
  // Nothing of ours sits on Alt: another program may still take it, and
  // Alt+F4 and Ctrl+Alt+Delete do not come to us.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  static bool refused;
  refused = false;
  const auto previous = XSetErrorHandler([](Display*, XErrorEvent* e) {
    if (e->error_code == BadAccess) refused = true;
    return 0;
  });
  for (const unsigned long sym : {XK_Alt_L, XK_Control_L}) {
    XGrabKey(other, XKeysymToKeycode(other, sym), 0, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  }
  XSync(other, False);
  XSetErrorHandler(previous);
  EXPECT_FALSE(refused);
  XCloseDisplay(other);
  ASSERT_TRUE(test::Shell("xdotool key alt alt+F4 ctrl+alt ctrl+alt+Delete super"));
  test::RunFor(300);
  EXPECT_TRUE(pressed_.empty());
  // A modifier with a plain key is still a hotkey.
  EXPECT_TRUE(hotkeys_.Register(3, Mod1Mask, XK_F4));
}

}  // namespace
}  // namespace qiv
