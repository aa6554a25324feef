// The frame's commands against a stand-in game host, its hotkeys, and its
// two prompts, under openbox.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/settings.h"
#include "frame/kestrel_q7_dlg.h"
#include "frame_test_support.h"
#include "platform/x11/x11_windows.h"
#include "skin/menban_dlg.h"
#include "skin/message_box.h"
#include "support/places.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace qiv {
namespace {

using test::Geometry;
using test::OuterGeometry;
using test::RunFor;
using test::RunUntil;
using test::ServerGeometry;
using test::Shell;
using test::XidOf;

constexpr const char* kGameUrl = "http://127.0.0.1:18631/play_gamecode?svname=S1%E5%8F%8C/x";

using test::AnswerNextBox;
using test::RequestWindowManagerClose;

void WriteHotkeySettings(const std::string& boss, const std::string& fullscreen) {
  const Settings settings(test::HomePlaces().settings_file);
  std::filesystem::create_directories(test::HomePlaces().res);
  ASSERT_TRUE(settings.Write("Setting", "screentoggle", boss));
  ASSERT_TRUE(settings.Write("Setting", "fullscreen", fullscreen));
}

bool IsActive(Gtk::Window& window) { return window.get_window() && IsActiveTopLevel(window.get_window()->gobj()); }

class FrameCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    log_path_ = std::string(std::getenv("QIV_TEST_ROOT")) + "/host.log";
    WriteHotkeySettings("F10", "F11");
  }

  FrameHooks Hooks(bool with_host) {
    FrameHooks hooks;
    hooks.run_login = [] { return std::string(kGameUrl); };
    hooks.settings_file = test::HomePlaces().settings_file;
    if (with_host) {
      hooks.start_game_host = [this](WindowId frame, const std::string& url, std::function<void()>) {
        game_url_seen_ = url;
        const std::vector<std::string> argv{QIV_FAKE_GAME_HOST, std::to_string(frame), log_path_};
        Glib::spawn_async("", argv, Glib::SpawnFlags(0));
      };
    }
    hooks.start_new_launcher = [this] {
      launcher_started_with_log_ = HostLog();
      ++launchers_started_;
    };
    return hooks;
  }

  // Hosts that report their end, as the launcher's starter does.
  FrameHooks HooksWithHostEnds() {
    FrameHooks hooks = Hooks(false);
    hooks.start_game_host = [this](WindowId frame, const std::string&, std::function<void()> ended) {
      const std::vector<std::string> argv{QIV_FAKE_GAME_HOST, std::to_string(frame), log_path_};
      Glib::Pid pid = 0;
      Glib::spawn_async("", argv, Glib::SPAWN_DO_NOT_REAP_CHILD, Glib::SlotSpawnChildSetup(), &pid);
      host_pids_.push_back(pid);
      Glib::signal_child_watch().connect(
          [ended](GPid child, int) {
            Glib::spawn_close_pid(child);
            ended();
          },
          pid);
    };
    return hooks;
  }

  std::vector<std::string> HostLog() const {
    std::ifstream in(log_path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool HostGot(const std::string& line) const {
    for (const auto& l : HostLog()) {
      if (l == line) return true;
    }
    return false;
  }
  void ClearHostLog() { std::ofstream(log_path_, std::ios::trunc); }

  std::string log_path_;
  std::vector<Glib::Pid> host_pids_;
  std::string game_url_seen_;
  std::vector<std::string> launcher_started_with_log_;
  int launchers_started_ = 0;
};

const std::string kLayoutBelowStrip = "3027 0 0";
const std::string kLayoutWhole = "3027 1 0";
const std::string kReload = "3026 0 0";
const std::string kClose = "16 0 0";

TEST_F(FrameCommandsTest, TalksToTheHostOnceItHasAnnouncedItself) {
  CKestrel_Q7Dlg frame(Hooks(true));
  frame.InitDialog();
  EXPECT_EQ(game_url_seen_, kGameUrl);
  ASSERT_TRUE(RunUntil([&] { return test::FrameHostWindow(frame) != 0; })) << "the host never attached";
  // The host's plug sits in the socket below the strip.
  Window plug = test::FrameHostWindow(frame);
  EXPECT_TRUE(RunUntil([&] {
    const Geometry g = ServerGeometry(plug), f = ServerGeometry(XidOf(frame));
    return g.viewable && g.y == f.y + 30 && g.width == f.width && g.height == f.height - 30;
  })) << ServerGeometry(plug)
      << " in " << ServerGeometry(XidOf(frame));

  ClearHostLog();
  frame.OnCommand(kCmdRestore);
  EXPECT_TRUE(RunUntil([&] { return HostGot(kLayoutBelowStrip); }));
  frame.OnCommand(kCmdRefresh);
  EXPECT_TRUE(RunUntil([&] { return HostGot(kReload); }));
  ClearHostLog();
  frame.OnCommand(kCmdFullscreen);
  EXPECT_TRUE(RunUntil([&] { return HostGot(kLayoutWhole); }));
  EXPECT_TRUE(RunUntil([&] {
    const Geometry g = ServerGeometry(plug);
    return g.y == 0 && g.height == 768 && g.width == 1366;
  })) << ServerGeometry(plug);
  EXPECT_FALSE(HostGot(kLayoutBelowStrip));

  // Confirmed close: icon gone before the window, host closed, frame ended.
  bool tray_added_at_hide = true;
  frame.signal_hide().connect([&] { tray_added_at_hide = test::FrameTray(frame).added; });
  const auto box = AnswerNextBox(kMessageBoxConfirm);
  frame.OnCommand(kCmdClose);
  EXPECT_EQ(box->title, "关闭提示");
  EXPECT_EQ(box->text, "是否退出《Vaelor》登录器？");
  EXPECT_TRUE(frame.ended());
  EXPECT_EQ(frame.result(), 0);
  EXPECT_FALSE(tray_added_at_hide);
  EXPECT_TRUE(HostGot(kClose));
}

TEST_F(FrameCommandsTest, CancelledPromptsChangeNothingButAWindowManagerCloseLeavesFullscreen) {
  CKestrel_Q7Dlg frame(Hooks(false));
  frame.InitDialog();
  ASSERT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)).viewable; }));
  const bool maximised_before = test::ActionState<bool>(frame, "maximise");
  auto box = AnswerNextBox(kMessageBoxCancel);
  frame.OnCommand(kCmdClose);
  EXPECT_EQ(box->title, "关闭提示");
  EXPECT_FALSE(frame.ended());
  EXPECT_TRUE(frame.get_visible());
  EXPECT_TRUE(test::FrameTray(frame).added);
  EXPECT_EQ(test::ActionState<bool>(frame, "maximise"), maximised_before);

  box = AnswerNextBox(kMessageBoxCancel);
  frame.OnCommand(kCmdServerChoice);
  EXPECT_EQ(box->title, "选服");
  EXPECT_EQ(box->text, "是否退出当前区服，重新选择新区服？");
  EXPECT_FALSE(frame.ended());
  EXPECT_EQ(launchers_started_, 0);

  // A window-manager close in fullscreen, cancelled: the frame leaves fullscreen.
  frame.OnCommand(kCmdFullscreen);
  ASSERT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)).height == 768; }));
  box = AnswerNextBox(kMessageBoxCancel);
  RequestWindowManagerClose(XidOf(frame));
  EXPECT_TRUE(RunUntil([&] { return !box->title.empty(); }));
  EXPECT_TRUE(RunUntil([&] { return !test::ActionState<bool>(frame, "fullscreen"); }));
  EXPECT_FALSE(frame.ended());
  EXPECT_TRUE(test::ActionState<bool>(frame, "maximise"));
  EXPECT_TRUE(test::TitleButtonWidget(frame, kCmdClose)->get_visible());
}

