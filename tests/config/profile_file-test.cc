/*
 * Tests ReadProfileString and WriteProfileString on INI-style settings files, each test in a
 * temporary folder of its own. Reads match section and key names without regard to case, take the
 * first match, trim spaces and quotes, and cut values to 259 characters. A missing, oversized,
 * unreadable, FIFO or folder path gives the fallback. Writes keep every other line, write CRLF
 * line ends and refuse names or values that would add lines or sections. They also keep the file
 * mode, go through symbolic links, take a lock file beside the target, sweep stale temporaries,
 * and never replace a file they could not read whole.
 */
#include "config/profile_file.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace qiv {
namespace {

namespace fs = std::filesystem;

class ProfileFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The folder is named by process id and test name, so tests and parallel runs never share
    // files.
    folder_ = fs::temp_directory_path() / ("profile-" + std::to_string(getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    path_ = (folder_ / "systemset.ini").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Binary mode keeps CR and LF bytes exactly as given.
  void Put(const std::string& content) { std::ofstream(path_, std::ios::binary) << content; }
  std::string Get() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Read(std::string_view section, std::string_view key, std::string_view fallback = "<none>") const {
    return ReadProfileString(path_, section, key, fallback);
  }

  fs::path folder_;
  std::string path_;
};

// The shipped settings file with CRLF line ends, used as the starting content of several tests.
const std::string kShipped =
    "[Info]\r\ncode=\r\npwd=\r\nrem=1\r\n[Setting]\r\nsoundoff=0\r\nautostart=0\r\nautologin=0\r\n"
    "screenshots=Ctrl+Shift+A\r\nscreentoggle=F10\r\nfullscreen=F11\r\n[Start]\r\nfirststart=1\r\n";

TEST_F(ProfileFileTest, ReadsKeysOfTheShippedFile) {
  Put(kShipped);
  // Names match without regard to case. start is in no section, and firststart lives under
  // [Start], so neither is found under [Setting].
  struct Case {
    std::string_view section, key, expected;
  } cases[] = {
      {"Info", "rem", "1"},
      {"Info", "code", ""},
      {"Setting", "screentoggle", "F10"},
      {"setting", "FULLSCREEN", "F11"},
      {"START", "FirstStart", "1"},
      {"Setting", "start", "<none>"},
      {"Setting", "firststart", "<none>"},
      {"Nope", "rem", "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST_F(ProfileFileTest, MissingFileReadsTheFallback) {
  EXPECT_EQ(Read("Start", "firststart", "0"), "0");
  EXPECT_EQ(Read("Setting", "start", "-1"), "-1");
}

// Spaces around brackets, names and values are trimmed and surrounding quotes removed. Lines
// without = and lines starting with ; are not keys, and a lone CR also ends a line.
TEST_F(ProfileFileTest, ReadsOddlyShapedFiles) {
  Put("junk before any section\n"
      "  [ Setting ]  \n"
      "  key one = spaced value  \n"
      "quoted=\"a b\"\n"
      "novalue\n"
      "; comment=1\n"
      "dup=first\n"
      "dup=second\r"
      "[setting]\r\n"
      "other=in the second copy\r\n"
      "[Last]\n"
      "tail=no final line end");
  EXPECT_EQ(Read("Setting", "key one"), "spaced value");
  EXPECT_EQ(Read("Setting", "quoted"), "a b");
  EXPECT_EQ(Read("Setting", "novalue"), "<none>");
  EXPECT_EQ(Read("Setting", "; comment"), "<none>");
  // Of two equal keys, the first one's value is read.
  EXPECT_EQ(Read("Setting", "dup"), "first");
  EXPECT_EQ(Read("Setting", "other"), "<none>");  // only the first section counts
  EXPECT_EQ(Read("Last", "tail"), "no final line end");
}

TEST_F(ProfileFileTest, CutsLongValuesAtWholeCharacters) {
  Put("[S]\r\nascii=" + std::string(300, 'a') + "\r\nwide=" + std::string(258, 'a') +
      "双双\r\nbig=" + std::string(512 << 10, 'b') + "\r\nafter=ok\r\n");
  // Values are cut to 259 characters, never inside one.
  EXPECT_EQ(Read("S", "ascii"), std::string(259, 'a'));
  // wide holds 260 characters, 258 a's and two 3-byte 双. The cut at 259 keeps one 双 whole rather
  // than splitting bytes.
  EXPECT_EQ(Read("S", "wide"), std::string(258, 'a') + "双");
  // A half-MiB value is cut the same way, and the key after it is still found.
  EXPECT_EQ(Read("S", "big").size(), 259u);
  EXPECT_EQ(Read("S", "after"), "ok");
}

TEST_F(ProfileFileTest, BinaryGarbageNeverCrashes) {
  // The seed is fixed, so every run sees the same garbage.
  std::mt19937 random(42);
  std::string garbage(64 * 1024, '\0');
  for (auto& c : garbage) c = static_cast<char>(random());
  Put("[S]\r\nk=\xe5\x8f\r\n" + garbage);
  // The first two bytes of a 3-byte character come back as stored. A write into such a file still
  // succeeds.
  EXPECT_EQ(Read("S", "k"), "\xe5\x8f");
  Read("S", "missing");
  EXPECT_TRUE(WriteProfileString(path_, "S", "k", "v"));
  EXPECT_EQ(Read("S", "k"), "v");
}

TEST_F(ProfileFileTest, WriteCreatesFileSectionAndKey) {
  // The missing file is created with its section and key, using CRLF line ends.
  EXPECT_TRUE(WriteProfileString(path_, "Setting", "start", "1001"));
  EXPECT_EQ(Get(), "[Setting]\r\nstart=1001\r\n");
  EXPECT_TRUE(WriteProfileString(path_, "Start", "firststart", "0"));
  EXPECT_EQ(Get(), "[Setting]\r\nstart=1001\r\n[Start]\r\nfirststart=0\r\n");
}

TEST_F(ProfileFileTest, WriteKeepsEveryOtherLineInItsPlace) {
  Put(kShipped);
  // The existing section keeps its spelling, but the replaced key takes the spelling of the write.
  // A new key is appended at the end of its section, before the next header.
  EXPECT_TRUE(WriteProfileString(path_, "start", "FIRSTSTART", "0"));
  EXPECT_TRUE(WriteProfileString(path_, "Setting", "start", "1001"));
  EXPECT_EQ(Get(),
            "[Info]\r\ncode=\r\npwd=\r\nrem=1\r\n[Setting]\r\nsoundoff=0\r\nautostart=0\r\nautologin=0\r\n"
            "screenshots=Ctrl+Shift+A\r\nscreentoggle=F10\r\nfullscreen=F11\r\nstart=1001\r\n[Start]\r\n"
            "FIRSTSTART=0\r\n");
}

TEST_F(ProfileFileTest, WriteChangesOnlyTheFirstOfDuplicates) {
  // LF-only input comes back with CRLF. Only the first of [A] and [a] and its first k change, and
  // a new key goes after the section's last key line, before the blank line.
  Put("[A]\nk=1\nk=2\n\n[a]\nk=3\n");
  EXPECT_TRUE(WriteProfileString(path_, "a", "K", "9"));
  EXPECT_EQ(Get(), "[A]\r\nK=9\r\nk=2\r\n\r\n[a]\r\nk=3\r\n");
  EXPECT_TRUE(WriteProfileString(path_, "A", "new", "x"));
  EXPECT_EQ(Get(), "[A]\r\nK=9\r\nk=2\r\nnew=x\r\n\r\n[a]\r\nk=3\r\n");
}

TEST_F(ProfileFileTest, WriteRefusesWhatWouldBreakTheFile) {
  Put(kShipped);
  // In turn: a value with line breaks, a section name with a bracket and line break, a key
  // containing =, and an empty key. Each would add or reshape lines. All four fail and leave the
  // file byte for byte.
  EXPECT_FALSE(WriteProfileString(path_, "Info", "code", "a\r\n[Setting]\r\nautologin=1"));
  EXPECT_FALSE(WriteProfileString(path_, "Info]\n[X", "code", "a"));
  EXPECT_FALSE(WriteProfileString(path_, "Info", "a=b", "c"));
  EXPECT_FALSE(WriteProfileString(path_, "Info", "", "c"));
  EXPECT_EQ(Get(), kShipped);
}

TEST_F(ProfileFileTest, WriteIntoAMissingFolderFailsCleanly) {
  // The missing folder is not created for the file.
  EXPECT_FALSE(WriteProfileString((folder_ / "no" / "x.ini").string(), "S", "k", "v"));
}

// The file names in a folder, sorted, for comparing what a write leaves behind.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST_F(ProfileFileTest, WriteKeepsTheFileMode) {
  Put(kShipped);
  chmod(path_.c_str(), 0600);
  EXPECT_TRUE(WriteProfileString(path_, "Info", "rem", "0"));
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file is left behind; the lock file stays for the next writer.
  EXPECT_EQ(Names(folder_), (std::set<std::string>{"systemset.ini", "systemset.ini.lock"}));
}

// Runs f on another thread. A FIFO that holds it there is opened from this
// side so that f can end, and the hold counts as a failure.
bool EndsWithoutWaitingOnFifo(const std::function<void()>& f, const std::string& fifo) {
  // The future is kept so that it can be waited on explicitly after the FIFO has been opened.
  auto done = std::async(std::launch::async, f);
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return true;
  // After 10 seconds f is taken to be blocked opening the FIFO for reading. Opening the write end
  // lets that open return, so the thread ends before false is returned.
  const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) close(writer);
  done.wait();
  return false;
}

// Describes a path without following links. Size, the nanoseconds of the modification time and the
// inode together show whether a file was rewritten or replaced.
std::string FileKind(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "missing";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISDIR(st.st_mode)) return "folder";
  return "file:" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_nsec) + ":" +
         std::to_string(st.st_ino);
}

