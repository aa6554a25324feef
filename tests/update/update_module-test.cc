// The update run against a real HTTP server on loopback, with signatures made
// by the minisign program, in a temporary home.
#include "update/update_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/files/file_io.h"
#include "platform/files/file_md5.h"
#include "platform/files/folders.h"
#include "support/files.h"
#include "support/mounts.h"
#include "support/places.h"
#include "update/minisign.h"

namespace qiv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::UpdateLogMessages;
using test::WriteFileBytes;
using testing::ElementsAre;
using testing::ElementsAreArray;

// The line that closes every logged update run that ends without a hand-over.
constexpr std::string_view kSeparator = "=====================";

// Evaluated during static initialisation, before any test runs. The tmpfs tests skip when it is
// false.
const bool kOwnMounts = test::EnterOwnMountNamespace();

fs::path Root() { return std::getenv("QIV_TEST_ROOT"); }

// A non-zero exit fails the test. ASSERT returns only from Sh, though, so the caller carries on.
void Sh(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// A minisign key pair in the test's folder: the public key's base64 line and
// the secret key file.
struct KeyPair {
  // public_line is the second line of the .pub file, the base64 key; the first line is a comment.
  std::string public_line;
  fs::path secret;
};

KeyPair MakeKeyPair(const std::string& name) {
  const fs::path dir = Root() / "keys";
  fs::create_directories(dir);
  const fs::path pub = dir / (name + ".pub"), sec = dir / (name + ".key");
  // -G generates, -W sets no password, and -f overwrites an earlier pair of the same name.
  Sh("minisign -G -W -f -p '" + pub.string() + "' -s '" + sec.string() + "' >/dev/null");
  std::string text = ReadFileBytes(pub);
  // Drops the first line, then keeps everything up to the next newline.
  text = text.substr(text.find('\n') + 1);
  return {text.substr(0, text.find('\n')), sec};
}

// Signs the bytes of data with minisign; "-l" makes the legacy form.
std::string Sign(const std::string& data, const KeyPair& key, const std::string& flags = "") {
  const fs::path file = Root() / "to-sign";
  WriteFileBytes(file, data);
  Sh("minisign -S " + flags + " -s '" + key.secret.string() + "' -m '" + file.string() + "' >/dev/null");
  return ReadFileBytes(file.string() + ".minisig");
}

// A launcher build carrying version in its version block: the probe program
// with its version text changed in place (the same length keeps it whole).
std::string Build(const std::string& version) {
  std::string bytes = ReadFileBytes(QIV_PROBE_PATH);
  for (std::size_t at = 0; (at = bytes.find("=1.0.1.0\n", at)) != std::string::npos; at += version.size()) {
    bytes.replace(at + 1, 7, version);
  }
  return bytes;
}

// A server on loopback that answers each connection with head at once and
// then with drip, one byte a second: every single network step is quick, the
// whole reply is not.
class DripServer {
 public:
  // head is sent in one send; drip is sent one byte at a time.
  struct Reply {
    std::string head, drip;
  };
  explicit DripServer(std::function<Reply(const std::string& request)> answer) : answer_(std::move(answer)) {
    // Binding to port 0 on loopback lets the kernel pick a free port, which getsockname reads
    // back. On any failure, port_ stays 0 and no thread starts.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    // The thread starts last, after port_ is set.
    thread_ = std::thread([this] { Serve(); });
  }
  ~DripServer() {
    // stop_ is set first. On Linux, shutting down the listener makes a blocked accept4 return an
    // error, so Serve leaves its loop. The drip loop checks stop_ every 100 ms, so the join does
    // not wait out a long drip.
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void Serve() {
    for (;;) {
      // Serves one connection at a time; a second client waits until the first one's drip is done.
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0 || stop_) break;
      char request[4096];
      // A single recv stands in for the whole request; it is enough for the short requests sent
      // here. An empty or failed read passes an empty request to answer_.
      const ssize_t n = recv(client, request, sizeof request, 0);
      const Reply reply = answer_(std::string(request, n > 0 ? static_cast<std::size_t>(n) : 0));
      bool open = send(client, reply.head.data(), reply.head.size(), MSG_NOSIGNAL) >= 0;
      for (std::size_t i = 0; open && i < reply.drip.size() && !stop_; ++i) {
        // Ten 100 ms sleeps make the one-second pause between bytes while still noticing stop_
        // quickly.
        for (int tick = 0; tick < 10 && !stop_; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Once a send fails, for example because the client gave up, the rest of the drip is
        // skipped.
        open = send(client, &reply.drip[i], 1, MSG_NOSIGNAL) == 1;
      }
      close(client);
    }
  }

  // Called on the server thread, once per accepted connection.
  std::function<Reply(const std::string&)> answer_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class UpdateModuleTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Both keys are made once for the whole suite and freed in TearDownTestSuite. Every test signs
    // with the same pair, and other_key_ never matches the key a Module trusts.
    key_ = new KeyPair(MakeKeyPair("operator"));
    other_key_ = new KeyPair(MakeKeyPair("other"));
  }
  static void TearDownTestSuite() {
    delete key_;
    delete other_key_;
  }

  void SetUp() override {
    fs::create_directories(places_.res);
    fs::remove(places_.update_log);
    // /reply/<key> answers replies_[key] as text, and the key "missing" gets a 404.
    server_.Get("/reply/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string key = req.matches[1];
      if (key == "missing") {
        res.status = 404;
        return res.set_content("not here", "text/plain");
      }
      // operator[] inserts an empty string for an unknown key, so such a reply is an empty 200.
      res.set_content(replies_[key], "text/plain");
    });
    server_.Get("/file/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string name = req.matches[1];
      // Names ending in ".minisig" are looked up in signatures_ and all others in files_. A name
      // absent from its table gets a 404.
      auto& table = name.ends_with(".minisig") ? signatures_ : files_;
      const auto it = table.find(name);
      if (it == table.end()) {
        res.status = 404;
        return res.set_content("not here", "text/plain");
      }
      res.set_content(it->second, "application/octet-stream");
    });
    // No length: the body comes in chunks.
    server_.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
        // The call at offset 0 writes 10 bytes; the next call, at offset 10, ends the chunked
        // body.
        if (offset == 0)
          sink.write("some bytes", 10);
        else
          sink.done();
        return true;
      });
    });
    // Announces 100 bytes, sends 99 and closes.
    server_.Get("/short", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(100, "application/octet-stream",
                               [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset == 0) sink.write(std::string(99, 'x').data(), 99);
                                 // Returning false after 99 of the 100 announced bytes aborts the
                                 // response, so the client sees a short body.
                                 return false;
                               });
    });
    // Sends a trickle, then nothing.
    server_.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(100000, "application/octet-stream",
                               [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset == 0) return sink.write("0123456789", 10);
                                 // The first call writes 10 bytes. The next one waits 4 s and then
                                 // aborts, which is longer than the one-second window
                                 // StalledDownloadEnds sets.
                                 std::this_thread::sleep_for(std::chrono::seconds(4));
                                 return false;
                               });
    });
    // The port is chosen by the OS and read back. The wait that follows gives up to 5 s (500 × 10
    // ms) for the listener thread to be running before any test request.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  void TearDown() override {
    // stop ends listen_after_bind, so the join returns. VersionServerFailures stops the server
    // itself and leaves an empty thread in thread_, so this join still has something to join.
    server_.stop();
    thread_.join();
  }

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string FileUrl(const std::string& name) const { return Base() + "/file/" + name; }

  // A module as the launcher makes it, whose hand-over is only written down.
  std::unique_ptr<CUpdateModule> Module() {
    auto module = std::make_unique<CUpdateModule>(places_);
    module->set_public_key(key_->public_line);
    module->set_running_version("1.0.1.0");
    // What would run is the file behind the descriptor, whatever its name
    // in the cache folder names by then.
    module->set_hand_over([this](int program, const std::string& target) {
      // Records "<path> -> <target>", with the path read through the descriptor's link. The bytes
      // read through the same descriptor are kept in started_bytes_. Returning true reports the
      // hand-over as done.
      hand_overs_.push_back(fs::read_symlink(DescriptorPath(program)).string() + " -> " + target);
      started_bytes_ = ReadFileBytes(DescriptorPath(program));
      return true;
    });
    return module;
  }
  std::vector<std::string> Log() const { return UpdateLogMessages(places_.update_log); }

  const Places places_ = test::HomePlaces();
  static KeyPair* key_;
  static KeyPair* other_key_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // The tables the routes read. Tests fill them before asking the module for anything.
  std::map<std::string, std::string> replies_, files_, signatures_;
  std::vector<std::string> hand_overs_;
  std::string started_bytes_;
};

