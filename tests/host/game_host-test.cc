// The real frame and the real game host, each in its own process, on Xvfb
// under openbox, against the demo operator site on a loopback port.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frame_test_support.h"
#include "host/cookie_hand_over.h"
#include "host/game_host_start.h"
#include "host/host_messages.h"
#include "platform/files/folders.h"
#include "platform/processes/process.h"
#include "platform/x11/window_messages.h"
#include "support/a11y_probe.h"
#include "support/demo_site_process.h"
#include "support/web_page.h"

extern char** environ;

namespace qiv {
namespace {

using namespace std::chrono_literals;
using test::Geometry;
using test::ServerGeometry;
using test::Shell;

constexpr const char* kPlayS1 = "/game/play_gamecode/jorv/?svname=S1%E5%8F%8C%E7%BA%BF";
constexpr int kTitleStrip = 30;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Polls without a main loop: nothing of this process takes part.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return done();
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// True while the process runs; a zombie nobody reaps has ended.
bool ProcessRuns(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  const auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// The game hosts a frame process started from our qiv_jorv: children of
// that process whose whole command line, argv[0], names a frame. Other tests
// may run hosts of the same program at the same time.
std::vector<pid_t> GameHostsOf(pid_t parent) {
  const std::string lead = std::string("\"") + QIV_JORV + "\" -frameWnd=";
  std::vector<pid_t> pids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    const std::string stat = ReadFile(entry.path() / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos || std::atoi(stat.c_str() + close + 4) != parent) continue;
    if (ReadFile(entry.path() / "cmdline").rfind(lead, 0) == 0 && ProcessRuns(pid)) pids.push_back(pid);
  }
  return pids;
}

void Xdotool(const std::string& arguments) { ASSERT_TRUE(Shell("xdotool " + arguments)); }

// The frame helper with the host it starts. Its output and the host's debug
// log share one file.
class FrameProcess {
 public:
  FrameProcess(const std::string& game_url, const std::optional<std::string>& sign_in_url) {
    static int count = 0;
    log_ = std::string(std::getenv("QIV_TEST_ROOT")) + "/frame-" + std::to_string(++count) + ".log";
    setenv("G_MESSAGES_DEBUG", "qiv", 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> args{QIV_FRAME_WITH_HOST, QIV_JORV, game_url};
    if (sign_in_url) args.push_back(*sign_in_url);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, QIV_FRAME_WITH_HOST, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }

  ~FrameProcess() {
    const std::vector<pid_t> hosts = Hosts();
    if (pid_ > 0 && Running()) kill(pid_, SIGKILL);
    Reap();
    for (pid_t host : hosts) kill(host, SIGKILL);
  }

  std::vector<pid_t> Hosts() const { return pid_ > 0 && !reaped_ ? GameHostsOf(pid_) : std::vector<pid_t>{}; }

  std::string Log() const { return ReadFile(log_); }
  bool Has(const std::string& part) const { return Log().find(part) != std::string::npos; }
  int Count(const std::string& part) const {
    const std::string text = Log();
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  // The value of the first "<key> <number>" line, waiting for it.
  unsigned long Value(const std::string& key, std::chrono::milliseconds limit = 40s) const {
    unsigned long value = 0;
    WaitFor(
        [&] {
          for (const auto& line : Lines(Log())) {
            if (line.rfind(key + " ", 0) == 0) value = std::stoul(line.substr(key.size() + 1));
          }
          return value != 0 || !Running();
        },
        limit);
    return value;
  }
  bool Running() const {
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      return false;
    }
    return true;
  }
  void Signal(int signal) const { kill(pid_, signal); }
  pid_t pid() const { return pid_; }
  void Reap() {
    if (pid_ > 0 && !reaped_) waitpid(pid_, nullptr, 0);
    reaped_ = true;
  }

 private:
  pid_t pid_ = -1;
  mutable bool reaped_ = false;
  std::string log_;
};

class GameHostTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    opened_file_ = test::RegisterRecordingBrowser();
    site_ = new test::DemoSiteProcess(RequestLog());
  }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }

