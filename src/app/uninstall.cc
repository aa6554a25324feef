#include "app/uninstall.h"

#include "config/product_strings.h"
#include "platform/file_copy.h"
#include "platform/folders.h"
#include "platform/machine_store.h"
#include "platform/process.h"
#include "platform/trash.h"

namespace qiv {
namespace {

void TrashAndNotify(const std::string& path) {
  if (MoveToTrash(path)) NotifyRemoved(path);
}

}  // namespace

std::string UninstallQuestion() { return "您是否确认卸载《" + LoadProductString(kIdsGameTitle) + "》？"; }

int StartRemovalStage(const InstallPlaces& places) {
  EnsureFolder(places.app_data + "/cache");
  const std::string copy = places.app_data + LoadProductString(kIdsUninstallerCopy);
  // The copy is started right away, so it needs its run permission.
  CopyFileOver(places.running_executable, copy, 0755);
  const int pid = StartProgram(copy, "-u " + places.running_executable);
  // Without a removal stage the files stay, so their entry stays too.
  if (pid > 0) DeleteMachineEntry(places.machine_store, kUninstallEntryName);
  return pid;
}

void RemoveInstallation(const std::string& command_line, const InstallPlaces& places) {
  const InstallNames names = MakeInstallNames(places);

  if (places.desktop) TrashAndNotify(*places.desktop + "/" + names.desktop_entry);

  if (places.programs) {
    TrashAndNotify(names.menu_group + "/" + names.uninstall_entry);
    TrashAndNotify(names.menu_group + "/" + names.game_entry);
  }
  // The icon goes with the entries that named it; the theme's folders stay,
  // as other programs share them.
  for (const int size : kLauncherIconSizes) RemoveFile(LauncherIconFile(names, size));

  // Everything after "-u " is the path, spaces and all.
  const std::string installed = command_line.size() > 3 ? command_line.substr(3) : std::string();
  if (!installed.empty() && FileExists(installed)) RemoveFile(installed);

  if (const auto slash = installed.rfind('/'); slash != std::string::npos) {
    TrashAndNotify(installed.substr(0, slash) + "/res");
  }

  if (places.programs) {
    if (IsFolderEmpty(names.menu_group)) TrashAndNotify(names.menu_group);
    if (IsFolderEmpty(names.menu_platform_folder)) TrashAndNotify(names.menu_platform_folder);
  }
}

}  // namespace qiv