KeyPair* UpdateModuleTest::key_ = nullptr;
KeyPair* UpdateModuleTest::other_key_ = nullptr;

TEST(UpdateRules, ReplyAndQueryAddress) {
  struct Case {
    std::string_view reply;
    bool offered;
  } const cases[] = {
      {"", false},        {"12345", false},    {"abcde", false},  {"abcdef", true},     {"123456", true},
      {"-123456", false}, {"  -12345", false}, {"-0abcde", true}, {"http://h/f", true}, {"0\n", false},
  };
  // The cases show a reply offers an update from six characters up, unless it reads as a negative
  // number. "0\n" and the five-character replies offer none, while "-0abcde" does.
  for (const auto& c : cases) EXPECT_EQ(ReplyOffersUpdate(c.reply), c.offered) << "\"" << c.reply << "\"";
  // A slash is inserted between base and query, and the running version is appended.
  EXPECT_EQ(VersionQueryAddress("http://h", "getClientVersion.php?p=qiv&g=jorv&v=", "1.0.1.0"),
            "http://h/getClientVersion.php?p=qiv&g=jorv&v=1.0.1.0");
}

TEST_F(UpdateModuleTest, ConstructorPreparesTheCacheFolder) {
  const std::string temp = AppDataFolder() + "/cache/q7jorvtmp.exe";
  fs::create_directories(AppDataFolder() + "/cache");
  // A leftover download from an earlier run; constructing a Module is enough to remove it.
  WriteFileBytes(temp, "old download");
  auto module = Module();
  EXPECT_EQ(module->temp_file_path(), temp);
  EXPECT_FALSE(fs::exists(temp)) << "an earlier download is deleted";
  EXPECT_EQ(module->installed_path(), AppDataFolder() + "/qiv/jorv/update_module-test");
}