TEST_F(FrameCommandsTest, ServerChoiceClosesTheHostThenStartsANewLauncher) {
  CKestrel_Q7Dlg frame(Hooks(true));
  frame.InitDialog();
  ASSERT_TRUE(RunUntil([&] { return test::FrameHostWindow(frame) != 0; }));
  AnswerNextBox(kMessageBoxConfirm);
  frame.OnCommand(kCmdServerChoice);
  EXPECT_EQ(launchers_started_, 1);
  EXPECT_TRUE(frame.ended());
  EXPECT_FALSE(frame.get_visible());
  // The host was told to close before the new launcher started.
  bool closed_first = false;
  for (const auto& line : launcher_started_with_log_) closed_first |= line == kClose;
  EXPECT_TRUE(closed_first);
}

TEST_F(FrameCommandsTest, BossKeyHidesAndShowsWhateverIsActive) {
  CKestrel_Q7Dlg frame(Hooks(false));
  frame.InitDialog();
  ASSERT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)).viewable; }));
  Gtk::Window other;
  other.set_default_size(200, 200);
  other.show();
  other.present();
  ASSERT_TRUE(RunUntil([&] { return IsActive(other); }));

  ASSERT_TRUE(Shell("xdotool key F10"));
  EXPECT_TRUE(RunUntil([&] { return !ServerGeometry(XidOf(frame)).viewable; }));
  EXPECT_FALSE(frame.get_visible());
  EXPECT_TRUE(test::FrameTray(frame).added);
  ASSERT_TRUE(Shell("xdotool key F10"));
  EXPECT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)).viewable; }));
  // It comes back where it was.
  EXPECT_TRUE(RunUntil([&] { return OuterGeometry(XidOf(frame)) == test::WorkArea(); })) << OuterGeometry(XidOf(frame));
}