  void SetUp() override { ASSERT_TRUE(site_->started()) << "the demo site did not start"; }

  static std::string HandOverPath() { return *HandOverFilePath(); }
  static std::string RequestLog() { return std::string(std::getenv("QIV_TEST_ROOT")) + "/site-requests.log"; }
  // How often the site was asked for a path with GET.
  static int Requests(const std::string& path) {
    int n = 0;
    for (const auto& line : Lines(ReadFile(RequestLog()))) n += line.rfind("GET " + path + " ", 0) == 0;
    return n;
  }

  // Geometry of the host's window once it matches want, or the last seen.
  static Geometry HostGeometryBecomes(WindowId host, const std::function<bool(const Geometry&)>& want) {
    Geometry g;
    WaitFor(
        [&] {
          if (!WindowExists(host)) return false;
          g = ServerGeometry(host);
          return want(g);
        },
        10s);
    return g;
  }

  static void Screenshot(const std::string& name) {
    if (const char* folder = std::getenv("QIV_SHOT_DIR"))
      Shell("import -window root " + std::string(folder) + "/" + name);
  }

  static test::DemoSiteProcess* site_;
  static std::string opened_file_;
};

test::DemoSiteProcess* GameHostTest::site_ = nullptr;
std::string GameHostTest::opened_file_;