TEST_F(UpdateModuleTest, VersionReplies) {
  struct Case {
    std::string key, body;
    bool offered;
  };
  const Case cases[] = {
      {"five", "12345", false},
      {"six", "abcdef", true},
      {"negative", "-123456", false},
      {"newline", "http://127.0.0.1/f\n", true},  // kept, line break and all
      {"long", std::string(1024, 'a'), false},
      {"bad-utf8", "http://h/caf\xe9", true},
  };
  for (const auto& c : cases) {
    replies_[c.key] = c.body;
    auto module = Module();
    // The log is cleared after the module is made, so only CheckVersion's lines are compared.
    fs::remove(places_.update_log);
    EXPECT_EQ(module->CheckVersion(Base(), "reply/", c.key), c.offered) << c.key;
    EXPECT_EQ(module->query_address(), Base() + "/reply/" + c.key);
    const auto log = Log();
    ASSERT_GE(log.size(), 2u) << c.key;
    EXPECT_EQ(log[0], "Http QueryInfoStatusCode:200");
    if (c.offered) {
      // The lone byte 0xE9 is not valid UTF-8, so the stored address carries U+FFFD in its place.
      const std::string reply = c.key == "bad-utf8" ? "http://h/caf\uFFFD" : c.body;
      EXPECT_EQ(module->download_address(), reply);
      // The reply's own line break breaks its log line too.
      const std::string logged = reply.ends_with('\n') ? reply.substr(0, reply.size() - 1) : reply;
      EXPECT_EQ(log[1], "Server response check version msg:" + logged);
      // The trailing newline splits the logged reply, giving a third, empty line.
      EXPECT_EQ(log.size(), reply.ends_with('\n') ? 3u : 2u);
    } else {
      // The 1024-character reply is logged as empty, while the shorter refused replies are logged
      // as sent.
      const std::string shown = c.key == "long" ? "" : c.body;
      EXPECT_THAT(log, ElementsAre(log[0], "Server response check version msg:" + shown, "Finish Update.",
                                   std::string(kSeparator)))
          << c.key;
    }
  }
}

