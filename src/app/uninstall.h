#pragma once

#include <string>

#include "config/install.h"

namespace qiv {

// The question of the confirmation stage: its title, and its text with the
// game title, "您是否确认卸载《Vaelor》？".
inline constexpr char kUninstallTitle[] = "卸载";
std::string UninstallQuestion();

// The confirmation stage once the player has said yes: copies the running
// executable to places.uninstaller_copy, starts that copy with the
// command line "-u <running executable>" (the running file cannot delete
// itself) and, once that copy runs, deletes the machine-wide uninstall entry.
// Does not wait for the copy. Returns the copy's pid, or -1 when it could not
// be started.
int StartRemovalStage(const Places& places);

// The removal stage: the installed executable is command_line from its fourth
// character on. Moves the desktop and menu entries and the executable's res
// folder into the Trash, deletes the executable itself, then removes the menu
// group and the platform folder above it when each is left empty. Every step
// runs whatever the earlier ones achieved.
void RemoveInstallation(const std::string& command_line, const Places& places);

}  // namespace qiv