TEST_F(GameHostTest, TheSignedInGameShowsInTheFrameAndFollowsIt) {
  const std::string play = site_->Url(kPlayS1);
  FrameProcess frame(play, site_->Url("/client/index/jorv/?from=launcher"));
  const WindowId socket = frame.Value("frame");
  ASSERT_NE(socket, 0u) << frame.Log();
  const WindowId host = frame.Value("host");
  ASSERT_NE(host, 0u) << frame.Log();
  const std::vector<pid_t> hosts = frame.Hosts();
  ASSERT_EQ(hosts.size(), 1u);

  // The host had read the hand-over file before it announced itself.
  EXPECT_FALSE(std::filesystem::exists(HandOverPath()));

  // The session reached the host: the site shows the game, not its
  // signed-out page.
  const std::string loaded = "page complete: " + play + "\n";
  ASSERT_TRUE(WaitFor([&] { return frame.Has(loaded); }, 30s)) << frame.Log();
  ASSERT_TRUE(WaitFor([&] { return frame.Has("page title: Vaelor · S1双线"); }, 10s)) << frame.Log();
  EXPECT_FALSE(frame.Has("未登录"));

  // Embedded below the title strip, over the whole width.
  const Geometry frame_area = ServerGeometry(socket);
  Geometry g = HostGeometryBecomes(host, [](const Geometry& g) { return g.viewable && g.height > 100; });
  EXPECT_EQ(g.y, frame_area.y);
  EXPECT_EQ(g.width, frame_area.width);
  EXPECT_EQ(g.height, frame_area.height);
  const Geometry whole = test::OuterGeometry(socket);
  EXPECT_EQ(g.y, whole.y + kTitleStrip);
  std::this_thread::sleep_for(1500ms);  // page artwork settles
  Screenshot("game-host-in-frame.png");

  // The game page offers no context menu of the browser.
  const auto visible_windows = [&] {
    FILE* out = popen(("xdotool search --onlyvisible --pid " + std::to_string(hosts[0]) + " 2>/dev/null").c_str(), "r");
    int n = 0;
    for (char line[64]; out && fgets(line, sizeof line, out);) ++n;
    if (out) pclose(out);
    return n;
  };
  const int windows_before = visible_windows();
  Xdotool("mousemove " + std::to_string(g.x + 683) + " " + std::to_string(g.y + 300) + " click 3");
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(visible_windows(), windows_before) << "a menu opened over the game";
  Xdotool("key Escape");

  // A click beside the links writes nothing; Tab then reaches the first
  // link, which opens a new window: it goes to the default browser, and the
  // click is in the debug log with the link's address.
  Xdotool("mousemove " + std::to_string(g.x + 60) + " " + std::to_string(g.y + 20) + " click 1");
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(frame.Has("单击事件"));
  Xdotool("key Escape key Tab key Return");
  const std::string news = site_->Url("/news/");
  ASSERT_TRUE(WaitFor([&] { return frame.Has("单击事件:" + news); }, 10s)) << frame.Log();
  ASSERT_TRUE(WaitFor([&] { return ReadFile(opened_file_).find(news) != std::string::npos; }, 10s));
  EXPECT_FALSE(frame.Has("page complete: " + news + "\n"));

  // The player goes elsewhere inside the host; Escape and Return closed
  // nothing.
  Xdotool("key Tab key Return");
  const std::string top_up = site_->Url("/pay/jorv/");
  ASSERT_TRUE(WaitFor([&] { return frame.Has("page complete: " + top_up + "\n"); }, 10s)) << frame.Log();
  EXPECT_TRUE(WindowExists(host));
  EXPECT_TRUE(ServerGeometry(host).viewable);

  // F5 in the page goes back to the start address, not the page shown.
  Xdotool("key F5");
  ASSERT_TRUE(WaitFor([&] { return frame.Count(loaded) == 2; }, 10s)) << frame.Log();

  // The refresh button does the same through the frame.
  Xdotool("mousemove " + std::to_string(whole.x + whole.width - 428 + 39) + " " + std::to_string(whole.y + 15) +
          " click 1");
  ASSERT_TRUE(WaitFor([&] { return frame.Count(loaded) == 3; }, 10s)) << frame.Log();

  // Fullscreen: the host covers everything; the hotkey brings the strip back.
  Xdotool("mousemove " + std::to_string(whole.x + whole.width - 172 + 42) + " " + std::to_string(whole.y + 15) +
          " click 1");
  g = HostGeometryBecomes(host, [](const Geometry& g) { return g.y == 0 && g.height == 768; });
  EXPECT_EQ(g, (Geometry{0, 0, 1366, 768, true}));
  Screenshot("game-host-fullscreen.png");
  Xdotool("key F11");
  // The position and the size arrive as separate changes; both are waited for.
  g = HostGeometryBecomes(
      host, [&](const Geometry& g) { return g.y == whole.y + kTitleStrip && g.height == whole.height - kTitleStrip; });
  EXPECT_EQ(g.y, whole.y + kTitleStrip);
  EXPECT_EQ(g.height, whole.height - kTitleStrip);

  // The boss key hides the frame and the game with it, and shows both again.
  Xdotool("key F10");
  EXPECT_TRUE(WaitFor([&] { return !ServerGeometry(host).viewable; }, 5s));
  Xdotool("key F10");
  EXPECT_TRUE(WaitFor([&] { return ServerGeometry(host).viewable; }, 5s));

  // Restored to its smaller size, the frame takes the game along; the game's
  // size never holds the frame at the larger one.
  Xdotool("mousemove " + std::to_string(whole.x + whole.width - 57 + 14) + " " + std::to_string(whole.y + 13) +
          " click 1");
  g = HostGeometryBecomes(host, [](const Geometry& g) { return g.width == 1000; });
  EXPECT_EQ(g.width, 1000);
  EXPECT_EQ(g.height, 700 - kTitleStrip);
  const Geometry restored = ServerGeometry(socket);
  EXPECT_EQ(g.x, restored.x);
  EXPECT_EQ(g.y, restored.y);
  Xdotool("mousemove " + std::to_string(restored.x + 1000 - 57 + 14) + " " +
          std::to_string(restored.y - kTitleStrip + 13) + " click 1");
  g = HostGeometryBecomes(host, [&](const Geometry& g) { return g.width == whole.width; });
  EXPECT_EQ(g.y, whole.y + kTitleStrip);
  EXPECT_EQ(g.height, whole.height - kTitleStrip);

  // Closing the frame closes the host at once, without its watcher.
  const auto closing = std::chrono::steady_clock::now();
  frame.Signal(SIGHUP);
  ASSERT_TRUE(WaitFor([&] { return frame.Has("closed"); }, 10s)) << frame.Log();
  EXPECT_FALSE(ProcessRuns(hosts[0])) << "the host outlived the frame's close";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closing);
  std::printf("frame close to host end: %lld ms\n", static_cast<long long>(took.count()));
}