TEST_F(UpdateModuleTest, VersionServerFailures) {
  auto module = Module();
  EXPECT_FALSE(module->CheckVersion(Base(), "reply/", "missing"));
  EXPECT_THAT(Log(), ElementsAre("Http QueryInfoStatusCode:404", "Server response check version msg:", "Finish Update.",
                                 std::string(kSeparator)));

  // Not a web address: nothing is asked and nothing but the reply is logged.
  fs::remove(places_.update_log);
  // A file: address is never fetched, so no status line precedes the reply line.
  EXPECT_FALSE(module->CheckVersion("file:///etc", "passwd", ""));
  EXPECT_THAT(Log(), ElementsAre("Server response check version msg:", "Finish Update.", std::string(kSeparator)));

  // Nobody listening: a network error with its description.
  server_.stop();
  thread_.join();
  // An empty thread replaces the joined one, so TearDown's join still has a joinable thread.
  thread_ = std::thread([] {});
  fs::remove(places_.update_log);
  EXPECT_FALSE(module->CheckVersion(Base(), "reply/", "six"));
  const auto log = Log();
  // Five lines: the exception, its non-empty description, then the usual three closing lines.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0], "Try Download File Exception");
  EXPECT_FALSE(log[1].empty());
  EXPECT_THAT(std::vector(log.begin() + 2, log.end()),
              ElementsAre("Server response check version msg:", "Finish Update.", std::string(kSeparator)));
}

TEST_F(UpdateModuleTest, SignedBuildIsHandedOver) {
  const std::string build = Build("1.0.2.0");
  files_["build"] = build;
  signatures_["build.minisig"] = Sign(build, *key_);
  auto module = Module();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  // Each progress report is recorded. The last one must show all bytes of all bytes.
  module->set_progress([&](std::uint64_t bytes, std::uint64_t total) { progress.emplace_back(bytes, total); });
  module->DownloadUpdate(FileUrl("build"));

  EXPECT_THAT(hand_overs_, ElementsAre(module->temp_file_path() + " -> " + module->installed_path()));
  EXPECT_EQ(ReadFileBytes(module->temp_file_path()), build);
  EXPECT_EQ(started_bytes_, build);
  const std::string size = std::to_string(build.size());
  // A taken build logs five lines and no separator.
  EXPECT_THAT(Log(), ElementsAre("ExcuUpdate,URL=" + FileUrl("build"), "Http QueryInfoStatusCode:200",
                                 "Content length:" + size, "Finish download,file size=" + size,
                                 "Finish download,file md5=" + FileMd5(module->temp_file_path())));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), std::make_pair(std::uint64_t{build.size()}, std::uint64_t{build.size()}));
}

