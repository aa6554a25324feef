#include "update/update_module.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "config/product_strings.h"
#include "config/update_log.h"
#include "config/utf8.h"
#include "platform/append_file.h"
#include "platform/file_md5.h"
#include "platform/file_version.h"
#include "platform/folders.h"
#include "platform/http_get.h"
#include "platform/process.h"
#include "update/hand_over.h"
#include "update/minisign.h"

namespace qiv {
namespace {

constexpr std::string_view kSeparator = "=====================";
constexpr std::string_view kExceptionLine = "Try Download File Exception";
// The version query waits this long for each network step.
constexpr int kQueryTimeoutSeconds = 5;
// A reply this long is not an address; it offers nothing.
constexpr std::size_t kMaxReply = 1024;
// A signature file is a few short lines.
constexpr std::size_t kMaxSignatureFile = 4096;
constexpr std::size_t kDownloadBlock = 64 * 1024;

std::string Format(const char* format, long value) {
  char line[96];
  std::snprintf(line, sizeof line, format, value);
  return line;
}

void LogNetworkError(std::string_view description) {
  WriteUpdateLog(kExceptionLine);
  WriteUpdateLog(CutUtf8(description, 255));
}

// The C library's reading of a decimal number: leading blanks, a sign,
// digits up to the first other character, 0 when there are none.
long CNumber(std::string_view text) { return std::strtol(std::string(text).c_str(), nullptr, 10); }

std::string ProgramName() {
  std::string name = ExecutableBaseName();
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// Reads at most limit bytes of the body; nothing when more would come or a
// read fails (the error is then in get.error()).
std::optional<std::string> ReadShortBody(HttpGet& get, std::size_t limit, bool* failed) {
  std::string body;
  char buffer[1024];
  for (;;) {
    const std::ptrdiff_t n = get.Read(buffer, sizeof buffer);
    if (n < 0) {
      *failed = true;
      return std::nullopt;
    }
    if (n == 0) return body;
    body.append(buffer, static_cast<std::size_t>(n));
    if (body.size() >= limit) return std::nullopt;
  }
}

// Watches a transfer's pace: a window in which fewer than the limit's bytes
// arrived is a stall.
class StallWatch {
 public:
  explicit StallWatch(StallLimit limit) : limit_(limit), start_(std::chrono::steady_clock::now()) {}
  bool Stalled(std::uint64_t received) {
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < limit_.window) return false;
    if (received - start_bytes_ < limit_.bytes) return true;
    start_ = now;
    start_bytes_ = received;
    return false;
  }

 private:
  StallLimit limit_;
  std::chrono::steady_clock::time_point start_;
  std::uint64_t start_bytes_ = 0;
};

}  // namespace

std::string VersionQueryAddress(std::string_view base, std::string_view query, std::string_view version) {
  std::string address(base);
  address.append("/").append(query).append(version);
  return address;
}

bool ReplyOffersUpdate(std::string_view reply) { return reply.size() > 5 && CNumber(reply) >= 0; }

CUpdateModule::CUpdateModule(std::string_view temp_file_name, std::string_view data_subfolder)
    : user_agent_(ProgramName()), public_key_(QIV_UPDATE_PUBLIC_KEY),
      hand_over_(StartHandOver) {
  const std::string cache = AppDataFolder() + "/cache";
  EnsureFolder(cache);
  temp_file_path_ = cache + std::string(temp_file_name);
  RemoveFile(temp_file_path_);
  installed_path_ = AppDataFolder() + std::string(data_subfolder) + ExecutableBaseName();
}

bool CUpdateModule::CheckVersion(std::string_view base, std::string_view query, std::string_view version) {
  query_address_ = VersionQueryAddress(base, query, version);
  const std::string reply = FetchVersionReply(query_address_);
  WriteUpdateLog("Server response check version msg:" + reply);
  if (ReplyOffersUpdate(reply)) {
    download_address_ = reply;
    return true;
  }
  WriteUpdateLog("Finish Update.");
  WriteUpdateLog(kSeparator);
  return false;
}

std::string CUpdateModule::FetchVersionReply(const std::string& address) {
  HttpGet get(address, {.step_timeout_seconds = kQueryTimeoutSeconds, .user_agent = user_agent_});
  switch (get.Open()) {
    case HttpGet::OpenResult::kNotHttp: return {};
    case HttpGet::OpenResult::kFailed: LogNetworkError(get.error()); return {};
    case HttpGet::OpenResult::kOpened: break;
  }
  WriteUpdateLog(Format("Http QueryInfoStatusCode:%ld", get.status()));
  if (get.status() >= 400) return {};
  bool failed = false;
  const auto body = ReadShortBody(get, kMaxReply, &failed);
  if (failed) LogNetworkError(get.error());
  return body ? ToValidUtf8(*body) : std::string();
}

void CUpdateModule::DownloadUpdate(const std::string& address) {
  WriteUpdateLog("ExcuUpdate,URL=" + address);
  if (!DownloadFile(address)) return;
  if (const std::string reason = CheckSignature(address); !reason.empty()) {
    WriteUpdateLog("ERROR!Update signature check failed:" + reason);
    WriteUpdateLog(kSeparator);
    return;
  }
  if (hand_over_) hand_over_(temp_file_path_, installed_path_);
}

bool CUpdateModule::DownloadFile(const std::string& address) {
  // Each network step may wait as long as a stall takes to notice.
  const int step_timeout = static_cast<int>(
      std::max<long>(1, std::chrono::duration_cast<std::chrono::seconds>(stall_limit_.window).count()));
  HttpGet get(address, {.step_timeout_seconds = step_timeout, .user_agent = user_agent_});
  switch (get.Open()) {
    case HttpGet::OpenResult::kNotHttp: return false;
    case HttpGet::OpenResult::kFailed: LogNetworkError(get.error()); return false;
    case HttpGet::OpenResult::kOpened: break;
  }
  WriteUpdateLog(Format("Http QueryInfoStatusCode:%ld", get.status()));
  if (get.status() >= 400) return false;
  const long announced = CNumber(get.Header("Content-Length"));
  WriteUpdateLog(Format("Content length:%ld", announced));

  // Never through a link, and only the player may read the new build.
  AppendFile file(temp_file_path_);
  const long on_disk = static_cast<long>(file.size());
  if (on_disk == announced) {
    WriteUpdateLog("ERROR!Before download dwFileSize == dwToatlSize,exit");
    return false;
  }
  if (!file.is_open()) return false;

  // The body goes straight to the file; it never has to fit in memory. A
  // body longer than announced is cut off, so it cannot fill the disk.
  const auto expected = static_cast<std::uint64_t>(std::max(0L, announced - on_disk));
  const auto buffer = std::make_unique<char[]>(kDownloadBlock);
  std::uint64_t received = 0;
  StallWatch stall(stall_limit_);
  std::string error;
  for (;;) {
    const std::ptrdiff_t n = get.Read(buffer.get(), kDownloadBlock);
    if (n < 0) {
      error = get.error();
      break;
    }
    if (n == 0) break;
    if (!file.Write(buffer.get(), static_cast<std::size_t>(n))) {
      error = "cannot write the download: " + file.error();
      break;
    }
    received += static_cast<std::uint64_t>(n);
    if (received > expected) break;
    if (progress_) progress_(static_cast<std::uint64_t>(on_disk) + received, static_cast<std::uint64_t>(announced));
    if (stall.Stalled(received)) {
      error = "download stalled: less than " + std::to_string(stall_limit_.bytes) + " bytes in " +
              std::to_string(stall_limit_.window.count() / 1000) + " s";
      break;
    }
  }
  if (!file.Close() && error.empty()) error = "cannot write the download: " + file.error();
  if (!error.empty()) {
    LogNetworkError(error);
    return false;
  }
  if (on_disk + static_cast<long>(received) != announced) return false;

  WriteUpdateLog(Format("Finish download,file size=%ld", announced));
  WriteUpdateLog("Finish download,file md5=" + FileMd5(temp_file_path_));
  return true;
}

std::string CUpdateModule::CheckSignature(const std::string& address) {
  const auto key = ParseMinisignPublicKey(public_key_);
  if (!key) return "no valid public key in this build";
  const std::string signature_address = std::string(TrimAddress(address)) + ".minisig";
  HttpGet get(signature_address, {.step_timeout_seconds = kQueryTimeoutSeconds, .user_agent = user_agent_});
  switch (get.Open()) {
    case HttpGet::OpenResult::kNotHttp: return "no signature address";
    case HttpGet::OpenResult::kFailed: return "signature not available: " + get.error();
    case HttpGet::OpenResult::kOpened: break;
  }
  if (get.status() >= 400) return Format("signature not available: HTTP %ld", get.status());
  bool failed = false;
  const auto text = ReadShortBody(get, kMaxSignatureFile, &failed);
  if (failed) return "signature not available: " + get.error();
  if (!text) return "malformed signature";
  return VerifyMinisignSignature(temp_file_path_, *text, *key);
}

void RunUpdate(const UpdateProgress& progress) {
  TrimUpdateLog();
  const std::string data_subfolder =
      LoadProductString(kIdsUpdateFolderPiece) + LoadProductString(kIdsGameCode) + "/";
  CUpdateModule module(LoadProductString(kIdsUpdateFileName), data_subfolder);
  module.set_progress(progress);
  const std::string base = LoadProductString(kIdsVersionServer);
  const std::string query = LoadProductString(kIdsVersionQuery);
  const std::string version = GetFileVersionText(ExecutablePath());
  WriteUpdateLog(VersionQueryAddress(base, query, version));
  if (module.CheckVersion(base, query, version)) module.DownloadUpdate(module.download_address());
}

}  // namespace qiv