TEST_F(FrameCommandsTest, FullscreenKeyWorksOnlyWhileTheFrameIsActive) {
  CKestrel_Q7Dlg frame(Hooks(false));
  frame.InitDialog();
  ASSERT_TRUE(RunUntil([&] { return IsActive(frame); }));
  ASSERT_TRUE(Shell("xdotool key F11"));
  EXPECT_TRUE(RunUntil([&] { return test::ActionState<bool>(frame, "fullscreen"); }));
  EXPECT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)) == Geometry{0, 0, 1366, 768, true}; }));
  ASSERT_TRUE(Shell("xdotool key F11"));
  EXPECT_TRUE(RunUntil([&] { return !test::ActionState<bool>(frame, "fullscreen"); }));

  Gtk::Window other;
  other.set_default_size(200, 200);
  other.show();
  other.present();
  ASSERT_TRUE(RunUntil([&] { return IsActive(other); }));
  ASSERT_TRUE(Shell("xdotool key F11"));
  RunFor(300);
  EXPECT_FALSE(test::ActionState<bool>(frame, "fullscreen"));
}

TEST_F(FrameCommandsTest, BossKeyAfterMinimiseBringsTheFrameBackInFront) {
  CKestrel_Q7Dlg frame(Hooks(false));
  frame.InitDialog();
  ASSERT_TRUE(RunUntil([&] { return IsActive(frame); }));
  for (const bool maximised : {true, false}) {
    if (!maximised) frame.OnCommand(kCmdRestore);
    frame.OnCommand(kCmdMinimise);
    EXPECT_TRUE(RunUntil([&] { return !ServerGeometry(XidOf(frame)).viewable; })) << maximised;
    EXPECT_TRUE(test::ActionState<bool>(frame, "minimise"));
    ASSERT_TRUE(Shell("xdotool key F10"));
    EXPECT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)).viewable && IsActive(frame); })) << maximised;
    EXPECT_FALSE(test::ActionState<bool>(frame, "minimise"));
    EXPECT_EQ(test::ActionState<bool>(frame, "maximise"), maximised);
    const int width = maximised ? 1366 : 1000;
    EXPECT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)).width == width; })) << ServerGeometry(XidOf(frame));
  }
  // A second press hides it.
  ASSERT_TRUE(Shell("xdotool key F10"));
  EXPECT_TRUE(RunUntil([&] { return !ServerGeometry(XidOf(frame)).viewable; }));
}