// Every download that is not taken says why in one line, ends with the
// separator and leaves no file behind.
TEST_F(UpdateModuleTest, DownloadsThatAreNotTaken) {
  const std::string prefix = "ExcuUpdate,URL=";
  // The raw server sends its head and 4096 bytes at once, with nothing dripped. /negative
  // announces -5, and any other path announces 10^18.
  DripServer raw([](const std::string& request) -> DripServer::Reply {
    const std::string length = request.find("/negative") != std::string::npos ? "-5" : "1000000000000000000";
    return {"HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\nConnection: close\r\n\r\n" + std::string(4096, 'x'),
            {}};
  });
  const std::string sep(kSeparator);
  struct Case {
    std::string address;
    std::vector<std::string> log;
  };
  // 268435456 is 256 MiB (2^28), the largest download the log line names.
  const Case cases[] = {
      {Base() + "/file/absent", {"Http QueryInfoStatusCode:404", sep}},
      {Base() + "/chunked",
       {"Http QueryInfoStatusCode:200", "Content length:0", "ERROR!Download has no Content-Length,exit", sep}},
      {Base() + "/short",
       {"Http QueryInfoStatusCode:200", "Content length:100", "ERROR!Download incomplete,99 bytes arrived,exit", sep}},
      {raw.Base() + "/negative",
       {"Http QueryInfoStatusCode:200", "Content length:-5", "ERROR!Download Content-Length is not a length,exit",
        sep}},
      {raw.Base() + "/huge",
       {"Http QueryInfoStatusCode:200", "Content length:1000000000000000000",
        "ERROR!Download larger than 268435456 bytes,exit", sep}},
      {"ftp://127.0.0.1/build", {"ERROR!Update address is not a web address", sep}},
  };
  for (const auto& c : cases) {
    auto module = Module();
    fs::remove(places_.update_log);
    module->DownloadUpdate(c.address);
    std::vector<std::string> expected{prefix + c.address};
    expected.insert(expected.end(), c.log.begin(), c.log.end());
    EXPECT_THAT(Log(), ElementsAreArray(expected)) << c.address;
    // Whatever was written before the refusal must be gone.
    EXPECT_FALSE(fs::exists(module->temp_file_path())) << c.address << ": the partial download is removed";
  }
  // A NUL in the address would cut it short: it names no address at all.
  files_["build"] = Build("1.0.2.0");
  signatures_["build.minisig"] = Sign(files_["build"], *key_);
  auto module = Module();
  fs::remove(places_.update_log);
  // std::string("\0.txt", 5) embeds a real NUL. The log shows it as a backslash and zero, and the
  // address is refused before anything is fetched or handed over.
  module->DownloadUpdate(FileUrl("build") + std::string("\0.txt", 5));
  EXPECT_THAT(Log(),
              ElementsAre(prefix + FileUrl("build") + "\\0.txt", "ERROR!Update address is not a web address", sep));
  EXPECT_TRUE(hand_overs_.empty());
}

// A small file system: an announced length that does not fit is refused
// before anything is written.
TEST_F(UpdateModuleTest, ABuildLargerThanTheFreeSpaceIsRefused) {
  const std::string cache = AppDataFolder() + "/cache";
  fs::create_directories(cache);
  // A 1 MiB tmpfs over the cache folder, with mode 0700. It is detached at the end so later tests
  // see the ordinary folder again.
  if (!kOwnMounts || !test::MountTmpfs(cache, "size=1m,mode=0700")) {
    GTEST_SKIP() << "no tmpfs can be mounted here (needs root and a mount namespace)";
  }
  // 3 << 20 is 3145728 bytes, three times the mount's size, the number the log line must name.
  files_["big"] = std::string(3 << 20, 'b');
  auto module = Module();
  module->DownloadUpdate(FileUrl("big"));
  const auto log = Log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_THAT(log[3], testing::MatchesRegex("ERROR!Download needs 3145728 bytes, [0-9]+ are free,exit"));
  EXPECT_EQ(log[4], kSeparator);
  // The refusal comes from the announced length, so not even a partial file is created.
  EXPECT_TRUE(fs::is_empty(cache));
  umount2(cache.c_str(), MNT_DETACH);
}