// Out of sight, the game page is told so and throttled: hidden by the boss
// key or minimised, its visibility turns "hidden", and "visible" once the
// frame shows again. The page writes its state into its title, which the
// host's debug log names.
// A screen reader finds, in the frame's own tree, the title strip and below
// the frame's game area the page the host shows: the host's plug is linked
// into the frame's socket.
TEST_F(GameHostTest, ScreenReadersReachTheGamePageFromTheFrame) {
  if (std::getenv("NO_AT_BRIDGE")) GTEST_SKIP() << "runs in the session with the accessibility bus";
  FrameProcess frame(site_->Url(kPlayS1), site_->Url("/client/index/jorv/?from=launcher"));
  ASSERT_TRUE(WaitFor([&] { return frame.Has("page title: Vaelor · S1双线"); }, 40s)) << frame.Log();
  const auto tree = test::ReadAccessibleTree("--want 'document web' --want 老板键", frame.pid());
  std::string seen;
  for (const auto& line : tree) seen += std::to_string(line.depth) + " " + line.role + " " + line.name + "\n";
  for (const char* name : {"关闭", "最大化", "最小化", "全屏/取消全屏（快捷键F11）", "老板键（快捷键F10）", "清除缓存",
                           "刷新", "选择新的服务器"}) {
    const auto* button = test::FindAccessible(tree, "push button", name);
    ASSERT_NE(button, nullptr) << name << "\n" << seen;
    EXPECT_EQ(button->actions, "click") << name;
  }
  EXPECT_NE(test::FindAccessible(tree, "label", "[ S1双线 ]"), nullptr) << seen;
  const auto document = std::find_if(tree.begin(), tree.end(), [](const auto& l) { return l.role == "document web"; });
  ASSERT_NE(document, tree.end()) << seen;
  EXPECT_EQ(document->name, "Vaelor · S1双线");
  frame.Signal(SIGHUP);
  EXPECT_TRUE(WaitFor([&] { return !frame.Running(); }, 10s));
}

TEST_F(GameHostTest, AHiddenOrMinimisedFrameHidesTheGamePage) {
  const std::string page =
      "data:text/html,<title>visibility:visible</title><script>document.onvisibilitychange=function(){"
      "document.title='visibility:'+document.visibilityState}</script>";
  FrameProcess frame(page, std::nullopt);
  const WindowId socket = frame.Value("frame");
  ASSERT_NE(socket, 0u) << frame.Log();
  ASSERT_NE(frame.Value("host"), 0u) << frame.Log();
  ASSERT_TRUE(WaitFor([&] { return frame.Has("page title: visibility:visible"); }, 30s)) << frame.Log();
  const auto count = [&](const char* state) { return frame.Count(std::string("page title: visibility:") + state); };

  // The boss key, both ways.
  Xdotool("key F10");
  EXPECT_TRUE(WaitFor([&] { return count("hidden") == 1; }, 5s)) << frame.Log();
  Xdotool("key F10");
  EXPECT_TRUE(WaitFor([&] { return count("visible") == 2; }, 5s)) << frame.Log();

  // The minimise button, and the window manager bringing the frame back.
  std::string active;
  ASSERT_TRUE(WaitFor(
      [&] {
        FILE* out = popen("xdotool getactivewindow 2>/dev/null", "r");
        char line[64] = {};
        if (out && fgets(line, sizeof line, out)) active = line;
        if (out) pclose(out);
        return !active.empty();
      },
      5s));
  const Geometry whole = test::OuterGeometry(socket);
  Xdotool("mousemove " + std::to_string(whole.x + whole.width - 86 + 14) + " " + std::to_string(whole.y + 15) +
          " click 1");
  EXPECT_TRUE(WaitFor([&] { return count("hidden") == 2; }, 5s)) << frame.Log();
  Xdotool("windowactivate " + active);
  EXPECT_TRUE(WaitFor([&] { return count("visible") == 3; }, 5s)) << frame.Log();
  EXPECT_TRUE(WaitFor([&] { return ServerGeometry(frame.Value("host")).viewable; }, 5s));
}