TEST_F(FrameCommandsTest, TakenKeyFailsSilently) {
  Display* other = XOpenDisplay(nullptr);
  XGrabKey(other, XKeysymToKeycode(other, XK_F10), 0, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);
  CKestrel_Q7Dlg frame(Hooks(false));
  frame.InitDialog();
  ASSERT_TRUE(RunUntil([&] { return IsActive(frame); }));
  ASSERT_TRUE(Shell("xdotool key F10"));
  RunFor(300);
  EXPECT_TRUE(frame.get_visible());
  EXPECT_TRUE(ServerGeometry(XidOf(frame)).viewable);
  ASSERT_TRUE(Shell("xdotool key F11"));
  EXPECT_TRUE(RunUntil([&] { return test::ActionState<bool>(frame, "fullscreen"); }));
  XCloseDisplay(other);
}

TEST_F(FrameCommandsTest, KeysFromTheSettingsFile) {
  // Empty: no boss key at all. A combination: only that combination.
  WriteHotkeySettings("", "Ctrl+Shift+F");
  CKestrel_Q7Dlg frame(Hooks(false));
  frame.InitDialog();
  ASSERT_TRUE(RunUntil([&] { return IsActive(frame); }));
  ASSERT_TRUE(Shell("xdotool key F10 F11"));
  RunFor(300);
  EXPECT_TRUE(frame.get_visible());
  EXPECT_FALSE(test::ActionState<bool>(frame, "fullscreen"));
  ASSERT_TRUE(Shell("xdotool key ctrl+shift+f"));
  EXPECT_TRUE(RunUntil([&] { return test::ActionState<bool>(frame, "fullscreen"); }));
}

TEST_F(FrameCommandsTest, AModifierAloneIsNoHotkey) {
  // Registered, Alt alone would hide the game whenever Alt+F4 closes
  // another program's window.
  WriteHotkeySettings("Alt", "Ctrl+Alt");
  CKestrel_Q7Dlg frame(Hooks(false));
  frame.InitDialog();
  ASSERT_TRUE(RunUntil([&] { return IsActive(frame); }));
  ASSERT_TRUE(Shell("xdotool key alt ctrl+alt shift+alt"));
  RunFor(300);
  EXPECT_TRUE(frame.get_visible());
  EXPECT_TRUE(ServerGeometry(XidOf(frame)).viewable);
  EXPECT_FALSE(test::ActionState<bool>(frame, "fullscreen"));
}

TEST_F(FrameCommandsTest, EnterEscapeAndF5AreSwallowed) {
  CKestrel_Q7Dlg frame(Hooks(false));
  frame.InitDialog();
  ASSERT_TRUE(RunUntil([&] { return IsActive(frame); }));
  frame.OnCommand(kCmdRestore);
  ASSERT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)).width == 1000; }));
  const bool maximised_before = test::ActionState<bool>(frame, "maximise");
  const bool fullscreen_before = test::ActionState<bool>(frame, "fullscreen");
  ASSERT_TRUE(Shell("xdotool key Return Escape F5 KP_Enter"));
  RunFor(300);
  EXPECT_FALSE(frame.ended());
  EXPECT_TRUE(frame.get_visible());
  EXPECT_EQ(test::ActionState<bool>(frame, "maximise"), maximised_before);
  EXPECT_EQ(test::ActionState<bool>(frame, "fullscreen"), fullscreen_before);
}

