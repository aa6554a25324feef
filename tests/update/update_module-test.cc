// The update run against a real HTTP server on loopback, with signatures made
// by the minisign program, in a temporary home.
#include "update/update_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "config/settings.h"
#include "platform/file_md5.h"
#include "platform/folders.h"
#include "support/files.h"
#include "update/minisign.h"

namespace qiv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::UpdateLogMessages;
using test::WriteFileBytes;
using testing::ElementsAre;
using testing::ElementsAreArray;

constexpr std::string_view kSeparator = "=====================";

fs::path Root() { return std::getenv("QIV_TEST_ROOT"); }

void Sh(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// A minisign key pair in the test's folder: the public key's base64 line and
// the secret key file.
struct KeyPair {
  std::string public_line;
  fs::path secret;
};

KeyPair MakeKeyPair(const std::string& name) {
  const fs::path dir = Root() / "keys";
  fs::create_directories(dir);
  const fs::path pub = dir / (name + ".pub"), sec = dir / (name + ".key");
  Sh("minisign -G -W -f -p '" + pub.string() + "' -s '" + sec.string() + "' >/dev/null");
  std::string text = ReadFileBytes(pub);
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

class UpdateModuleTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    key_ = new KeyPair(MakeKeyPair("operator"));
    other_key_ = new KeyPair(MakeKeyPair("other"));
  }
  static void TearDownTestSuite() {
    delete key_;
    delete other_key_;
  }

  void SetUp() override {
    fs::create_directories(GetDataFolder() + "res");
    fs::remove(GetDataFolder() + "res/update.log");
    server_.Get("/reply/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string key = req.matches[1];
      if (key == "missing") {
        res.status = 404;
        return res.set_content("not here", "text/plain");
      }
      res.set_content(replies_[key], "text/plain");
    });
    server_.Get("/file/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string name = req.matches[1];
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
        if (offset == 0) sink.write("some bytes", 10);
        else sink.done();
        return true;
      });
    });
    // Announces 100 bytes, sends 99 and closes.
    server_.Get("/short", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(100, "application/octet-stream", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        if (offset == 0) sink.write(std::string(99, 'x').data(), 99);
        return false;
      });
    });
    // Sends a trickle, then nothing.
    server_.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(100000, "application/octet-stream",
                               [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset == 0) return sink.write("0123456789", 10);
                                 std::this_thread::sleep_for(std::chrono::seconds(4));
                                 return false;
                               });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  void TearDown() override {
    server_.stop();
    thread_.join();
  }

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string FileUrl(const std::string& name) const { return Base() + "/file/" + name; }

  // A module as the launcher makes it, whose hand-over is only written down.
  std::unique_ptr<CUpdateModule> Module() {
    auto module = std::make_unique<CUpdateModule>("/q7jorvtmp.exe", "/qiv/jorv/");
    module->set_public_key(key_->public_line);
    module->set_hand_over([this](const std::string& program, const std::string& target) {
      hand_overs_.push_back(program + " -> " + target);
    });
    return module;
  }
  std::vector<std::string> Log() const { return UpdateLogMessages(GetDataFolder() + "res/update.log"); }

  static KeyPair* key_;
  static KeyPair* other_key_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::map<std::string, std::string> replies_, files_, signatures_;
  std::vector<std::string> hand_overs_;
};

KeyPair* UpdateModuleTest::key_ = nullptr;
KeyPair* UpdateModuleTest::other_key_ = nullptr;

TEST(UpdateRules, ReplyAndQueryAddress) {
  struct Case {
    std::string_view reply;
    bool offered;
  } const cases[] = {
      {"", false},        {"12345", false},   {"abcde", false},   {"abcdef", true},
      {"123456", true},   {"-123456", false}, {"  -12345", false}, {"-0abcde", true},
      {"http://h/f", true}, {"0\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplyOffersUpdate(c.reply), c.offered) << "\"" << c.reply << "\"";
  EXPECT_EQ(VersionQueryAddress("http://h", "getClientVersion.php?p=qiv&g=jorv&v=", "1.0.1.0"),
            "http://h/getClientVersion.php?p=qiv&g=jorv&v=1.0.1.0");
}

TEST_F(UpdateModuleTest, ConstructorPreparesTheCacheFolder) {
  const std::string temp = AppDataFolder() + "/cache/q7jorvtmp.exe";
  fs::create_directories(AppDataFolder() + "/cache");
  WriteFileBytes(temp, "old download");
  auto module = Module();
  EXPECT_EQ(module->temp_file_path(), temp);
  EXPECT_FALSE(fs::exists(temp)) << "an earlier download is deleted";
  EXPECT_EQ(module->installed_path(), GetDataFolder() + "update_module-test");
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
    fs::remove(GetDataFolder() + "res/update.log");
    EXPECT_EQ(module->CheckVersion(Base(), "reply/", c.key), c.offered) << c.key;
    EXPECT_EQ(module->query_address(), Base() + "/reply/" + c.key);
    const auto log = Log();
    ASSERT_GE(log.size(), 2u) << c.key;
    EXPECT_EQ(log[0], "Http QueryInfoStatusCode:200");
    if (c.offered) {
      const std::string reply = c.key == "bad-utf8" ? "http://h/caf\uFFFD" : c.body;
      EXPECT_EQ(module->download_address(), reply);
      // The reply's own line break breaks its log line too.
      const std::string logged = reply.ends_with('\n') ? reply.substr(0, reply.size() - 1) : reply;
      EXPECT_EQ(log[1], "Server response check version msg:" + logged);
      EXPECT_EQ(log.size(), reply.ends_with('\n') ? 3u : 2u);
    } else {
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
  EXPECT_THAT(Log(), ElementsAre("Http QueryInfoStatusCode:404", "Server response check version msg:",
                                 "Finish Update.", std::string(kSeparator)));

  // Not a web address: nothing is asked and nothing but the reply is logged.
  fs::remove(GetDataFolder() + "res/update.log");
  EXPECT_FALSE(module->CheckVersion("file:///etc", "passwd", ""));
  EXPECT_THAT(Log(), ElementsAre("Server response check version msg:", "Finish Update.", std::string(kSeparator)));

  // Nobody listening: a network error with its description.
  server_.stop();
  thread_.join();
  thread_ = std::thread([] {});
  fs::remove(GetDataFolder() + "res/update.log");
  EXPECT_FALSE(module->CheckVersion(Base(), "reply/", "six"));
  const auto log = Log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0], "Try Download File Exception");
  EXPECT_FALSE(log[1].empty());
  EXPECT_THAT(std::vector(log.begin() + 2, log.end()),
              ElementsAre("Server response check version msg:", "Finish Update.", std::string(kSeparator)));
}

TEST_F(UpdateModuleTest, SignedBuildIsHandedOver) {
  const std::string build(300000, 'b');
  files_["build"] = build;
  signatures_["build.minisig"] = Sign(build, *key_);
  auto module = Module();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  module->set_progress([&](std::uint64_t bytes, std::uint64_t total) { progress.emplace_back(bytes, total); });
  module->DownloadUpdate(FileUrl("build"));

  EXPECT_THAT(hand_overs_, ElementsAre(module->temp_file_path() + " -> " + module->installed_path()));
  EXPECT_EQ(ReadFileBytes(module->temp_file_path()), build);
  EXPECT_THAT(Log(), ElementsAre("ExcuUpdate,URL=" + FileUrl("build"), "Http QueryInfoStatusCode:200",
                                 "Content length:300000", "Finish download,file size=300000",
                                 "Finish download,file md5=" + FileMd5(module->temp_file_path())));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), std::make_pair(std::uint64_t{300000}, std::uint64_t{300000}));
}