// A file that is there but cannot be read whole must not be taken for an
// empty one: reads give the fallback, and a write fails and leaves it as it
// was instead of replacing the player's settings with one key.
TEST_F(ProfileFileTest, AFileThatCannotBeReadWholeIsNeverRewritten) {
  // A valid key followed by 2 MiB of comment characters, above the size a read takes whole.
  const std::string big = "[S]\r\nk=in a big file\r\n" + std::string(2 << 20, ';') + "\r\n";
  const struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"over 1 MiB", [&](const std::string& path) { std::ofstream(path, std::ios::binary) << big; }},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& path) { fs::create_directory(path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(path_);
    c.make(path_);
    const std::string before = FileKind(path_);
    std::string read;
    // Opening a FIFO for reading with no writer would block. The helper unblocks it and reports
    // failure.
    EXPECT_TRUE(EndsWithoutWaitingOnFifo([&] { read = Read("S", "k", "fallback"); }, path_));
    EXPECT_EQ(read, "fallback");
    bool written = true;
    EXPECT_TRUE(EndsWithoutWaitingOnFifo([&] { written = WriteProfileString(path_, "S", "new", "1"); }, path_));
    EXPECT_FALSE(written);
    // The path must be of the same kind, and a file must keep its size, time and inode.
    EXPECT_EQ(FileKind(path_), before);
    if (c.name == std::string("over 1 MiB")) {
      EXPECT_TRUE(Get() == big);
    }
  }
}