TEST_F(GameHostTest, KillingTheFrameEndsTheHostWithinTwoSeconds) {
  // The launcher is signed in, but no hand-over file can be written: a
  // folder stands in its place. The host then shows the signed-out page, so
  // nothing but the hand-over carries the session.
  std::filesystem::create_directory(HandOverPath());
  const std::string play = site_->Url(kPlayS1);
  FrameProcess frame(play, site_->Url("/client/index/jorv/?from=launcher"));
  ASSERT_NE(frame.Value("host"), 0u) << frame.Log();
  ASSERT_TRUE(WaitFor([&] { return frame.Has("page title: Vaelor · 未登录"); }, 30s)) << frame.Log();
  std::filesystem::remove(HandOverPath());
  const std::vector<pid_t> hosts = frame.Hosts();
  ASSERT_EQ(hosts.size(), 1u);

  frame.Signal(SIGKILL);
  frame.Reap();
  const auto killed = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitFor([&] { return !ProcessRuns(hosts[0]); }, 5s)) << "the host outlived its frame";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
  std::printf("frame killed to host end: %lld ms\n", static_cast<long long>(took.count()));
  EXPECT_LE(took.count(), 2500);
}

// A host that ends by itself is started again at once into the same frame,
// signed in from the cookie text the launcher kept (its web context is
// gone), with a notice meanwhile; the third end within a minute stops the
// restarts until the player asks, by the notice's button or by refresh.
TEST_F(GameHostTest, AHostThatEndsIsStartedAgainSignedInUntilItKeepsEnding) {
  const std::string play = site_->Url(kPlayS1);
  const std::string play_path = "/game/play_gamecode/jorv/";
  const std::string loaded = "page complete: " + play + "\n";
  const std::string signed_in = "page title: Vaelor · S1双线";
  FrameProcess frame(play, site_->Url("/client/index/jorv/?from=launcher"));
  const WindowId socket = frame.Value("frame");
  ASSERT_NE(socket, 0u) << frame.Log();
  ASSERT_NE(frame.Value("host"), 0u) << frame.Log();
  ASSERT_TRUE(WaitFor([&] { return frame.Count(signed_in) == 1 && frame.Count(loaded) == 1; }, 30s)) << frame.Log();
  const Geometry whole = test::OuterGeometry(socket);

  int starts = 1;
  auto asked_at = std::chrono::steady_clock::now();  // the last kill or click
  // Kills the running host; gives how long the frame took to start another
  // (or to give up), and checks the killed one was reaped.
  const auto kill_host = [&](bool restarted) {
    const std::vector<pid_t> hosts = frame.Hosts();
    EXPECT_EQ(hosts.size(), 1u);
    if (hosts.empty()) return;
    const int stops = frame.Count("notice stopped");
    kill(hosts[0], SIGKILL);
    const auto killed = asked_at = std::chrono::steady_clock::now();
    if (restarted) {
      ++starts;
      ASSERT_TRUE(WaitFor([&] { return frame.Count("frame ") == starts; }, 10s)) << frame.Log();
    } else {
      ASSERT_TRUE(WaitFor([&] { return frame.Count("notice stopped") == stops + 1; }, 10s)) << frame.Log();
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
    std::printf("host killed to %s: %lld ms\n", restarted ? "new host started" : "restarts stopped",
                static_cast<long long>(took.count()));
    // The launcher reaps it: no zombie stays beside the running frame.
    EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists("/proc/" + std::to_string(hosts[0])); }, 5s));
  };
  // The host of the latest start shows the game, signed in.
  const auto comes_back_signed_in = [&] {
    const int requests = Requests(play_path);
    ASSERT_TRUE(WaitFor([&] { return frame.Count("\nhost ") == starts; }, 30s)) << frame.Log();
    ASSERT_TRUE(WaitFor([&] { return frame.Count(signed_in) == starts && frame.Count(loaded) == starts; }, 30s))
        << frame.Log();
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked_at);
    std::printf("host killed or start clicked to the game page signed in: %lld ms\n",
                static_cast<long long>(took.count()));
    EXPECT_GE(Requests(play_path), requests + 1) << "the game page was not asked for again";
    EXPECT_FALSE(frame.Has("未登录")) << "a host came back signed out";
    EXPECT_EQ(frame.Hosts().size(), 1u);
  };

  // Killed, a host comes back with a notice meanwhile, in the same frame.
  kill_host(true);
  EXPECT_TRUE(WaitFor([&] { return frame.Has("notice restarting"); }, 5s)) << frame.Log();
  EXPECT_EQ(frame.Value("frame"), socket);
  comes_back_signed_in();
  EXPECT_TRUE(frame.Has("notice none"));
  kill_host(true);
  comes_back_signed_in();

  // The third end within the minute: no new host, a notice with a button.
  kill_host(false);
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(frame.Count("frame "), starts) << "a host was started after the third end";
  EXPECT_TRUE(frame.Hosts().empty());
  EXPECT_TRUE(frame.Running());
  Screenshot("game-host-stopped-notice.png");

  // Refresh with no host starts one; the player's start forgets the earlier
  // ends, so the next two ends are restarted again.
  Xdotool("mousemove " + std::to_string(whole.x + whole.width - 428 + 39) + " " + std::to_string(whole.y + 15) +
          " click 1");
  asked_at = std::chrono::steady_clock::now();
  ++starts;
  comes_back_signed_in();
  kill_host(true);
  comes_back_signed_in();
  kill_host(true);
  comes_back_signed_in();
  kill_host(false);

  // The notice's button starts the game again.
  std::istringstream button(Lines(frame.Log()).size() ? [&] {
    std::string last;
    for (const auto& line : Lines(frame.Log())) {
      if (line.rfind("button ", 0) == 0) last = line.substr(7);
    }
    return last;
  }() : std::string());
  int bx = 0, by = 0;
  ASSERT_TRUE(button >> bx >> by) << frame.Log();
  Xdotool("mousemove " + std::to_string(bx) + " " + std::to_string(by) + " click 1");
  asked_at = std::chrono::steady_clock::now();
  ++starts;
  comes_back_signed_in();

  // Closing the frame ends its host and starts no other.
  frame.Signal(SIGHUP);
  ASSERT_TRUE(WaitFor([&] { return frame.Has("closed"); }, 10s)) << frame.Log();
  EXPECT_EQ(frame.Count("frame "), starts);
}

