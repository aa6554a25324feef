#include "app/uninstall.h"

#include "config/product_strings.h"
#include "platform/desktop/trash.h"
#include "platform/files/file_copy.h"
#include "platform/files/folders.h"
#include "platform/files/machine_store.h"
#include "platform/processes/process.h"

namespace qiv {
namespace {

void TrashAndNotify(const std::string& path) {
  if (MoveToTrash(path)) NotifyRemoved(path);
}

}  // namespace

std::string UninstallQuestion() { return "您是否确认卸载《" + LoadProductString(kIdsGameTitle) + "》？"; }

int StartRemovalStage(const Places& places) {
  EnsureFolder(places.cache);
  const std::string& copy = places.uninstaller_copy;
  // The copy is started right away, so it needs its run permission.
  CopyFileOver(places.running_executable, copy, 0755);
  const int pid = StartProgram(copy, "-u " + places.running_executable);
  // Without a removal stage the files stay, so their entry stays too.
  if (pid > 0) DeleteMachineEntry(places.machine_store, kUninstallEntryName);
  return pid;
}

void RemoveInstallation(const std::string& command_line, const Places& places) {
  const InstallNames names = MakeInstallNames(places);
  // Without a folder of menu entries there is no menu group to empty.
  const bool has_programs = FileFactsOf(places.programs).has_value();

  if (places.desktop) TrashAndNotify(*places.desktop + "/" + names.desktop_entry);

  if (has_programs) {
    TrashAndNotify(places.menu_group + "/" + names.uninstall_entry);
    TrashAndNotify(places.menu_group + "/" + names.game_entry);
  }
  // The icon goes with the entries that named it; the theme's folders stay,
  // as other programs share them.
  for (const int size : kLauncherIconSizes) RemoveFile(LauncherIconFile(places, size));

  // Everything after "-u " is the path, spaces and all.
  const std::string installed = command_line.size() > 3 ? command_line.substr(3) : std::string();
  if (!installed.empty() && FileExists(installed)) RemoveFile(installed);

  // The res folder beside the executable the command line names, which may
  // be an older build's folder rather than this installation's: joined here.
  if (const auto slash = installed.rfind('/'); slash != std::string::npos) {
    TrashAndNotify(installed.substr(0, slash) + "/res");
  }

  if (has_programs) {
    if (IsFolderEmpty(places.menu_group)) TrashAndNotify(places.menu_group);
    if (IsFolderEmpty(places.menu_platform_folder)) TrashAndNotify(places.menu_platform_folder);
  }
}

}  // namespace qiv