TEST_F(UpdateModuleTest, StalledDownloadEnds) {
  auto module = Module();
  // At least 1024 bytes must arrive in every one-second window. /stall sends 10 bytes and then
  // falls silent for 4 s, so the download is ended.
  module->set_stall_limit({.bytes = 1024, .window = std::chrono::seconds(1)});
  module->DownloadUpdate(Base() + "/stall");
  const auto log = Log();
  // Six lines: URL, status, length, the exception and its description, then the separator.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[3], "Try Download File Exception");
  EXPECT_THAT(log[4], testing::AnyOf(testing::HasSubstr("stalled"), testing::HasSubstr("timed out")));
  EXPECT_EQ(log[5], kSeparator);
  EXPECT_TRUE(hand_overs_.empty());
  EXPECT_FALSE(fs::exists(module->temp_file_path()));
}

TEST_F(UpdateModuleTest, SignatureChecks) {
  const std::string build = Build("1.0.2.0");
  const std::string good = Sign(build, *key_);
  std::string garbage_line = good;
  // Overwrites the first 10 characters of the second line, the signature, with '!', which is not
  // base64.
  garbage_line.replace(good.find('\n') + 1, 10, "!!!!!!!!!!");
  std::string forged_comment = good;
  // 18 is the length of "\ntrusted comment: ", so the 'x' goes right at the start of the comment
  // text.
  forged_comment.insert(forged_comment.find("\ntrusted comment: ") + 18, "x");
  struct Case {
    std::string name;
    std::optional<std::string> signature;
    std::string reason;  // "" when it is taken
  };
  const Case cases[] = {
      {"prehashed", good, ""},
      {"legacy", Sign(build, *key_, "-l"), ""},
      {"forged", Sign(build + "!", *key_), "signature does not match"},
      {"wrong-key", Sign(build, *other_key_), "signed with another key"},
      {"missing", std::nullopt, "signature not available: HTTP 404"},
      {"truncated", good.substr(0, good.size() / 2), "malformed signature"},
      {"garbage", garbage_line, "malformed signature"},
      {"comment", forged_comment, "trusted comment does not match"},
      {"huge", std::string(100000, 'a'), "malformed signature"},
  };
  for (const auto& c : cases) {
    files_[c.name] = build;
    // The "missing" case has no signature entry, so its signature request gets the 404 named in
    // its reason.
    if (c.signature) signatures_[c.name + ".minisig"] = *c.signature;
    hand_overs_.clear();
    auto module = Module();
    fs::remove(places_.update_log);
    module->DownloadUpdate(FileUrl(c.name));
    const auto log = Log();
    if (c.reason.empty()) {
      EXPECT_EQ(hand_overs_.size(), 1u) << c.name;
      // Five lines, the same as in SignedBuildIsHandedOver.
      EXPECT_EQ(log.size(), 5u) << c.name << ": a verified build adds no line";
    } else {
      EXPECT_TRUE(hand_overs_.empty()) << c.name;
      // Only the last two lines are compared; the earlier download lines are not checked here.
      EXPECT_THAT(std::vector(log.end() - 2, log.end()),
                  ElementsAre("ERROR!Update signature check failed:" + c.reason, std::string(kSeparator)))
          << c.name;
    }
  }
}