TEST_F(UpdateModuleTest, DownloadsThatAreNotTaken) {
  const std::string prefix = "ExcuUpdate,URL=";
  struct Case {
    std::string path;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"/file/absent", {"Http QueryInfoStatusCode:404"}},
      // No length is a length of 0, which the empty file already has.
      {"/chunked",
       {"Http QueryInfoStatusCode:200", "Content length:0", "ERROR!Before download dwFileSize == dwToatlSize,exit"}},
      // One byte short: nothing after the length.
      {"/short", {"Http QueryInfoStatusCode:200", "Content length:100"}},
  };
  for (const auto& c : cases) {
    auto module = Module();
    fs::remove(GetDataFolder() + "res/update.log");
    module->DownloadUpdate(Base() + c.path);
    std::vector<std::string> expected{prefix + Base() + c.path};
    expected.insert(expected.end(), c.log.begin(), c.log.end());
    EXPECT_THAT(Log(), ElementsAreArray(expected)) << c.path;
  }
  // Not a web address: only the first line.
  auto module = Module();
  fs::remove(GetDataFolder() + "res/update.log");
  module->DownloadUpdate("ftp://127.0.0.1/build");
  EXPECT_THAT(Log(), ElementsAre(prefix + "ftp://127.0.0.1/build"));
  EXPECT_TRUE(hand_overs_.empty());
}

TEST_F(UpdateModuleTest, StalledDownloadEnds) {
  auto module = Module();
  module->set_stall_limit({.bytes = 1024, .window = std::chrono::seconds(1)});
  module->DownloadUpdate(Base() + "/stall");
  const auto log = Log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[3], "Try Download File Exception");
  EXPECT_THAT(log[4], testing::AnyOf(testing::HasSubstr("stalled"), testing::HasSubstr("timed out")));
  EXPECT_TRUE(hand_overs_.empty());
}

TEST_F(UpdateModuleTest, SignatureChecks) {
  const std::string build = "the new build's bytes\n" + std::string(5000, 'z');
  const std::string good = Sign(build, *key_);
  std::string garbage_line = good;
  garbage_line.replace(good.find('\n') + 1, 10, "!!!!!!!!!!");
  std::string forged_comment = good;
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
    if (c.signature) signatures_[c.name + ".minisig"] = *c.signature;
    hand_overs_.clear();
    auto module = Module();
    fs::remove(GetDataFolder() + "res/update.log");
    module->DownloadUpdate(FileUrl(c.name));
    const auto log = Log();
    if (c.reason.empty()) {
      EXPECT_EQ(hand_overs_.size(), 1u) << c.name;
      EXPECT_EQ(log.size(), 5u) << c.name << ": a verified build adds no line";
    } else {
      EXPECT_TRUE(hand_overs_.empty()) << c.name;
      EXPECT_THAT(std::vector(log.end() - 2, log.end()),
                  ElementsAre("ERROR!Update signature check failed:" + c.reason, std::string(kSeparator)))
          << c.name;
    }
  }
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
  EXPECT_EQ(FileMd5((dir / "absent").string()), "");
  EXPECT_EQ(FileMd5(dir.string()), "") << "a folder has no digest";
}

TEST(Minisign, PublicKeyLines) {
  EXPECT_TRUE(ParseMinisignPublicKey("RWQTZA3HHDb9UZ29d2JKddkQAXHQZ7HLuUFa2PuRuN6smRb41mPM5/Aw"));
  EXPECT_FALSE(ParseMinisignPublicKey(""));
  EXPECT_FALSE(ParseMinisignPublicKey("RWQTZA3HHDb9UZ29d2JKddkQAXHQZ7HLuUFa2PuRuN6smRb41mPM5"));
  EXPECT_FALSE(ParseMinisignPublicKey("not base64 at all!"));
}

}  // namespace
}  // namespace qiv
