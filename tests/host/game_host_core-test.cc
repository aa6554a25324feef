// The window-free half of the game host: its command line, the cookie
// hand-over file and the rule that picks the cookies the host sets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/cookie_hand_over.h"
#include "host/game_host_start.h"
#include "platform/files/folders.h"

namespace qiv {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string HandOverPath() {
  const auto path = HandOverFilePath();
  EXPECT_TRUE(path.has_value());
  return path.value_or("");
}

struct SplitCase {
  const char* handed_over;
  const char* existing;
  std::vector<std::string> set;
};

TEST(CookiePiecesToSet, SplitsSkipsWhatTheStoreHoldsAndTrims) {
  const SplitCase cases[] = {
      {"a=1; b=2", "a=1", {"b=2"}},
      {"a=1; b=2", "", {"a=1", "b=2"}},
      // The remainder after a final ";" is empty, and an empty piece is
      // always found in the existing text.
      {"a=1;", "", {"a=1"}},
      {"a=1;;b=2", "", {"a=1", "b=2"}},
      // The test is on substrings: a=1 hides in xa=12.
      {"a=1; c=3", "xa=12", {"c=3"}},
      // The piece is tested as cut, with its leading space: " b=2" is not in
      // "b=2" when nothing precedes it.
      {"a=1; b=2", "b=2", {"a=1", "b=2"}},
      {"a=1; b=2", "z=0; b=2", {"a=1"}},
      {" \tq=1 \r", "", {"q=1"}},
      {"  ;   ", "", {}},
      {"", "a=1", {}},
      {"qiv_session=8f3a; qiv_account=%E7%8E%A9; lang=zh", "qiv_session=8f3a; qiv_account=%E7%8E%A9", {"lang=zh"}},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(CookiePiecesToSet(c.handed_over, c.existing), ElementsAreArray(c.set))
        << "hand-over \"" << c.handed_over << "\", existing \"" << c.existing << "\"";
  }
}

TEST(HostCommandLine, CarriesTheWholeAddressAndTheMarkerLast) {
  EXPECT_EQ(BuildHostCommandLine("/opt/q iv/qiv_jorv", 4194311, "http://h/play_gamecode?svname=S1", true),
            "\"/opt/q iv/qiv_jorv\" -frameWnd=4194311 -gameurl=http://h/play_gamecode?svname=S1 -spCookie=");
  EXPECT_EQ(BuildHostCommandLine("/p", 7, "http://h/x", false), "\"/p\" -frameWnd=7 -gameurl=http://h/x");

  // A long address is not cut: the host reads back exactly what was sent.
  const std::string url = "http://127.0.0.1:18631/play_gamecode?svname=S1&t=" + std::string(3000, 'k') + "&end=1";
  const std::string line = BuildHostCommandLine("/usr/bin/qiv_jorv", 123456, url, true);
  EXPECT_GT(line.size(), 1024u);
  const HostParams parsed = ParseHostParams(line);
  EXPECT_EQ(parsed.frame_window, 123456);
  EXPECT_EQ(parsed.game_url, url + " ");
  EXPECT_TRUE(parsed.cookie_marker);

  const HostParams plain = ParseHostParams(BuildHostCommandLine("/p", 99, url, false));
  EXPECT_EQ(plain.game_url, url);
  EXPECT_FALSE(plain.cookie_marker);
}

struct ParseCase {
  std::string command_line;
  std::int32_t frame_window;
  std::string game_url;
  bool cookie_marker;
};

class ParseHostParamsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseHostParamsTest, ReadsTheParameters) {
  const HostParams params = ParseHostParams(GetParam().command_line);
  EXPECT_EQ(params.frame_window, GetParam().frame_window);
  EXPECT_EQ(params.game_url, GetParam().game_url);
  EXPECT_EQ(params.cookie_marker, GetParam().cookie_marker);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseHostParamsTest,
                         testing::Values(
                             // The address keeps the space before the cookie marker.
                             ParseCase{"x -frameWnd=1234 -gameurl=A -spCookie=", 1234, "A ", true},
                             ParseCase{"x -frameWnd=1234 -gameurl=A", 1234, "A", false},
                             ParseCase{"x -frameWnd=1234", 0, "", false},
                             // With no space after the digits nothing follows to be searched.
                             ParseCase{"x -gameurl=B -frameWnd=1234", 0, "", false},
                             // A "-gameurl=" before the frame handle is not seen.
                             ParseCase{"x -gameurl=B -frameWnd=5 tail", 5, "", false},
                             ParseCase{"x -frameWnd=abc -gameurl=A", 0, "A", false},
                             ParseCase{"x -frameWnd=12ab -gameurl=A", 12, "A", false},
                             ParseCase{"x -frameWnd=-42 -gameurl=A", -42, "A", false},
                             ParseCase{"x -frameWnd=\t77 -gameurl=A", 77, "A", false},
                             ParseCase{"x -frameWnd=99999999999 -gameurl=A", INT32_MAX, "A", false},
                             // First occurrences only, and case matters.
                             ParseCase{"x -frameWnd=1 -frameWnd=2 -gameurl=A -gameurl=B", 1, "A -gameurl=B", false},
                             ParseCase{"x -framewnd=1 -GameUrl=A -spcookie=", 0, "", false},
                             // The marker before the address leaves the address empty.
                             ParseCase{"x -frameWnd=1 -spCookie= -gameurl=A", 1, "", true},
                             ParseCase{"x -frameWnd=1 -gameurl=-spCookie=", 1, "", true},
                             ParseCase{"x -frameWnd=1 -gameurl=http://h/play?svname=S1%E5%8F%8C -spCookie=abc", 1,
                                       "http://h/play?svname=S1%E5%8F%8C ", true}));