// A settings file its owner may write but not read (mode 0200). Root reads
// it anyway, so as root the read and the write run in a child that has
// given up root for the user nobody, who owns the file and its folder.
TEST_F(ProfileFileTest, AWriteOnlyFileIsNeverRewritten) {
  Put(kShipped);
  // The owner may write but not read the file.
  chmod(path_.c_str(), 0200);
  const bool as_root = geteuid() == 0;
  if (as_root) {
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(chown(folder_.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(path_.c_str(), kNobody, kNobody), 0);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group changes first, because after setuid the process could no longer change its group.
    // Exit code 2 tells that giving up root failed.
    if (as_root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    const bool fell_back = ReadProfileString(path_, "Info", "rem", "fallback") == "fallback";
    const bool refused = !WriteProfileString(path_, "Info", "code", "player");
    // _exit ends the child without running the test framework's teardown or exit handlers.
    _exit(fell_back && refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The file is made readable again so Get can compare its content.
  chmod(path_.c_str(), 0600);
  EXPECT_EQ(Get(), kShipped);
}

TEST_F(ProfileFileTest, TwoProcessesWritingAtOnceKeepEveryKey) {
  constexpr int kEach = 150;
  // Each process writes 150 keys of its own prefix into one section, one write per key. A write
  // working from a read taken before the other's write would drop that key.
  const auto write_keys = [this](const char* prefix) {
    bool ok = true;
    // The write is called before ok is tested, so a failure does not skip the writes after it.
    for (int i = 0; i < kEach; ++i) ok = WriteProfileString(path_, "Keys", prefix + std::to_string(i), "v") && ok;
    return ok;
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(write_keys("child") ? 0 : 1);
  EXPECT_TRUE(write_keys("parent"));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  int missing = 0;
  for (const char* prefix : {"parent", "child"}) {
    for (int i = 0; i < kEach; ++i) missing += Read("Keys", prefix + std::to_string(i)) != "v";
  }
  EXPECT_EQ(missing, 0);
}

// A settings file kept elsewhere and linked into place (as dotfile managers
// do) stays linked, and its target gets the change.
TEST_F(ProfileFileTest, AWriteGoesThroughASymbolicLinkToItsTarget) {
  fs::create_directories(folder_ / "kept");
  const fs::path target = folder_ / "kept" / "systemset.ini";
  std::ofstream(target, std::ios::binary) << kShipped;
  fs::create_symlink(target, path_);

  // The write must reach the target's content and leave the link itself in place.
  EXPECT_TRUE(WriteProfileString(path_, "Info", "code", "player"));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(Read("Info", "code"), "player");
  EXPECT_EQ(ReadProfileString(target.string(), "Info", "code", ""), "player");
  EXPECT_EQ(ReadProfileString(target.string(), "Setting", "fullscreen", ""), "F11");

  // A link to nothing is not replaced by a file of its own.
  fs::remove(target);
  // With the target gone, the write fails, and neither a file at the link's path nor a new target
  // appears.
  EXPECT_FALSE(WriteProfileString(path_, "Info", "code", "again"));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_FALSE(fs::exists(target));
}

// The temporary file of a write that never reached its rename (the writer
// was killed) is removed by the next write; a live writer's is not.
TEST_F(ProfileFileTest, AWriteRemovesStaleTemporariesOfEarlierWrites) {
  Put(kShipped);
  // A child that has already exited gives a process id with no running writer.
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);

  const auto temp = [this](pid_t pid, const char* tail) {
    return (folder_ / (".systemset.ini.tmp." + std::to_string(pid) + "." + tail)).string();
  };
  const std::string of_a_gone_writer = temp(gone, "aB3dE9");
  // pid 1 is always running, but this temporary is made old. It must be swept even though its
  // process lives.
  const std::string old_of_a_live_pid = temp(1, "Zz0Zz0");
  const std::string of_a_live_writer = temp(getpid(), "Qq1Qq1");
  for (const auto& path : {of_a_gone_writer, old_of_a_live_pid, of_a_live_writer}) {
    std::ofstream(path) << "half written";
  }
  const timespec old[2] = {{946684800, 0}, {946684800, 0}};
  utimensat(AT_FDCWD, old_of_a_live_pid.c_str(), old, 0);
  // The .bak name does not fit the temporary pattern, so it must stay.
  std::ofstream(folder_ / ".systemset.ini.bak") << "not ours";

  // Another user's file of the same name, in a folder a write reached
  // through a link, is theirs, stale or not.
  const std::string of_another_user = temp(gone, "Ot4Ot4");
  std::ofstream(of_another_user) << "theirs";
  const bool as_root = geteuid() == 0;
  if (as_root) {
    // Only root can give the file to nobody. Otherwise the file is the player's own and is swept
    // like the gone writer's.
    ASSERT_EQ(chown(of_another_user.c_str(), 65534, 65534), 0);
  }

  EXPECT_TRUE(WriteProfileString(path_, "Info", "rem", "0"));
  EXPECT_EQ(fs::exists(of_another_user), as_root) << "only the player's own temporaries are swept";
  EXPECT_FALSE(fs::exists(of_a_gone_writer));
  EXPECT_FALSE(fs::exists(old_of_a_live_pid));
  EXPECT_TRUE(fs::exists(of_a_live_writer));
  EXPECT_TRUE(fs::exists(folder_ / ".systemset.ini.bak"));
}

// Whatever stands where the lock file belongs would stop every write if it
// were taken as it is: a link, a folder, a FIFO is replaced by a lock file of
// ours; what cannot be replaced is reported, not passed over in silence.
TEST_F(ProfileFileTest, ALockFileThatIsNoFileOfOursIsReplaced) {
  // The lock file is the settings path with .lock appended.
  const std::string lock = path_ + ".lock";
  const std::string elsewhere = (folder_ / "elsewhere").string();
  const struct Case {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"a link to a file",
       [&] {
         std::ofstream(elsewhere) << "other";
         fs::create_symlink(elsewhere, lock);
       }},
      {"a link to nothing", [&] { fs::create_symlink(folder_ / "nothing", lock); }},
      {"an empty folder", [&] { fs::create_directory(lock); }},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(lock);
    c.make();
    const std::string value = std::to_string(++n);
    EXPECT_TRUE(WriteProfileString(path_, "Info", "code", value));
    EXPECT_EQ(Read("Info", "code"), value);
    // symlink_status does not follow a link, so this checks that a regular file now stands at the
    // lock path itself.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
  }
  std::ifstream in(elsewhere);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "other") << "a link's target is not touched";

  std::vector<std::string> lines;
  // Collects the qiv domain's debug messages, so the one line the failed write logs can be
  // checked.
  const guint handler = g_log_set_handler(
      "qiv", G_LOG_LEVEL_DEBUG,
      [](const gchar*, GLogLevelFlags, const gchar* message, gpointer out) {
        static_cast<std::vector<std::string>*>(out)->push_back(message);
      },
      &lines);
  fs::remove_all(lock);
  // Unlike the empty folder above, a folder with content is not replaced. The write fails and logs
  // exactly one line naming the lock path.
  fs::create_directories(fs::path(lock) / "inner");
  EXPECT_FALSE(WriteProfileString(path_, "Info", "code", "never"));
  g_log_remove_handler("qiv", handler);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind(lock + " cannot be used as a lock file: ", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace qiv
