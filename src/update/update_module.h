#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qiv {

// How far a running download has come: bytes in the file and the length the
// server announced. Called on the thread that downloads.
using UpdateProgress = std::function<void(std::uint64_t bytes, std::uint64_t total)>;

// Starts the downloaded build so that it takes over from this one.
using HandOverStart = std::function<void(const std::string& program, const std::string& target)>;

// The version query's address: base, a slash, the query path and the version
// appended to its last parameter, with no encoding.
std::string VersionQueryAddress(std::string_view base, std::string_view query, std::string_view version);

// Whether a version server's reply offers a build: longer than five
// characters and not a negative number as the C library reads one.
bool ReplyOffersUpdate(std::string_view reply);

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
  // temp_file_name: "/q7jorvtmp.exe"; data_subfolder: "/qiv/jorv/". Creates
  // the cache folder and deletes an earlier download.
  CUpdateModule(std::string_view temp_file_name, std::string_view data_subfolder);

  // Asks the version server; true when it offers a build, whose address is
  // then download_address().
  bool CheckVersion(std::string_view base, std::string_view query, std::string_view version);

  // Fetches the build at address. Once its length and signature hold, the
  // hand-over starts, which ends the process; otherwise this returns.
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

 private:
  std::string FetchVersionReply(const std::string& address);
  // Writes the body to the temporary file; true when its length is the announced one.
  bool DownloadFile(const std::string& address);
  // "" when the signature at address + ".minisig" holds for the download.
  std::string CheckSignature(const std::string& address);

  std::string query_address_;
  std::string temp_file_path_;
  std::string installed_path_;
  std::string download_address_;
  std::string user_agent_;
  std::string public_key_;
  UpdateProgress progress_;
  HandOverStart hand_over_;
  StallLimit stall_limit_;
};

// The update run of a login form's first page: the log trim, the module for
// this installation, the query and, for an offered build, the download and the
// hand-over (which does not return).
void RunUpdate(const UpdateProgress& progress = {});

}  // namespace qiv