// An early host's line names the launcher's window and nothing else; no game
// address, however it reads, makes a host started on the command line an early one.
TEST(HostCommandLine, EarlyHostOnlyByItsOwnLine) {
  const HostParams early = ParseHostParams(BuildEarlyHostCommandLine("/opt/q v/qiv_jorv", 4321));
  EXPECT_EQ(early.frame_window, 4321);
  EXPECT_TRUE(early.early);
  EXPECT_EQ(early.game_url, "");
  EXPECT_FALSE(early.cookie_marker);
  for (const char* line : {"x -frameWnd=1 -gameurl=http://h/?a= -earlyHost=", "x -frameWnd=1 -earlyHost= -spCookie=",
                           "x -frameWnd=1 -earlyHost= ", "x -frameWnd=1 -gameurl= -earlyHost=",
                           "x -earlyHost= -frameWnd=1 ", "x -frameWnd=0 -earlyHost=x"}) {
    EXPECT_FALSE(ParseHostParams(line).early) << line;
  }
  EXPECT_FALSE(ParseHostParams(BuildHostCommandLine("x", 1, "http://h/ -earlyHost=", false)).early);
}

TEST(HandOverFile, EarlyHostTakesAddressAndCookiesOnce) {
  const auto path = EarlyHandOverFilePath(4242);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, *TempFolder() + "tarnix_qiv_early_4242.tmp");
  EXPECT_FALSE(EarlyHandOverFilePath(0).has_value());

  // The address is taken by its length: spaces, digits and markers in it
  // cannot move where the cookies begin.
  for (const EarlyHandOver& sent : {EarlyHandOver{"http://h/play?svname=S1%E5%8F%8C", "a=1; b=2"},
                                    EarlyHandOver{"http://h/p 12 -spCookie=x ", ""}, EarlyHandOver{"h", "q= 3 4"}}) {
    ASSERT_TRUE(WriteEarlyHandOver(*path, sent));
    struct stat st;
    ASSERT_EQ(stat(path->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const auto taken = TakeEarlyHandOver(*path);
    ASSERT_TRUE(taken.has_value()) << sent.game_url;
    EXPECT_EQ(taken->game_url, sent.game_url);
    EXPECT_EQ(taken->cookie_text, sent.cookie_text);
    EXPECT_FALSE(std::filesystem::exists(*path));
  }
  EXPECT_FALSE(TakeEarlyHandOver(*path).has_value());
  EXPECT_FALSE(WriteEarlyHandOver(*path, {"http://h/\nx", "a=1"}));

  // Text that no launcher wrote gives no address, and the file still goes.
  for (const char* text :
       {"", "abc", " http://h/", "0 ", "99 http://h/", "-1 h", "3x http://h/", "18446744073709551617 h"}) {
    std::ofstream(*path) << text;
    EXPECT_FALSE(TakeEarlyHandOver(*path).has_value()) << text;
    EXPECT_FALSE(std::filesystem::exists(*path)) << text;
  }
}

TEST(HandOverFile, IsPrivateAndGoneOnceTaken) {
  const std::string path = HandOverPath();
  ASSERT_EQ(path, *TempFolder() + "tarnix_qiv_sync.tmp");
  ASSERT_TRUE(WriteHandOverFile(path, "a=1; b=2"));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFile(path), "a=1; b=2");  // no line end appended

  EXPECT_EQ(TakeHandedOverCookies(), "a=1; b=2");
  EXPECT_FALSE(std::filesystem::exists(path));
  // No file: no cookies, and nothing fails.
  EXPECT_EQ(TakeHandedOverCookies(), "");

  // A file someone left readable is made private when it is written again.
  std::ofstream(path) << "old text that is longer";
  chmod(path.c_str(), 0644);
  ASSERT_TRUE(WriteHandOverFile(path, "c=3"));
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFile(path), "c=3");

  // Only the first line counts; a line end written elsewhere is no part of it.
  std::ofstream(path) << "d=4; e=5\r\nsecond=line\n";
  EXPECT_EQ(TakeHandedOverCookies(), "d=4; e=5");
  EXPECT_FALSE(std::filesystem::exists(path));

  // A text far beyond any cookie text is not imported in part.
  std::ofstream(path) << "big=" << std::string(kMaxHandOverBytes, 'x');
  EXPECT_EQ(TakeHandedOverCookies(), "");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(HandOverFile, NeverGoesThroughASymbolicLink) {
  const std::string path = HandOverPath();
  const std::string target = std::string(std::getenv("QIV_TEST_ROOT")) + "/victim.txt";
  std::ofstream(target) << "keep me";
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);

  EXPECT_FALSE(WriteHandOverFile(path, "a=1"));
  EXPECT_EQ(ReadFile(target), "keep me");
  // The host neither reads through it nor removes what is not its file.
  EXPECT_EQ(TakeHandedOverCookies(), "");
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(ReadFile(target), "keep me");
  std::filesystem::remove(path);

  // A FIFO in its place holds up neither side.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(WriteHandOverFile(path, "a=1"));
  EXPECT_EQ(TakeHandedOverCookies(), "");
  std::filesystem::remove(path);
}