// Commands reach the frame by name: an id it does not know, an action that
// only reports a state, or a request from outside to set a state changes
// nothing.
TEST_F(FrameCommandsTest, UnknownCommandsAndStateRequestsChangeNothing) {
  CKestrel_Q7Dlg frame(Hooks(false));
  frame.InitDialog();
  ASSERT_TRUE(RunUntil([&] { return IsActive(frame); }));
  const Geometry before = ServerGeometry(XidOf(frame));
  const bool maximised = test::ActionState<bool>(frame, "maximise");
  for (const int unknown : {0, 1006, 32779}) frame.OnCommand(unknown);
  Glib::RefPtr<Gio::ActionGroup> actions = frame.get_action_group("frame");
  ASSERT_TRUE(actions);
  for (const char* name : {"host-window", "tray"}) {
    EXPECT_FALSE(actions->get_action_enabled(name)) << name;
    actions->activate_action(name);
  }
  actions->change_action_state("fullscreen", Glib::Variant<bool>::create(true));
  actions->change_action_state("maximise", Glib::Variant<bool>::create(!maximised));
  RunFor(300);
  EXPECT_FALSE(frame.ended());
  EXPECT_FALSE(test::ActionState<bool>(frame, "fullscreen"));
  EXPECT_EQ(test::ActionState<bool>(frame, "maximise"), maximised);
  EXPECT_EQ(ServerGeometry(XidOf(frame)), before);
}

// Each end of a host counts once, whether its window or its process reports
// it first: two ends are restarted, the third is not; F5 then starts a host.
TEST_F(FrameCommandsTest, HostEndsCountOnceAndF5StartsAHostWhenThereIsNone) {
  CKestrel_Q7Dlg frame(HooksWithHostEnds());
  frame.InitDialog();
  ASSERT_TRUE(RunUntil([&] { return test::FrameHostWindow(frame) != 0; }));
  for (const std::size_t hosts : {2u, 3u}) {
    kill(host_pids_.back(), SIGKILL);
    ASSERT_TRUE(RunUntil([&] { return host_pids_.size() == hosts && test::FrameHostWindow(frame) != 0; })) << hosts;
  }
  kill(host_pids_.back(), SIGKILL);
  ASSERT_TRUE(RunUntil([&] { return test::FrameHostWindow(frame) == 0; }));
  RunFor(500);
  EXPECT_EQ(host_pids_.size(), 3u) << "a host was started after the third end";

  ASSERT_TRUE(Shell("xdotool windowactivate --sync " + std::to_string(XidOf(frame)) + " key F5"));
  EXPECT_TRUE(RunUntil([&] { return host_pids_.size() == 4u && test::FrameHostWindow(frame) != 0; }));
  AnswerNextBox(kMessageBoxConfirm);
  frame.OnCommand(kCmdClose);
  RunFor(300);
  EXPECT_EQ(host_pids_.size(), 4u) << "closing started a host";
}

// WM_STATE of a top-level window: 1 normal, 3 iconic (minimised, still in
// the window manager's hands), 0 withdrawn or none.
long WmState(test::XWindow window) {
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  const Atom wm_state = XInternAtom(x, "WM_STATE", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long state = 0;
  if (XGetWindowProperty(x, window, wm_state, 0, 2, False, wm_state, &type, &format, &items, &after, &data) ==
          Success &&
      data && items >= 1) {
    state = reinterpret_cast<long*>(data)[0];
  }
  if (data) XFree(data);
  return state;
}

// The window manager's stacking order of its clients, bottom first.
std::vector<test::XWindow> ClientStacking() {
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<test::XWindow> order;
  if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_CLIENT_LIST_STACKING", False), 0, 1024, False,
                         XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
      data) {
    const auto* windows = reinterpret_cast<Window*>(data);
    order.assign(windows, windows + items);
  }
  if (data) XFree(data);
  return order;
}

// True when a stands above b in the window manager's stacking order.
bool StackedAbove(test::XWindow a, test::XWindow b) {
  const auto order = ClientStacking();
  const auto ia = std::find(order.begin(), order.end(), a), ib = std::find(order.begin(), order.end(), b);
  return ia != order.end() && ib != order.end() && ia > ib;
}

