#pragma once

#include <array>
#include <string>
#include <string_view>

namespace demo_site {

// Addresses of the site. The client entry page is the one the launcher opens.
inline constexpr std::string_view kEntryPath = "/client/index/jorv/";
inline constexpr std::string_view kSignInPath = "/client/login/jorv/";
inline constexpr std::string_view kServersPath = "/client/servers/jorv/";
inline constexpr std::string_view kSignOutPath = "/client/logout/jorv/";
inline constexpr std::string_view kPlayPath = "/game/play_gamecode/jorv/";
inline constexpr std::string_view kNewsPath = "/news/";
inline constexpr std::string_view kTopUpPath = "/pay/jorv/";
inline constexpr std::string_view kStylePath = "/static/vaelor.css";
inline constexpr std::string_view kCrestPath = "/static/crest.svg";
inline constexpr std::string_view kVersionPath = "/getClientVersion.php";
// The game page tells it here when its first frame is drawn (for timing).
inline constexpr std::string_view kFirstFramePath = "/game/first-frame/";

struct GameServer {
  std::string_view name;
  std::string_view line;   // network line, shown under the name
  std::string_view state;  // load shown to the player
  std::string_view dot;    // style class of the state light
};

inline constexpr std::array<GameServer, 3> kGameServers{{
    {"S1双线", "电信 · 网通双线接入", "推荐", "jade"},
    {"S2电信", "电信线路", "火爆", "ember"},
    {"S3网通", "网通线路", "顺畅", "gold"},
}};

const GameServer* FindGameServer(std::string_view name);

// The play address of a server: the play path with its name in "svname".
std::string PlayAddress(std::string_view server_name);

extern const char kStyleSheet[];
// The game's crest, an image that browsers may cache for a day.
extern const char kCrestImage[];

struct SignInView {
  std::string account;   // shown again after a failed attempt
  std::string filename;  // the launcher's executable name, carried along
  std::string error;     // empty, or the message above the button
};

std::string SignInPage(const SignInView& view);
std::string ServersPage(std::string_view account);
std::string GamePage(std::string_view account, const GameServer& server);
std::string SignedOutPage();
std::string NewsPage();
std::string TopUpPage(std::string_view account);
std::string ErrorPage(int status);

}  // namespace demo_site