// A second name for someone's file, planted where the launcher writes the
// cookies, must not get them: that file keeps its content.
TEST(HandOverFile, NeverWritesIntoAFileWithAnotherName) {
  const std::string path = HandOverPath();
  const std::string other = *TempFolder() + "other-name.txt";
  std::ofstream(other) << "keep me";
  ASSERT_EQ(link(other.c_str(), path.c_str()), 0);

  EXPECT_FALSE(WriteHandOverFile(path, "session=secret"));
  EXPECT_EQ(ReadFile(other), "keep me");
  std::filesystem::remove(path);
  std::filesystem::remove(other);
}

// The starter writes the file and starts the program with the whole command
// line as its one argument; a stand-in program reports what it got.
TEST(StartGameHost, WritesTheFileAndStartsTheHostWithTheMarker) {
  const std::string echo_file = std::string(std::getenv("QIV_TEST_ROOT")) + "/echo.txt";
  setenv("QIV_ECHO_FILE", echo_file.c_str(), 1);
  GameHostStart start{QIV_ECHO_ARGV0, 4242, "http://127.0.0.1:18631/play_gamecode?svname=S2", "s=9; t=8"};
  ASSERT_GT(StartGameHost(start), 0);
  for (int i = 0; i < 500 && ReadFile(echo_file).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadFile(echo_file), std::string("1\n\"") + QIV_ECHO_ARGV0 +
                                     "\" -frameWnd=4242 -gameurl=http://127.0.0.1:18631/play_gamecode?svname=S2"
                                     " -spCookie=\n");
  EXPECT_EQ(ReadFile(HandOverPath()), "s=9; t=8");

  // Without a temporary folder there is no file and no marker.
  std::filesystem::remove(echo_file);
  std::filesystem::remove(HandOverPath());
  const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
  chmod(runtime.c_str(), 0755);  // no longer private: refused as a temp folder
  setenv("TMPDIR", (runtime + "/no-such-folder/x").c_str(), 1);
  ASSERT_GT(StartGameHost(start), 0);
  for (int i = 0; i < 500 && ReadFile(echo_file).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  chmod(runtime.c_str(), 0700);
  EXPECT_EQ(ReadFile(echo_file), std::string("1\n\"") + QIV_ECHO_ARGV0 +
                                     "\" -frameWnd=4242 -gameurl=http://127.0.0.1:18631/play_gamecode?svname=S2\n");
  EXPECT_FALSE(std::filesystem::exists(runtime + "/tarnix_qiv_sync.tmp"));
}

}  // namespace
}  // namespace qiv
