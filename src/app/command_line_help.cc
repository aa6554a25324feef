/*
 * Answers the two informational command lines, "--help" and "--version", with ready text for the
 * caller to print. CommandLineAnswer accepts only a single argument and reduces the program path
 * to its last component. For "--help", Usage builds the help from the game title, that name and
 * the file paths in places.
 */
#include "app/command_line_help.h"

#include "config/product_strings.h"

namespace qiv {
namespace {

// The program name appears on each usage line, and the places paths are inserted as they are,
// without quotes.
std::string Usage(std::string_view program, const Places& places) {
  const std::string title = LoadProductString(kIdsGameTitle);
  const std::string p(program);
  // The places are only named here: making them created nothing.
  return "Usage: " + p +
         " [1]\n"
         "       " +
         p +
         " -u\n"
         "       " +
         p +
         " --help | --version\n"
         "\n"
         "Desktop launcher of the browser game " +
         title +
         ": it installs itself for\n"
         "the current user, signs in through the game operator's web login and\n"
         "shows the game in its own window.\n"
         "\n"
         "Options:\n"
         "  1          what the menu and desktop entries pass; changes nothing\n"
         "  -u         ask whether to uninstall, then remove the player's installation\n"
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n"
         "\n"
         "Files:\n"
         "  settings    " +
         places.settings_file +
         "\n"
         "  update log  " +
         places.update_log +
         "\n"
         "  web caches  " +
         places.web_caches +
         "\n"
         "\n"
         "Hotkeys (as shipped; the settings file's [Setting] screentoggle and fullscreen change them):\n"
         "  F10  hide or show the game (boss key)\n"
         "  F11  fullscreen on or off\n"
         "  F5   reload the game page\n"
         "\n"
         "The boss key works whichever window is active: on an X11 session through a\n"
         "key grab, on a Wayland session through the desktop portal's global shortcuts\n"
         "(the desktop may ask to confirm the key or offer another). On a Wayland\n"
         "session without that portal it works only while the launcher has the focus,\n"
         "and with no notification area it minimises the game instead of hiding it,\n"
         "so the taskbar brings it back.\n";
}

}  // namespace

std::optional<std::string> CommandLineAnswer(int argc, const char* const* argv, std::string_view version,
                                             const Places& places) {
  // A second argument, as in "prog --help x", gives no answer, so that command line goes on to the
  // role dispatch.
  if (argc != 2 || argv[1] == nullptr) return std::nullopt;
  const std::string_view option = argv[1];
  // A null argv[0] gives an empty program name instead of a null string_view.
  std::string_view program = argv[0] ? argv[0] : "";
  // For example, "/opt/q/qiv_jorv" becomes "qiv_jorv"; a name without a slash stays whole.
  if (const auto slash = program.rfind('/'); slash != std::string_view::npos) program.remove_prefix(slash + 1);
  // An empty version still gives the name, a space and a newline.
  if (option == "--version") return std::string(program) + " " + std::string(version) + "\n";
  if (option == "--help") return Usage(program, places);
  // Other single arguments, such as "1" and "-u", also get no answer.
  return std::nullopt;
}

}  // namespace qiv
