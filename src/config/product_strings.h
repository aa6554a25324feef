#pragma once

#include <array>
#include <string>

namespace qiv {

// Product string ids. Ids not in the table load as an empty string.
enum ProductStringId : int {
  kIdsGameTitle = 102,
  kIdsMenuFolder = 105,
  kIdsFirstStartUrl = 106,
  kIdsLauncherTitle = 107,
  kIdsUninstallName = 109,
  kIdsLoginUrl = 114,
  kIdsCleaningCache = 116,
  kIdsGameCode = 117,
  kIdsUpdateFileName = 118,
  kIdsUpdateFolderPiece = 119,
  kIdsUninstallerCopy = 120,
  kIdsDataRoot = 124,
  kIdsDesktopPrefix = 125,
  kIdsVersionServer = 191,
  kIdsVersionQuery = 192,
  kIdsSettingsFile = 197,
};

std::string LoadProductString(int id);

// The program's name on the desktop: the class of its windows (WM_CLASS), which
// its menu entries name as StartupWMClass so that a dock groups the running
// windows with their entry.
inline constexpr char kProgramClass[] = "qiv_jorv";
// The launcher's icon in the hicolor theme, and the sizes it is drawn in.
inline constexpr char kLauncherIconName[] = "qiv_jorv";
inline constexpr std::array kLauncherIconSizes = {16, 24, 32, 48, 64, 128, 256};

// The root address whose cookies travel from the launcher to the game host.
std::string CookieUrl();

}  // namespace qiv