// A host told of a frame window that does not exist takes its hand-over file,
// shows nothing and ends by itself.
TEST_F(GameHostTest, AHostWhoseFrameIsGoneEndsQuietly) {
  ASSERT_TRUE(WriteHandOverFile(HandOverPath(), "a=1"));
  const std::string line = BuildHostCommandLine(QIV_JORV, 0x1ffffff0, site_->Url(kPlayS1), true);
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = StartProcess(line);
  ASSERT_GT(pid, 0);
  int status = -1;
  ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10s)) << "the host did not end";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  std::printf("host of a missing frame ended after %lld ms\n", static_cast<long long>(took.count()));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_LE(took.count(), 4000);
  EXPECT_FALSE(std::filesystem::exists(HandOverPath()));
  // It never showed a window of its own.
  EXPECT_FALSE(Shell("xdotool search --onlyvisible --pid " + std::to_string(pid) + " >/dev/null 2>&1"));
}

// RGB of one screen pixel, as the X server shows it.
std::uint32_t ScreenPixel(int x, int y) {
  GdkWindow* root = gdk_get_default_root_window();
  gdk_display_sync(gdk_display_get_default());
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(root, x, y, 1, 1);
  if (!pixbuf) return 0;
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
  const std::uint32_t rgb = static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
  g_object_unref(pixbuf);
  return rgb;
}