// A window of another program, on its own connection, that counts the
// clicks it gets.
class OtherProgramWindow {
 public:
  OtherProgramWindow(int x, int y, int width, int height) : display_(XOpenDisplay(nullptr)) {
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0, 0, 0x406080);
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints(display_, window_, &hints);
    XSelectInput(display_, window_, ButtonPressMask);
    XMapRaised(display_, window_);
    XSync(display_, False);
  }
  ~OtherProgramWindow() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  test::XWindow window() const { return window_; }
  int clicks() {
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      clicks_ += event.type == ButtonPress;
    }
    return clicks_;
  }
  void Raise() {
    XRaiseWindow(display_, window_);
    XSync(display_, False);
  }

 private:
  Display* display_;
  Window window_;
  int clicks_ = 0;
};

// The busy overlay is the frame's: the window manager keeps it above the
// frame only, it leaves with the frame (boss key, minimise) and comes back
// over it while the clean still runs, and another program's window stays
// above it and gets its own clicks.
TEST_F(FrameCommandsTest, TheBusyOverlayBelongsToTheFrame) {
  FrameHooks hooks = Hooks(false);
  std::function<void()> end_clean;
  hooks.clean_cache = [&end_clean](WindowId, std::function<void()> cleaned) { end_clean = std::move(cleaned); };
  CKestrel_Q7Dlg frame(std::move(hooks));
  frame.InitDialog();
  ASSERT_TRUE(RunUntil([&] { return IsActive(frame); }));
  const test::XWindow frame_window = XidOf(frame);
  frame.OnCommand(kCmdCleanCache);
  ASSERT_NE(test::FrameOverlay(frame), nullptr);
  CMenbanDlg& overlay = *test::FrameOverlay(frame);
  ASSERT_TRUE(RunUntil([&] { return overlay.get_mapped() && ServerGeometry(XidOf(overlay)).viewable; }));
  const test::XWindow overlay_window = XidOf(overlay);
  const auto covers_frame = [&] {
    const Geometry o = ServerGeometry(overlay_window), f = OuterGeometry(frame_window);
    return o.viewable && o.x == f.x && o.y == f.y && o.width == f.width && o.height == f.height;
  };
  EXPECT_TRUE(RunUntil(covers_frame)) << ServerGeometry(overlay_window) << " over " << OuterGeometry(frame_window);

  // A window of the frame, not one above everything.
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  Window owner = 0;
  ASSERT_TRUE(XGetTransientForHint(x, overlay_window, &owner));
  EXPECT_EQ(owner, frame_window);
  XWindowAttributes attributes{};
  XGetWindowAttributes(x, overlay_window, &attributes);
  EXPECT_FALSE(attributes.override_redirect);
  EXPECT_TRUE(RunUntil([&] { return StackedAbove(overlay_window, frame_window); }));

  // Another program's window brought forward stays above the overlay and
  // takes its own clicks.
  {
    OtherProgramWindow other(300, 200, 300, 200);
    ASSERT_TRUE(RunUntil([&] { return ServerGeometry(other.window()).viewable; }));
    other.Raise();
    EXPECT_TRUE(RunUntil([&] { return StackedAbove(other.window(), overlay_window); }))
        << testing::PrintToString(ClientStacking());
    const Geometry g = ServerGeometry(other.window());
    ASSERT_TRUE(Shell("xdotool mousemove " + std::to_string(g.x + g.width / 2) + " " +
                      std::to_string(g.y + g.height / 2) + " click 1"));
    EXPECT_TRUE(RunUntil([&] { return other.clicks() == 1; })) << "the overlay took the other program's click";
  }

  // The boss key hides both; shown again, the overlay is back over the frame.
  ASSERT_TRUE(Shell("xdotool key F10"));
  EXPECT_TRUE(RunUntil([&] { return !ServerGeometry(frame_window).viewable; }));
  EXPECT_TRUE(RunUntil([&] { return !ServerGeometry(overlay_window).viewable; })) << "the overlay stayed on screen";
  ASSERT_TRUE(Shell("xdotool key F10"));
  EXPECT_TRUE(RunUntil([&] { return ServerGeometry(frame_window).viewable; }));
  EXPECT_TRUE(RunUntil(covers_frame)) << "the overlay did not come back over the frame";
  EXPECT_TRUE(RunUntil([&] { return StackedAbove(overlay_window, frame_window); }));

  // Minimised, the same.
  frame.OnCommand(kCmdMinimise);
  EXPECT_TRUE(RunUntil([&] { return !ServerGeometry(frame_window).viewable; }));
  EXPECT_TRUE(RunUntil([&] { return !ServerGeometry(overlay_window).viewable; }));
  ASSERT_TRUE(Shell("xdotool windowactivate " + std::to_string(frame_window)));
  EXPECT_TRUE(RunUntil([&] { return ServerGeometry(frame_window).viewable; }));
  EXPECT_TRUE(RunUntil(covers_frame));

  // The clean ends: the overlay goes, and stays away when the frame comes
  // and goes again.
  // The end comes from the clean's worker thread, which waits for the frame
  // to take it.
  ASSERT_TRUE(end_clean);
  {
    std::jthread worker(end_clean);
    // Both: the overlay may be out of sight for a moment while the window
    // manager restacks it after the restore above.
    EXPECT_TRUE(RunUntil(
        [&] { return !test::ActionState<bool>(frame, "clean-cache") && !ServerGeometry(overlay_window).viewable; }));
  }
  frame.OnCommand(kCmdBossKey);
  EXPECT_TRUE(RunUntil([&] { return !ServerGeometry(frame_window).viewable; }));
  ASSERT_TRUE(Shell("xdotool key F10"));
  EXPECT_TRUE(RunUntil([&] { return ServerGeometry(frame_window).viewable; }));
  RunFor(300);
  EXPECT_FALSE(ServerGeometry(overlay_window).viewable);

  // Over a fullscreen frame as well.
  frame.OnCommand(kCmdFullscreen);
  ASSERT_TRUE(RunUntil([&] { return OuterGeometry(frame_window) == (Geometry{0, 0, 1366, 768, true}); }));
  frame.OnCommand(kCmdCleanCache);
  EXPECT_TRUE(RunUntil(covers_frame)) << ServerGeometry(overlay_window);
  EXPECT_TRUE(RunUntil([&] { return StackedAbove(overlay_window, frame_window); }));
  EXPECT_TRUE(test::ActionState<bool>(frame, "clean-cache"));
  std::jthread worker(end_clean);
  EXPECT_TRUE(RunUntil([&] { return !test::ActionState<bool>(frame, "clean-cache"); }));
}

