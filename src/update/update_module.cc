#include "update/update_module.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "config/product_strings.h"
#include "config/update_log.h"
#include "config/utf8.h"
#include "platform/files/append_file.h"
#include "platform/files/file_md5.h"
#include "platform/files/file_version.h"
#include "platform/files/folders.h"
#include "platform/processes/http_get.h"
#include "platform/processes/process.h"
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

// A reply's text as a log line shows it: a NUL, which would end the line
// early for every reader, written as "\0".
std::string Printable(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\0') {
      shown.append("\\0");
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

void LogNetworkError(const UpdateLog& log, std::string_view description) {
  log.Write(kExceptionLine);
  log.Write(CutUtf8(description, 255));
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

// The numbers of a dotted version text, or nothing when it is not one.
std::optional<std::vector<std::uint64_t>> VersionParts(std::string_view text) {
  std::vector<std::uint64_t> parts;
  for (;;) {
    const auto dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) return std::nullopt;
    parts.push_back(value);
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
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

bool IsNewerVersion(std::string_view version, std::string_view running) {
  const auto a = VersionParts(version), b = VersionParts(running);
  if (!a || !b) return false;
  for (std::size_t i = 0; i < std::max(a->size(), b->size()); ++i) {
    const std::uint64_t x = i < a->size() ? (*a)[i] : 0, y = i < b->size() ? (*b)[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

CUpdateModule::CUpdateModule(const Places& places)
    : temp_file_path_(places.update_download),
      installed_path_(places.installed_executable),
      user_agent_(ProgramName()),
      public_key_(QIV_UPDATE_PUBLIC_KEY),
      running_version_(GetFileVersionText(places.running_executable)),
      log_(places.update_log),
      hand_over_([log = log_](int program, const std::string& target) { return StartHandOver(program, target, log); }) {
  // The new build waits in this folder between its check and its start;
  // nobody else may put anything there.
  folder_error_ = MakePrivateFolder(places.cache);
  if (folder_error_.empty()) RemoveFile(temp_file_path_);
}

bool CUpdateModule::CheckVersion(std::string_view base, std::string_view query, std::string_view version) {
  query_address_ = VersionQueryAddress(base, query, version);
  running_version_ = version;
  const std::string reply = FetchVersionReply(query_address_);
  log_.Write("Server response check version msg:" + Printable(reply));
  if (ReplyOffersUpdate(reply)) {
    download_address_ = reply;
    return true;
  }
  log_.Write("Finish Update.");
  log_.Write(kSeparator);
  return false;
}

std::string CUpdateModule::FetchVersionReply(const std::string& address) {
  HttpGet get(address, {.step_timeout_seconds = kQueryTimeoutSeconds,
                        .deadline_seconds = static_cast<int>(deadlines_.version_check.count()),
                        .user_agent = user_agent_});
  switch (get.Open()) {
    case HttpGet::OpenResult::kNotHttp:
      return {};
    case HttpGet::OpenResult::kFailed:
      LogNetworkError(log_, get.error());
      return {};
    case HttpGet::OpenResult::kOpened:
      break;
  }
  log_.Write(Format("Http QueryInfoStatusCode:%ld", get.status()));
  if (get.status() >= 400) return {};
  bool failed = false;
  const auto body = ReadShortBody(get, kMaxReply, &failed);
  if (failed) LogNetworkError(log_, get.error());
  return body ? ToValidUtf8(*body) : std::string();
}

void CUpdateModule::DownloadUpdate(const std::string& address) {
  log_.Write("ExcuUpdate,URL=" + Printable(address));
  file_made_ = false;
  const std::optional<Fd> build = DownloadFile(address);
  if (!build) return EndWithoutUpdate();
  // Everything from here on reads the file through the descriptor, and the
  // start runs it from there too: what was checked is what runs.
  const std::string build_path = DescriptorPath(build->get());
  if (const std::string reason = CheckSignature(address, build_path); !reason.empty()) {
    log_.Write("ERROR!Update signature check failed:" + reason);
    return EndWithoutUpdate();
  }
  // A genuine but older build would take the player back to faults that
  // are fixed; only a higher version is taken.
  if (const std::string version = GetFileVersionText(build_path); !IsNewerVersion(version, running_version_)) {
    log_.Write("ERROR!Update version refused:" + version + " is not newer than " + running_version_);
    return EndWithoutUpdate();
  }
  if (hand_over_ && hand_over_(build->get(), installed_path_)) return;
  EndWithoutUpdate();
}

void CUpdateModule::EndWithoutUpdate() {
  if (file_made_) RemoveFile(temp_file_path_);
  log_.Write(kSeparator);
}

std::optional<Fd> CUpdateModule::DownloadFile(const std::string& address) {
  if (!folder_error_.empty()) {
    log_.Write("ERROR!Update folder refused:" + folder_error_);
    return std::nullopt;
  }
  // Each network step may wait as long as a stall takes to notice.
  const int step_timeout = static_cast<int>(
      std::max<long>(1, std::chrono::duration_cast<std::chrono::seconds>(stall_limit_.window).count()));
  HttpGet get(address, {.step_timeout_seconds = step_timeout, .user_agent = user_agent_});
  switch (get.Open()) {
    case HttpGet::OpenResult::kNotHttp:
      log_.Write("ERROR!Update address is not a web address");
      return std::nullopt;
    case HttpGet::OpenResult::kFailed:
      LogNetworkError(log_, get.error());
      return std::nullopt;
    case HttpGet::OpenResult::kOpened:
      break;
  }
  log_.Write(Format("Http QueryInfoStatusCode:%ld", get.status()));
  if (get.status() >= 400) return std::nullopt;
  const std::string length_header = get.Header("Content-Length");
  const long announced = CNumber(length_header);
  log_.Write(Format("Content length:%ld", announced));
  if (length_header.empty()) {
    log_.Write("ERROR!Download has no Content-Length,exit");
    return std::nullopt;
  }
  if (announced < 0 || length_header.find_first_not_of("0123456789 \t") != std::string::npos) {
    log_.Write("ERROR!Download Content-Length is not a length,exit");
    return std::nullopt;
  }
  if (static_cast<std::uint64_t>(announced) > kMaxDownloadBytes) {
    log_.Write("ERROR!Download larger than " + std::to_string(kMaxDownloadBytes) + " bytes,exit");
    return std::nullopt;
  }

  // Never through a link, and only the player may read the new build.
  AppendFile file(temp_file_path_);
  if (!file.is_open()) {
    log_.Write("ERROR!Cannot open the download file:" + file.error());
    return std::nullopt;
  }
  file_made_ = true;
  const long on_disk = static_cast<long>(file.size());
  if (on_disk == announced) {
    log_.Write("ERROR!Before download dwFileSize == dwToatlSize,exit");
    return std::nullopt;
  }
  const auto expected = static_cast<std::uint64_t>(std::max(0L, announced - on_disk));
  if (const auto free = FreeSpace(file.fd()); free && *free < expected) {
    log_.Write("ERROR!Download needs " + std::to_string(expected) + " bytes, " + std::to_string(*free) +
               " are free,exit");
    return std::nullopt;
  }

  // The body goes straight to the file; it never has to fit in memory. A
  // body longer than announced is cut off, so it cannot fill the disk.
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
  // The copy that is checked and started is opened before the writer goes:
  // a file still open for writing cannot be run.
  Fd reader = ReopenReadOnly(file.fd());
  if (!file.Close() && error.empty()) error = "cannot write the download: " + file.error();
  if (!error.empty()) {
    LogNetworkError(log_, error);
    return std::nullopt;
  }
  if (received != expected) {
    log_.Write(Format(received > expected ? "ERROR!Download longer than announced,exit"
                                          : "ERROR!Download incomplete,%ld bytes arrived,exit",
                      static_cast<long>(received)));
    return std::nullopt;
  }
  if (!reader.is_open()) {
    log_.Write(std::string("ERROR!Cannot open the download file:") + std::strerror(errno));
    return std::nullopt;
  }

  log_.Write(Format("Finish download,file size=%ld", announced));
  log_.Write("Finish download,file md5=" + FileMd5(DescriptorPath(reader.get())));
  return reader;
}

std::string CUpdateModule::CheckSignature(const std::string& address, const std::string& path) {
  const auto key = ParseMinisignPublicKey(public_key_);
  if (!key) return "no valid public key in this build";
  const std::string signature_address = std::string(TrimAddress(address)) + ".minisig";
  HttpGet get(signature_address, {.step_timeout_seconds = kQueryTimeoutSeconds,
                                  .deadline_seconds = static_cast<int>(deadlines_.signature.count()),
                                  .user_agent = user_agent_});
  switch (get.Open()) {
    case HttpGet::OpenResult::kNotHttp:
      return "no signature address";
    case HttpGet::OpenResult::kFailed:
      return "signature not available: " + get.error();
    case HttpGet::OpenResult::kOpened:
      break;
  }
  if (get.status() >= 400) return Format("signature not available: HTTP %ld", get.status());
  bool failed = false;
  const auto text = ReadShortBody(get, kMaxSignatureFile, &failed);
  if (failed) return "signature not available: " + get.error();
  if (!text) return "malformed signature";
  return VerifyMinisignSignature(path, *text, *key);
}

void RunUpdate(const Places& places, const UpdateProgress& progress) {
  const UpdateLog log(places.update_log);
  log.Trim();
  CUpdateModule module(places);
  module.set_progress(progress);
  const std::string base = LoadProductString(kIdsVersionServer);
  const std::string query = LoadProductString(kIdsVersionQuery);
  const std::string version = GetFileVersionText(places.running_executable);
  log.Write(VersionQueryAddress(base, query, version));
  if (module.CheckVersion(base, query, version)) module.DownloadUpdate(module.download_address());
}

}  // namespace qiv
