// The real frame and the real game host, each in its own process, on Xvfb
// under openbox, against the demo operator site on a loopback port.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/window_messages.h"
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
    site_ = new test::DemoSiteProcess();
  }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }


  void SetUp() override { ASSERT_TRUE(site_->started()) << "the demo site did not start"; }

  static std::string HandOverPath() { return *HandOverFilePath(); }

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
    if (const char* folder = std::getenv("QIV_SHOT_DIR")) Shell("import -window root " + std::string(folder) + "/" + name);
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
  g = HostGeometryBecomes(host, [&](const Geometry& g) { return g.y == whole.y + kTitleStrip; });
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

TEST_F(GameHostTest, AHostThatCrashesLeavesTheFrameRunning) {
  FrameProcess frame(site_->Url(kPlayS1), std::nullopt);
  const WindowId socket = frame.Value("frame");
  ASSERT_NE(frame.Value("host"), 0u) << frame.Log();
  const std::vector<pid_t> hosts = frame.Hosts();
  ASSERT_EQ(hosts.size(), 1u);

  kill(hosts[0], SIGKILL);
  // The launcher reaps it: no zombie stays beside the running frame.
  ASSERT_TRUE(WaitFor([&] { return !std::filesystem::exists("/proc/" + std::to_string(hosts[0])); }, 5s));
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(frame.Running());
  ASSERT_TRUE(WindowExists(socket));

  // The frame goes on: refresh and fullscreen talk to a host that is gone.
  const Geometry whole = test::OuterGeometry(socket);
  Xdotool("mousemove " + std::to_string(whole.x + whole.width - 428 + 39) + " " + std::to_string(whole.y + 15) +
          " click 1");
  Xdotool("mousemove " + std::to_string(whole.x + whole.width - 172 + 42) + " " + std::to_string(whole.y + 15) +
          " click 1");
  EXPECT_TRUE(WaitFor([&] { return ServerGeometry(socket).height == 768; }, 5s));
  EXPECT_TRUE(frame.Running());

  // And still closes promptly.
  frame.Signal(SIGHUP);
  EXPECT_TRUE(WaitFor([&] { return frame.Has("closed"); }, 10s)) << frame.Log();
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

}  // namespace
}  // namespace qiv