// With no notification area at all, a frame hidden without a boss key to
// bring it back would be lost: the boss-key button and the tray's hide
// command minimise it instead. With the boss key held, they hide it.
TEST_F(FrameCommandsTest, WithNothingToBringItBackTheFrameIsMinimisedNotHidden) {
  Display* other = XOpenDisplay(nullptr);
  for (const bool key_taken : {true, false}) {
    SCOPED_TRACE(key_taken ? "boss key taken by another program" : "boss key held");
    if (key_taken) {
      XGrabKey(other, XKeysymToKeycode(other, XK_F10), 0, DefaultRootWindow(other), False, GrabModeAsync,
               GrabModeAsync);
    } else {
      XUngrabKey(other, XKeysymToKeycode(other, XK_F10), 0, DefaultRootWindow(other));
    }
    XSync(other, False);
    CKestrel_Q7Dlg frame(Hooks(false));
    frame.InitDialog();
    ASSERT_FALSE(test::FrameTray(frame).in_notification_area);
    ASSERT_TRUE(RunUntil([&] { return IsActive(frame); }));
    const test::XWindow window = XidOf(frame);
    const long away = key_taken ? IconicState : WithdrawnState;
    for (const int command : {kCmdBossKey, kCmdToggleVisible}) {
      frame.OnCommand(command);
      EXPECT_TRUE(RunUntil([&] { return !ServerGeometry(window).viewable && WmState(window) == away; }))
          << command << ": WM_STATE " << WmState(window);
      // Back through the window manager (a taskbar) or the boss key.
      if (key_taken) {
        ASSERT_TRUE(Shell("xdotool windowactivate " + std::to_string(window)));
      } else {
        ASSERT_TRUE(Shell("xdotool key F10"));
      }
      EXPECT_TRUE(RunUntil([&] { return ServerGeometry(window).viewable; })) << command;
    }
    EXPECT_FALSE(test::ActionState<bool>(frame, "minimise"));
  }
  XCloseDisplay(other);
}

