#pragma once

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

// The root address whose cookies travel from the launcher to the game host.
std::string CookieUrl();

}  // namespace qiv
