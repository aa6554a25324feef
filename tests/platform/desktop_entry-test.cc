/*
 * Checks how desktop entry text is built and written, how one file is copied over another, and how
 * machine store entries are created and deleted. Exec lines are judged by parsing them back
 * through GLib's key-file and shell rules. Each program path must come back as one argument,
 * whatever spaces, quotes, dollar signs, backslashes, percent signs or non-ASCII letters it holds.
 * The file tests work inside a TestFolder. They check contents, permission bits, and that no stray
 * name is left in the folder.
 */
#include "platform/desktop/desktop_entry.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files/file_copy.h"
#include "platform/files/machine_store.h"
#include "support/files.h"
#include "support/test_folder.h"

namespace qiv {
namespace {

namespace fs = std::filesystem;

using test::TestFolder;

// What GLib, like the desktops, reads back from an Exec line.
std::vector<std::string> ParsedExec(const std::string& text) {
  // The text is loaded as a key file first, so key-file escapes are undone before the shell-style
  // split. Load errors are ignored; they leave Exec missing, which gives an empty vector.
  GKeyFile* file = g_key_file_new();
  g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_NONE, nullptr);
  gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
  g_key_file_free(file);
  std::vector<std::string> args;
  gchar** argv = nullptr;
  if (exec && g_shell_parse_argv(exec, nullptr, &argv, nullptr)) {
    for (gchar** a = argv; *a; ++a) {
      // Field codes come after the quoting: "%%" is a literal "%".
      std::string arg = *a;
      // Each "%%" collapses to one "%". The search resumes at at + 1, which skips the kept
      // percent, so "100%%%%" becomes "100%%" rather than "100%".
      for (auto at = arg.find("%%"); at != std::string::npos; at = arg.find("%%", at + 1)) arg.erase(at, 1);
      args.push_back(arg);
    }
    g_strfreev(argv);
  }
  g_free(exec);
  return args;
}

TEST(DesktopEntryTest, ProgramPathsSurviveTheExecRules) {
  for (const std::string path : {"/home/a/.local/share/qiv/jorv/qiv_jorv", "/home/my games/qiv jorv",
                                 "/odd/\"quoted\" $HOME `x` back\\slash 100%/prog", "/home/玩家/qiv_jorv"}) {
    // The expected argv is the path as one word followed by "-u". Any quoting the entry adds must
    // be undone exactly by the key-file and shell parsing above.
    const std::string text = DesktopEntryText({"Vaelor", path, "-u", "", {}});
    EXPECT_EQ(ParsedExec(text), (std::vector<std::string>{path, "-u"})) << text;
  }
  // A path with a space comes back inside double quotes. A percent sign is doubled, so it is not
  // read as a field code.
  EXPECT_EQ(QuoteExecProgram("/a b/c"), "\"/a b/c\"");
  EXPECT_EQ(QuoteExecProgram("/100%"), "\"/100%%\"");
  // A newline becomes the two characters \n and a backslash is doubled. These are the key-file
  // escapes that GLib undoes on load.
  EXPECT_EQ(EscapeDesktopString("a\nb\\c"), "a\\nb\\\\c");
}

TEST(DesktopEntryTest, WrittenEntriesAreExecutableAndReplaceOldOnes) {
  const fs::path folder = TestFolder();
  const std::string path = (folder / "Vaelor.desktop").string();
  // The path already holds "old", so the exact byte comparison below proves the file is replaced,
  // not appended to.
  std::ofstream(path) << "old";
  ASSERT_TRUE(WriteDesktopEntry(path, {"Vaelor", "/x/qiv_jorv", "1", "/x/res/uninstall.ico"}));
  // Exec quotes the program and appends the third field unquoted; the fourth field becomes Icon.
  EXPECT_EQ(test::ReadFileBytes(path),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Vaelor\nExec=\"/x/qiv_jorv\" 1\n"
            "Icon=/x/res/uninstall.ico\nTerminal=false\n");
  // The replaced file was made by ofstream with no execute bit, so the 0755 here comes from the
  // writer.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0755));
  // A missing parent folder makes the write fail rather than create the folder.
  EXPECT_FALSE(WriteDesktopEntry((folder / "missing/x.desktop").string(), {"x", "/x", "", ""}));
}

TEST(CopyFileOverTest, ReplacesARunningProgramAndKeepsItsRunPermission) {
  const fs::path folder = TestFolder();
  const fs::path target = folder / "sleeper";
  fs::copy_file("/bin/sleep", target);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child runs the copy, so the target is a running program's image while it is replaced.
    // Exit code 127 marks a failed exec.
    execl(target.c_str(), "sleeper", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Writing into a running program fails; replacing it does not.
  for (int i = 0; i < 100 && test::ReadFileBytes("/proc/" + std::to_string(pid) + "/comm") != "sleeper\n"; ++i)
    usleep(20000);
  // The poll above allows up to 100 × 20 ms (2 s) for /proc/<pid>/comm to show the copy really
  // executing before it is overwritten.
  ASSERT_TRUE(CopyFileOver("/bin/true", target.string()));
  EXPECT_EQ(test::ReadFileBytes(target), test::ReadFileBytes("/bin/true"));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  // Signal 0 only checks that the process exists: the running program survived the replacement.
  EXPECT_EQ(kill(pid, 0), 0);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);

  // A missing source fails and leaves the target as it was.
  EXPECT_FALSE(CopyFileOver((folder / "absent").string(), target.string()));
  EXPECT_EQ(test::ReadFileBytes(target), test::ReadFileBytes("/bin/true"));
  // The optional third argument sets the mode of the new file.
  EXPECT_TRUE(CopyFileOver("/bin/true", (folder / "copy").string(), 0700));
  EXPECT_EQ(fs::status(folder / "copy").permissions() & fs::perms::all, fs::perms(0700));
  // Nothing half-written is left behind.
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Only the two final names may remain; any other name would be a left-over temporary.
    EXPECT_TRUE(entry.path().filename() == "sleeper" || entry.path().filename() == "copy") << entry.path();
  }
}