int Brightness(std::uint32_t rgb) { return static_cast<int>((rgb >> 16) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)); }

TEST_F(GameHostTest, CleaningTheCacheEmptiesBothProcessesCachesAndTheCacheFolderBehindTheOverlay) {
  namespace fs = std::filesystem;
  const fs::path cache = fs::path(std::getenv("XDG_CACHE_HOME")) / "qiv/jorv";
  const auto plant = [](const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "cached";
  };
  const std::vector<std::string> kept = {"desktop.ini", "sub/Desktop.INI", "sub/deeper/DESKTOP.ini"};
  for (const auto& name : kept) plant(cache / name);
  plant(cache / "sub/deeper/gone.dat");
  plant(cache / "nested/a/b/c/gone.dat");
  plant(cache / "read-only.dat");
  fs::permissions(cache / "read-only.dat", fs::perms::owner_read);
  fs::permissions(cache / "nested/a/b", fs::perms::owner_read | fs::perms::owner_exec);
  // The cache of an earlier build, in the data folder, goes at the host's start.
  const fs::path old_cache = fs::path(std::getenv("XDG_DATA_HOME")) / "qiv/jorv/host-web-cache";
  plant(old_cache / "WebKitCache/Version 16/salt");

  const std::string play = site_->Url(kPlayS1);
  const std::string crest = "/static/crest.svg";
  FrameProcess frame(play, site_->Url("/client/index/jorv/?from=launcher"));
  const WindowId socket = frame.Value("frame");
  const WindowId host = frame.Value("host");
  ASSERT_NE(host, 0u) << frame.Log();
  const std::vector<pid_t> hosts = frame.Hosts();
  ASSERT_EQ(hosts.size(), 1u);
  const std::string loaded = "page complete: " + play + "\n";
  ASSERT_TRUE(WaitFor([&] { return frame.Count(loaded) == 1 && Requests(crest) == 1; }, 30s)) << frame.Log();
  EXPECT_FALSE(fs::exists(old_cache));
  EXPECT_TRUE(fs::is_directory(cache / "game-host")) << "the host caches under the cache home";

  // A refresh takes the crest from the cache. The network process writes
  // its disk cache in the background, so the refreshes wait a little.
  const auto refresh = [&](int count) {
    std::this_thread::sleep_for(1500ms);
    PostWindowMessage(host, kWmHostReload, 0, 0);
    return WaitFor([&] { return frame.Count(loaded) == count; }, 20s);
  };
  ASSERT_TRUE(refresh(2)) << frame.Log();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(Requests(crest), 1) << "served from the cache";

  // The host is held still, so the clean waits for it with the overlay up.
  const Geometry whole = test::OuterGeometry(socket);
  const std::vector<std::pair<int, int>> probes = {{whole.x + 5, whole.y + 5},
                                                   {whole.x + whole.width - 6, whole.y + whole.height - 6},
                                                   {whole.x + whole.width / 2, whole.y + 15},
                                                   {whole.x + whole.width / 2, whole.y + 200}};
  std::vector<std::uint32_t> before;
  for (const auto& [x, y] : probes) before.push_back(ScreenPixel(x, y));
  kill(hosts[0], SIGSTOP);
  Xdotool("mousemove " + std::to_string(whole.x + whole.width - 349 + 42) + " " + std::to_string(whole.y + 15) +
          " click 1");
  const WindowId overlay = frame.Value("overlay shown", 10s);
  ASSERT_NE(overlay, 0u) << frame.Log();
  const Geometry covered = ServerGeometry(overlay);
  EXPECT_EQ((Geometry{covered.x, covered.y, covered.width, covered.height}),
            (Geometry{whole.x, whole.y, whole.width, whole.height}));
  EXPECT_TRUE(covered.viewable);
  std::this_thread::sleep_for(300ms);
  for (std::size_t i = 0; i < probes.size(); ++i) {
    const std::uint32_t now = ScreenPixel(probes[i].first, probes[i].second);
    // The dark panel at alpha 229 over what was there.
    EXPECT_LT(Brightness(now), 3 * 25 + Brightness(before[i]) / 9 + 12) << std::hex << now << " over " << before[i];
  }
  Screenshot("cache-clean-overlay.png");

  // A second request from the tray menu while the first runs starts nothing.
  frame.Signal(SIGUSR2);
  ASSERT_TRUE(WaitFor([&] { return frame.Has("缓存清理中，本次清理请求不再执行"); }, 5s)) << frame.Log();
  EXPECT_FALSE(frame.Has("临时文件夹路径为")) << "the folder pass waits for the host";
  kill(hosts[0], SIGCONT);
  ASSERT_TRUE(WaitFor([&] { return frame.Has("overlay hidden"); }, 15s)) << frame.Log();
  EXPECT_FALSE(ServerGeometry(overlay).viewable);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(frame.Count("临时文件夹路径为:" + cache.string() + "/"), 1) << frame.Log();
  EXPECT_EQ(frame.Count("开始清理" + cache.string() + "文件夹"), 1) << frame.Log();
  EXPECT_TRUE(frame.Has("第一次查找缓存")) << frame.Log();
  EXPECT_TRUE(frame.Has("第二次查找缓存")) << frame.Log();
  for (std::size_t i = 0; i < probes.size(); ++i) {
    EXPECT_NEAR(Brightness(ScreenPixel(probes[i].first, probes[i].second)), Brightness(before[i]), 30) << i;
  }

  // The folder: desktop.ini stays in every case and keeps its folders; the
  // rest, read-only or nested, is gone; the folder itself stays.
  EXPECT_TRUE(fs::is_directory(cache));
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(cache / name)) << name;
  for (const std::string name : {"sub/deeper/gone.dat", "nested", "read-only.dat"}) {
    EXPECT_FALSE(fs::exists(cache / name)) << name;
  }

  // The crest is asked for again, by a page still signed in; and caching
  // works again afterwards.
  ASSERT_TRUE(refresh(3)) << frame.Log();
  EXPECT_TRUE(WaitFor([&] { return Requests(crest) == 2; }, 5s)) << ReadFile(RequestLog());
  EXPECT_EQ(frame.Count("page title: Vaelor · S1双线"), 3) << frame.Log();
  EXPECT_FALSE(frame.Has("未登录"));
  ASSERT_TRUE(refresh(4)) << frame.Log();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(Requests(crest), 2) << "cached again after the clean";

  // A clean of caches that are already empty ends as well.
  frame.Signal(SIGUSR2);
  ASSERT_TRUE(WaitFor([&] { return frame.Count("overlay hidden") == 2; }, 15s)) << frame.Log();
  EXPECT_EQ(frame.Count("overlay shown"), 2);
  EXPECT_EQ(frame.Count("临时文件夹路径为"), 2);
  EXPECT_TRUE(frame.Has("第一次查找缓存:未找到缓存")) << frame.Log();
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(cache / name)) << name;

  frame.Signal(SIGHUP);
  EXPECT_TRUE(WaitFor([&] { return !frame.Running(); }, 10s));
}

}  // namespace
}  // namespace qiv
