#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/places.h"
#include "config/update_log.h"
#include "platform/files/file_io.h"

namespace qiv {

// How far a running download has come: bytes in the file and the length the
// server announced. Called on the thread that downloads.
using UpdateProgress = std::function<void(std::uint64_t bytes, std::uint64_t total)>;

// Starts the downloaded build, open at the descriptor program, so that it
// takes over from this one. Does not return once it has started (false, with
// the reason logged, when it could not be started).
using HandOverStart = std::function<bool(int program, const std::string& target)>;

// The version query's address: base, a slash, the query path and the version
// appended to its last parameter, with no encoding.
std::string VersionQueryAddress(std::string_view base, std::string_view query, std::string_view version);

// Whether a version server's reply offers a build: longer than five
// characters and not a negative number as the C library reads one.
bool ReplyOffersUpdate(std::string_view reply);

// Whether version is a higher version than running: both dotted decimal
// numbers ("1.0.10.0"), compared part by part, a missing part counting as 0.
// False when either is not such a number.
bool IsNewerVersion(std::string_view version, std::string_view running);

// The largest build a server may announce; no launcher comes near it.
inline constexpr std::uint64_t kMaxDownloadBytes = 256ull * 1024 * 1024;

// How long the whole of each request may take, from connecting to the last
// byte, however steadily the bytes come.
struct UpdateDeadlines {
  std::chrono::seconds version_check{10};
  std::chrono::seconds signature{30};
};

// A minimal download speed: less than bytes in window is a stall.
struct StallLimit {
  std::uint64_t bytes = 30 * 1024;
  std::chrono::milliseconds window = std::chrono::seconds(30);
};

// One update run: the version query, and for an offered build its download
// into the cache folder, the check of its length and signature, and the
// start of the hand-over. Every step goes to the update log.
class CUpdateModule {
 public:
  // Downloads to places.update_download for places.installed_executable and
  // logs to places.update_log. Creates the cache folder, or makes it private
  // when it is ours but open to others, and deletes an earlier download from it.
  explicit CUpdateModule(const Places& places);

  // Asks the version server; true when it offers a build, whose address is
  // then download_address().
  bool CheckVersion(std::string_view base, std::string_view query, std::string_view version);

  // Fetches the build at address. Once its length, its signature and its
  // version (higher than the running one) hold, the hand-over starts the very
  // file that was checked, which ends the process; otherwise this returns,
  // with the download removed and the run's end logged.
  void DownloadUpdate(const std::string& address);

  const std::string& query_address() const { return query_address_; }
  const std::string& temp_file_path() const { return temp_file_path_; }
  const std::string& installed_path() const { return installed_path_; }
  const std::string& download_address() const { return download_address_; }

  void set_progress(UpdateProgress progress) { progress_ = std::move(progress); }
  void set_hand_over(HandOverStart hand_over) { hand_over_ = std::move(hand_over); }
  // The base64 line of the minisign public key the build must be signed with.
  void set_public_key(std::string base64_line) { public_key_ = std::move(base64_line); }
  void set_stall_limit(StallLimit limit) { stall_limit_ = limit; }
  void set_deadlines(UpdateDeadlines deadlines) { deadlines_ = deadlines; }
  // The version a new build must be higher than; the running executable's
  // unless set, and the one CheckVersion asked with once it has run.
  void set_running_version(std::string version) { running_version_ = std::move(version); }

 private:
  std::string FetchVersionReply(const std::string& address);
  // Writes the body to the temporary file and gives it back opened for
  // reading, or nothing (with the reason logged) when it is not the whole of
  // the announced length.
  std::optional<Fd> DownloadFile(const std::string& address);
  // "" when the signature at address + ".minisig" holds for the file at path.
  std::string CheckSignature(const std::string& address, const std::string& path);
  // The end of a run that took no build: the download goes, the separator is
  // written.
  void EndWithoutUpdate();

  std::string query_address_;
  std::string temp_file_path_;
  std::string installed_path_;
  std::string download_address_;
  std::string user_agent_;
  std::string public_key_;
  std::string running_version_;
  std::string folder_error_;  // why the cache folder is not ours alone
  UpdateLog log_;
  bool file_made_ = false;
  UpdateProgress progress_;
  HandOverStart hand_over_;
  StallLimit stall_limit_;
  UpdateDeadlines deadlines_;
};

// The update run of a login form's first page: the log trim, the module for
// this installation, the query and, for an offered build, the download and the
// hand-over (which does not return).
void RunUpdate(const Places& places, const UpdateProgress& progress = {});

}  // namespace qiv