TEST(MachineStoreTest, AnEntryIsWrittenOnlyWhenCreated) {
  const std::string store = TestFolder().string();
  // Content is written only when the name is new. A second call returns false, and the first
  // content stays.
  EXPECT_TRUE(CreateMachineEntryFile(store, "qivVaelor", "first"));
  EXPECT_FALSE(CreateMachineEntryFile(store, "qivVaelor", "second")) << "an existing entry is not written again";
  const std::string entry = MachineEntryPath(store, "qivVaelor");
  // The entry path is the store folder, a slash, the name and ".ini".
  EXPECT_EQ(entry, store + "/qivVaelor.ini");
  EXPECT_EQ(test::ReadFileBytes(entry), "first");
  EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all, fs::perms(0644));
  // Nothing half-written is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(store), fs::directory_iterator()), 1);
  // Deleting succeeds once; deleting the gone entry again returns false.
  EXPECT_TRUE(DeleteMachineEntry(store, "qivVaelor"));
  EXPECT_FALSE(DeleteMachineEntry(store, "qivVaelor"));
  // A store folder that does not exist is not made by the call. The call fails and the store stays
  // empty.
  EXPECT_FALSE(CreateMachineEntryFile(store + "/absent", "qivVaelor", "first"));
  EXPECT_TRUE(fs::is_empty(store));
  // A link at the entry's name counts as the entry: nothing is written through it.
  ASSERT_EQ(symlink((fs::path(store) / "elsewhere").c_str(), MachineEntryPath(store, "qivVaelor").c_str()), 0);
  // The link points at a missing file. Creating fails instead of following it, so nothing appears
  // at "elsewhere".
  EXPECT_FALSE(CreateMachineEntryFile(store, "qivVaelor", "first"));
  EXPECT_FALSE(fs::exists(fs::path(store) / "elsewhere"));
  EXPECT_EQ(std::distance(fs::directory_iterator(store), fs::directory_iterator()), 1);
  fs::remove(MachineEntryPath(store, "qivVaelor"));
  // The test wrapper points the store into the temporary home.
  EXPECT_EQ(MachineStoreFolder(), std::getenv("QIV_MACHINE_STORE"));
}

}  // namespace
}  // namespace qiv
