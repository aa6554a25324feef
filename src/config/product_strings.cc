/*
 * Maps product string ids to fixed texts through a small table searched in order; a few values
 * come from preprocessor macros.
 */
#include "config/product_strings.h"

#include <array>
#include <string_view>
#include <utility>

namespace qiv {
namespace {

// 106 is deliberately absent: the first-start request is off as shipped.
constexpr std::array<std::pair<int, std::string_view>, 15> kStringTable{{
    {kIdsGameTitle, "Vaelor"},
    {kIdsMenuFolder, "qiv"},
    {kIdsLauncherTitle, "Vaelor登录器"},
    {kIdsUninstallName, "卸载-Vaelor"},
    {kIdsLoginUrl, QIV_LOGIN_URL},
    {kIdsCleaningCache, "缓存清理中，请稍后……"},
    {kIdsGameCode, "jorv"},
    {kIdsUpdateFileName, "/q7jorvtmp.exe"},
    {kIdsUpdateFolderPiece, "/qiv/"},
    {kIdsUninstallerCopy, "/cache/q7jorvtmpu.exe"},
    {kIdsDataRoot, "qiv"},
    {kIdsDesktopPrefix, "qiv"},
    {kIdsVersionServer, QIV_VERSION_SERVER},
    {kIdsVersionQuery, "getClientVersion.php?p=qiv&g=jorv&v="},
    {kIdsSettingsFile, "res//systemset.ini"},
}};

}  // namespace

std::string LoadProductString(int id) {
  // A linear scan in which the first entry with the id wins; the text is copied out of the table's
  // static storage.
  for (const auto& [entry_id, value] : kStringTable) {
    if (entry_id == id) return std::string(value);
  }
  return {};
}

std::string CookieUrl() { return QIV_COOKIE_URL; }

}  // namespace qiv
