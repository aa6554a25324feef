// The "-d" role with real processes: a copy of the probe program plays the
// downloaded build and hands over to the target path it is given.
#include "update/hand_over.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "config/install_run.h"
#include "platform/files/file_io.h"
#include "platform/files/file_md5.h"
#include "platform/processes/process.h"
#include "support/files.h"
#include "support/mounts.h"
#include "support/places.h"

namespace qiv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::UpdateLogMessages;
using testing::ElementsAre;

fs::path Root() { return std::getenv("QIV_TEST_ROOT"); }

const bool kOwnMounts = test::EnterOwnMountNamespace();

// The places of the test's home, which the probe builds find as well.
const Places& HomePlaces() {
  static const Places places = test::HomePlaces();
  return places;
}

// The old launcher's side: hands over to the build open at program in a
// child process and gives its exit code, 3 when the hand-over returned.
int HandOverInChild(int program, const std::string& target) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    StartHandOver(program, target, UpdateLog(HomePlaces().update_log));
    _exit(3);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class HandOverTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(HomePlaces().res);
    fs::remove(HomePlaces().update_log);
    fs::remove(Root() / "started");
    fs::create_directories(Root() / "cache");
    build_ = Root() / "cache" / "q7jorvtmp.exe";
    fs::copy_file(QIV_PROBE_PATH, build_, fs::copy_options::overwrite_existing);
  }

  // Starts the build with the raw command line and gives its exit code.
  int RunBuild(const std::string& command_line) {
    const int pid = StartProgram(build_.string(), command_line);
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The raw command line the hand-over started, once it has arrived.
  std::string Started() {
    for (int i = 0; i < 500 && !fs::exists(Root() / "started"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadFileBytes(Root() / "started");
  }
  std::vector<std::string> Log() { return UpdateLogMessages(HomePlaces().update_log); }

  fs::path build_;
};

TEST_F(HandOverTest, CopiesItselfOverTheTargetAndStartsIt) {
  const fs::path folders[] = {Root() / "installed", Root() / "with spaces" / "in it"};
  for (const auto& folder : folders) {
    SetUp();
    fs::create_directories(folder);
    const std::string target = (folder / "qiv_jorv").string();
    test::WriteFileBytes(target, "the old build");
    EXPECT_EQ(RunBuild(HandOverCommandLine(target)), 0) << target;
    EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(build_)) << target;
    EXPECT_TRUE(fs::status(target).permissions() ==
                (fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                 fs::perms::others_exec));
    // Its own path, unquoted, is the restarted launcher's whole command line.
    EXPECT_EQ(Started(), target);
    EXPECT_THAT(Log(), ElementsAre("Finish download,current file md5=" + FileMd5(target),
                                   "Update success.Current Version:1.0.1.0", "====================="));
  }
}

TEST_F(HandOverTest, TheCharacterAfterDashDIsDropped) {
  fs::create_directories(Root() / "installed");
  const std::string target = (Root() / "installed" / "qiv_jorv").string();
  EXPECT_EQ(RunBuild("-dX" + target), 0);
  EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(build_));
  EXPECT_EQ(Started(), target);
}

TEST_F(HandOverTest, NothingToHandOverOrAFailedCopyGoesOnAsALauncher) {
  EXPECT_EQ(RunBuild("-d"), 3);
  EXPECT_TRUE(Log().empty()) << "\"-d\" alone writes nothing";

  const std::string target = (Root() / "no such folder" / "qiv_jorv").string();
  EXPECT_EQ(RunBuild(HandOverCommandLine(target)), 3);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_THAT(Log(), ElementsAre("Update failure.Error Code:" + std::to_string(ENOENT), "====================="));
  EXPECT_FALSE(fs::exists(Root() / "started"));
}

// The build that was checked is started through its descriptor: a file put
// under its name afterwards never runs.
TEST_F(HandOverTest, TheOpenBuildStartsWhateverItsNameNamesNow) {
  fs::create_directories(Root() / "installed");
  const std::string target = (Root() / "installed" / "qiv_jorv").string();
  const Fd build(open(build_.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(build.is_open());
  test::WriteFileBytes(build_.string() + ".planted", "#!/bin/sh\nexit 9\n");
  fs::permissions(build_.string() + ".planted", fs::perms(0755));
  fs::rename(build_.string() + ".planted", build_);

  EXPECT_EQ(HandOverInChild(build.get(), target), 0);
  EXPECT_EQ(Started(), target);
  EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(QIV_PROBE_PATH));
}

// An installation still running beside the sign-in (here a slow one) ends
// before the new build starts, and is not cut short by this build's end.
TEST_F(HandOverTest, WaitsForTheInstallationStillRunning) {
  fs::create_directories(Root() / "installed");
  const std::string target = (Root() / "installed" / "qiv_jorv").string();
  const fs::path installed_mark = Root() / "installation-ended";
  fs::remove(installed_mark);
  const Fd build(open(build_.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(build.is_open());

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    StartInstallWorker([&installed_mark] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      test::WriteFileBytes(installed_mark, "done");
    });
    StartHandOver(build.get(), target, UpdateLog(HomePlaces().update_log));
    _exit(3);
  }
  // The new build is started only once the installation has ended.
  EXPECT_EQ(Started(), target);
  EXPECT_TRUE(fs::exists(installed_mark)) << "the new build started while the installation ran";
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The build that handed over may still be running: the next test puts a
  // new file under its name.
  fs::remove(build_);
}

// A cache on a file system that runs no programs: the start fails, says why,
// and the launcher that downloaded the build carries on.
TEST_F(HandOverTest, ABuildThatCannotStartLeavesTheLauncherRunning) {
  const fs::path noexec = Root() / "noexec";
  fs::create_directories(noexec);
  if (!kOwnMounts || !test::MountTmpfs(noexec.string(), "size=16m", MS_NOEXEC)) {
    GTEST_SKIP() << "no noexec tmpfs can be mounted here (needs root and a mount namespace)";
  }
  fs::copy_file(QIV_PROBE_PATH, noexec / "q7jorvtmp.exe");
  const Fd build(open((noexec / "q7jorvtmp.exe").c_str(), O_RDONLY | O_CLOEXEC));
  fs::create_directories(Root() / "never-installed");
  const std::string target = (Root() / "never-installed" / "qiv_jorv").string();

  EXPECT_EQ(HandOverInChild(build.get(), target), 3);
  EXPECT_THAT(Log(), ElementsAre("ERROR!Update start failed:" + std::string(std::strerror(EACCES))));
  EXPECT_FALSE(fs::exists(target));
  umount2(noexec.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace qiv
