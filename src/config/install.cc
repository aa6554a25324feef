#include "config/install.h"

#include <glib.h>

#include <cstdlib>

#include "config/machine_entry.h"
#include "config/product_strings.h"
#include "config/profile_file.h"
#include "config/zip_extract.h"
#include "platform/desktop_entry.h"
#include "platform/file_copy.h"
#include "platform/file_io.h"
#include "platform/file_version.h"
#include "platform/folders.h"
#include "platform/machine_store.h"
#include "platform/page_text.h"
#include "platform/process.h"

namespace qiv {
namespace {

constexpr char kSettingsMember[] = "systemset.ini";
constexpr char kUnpackedMarker[] = "1001";

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The texts of the entries, in English with their Chinese translation. Both
// kinds sit in the games menu beside each other, as the menu group keeps them.
using Fields = std::vector<std::pair<std::string, std::string>>;

Fields EntryFields(EntryKind kind) {
  const std::string title = LoadProductString(kIdsGameTitle);
  Fields fields;
  if (kind == EntryKind::kGame) {
    fields = {
        {"GenericName", "Game Launcher"},
        {"GenericName[zh_CN]", "游戏登录器"},
        {"Comment", "Sign in and play the browser game " + title},
        {"Comment[zh_CN]", "快捷登录" + title + "游戏"},
        {"Keywords", title + ";game;launcher;"},
        {"Keywords[zh_CN]", title + ";游戏;登录器;"},
    };
  } else {
    fields = {
        {"Comment", "Remove the " + title + " launcher from this account"},
        {"Comment[zh_CN]", "卸载" + title + "登录器"},
        {"Keywords", title + ";uninstall;remove;"},
        {"Keywords[zh_CN]", title + ";卸载;删除;"},
    };
  }
  fields.emplace_back("Categories", "Game;RolePlaying;");
  fields.emplace_back("StartupWMClass", kProgramClass);
  return fields;
}

// The launcher's icon in every size, in the player's hicolor theme; a file
// that already holds the picture is left alone.
void InstallLauncherIcons(const InstallNames& names, const std::vector<std::pair<int, std::string>>& icons) {
  for (const auto& [size, png] : icons) {
    const std::string path = LauncherIconFile(names, size);
    const FileRead present = ReadAll(path, png.size() + 1);
    if (present.status == FileRead::kRead && present.bytes == png) continue;
    if (g_mkdir_with_parents(FolderOf(path).c_str(), 0755) == 0) ReplaceFile(path, png, 0644);
  }
}

}  // namespace

std::string ApplicationProfilePath(const std::string& executable) {
  std::string program = FileNameOf(executable);
  if (const auto dot = program.rfind('.'); dot != std::string::npos && dot > 0) program.resize(dot);
  return std::string(g_get_user_config_dir()) + "/" + kUninstallEntryName + "/" + program + ".ini";
}

InstallPlaces CurrentInstallPlaces() {
  InstallPlaces places;
  places.app_data = AppDataFolder();
  places.desktop = DesktopFolder();
  places.programs = ProgramsFolder();
  places.machine_store = MachineStoreFolder();
  places.running_executable = ExecutablePath();
  places.profile = ApplicationProfilePath(places.running_executable);
  return places;
}

InstallNames MakeInstallNames(const InstallPlaces& places) {
  const std::string title = LoadProductString(kIdsGameTitle);
  InstallNames names;
  names.data_folder =
      places.app_data + "/" + LoadProductString(kIdsDataRoot) + "/" + LoadProductString(kIdsGameCode);
  names.settings_file = names.data_folder + "/" + LoadProductString(kIdsSettingsFile);
  names.installed_executable = names.data_folder + "/" + FileNameOf(places.running_executable);
  names.desktop_entry = LoadProductString(kIdsDesktopPrefix) + "《" + title + "》.desktop";
  if (places.programs) {
    names.menu_platform_folder = *places.programs + "/" + LoadProductString(kIdsMenuFolder);
    names.menu_group = names.menu_platform_folder + "/" + title;
  }
  names.game_entry = title + ".desktop";
  names.uninstall_entry = LoadProductString(kIdsUninstallName) + ".desktop";
  names.uninstall_command = names.installed_executable + " -u";
  names.icon_theme = places.app_data + "/icons/hicolor";
  return names;
}

long long VersionNumber(std::string_view version_text) {
  std::string digits;
  for (const char c : version_text) {
    if (c != '.') digits.push_back(c);
  }
  // Like the C library's conversion: leading blanks and a sign are allowed,
  // and a number too large to hold saturates.
  return std::strtoll(digits.c_str(), nullptr, 10);
}

long long FileVersionNumber(const std::string& path) { return VersionNumber(GetFileVersionText(path)); }

void ExtractDefaults(const std::string& data_folder, const std::optional<std::string>& archive,
                     std::string& settings_text) {
  ProfileWriter settings_writer(data_folder + "/" + LoadProductString(kIdsSettingsFile));
  ExtractDefaults(data_folder, archive, settings_text, settings_writer);
}

void ExtractDefaults(const std::string& data_folder, const std::optional<std::string>& archive,
                     std::string& settings_text, ProfileWriter& settings_writer) {
  const std::string res = data_folder + "/res";
  const std::string settings = data_folder + "/" + LoadProductString(kIdsSettingsFile);
  if (std::strtol(ProfileValue(settings_text, "Setting", "start", "-1").c_str(), nullptr, 10) == 1001) return;

  EnsureFolder(res);
  if (archive) {
    // The player's settings survive: the shipped file only fills a gap.
    ExtractArchive(*archive, res, [&res](std::string_view name) {
      return name != kSettingsMember || !FileExists(res + "/" + kSettingsMember);
    });
  }
  const std::string leftover = res + "/data.zip";
  if (FileExists(leftover)) RemoveFile(leftover);
  // The archive may have brought the settings file; when the marker cannot be
  // written, what the file holds now is read instead.
  if (!settings_writer.Write("Setting", "start", kUnpackedMarker, &settings_text)) {
    settings_text = ReadProfileText(settings);
  }
}

std::string LauncherIconFile(const InstallNames& names, int size) {
  const std::string edge = std::to_string(size);
  return names.icon_theme + "/" + edge + "x" + edge + "/apps/" + kLauncherIconName + ".png";
}

bool CreateShortcut(const std::string& target, const std::string& arguments, const std::optional<std::string>& folder,
                    const std::string& name, EntryKind kind) {
  if (!folder) return false;
  DesktopEntry entry;
  entry.name = name.substr(0, name.rfind(".desktop"));
  entry.target = target;
  entry.arguments = arguments;
  entry.icon = kLauncherIconName;
  entry.fields = EntryFields(kind);
  return WriteDesktopEntry(*folder + "/" + name, entry);
}

Installation::Installation(InstallPlaces places, InstallPayload payload)
    : places_(std::move(places)),
      payload_(std::move(payload)),
      names_(MakeInstallNames(places_)),
      settings_writer_(names_.settings_file) {}

void InstallLauncher(const InstallPlaces& places, const InstallPayload& payload) {
  Installation installation(places, payload);
  installation.Prepare();
  installation.Finish();
}

void Installation::Prepare() {
  // 1. The data folder, level by level.
  g_mkdir_with_parents(places_.app_data.c_str(), 0700);
  EnsureFolder(FolderOf(names_.data_folder));
  EnsureFolder(names_.data_folder);

  // 2. The default files. The settings file is read here once; what later
  // steps look up comes from this text.
  settings_text_ = ReadProfileText(names_.settings_file);
  ExtractDefaults(names_.data_folder, payload_.archive, settings_text_, settings_writer_);
}

void Installation::Finish() {
  const InstallPlaces& places = places_;
  const InstallNames& names = names_;

  // 3-4. The icon that the entries name, then the desktop entry, only when
  // it is missing.
  const std::string& installed = names.installed_executable;
  InstallLauncherIcons(names, payload_.launcher_icons);
  if (places.desktop && !FileExists(*places.desktop + "/" + names.desktop_entry)) {
    CreateShortcut(installed, "1", places.desktop, names.desktop_entry, EntryKind::kGame);
  }

  // 5. The menu group and its two entries, on every start.
  if (places.programs) {
    EnsureFolder(names.menu_platform_folder);
    EnsureFolder(names.menu_group);
    CreateShortcut(installed, "1", names.menu_group, names.game_entry, EntryKind::kGame);
    CreateShortcut(installed, "-u", names.menu_group, names.uninstall_entry, EntryKind::kUninstall);
  }

  // 6. Versions, before anything is copied.
  const long long installed_version = FileVersionNumber(installed);
  const long long running_version = FileVersionNumber(places.running_executable);

  // 7. The machine-wide uninstall entry: filled only when created now, and
  // silently skipped where the store cannot be written.
  const EntryValues values = {
      {"Path", installed},
      {"DisplayName", LoadProductString(kIdsGameTitle)},
      {"Publisher", LoadProductString(kIdsDesktopPrefix)},
      {"UninstallString", names.uninstall_command},
  };
  CreateMachineEntry(places.machine_store, kUninstallEntryName, values);

  // 8. Its copy in the per-user profile, rewritten when Path differs.
  if (ReadProfileString(places.profile, kUninstallEntryName, "Path", "no find!") != installed) {
    g_mkdir_with_parents(FolderOf(places.profile).c_str(), 0700);
    ProfileWriter(places.profile).Write(kUninstallEntryName, values);
  }

  // 9. A missing or older installed copy is replaced by the running build,
  // and the first start is consumed.
  if (installed_version == 0 || installed_version < running_version) {
    CopyFileOver(places.running_executable, installed);
    if (std::strtol(ProfileValue(settings_text_, "Start", "firststart", "0").c_str(), nullptr, 10) != 0) {
      if (const std::string address = LoadProductString(kIdsFirstStartUrl); !address.empty()) {
        FetchPageText(address);  // the answer is not needed
      }
      settings_writer_.Write("Start", "firststart", "0");
    }
  }
}

}  // namespace qiv
