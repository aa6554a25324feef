#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qiv {

// The file through which the launcher hands its session cookies to the game
// host, in the per-user temporary folder.
inline constexpr const char* kHandOverFileName = "tarnix_qiv_sync.tmp";

// A hand-over text longer than this is not a cookie text the launcher wrote;
// the host takes it as no cookies at all rather than import a part of it.
inline constexpr std::size_t kMaxHandOverBytes = 64 * 1024;

// The hand-over file's path, or nothing without a private temporary folder.
std::optional<std::string> HandOverFilePath();

// Writes the cookie text as the file's one line, no line end. True when the
// file was written (also for an empty text).
bool WriteHandOverFile(const std::string& path, const std::string& cookie_text);

// The hand-over file of one early game host (named by its pid, so that two
// launchers never share it): the game address and the cookie text, on one
// line. Nothing without a private temporary folder.
std::optional<std::string> EarlyHandOverFilePath(int host_pid);

struct EarlyHandOver {
  std::string game_url;
  std::string cookie_text;
};

// Writes an early host's hand-over file; true when it was written.
bool WriteEarlyHandOver(const std::string& path, const EarlyHandOver& hand_over);

// Reads an early host's hand-over file and deletes it. Nothing when there is
// no such file or its text is not one that WriteEarlyHandOver wrote.
std::optional<EarlyHandOver> TakeEarlyHandOver(const std::string& path);

// The host's side: reads the file's first line and deletes the file. Empty
// when there is no folder, no file or no text.
std::string TakeHandedOverCookies();

// The pieces of the handed-over text that the host sets in its cookie store.
// The text is cut at every ";"; a piece that occurs anywhere in the store's
// existing text, exactly as cut, is skipped (an empty piece always is);
// every other piece is set with white space trimmed from both ends.
std::vector<std::string> CookiePiecesToSet(std::string_view handed_over, std::string_view existing);

}  // namespace qiv