// A Wayland session as the launcher sees it: its X server (XWayland) gets keys
// only while one of its windows has the focus. Set for one test.
class WaylandSession {
 public:
  WaylandSession() { setenv("XDG_SESSION_TYPE", "wayland", 1); }
  ~WaylandSession() { unsetenv("XDG_SESSION_TYPE"); }
};

// The desktop portal's global shortcuts stand in for key grabs on Wayland:
// the keys of the settings are asked for as preferred triggers, and the
// portal's Activated hides and shows the frame (with no tray to bring it back).
TEST_F(FrameCommandsTest, OnWaylandThePortalsShortcutsHideAndShowTheFrame) {
  test::ShortcutsPortal portal;
  ASSERT_TRUE(portal.ready());
  WriteHotkeySettings("Ctrl+Alt+F10", "F11");
  WaylandSession wayland;
  CKestrel_Q7Dlg frame(Hooks(false));
  frame.InitDialog();
  ASSERT_FALSE(test::FrameTray(frame).in_notification_area);
  ASSERT_TRUE(RunUntil([&] { return portal.Logged("bind hotkey-2 CTRL+ALT+F10 老板键：隐藏/显示游戏窗口"); }))
      << portal.Log();
  EXPECT_TRUE(RunUntil([&] { return portal.Logged("bind hotkey-3 F11 全屏/取消全屏"); }));
  ASSERT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)).viewable; }));
  const test::XWindow window = XidOf(frame);
  // Bound through the portal, the boss key is a way back: the frame hides.
  ASSERT_TRUE(portal.Press("hotkey-2"));
  EXPECT_TRUE(RunUntil([&] { return !ServerGeometry(window).viewable && WmState(window) == WithdrawnState; }))
      << "WM_STATE " << WmState(window);
  ASSERT_TRUE(portal.Press("hotkey-2"));
  EXPECT_TRUE(RunUntil([&] { return ServerGeometry(window).viewable; }));
  // A grab on the X server would have answered the key as well.
  ASSERT_TRUE(Shell("xdotool key ctrl+alt+F10"));
  RunFor(300);
  EXPECT_TRUE(ServerGeometry(window).viewable);
}

// On Wayland without the portal, a key grab works only while the launcher has
// the focus; it is no way back for a hidden frame, so with no tray the boss
// key minimises.
TEST_F(FrameCommandsTest, OnWaylandWithoutThePortalTheBossKeyMinimises) {
  WaylandSession wayland;
  CKestrel_Q7Dlg frame(Hooks(false));
  frame.InitDialog();
  ASSERT_FALSE(test::FrameTray(frame).in_notification_area);
  ASSERT_TRUE(RunUntil([&] { return IsActive(frame); }));
  const test::XWindow window = XidOf(frame);
  ASSERT_TRUE(Shell("xdotool key F10"));
  EXPECT_TRUE(RunUntil([&] { return !ServerGeometry(window).viewable && WmState(window) == IconicState; }))
      << "WM_STATE " << WmState(window);
  ASSERT_TRUE(Shell("xdotool windowactivate " + std::to_string(window)));
  EXPECT_TRUE(RunUntil([&] { return ServerGeometry(window).viewable; }));
}

}  // namespace
}  // namespace qiv