TEST(UpdateRules, OnlyAHigherVersionIsNewer) {
  struct Case {
    std::string_view version, running;
    bool newer;
  } const cases[] = {
      {"1.0.2.0", "1.0.1.0", true},
      {"1.0.1.0", "1.0.1.0", false},
      {"1.0.0.9", "1.0.1.0", false},
      {"1.0.10.0", "1.0.9.0", true},
      {"2", "1.9.9.9", true},
      {"1.0.1", "1.0.1.0", false},
      {"1.0.1.1", "1.0.1", true},
      {"", "1.0.1.0", false},
      {"None VerSion Supprot", "1.0.1.0", false},
      {"1.0.2.0", "None VerSion Supprot", false},
      {"1..2", "1.0", false},
      {"1.0.2.0x", "1.0.1.0", false},
      {"-1.0", "0", false},
      {"99999999999999999999", "1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNewerVersion(c.version, c.running), c.newer) << c.version << " over " << c.running;
  }
}

// A genuine, correctly signed build that is not newer than the running one
// would take the player back: it is refused, and the login carries on.
TEST_F(UpdateModuleTest, ABuildThatIsNotNewerIsRefused) {
  const struct Case {
    std::string name, bytes, version;
  } cases[] = {
      {"same", Build("1.0.1.0"), "1.0.1.0"},
      {"older", Build("1.0.0.9"), "1.0.0.9"},
      {"unversioned", std::string(5000, 'u'), "None VerSion Supprot"},
  };
  for (const auto& c : cases) {
    files_[c.name] = c.bytes;
    signatures_[c.name + ".minisig"] = Sign(c.bytes, *key_);
    auto module = Module();
    fs::remove(places_.update_log);
    module->DownloadUpdate(FileUrl(c.name));
    // A refused build is never handed over, and its downloaded file is removed.
    EXPECT_TRUE(hand_overs_.empty()) << c.name;
    const auto log = Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_THAT(std::vector(log.end() - 2, log.end()),
                ElementsAre("ERROR!Update version refused:" + c.version + " is not newer than 1.0.1.0",
                            std::string(kSeparator)))
        << c.name;
    EXPECT_FALSE(fs::exists(module->temp_file_path())) << c.name;
  }
}

// The file that runs is the file that was checked: renaming another file
// over its name after the check changes nothing.
TEST_F(UpdateModuleTest, TheCheckedFileIsTheOneStarted) {
  const std::string build = Build("1.0.2.0");
  files_["build"] = build;
  signatures_["build.minisig"] = Sign(build, *key_);
  auto module = Module();
  // This hand-over swaps a script in under the build's name before reading through the descriptor.
  // The bytes read are still the signed build.
  module->set_hand_over([&](int program, const std::string&) {
    test::WriteFileBytes(module->temp_file_path() + ".swap", "#!/bin/sh\necho planted\n");
    fs::rename(module->temp_file_path() + ".swap", module->temp_file_path());
    started_bytes_ = ReadFileBytes(DescriptorPath(program));
    return true;
  });
  module->DownloadUpdate(FileUrl("build"));
  EXPECT_EQ(started_bytes_, build);
}

// The download folder is the player's alone: one that is open to others is
// closed to them before anything goes in, and another user's is refused.
TEST_F(UpdateModuleTest, TheDownloadFolderIsThePlayersAlone) {
  // setuid to a second user needs root, so the test is skipped otherwise.
  if (geteuid() != 0) GTEST_SKIP() << "the second user needs root to be played";
  const std::string cache = AppDataFolder() + "/cache";
  fs::remove_all(cache);
  fs::create_directories(cache);
  // The folder starts open to everyone (0777). Constructing the Module must narrow it to
  // owner-only before anything is written.
  fs::permissions(cache, fs::perms::all);
  auto module = Module();
  EXPECT_EQ(fs::status(cache).permissions(), fs::perms::owner_all);
  // The other user, nobody, can no longer put a file there.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    // O_EXCL creation as user 65534. The child exits 0 when the create is refused, and 1 if it
    // succeeded.
    const int fd = open((cache + "/q7jorvtmp.exe.planted").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0755);
    _exit(fd < 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "nobody could write into the download folder";

  // A folder of another user is not used at all, and not emptied either.
  fs::remove_all(cache);
  fs::create_directories(cache);
  test::WriteFileBytes(cache + "/q7jorvtmp.exe", "theirs");
  // The folder now belongs to 65534 and is open to all. The module must refuse it without deleting
  // the old file inside.
  ASSERT_EQ(chown(cache.c_str(), 65534, 65534), 0);
  fs::permissions(cache, fs::perms::all);
  files_["build"] = Build("1.0.2.0");
  signatures_["build.minisig"] = Sign(files_["build"], *key_);
  module = Module();
  fs::remove(places_.update_log);
  module->DownloadUpdate(FileUrl("build"));
  EXPECT_TRUE(hand_overs_.empty());
  EXPECT_THAT(
      Log(), ElementsAre("ExcuUpdate,URL=" + FileUrl("build"),
                         "ERROR!Update folder refused:" + cache + " belongs to another user", std::string(kSeparator)));
  EXPECT_EQ(ReadFileBytes(cache + "/q7jorvtmp.exe"), "theirs");
  fs::remove_all(cache);
}

// A server that keeps every step alive with a byte a second: the version
// check ends at its deadline (10 s) and the signature fetch at its own, each
// logged like any other failure, long before the bytes would have run out.
TEST_F(UpdateModuleTest, DrippingServersMeetTheDeadlines) {
  const std::string build = Build("1.0.2.0");
  // Signature requests get the status line at once, then about 213 header bytes at one a second.
  // The build itself comes fast. Any other request, here the version query, drips a 200-byte body.
  DripServer drip([&build](const std::string& request) -> DripServer::Reply {
    if (request.find(".minisig") != std::string::npos) {
      return {"HTTP/1.1 200 OK\r\n", "X-Slow: " + std::string(200, 'a') + "\r\n\r\n"};
    }
    if (request.find("/build ") != std::string::npos) {
      return {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(build.size()) + "\r\nConnection: close\r\n\r\n" +
                  build,
              {}};
    }
    return {"HTTP/1.1 200 OK\r\nContent-Length: 200\r\nConnection: close\r\n\r\n", std::string(200, 'h')};
  });
  const auto start = std::chrono::steady_clock::now();
  auto module = Module();
  // The version check ends at its 10 s deadline and is logged like any other network failure.
  EXPECT_FALSE(module->CheckVersion(drip.Base(), "reply/", "1.0.1.0"));
  EXPECT_THAT(
      Log(), ElementsAre("Http QueryInfoStatusCode:200", "Try Download File Exception", "no complete reply within 10 s",
                         "Server response check version msg:", "Finish Update.", std::string(kSeparator)));

  fs::remove(places_.update_log);
  // Only the signature deadline is shortened, to 3 s; the build download itself is not delayed.
  module->set_deadlines({.signature = std::chrono::seconds(3)});
  module->DownloadUpdate(drip.Base() + "/build");
  EXPECT_TRUE(hand_overs_.empty());
  const auto log = Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_THAT(std::vector(log.end() - 2, log.end()),
              ElementsAre("ERROR!Update signature check failed:signature not available: no complete reply within 3 s",
                          std::string(kSeparator)));
  // The dripping would take over 200 s, so finishing within 100 s shows both deadlines cut it
  // short.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(100))
      << "the dripping would have gone on for over 200 s";
}

TEST(FileMd5, DigestTexts) {
  const fs::path dir = Root() / "md5";
  fs::create_directories(dir);
  struct Case {
    std::string bytes, digest;
  } const cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      // Spans several reads.
      {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
  };
  for (const auto& c : cases) {
    WriteFileBytes(dir / "f", c.bytes);
    EXPECT_EQ(FileMd5((dir / "f").string()), c.digest);
  }
  // A missing file and a folder both give an empty digest rather than an error.
  EXPECT_EQ(FileMd5((dir / "absent").string()), "");
  EXPECT_EQ(FileMd5(dir.string()), "") << "a folder has no digest";
}

TEST(Minisign, PublicKeyLines) {
  // A well-formed key line is accepted. A shorter copy of it, an empty line and text that is not
  // base64 are all refused.
  EXPECT_TRUE(ParseMinisignPublicKey("RWQTZA3HHDb9UZ29d2JKddkQAXHQZ7HLuUFa2PuRuN6smRb41mPM5/Aw"));
  EXPECT_FALSE(ParseMinisignPublicKey(""));
  EXPECT_FALSE(ParseMinisignPublicKey("RWQTZA3HHDb9UZ29d2JKddkQAXHQZ7HLuUFa2PuRuN6smRb41mPM5"));
  EXPECT_FALSE(ParseMinisignPublicKey("not base64 at all!"));
}

}  // namespace
}  // namespace qiv
