#include "config/install.h"

#include <cstdlib>

#include "config/machine_entry.h"
#include "config/product_strings.h"
#include "config/profile_file.h"
#include "config/zip_extract.h"
#include "platform/desktop/desktop_entry.h"
#include "platform/files/file_copy.h"
#include "platform/files/file_io.h"
#include "platform/files/file_version.h"
#include "platform/files/folders.h"
#include "platform/processes/page_text.h"

namespace qiv {
namespace {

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
void InstallLauncherIcons(const Places& places, const std::vector<std::pair<int, std::string>>& icons) {
  for (const auto& [size, png] : icons) {
    const std::string path = LauncherIconFile(places, size);
    const FileRead present = ReadAll(path, png.size() + 1);
    if (present.status == FileRead::kRead && present.bytes == png) continue;
    if (EnsureFolderTree(FolderOf(path), 0755)) ReplaceFile(path, png, 0644);
  }
}

}  // namespace

InstallNames MakeInstallNames(const Places& places) {
  const std::string title = LoadProductString(kIdsGameTitle);
  InstallNames names;
  names.desktop_entry = LoadProductString(kIdsDesktopPrefix) + "《" + title + "》.desktop";
  names.game_entry = title + ".desktop";
  names.uninstall_entry = LoadProductString(kIdsUninstallName) + ".desktop";
  names.uninstall_command = places.installed_executable + " -u";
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

void ExtractDefaults(const Places& places, const std::optional<std::string>& archive, std::string& settings_text) {
  ProfileWriter settings_writer(places.settings_file);
  ExtractDefaults(places, archive, settings_text, settings_writer);
}

void ExtractDefaults(const Places& places, const std::optional<std::string>& archive, std::string& settings_text,
                     ProfileWriter& settings_writer) {
  if (std::strtol(ProfileValue(settings_text, "Setting", "start", "-1").c_str(), nullptr, 10) == 1001) return;

  EnsureFolder(places.res);
  if (archive) {
    // The player's settings survive: the shipped file only fills a gap. The
    // archive's member has the settings file's own name.
    const std::string settings_member = FileNameOf(places.settings_file);
    ExtractArchive(*archive, places.res,
                   [&](std::string_view name) { return name != settings_member || !FileExists(places.settings_file); });
  }
  if (FileExists(places.defaults_leftover)) RemoveFile(places.defaults_leftover);
  // The archive may have brought the settings file; when the marker cannot be
  // written, what the file holds now is read instead.
  if (!settings_writer.Write("Setting", "start", kUnpackedMarker, &settings_text)) {
    settings_text = ReadProfileText(places.settings_file);
  }
}

std::string LauncherIconFile(const Places& places, int size) {
  const std::string edge = std::to_string(size);
  return places.icon_theme + "/" + edge + "x" + edge + "/apps/" + kLauncherIconName + ".png";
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

Installation::Installation(Places places, InstallPayload payload)
    : places_(std::move(places)),
      payload_(std::move(payload)),
      names_(MakeInstallNames(places_)),
      settings_writer_(places_.settings_file) {}

void InstallLauncher(const Places& places, const InstallPayload& payload) {
  Installation installation(places, payload);
  installation.Prepare();
  installation.Finish();
}

void Installation::Prepare() {
  // 1. The folder of menu entries (first, as it always came first: it makes
  // a missing data home as other programs' folders are made), then the data
  // folder level by level: its parent, then the folder itself.
  has_programs_ = EnsureFolderTree(places_.programs, 0755);
  EnsureFolderTree(places_.app_data, 0700);
  EnsureFolder(FolderOf(FolderOf(places_.data)));
  EnsureFolder(places_.data);

  // 2. The default files. The settings file is read here once; what later
  // steps look up comes from this text.
  settings_text_ = ReadProfileText(places_.settings_file);
  ExtractDefaults(places_, payload_.archive, settings_text_, settings_writer_);
}

void Installation::Finish() {
  const Places& places = places_;
  const InstallNames& names = names_;

  // 3-4. The icon that the entries name, then the desktop entry, only when
  // it is missing.
  const std::string& installed = places.installed_executable;
  InstallLauncherIcons(places, payload_.launcher_icons);
  if (places.desktop && !FileExists(*places.desktop + "/" + names.desktop_entry)) {
    CreateShortcut(installed, "1", places.desktop, names.desktop_entry, EntryKind::kGame);
  }

  // 5. The menu group and its two entries, on every start.
  if (has_programs_) {
    EnsureFolder(places.menu_platform_folder);
    EnsureFolder(places.menu_group);
    CreateShortcut(installed, "1", places.menu_group, names.game_entry, EntryKind::kGame);
    CreateShortcut(installed, "-u", places.menu_group, names.uninstall_entry, EntryKind::kUninstall);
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
    EnsureFolderTree(FolderOf(places.profile), 0700);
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
