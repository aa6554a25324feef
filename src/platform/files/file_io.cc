#include "platform/files/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>

namespace qiv {
namespace {

// No write of ours takes this long; a temporary file this old is an orphan
// even when its writer's pid has been given to another process since.
constexpr std::time_t kStaleTemporaryAge = 10 * 60;

// Writers hold the lock for one read, edit and rename; one that holds it for
// this long is stuck, and waiting on it would hang the window that writes.
constexpr auto kLockWait = std::chrono::seconds(10);
constexpr auto kLockRetry = std::chrono::milliseconds(5);

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool IsOurRegularFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == geteuid(); }

// ".<name>.tmp.<pid>." followed by six characters of mkostemp: hidden, and
// naming its writer so that an orphan can be told from a write under way.
std::string TemporaryPrefix(const std::string& target) { return "." + NameOf(target) + ".tmp."; }

// The writer's pid of a temporary file name of target, or nothing when the
// name is not one of ours.
std::optional<pid_t> TemporaryWriter(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  name.remove_prefix(prefix.size());
  const auto dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || name.size() - dot - 1 != 6) return std::nullopt;
  long pid = 0;
  for (const char c : name.substr(0, dot)) {
    if (c < '0' || c > '9' || pid > INT_MAX / 10) return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  return static_cast<pid_t>(pid);
}

bool ProcessIsGone(pid_t pid) { return pid <= 0 || (kill(pid, 0) != 0 && errno == ESRCH); }

// Flushes the folder's entries, so that a rename in it survives a crash.
// Some file systems refuse to flush a folder; the rename has happened anyway.
void SyncFolder(const std::string& folder) {
  Fd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.is_open()) fsync(fd.get());
}

}  // namespace

Fd::~Fd() { Close(); }

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

int Fd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool Fd::Close() {
  if (fd_ < 0) return true;
  return close(Release()) == 0;
}

Fd OpenRegularFile(const std::string& path, struct stat* st) {
  Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.is_open()) return fd;
  struct stat own;
  if (!st) st = &own;
  if (fstat(fd.get(), st) != 0) return Fd();
  if (!S_ISREG(st->st_mode)) {
    errno = EINVAL;
    return Fd();
  }
  return fd;
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

Fd ReopenReadOnly(int fd) { return Fd(open(DescriptorPath(fd).c_str(), O_RDONLY | O_CLOEXEC)); }

std::optional<std::uint64_t> FreeSpace(int fd) {
  struct statvfs vfs;
  if (fstatvfs(fd, &vfs) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

Fd OpenOwnFile(const std::string& path, int flags, mode_t mode) {
  Fd fd(open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
  if (!fd.is_open()) return fd;
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return Fd();
  if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1) {
    errno = EPERM;
    return Fd();
  }
  return fd;
}

FileRead ReadAll(const std::string& path, std::size_t max_bytes) {
  FileRead result;
  struct stat st;
  const Fd fd = OpenRegularFile(path, &st);
  if (!fd.is_open()) {
    result.status = errno == ENOENT ? FileRead::kMissing : FileRead::kUnreadable;
    return result;
  }
  result.status = FileRead::kUnreadable;
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > max_bytes) return result;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  // One byte more than allowed tells a file that grew past the limit.
  const std::size_t most = max_bytes < kFileBlockBytes ? max_bytes + 1 : kFileBlockBytes;
  const bool read = ReadFileBlocks(
      fd.get(),
      [&bytes, max_bytes](std::string_view block) {
        bytes.append(block);
        return bytes.size() <= max_bytes;
      },
      most);
  if (!read) return result;
  // Fewer bytes than the file's size: the read ended early, and part of the
  // file would be taken for all of it.
  if (bytes.size() != static_cast<std::size_t>(st.st_size)) return result;
  result.status = FileRead::kRead;
  result.bytes = std::move(bytes);
  return result;
}

bool ReadFileBlocks(int fd, const std::function<bool(std::string_view)>& take, std::size_t most) {
  const std::size_t block_size = std::clamp<std::size_t>(most, 1, kFileBlockBytes);
  // Not zeroed first: every byte handed on has just been read.
  const std::unique_ptr<char[]> buffer(new char[block_size]);
  // Read ahead further: every reader goes through the file once, start to end.
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  for (;;) {
    const ssize_t n = read(fd, buffer.get(), block_size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!take(std::string_view(buffer.get(), static_cast<std::size_t>(n)))) return false;
  }
}

bool ReadFileBlocks(const std::string& path, const std::function<bool(std::string_view)>& take) {
  const Fd fd = OpenRegularFile(path);
  return fd.is_open() && ReadFileBlocks(fd.get(), take);
}

bool MapWholeFile(const std::string& path, const std::function<void(const unsigned char*, std::size_t)>& take) {
  struct stat st;
  Fd fd = OpenRegularFile(path, &st);
  if (!fd.is_open()) return false;
  const auto size = static_cast<std::size_t>(st.st_size);
  void* bytes = size ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0) : nullptr;
  fd.Close();
  if (bytes == MAP_FAILED) return false;
  take(static_cast<const unsigned char*>(bytes), size);
  if (bytes) munmap(bytes, size);
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void RemoveStaleTemporaries(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string prefix = TemporaryPrefix(target);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    const auto writer = TemporaryWriter(entry->d_name, prefix);
    if (!writer) continue;
    struct stat st;
    // Only our own: a write through a link may have led here, into a folder
    // where files of this name belong to someone else.
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !IsOurRegularFile(st)) continue;
    if (ProcessIsGone(*writer) || now - st.st_mtime > kStaleTemporaryAge) {
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
  closedir(dir);
}

AtomicReplace::AtomicReplace(std::string target) : target_(std::move(target)) {
  if (target_.empty()) {
    errno = ENOENT;
    return;
  }
  RemoveStaleTemporaries(target_);
  temp_ = FolderOf(target_) + "/" + TemporaryPrefix(target_) + std::to_string(getpid()) + ".XXXXXX";
  temp_fd_ = Fd(mkostemp(temp_.data(), O_CLOEXEC));
  if (!temp_fd_.is_open()) temp_.clear();
}

AtomicReplace::~AtomicReplace() {
  if (temp_.empty()) return;
  const int error = errno;
  temp_fd_.Close();
  unlink(temp_.c_str());
  errno = error;
}

bool AtomicReplace::Commit(mode_t mode) { return Finish(mode, true); }

bool AtomicReplace::CommitNew(mode_t mode) { return Finish(mode, false); }

bool AtomicReplace::Finish(mode_t mode, bool replace) {
  if (!is_open()) return false;
  bool ok = fchmod(temp_fd_.get(), mode) == 0 && fsync(temp_fd_.get()) == 0;
  int error = ok ? 0 : errno;
  if (!temp_fd_.Close() && ok) {
    ok = false;
    error = errno;
  }
  if (ok && (replace ? rename(temp_.c_str(), target_.c_str()) : link(temp_.c_str(), target_.c_str())) != 0) {
    ok = false;
    error = errno;
  }
  // A link leaves the temporary name beside the target's; it goes before the
  // folder is flushed, so that both changes are made durable together.
  if (!ok || !replace) unlink(temp_.c_str());
  temp_.clear();
  if (!ok) {
    errno = error;
    return false;
  }
  SyncFolder(FolderOf(target_));
  return true;
}

bool ReplaceFile(const std::string& target, std::string_view bytes, mode_t mode) {
  AtomicReplace replace(target);
  return replace.Write(bytes) && replace.Commit(mode);
}

namespace {

// The lock file at lock_path, a regular file of ours. Anything else there (a
// link, a folder, a FIFO, another user's file) would stop every write for
// good, so it is taken away and a lock file of ours made in its place.
Fd OpenLockFile(const std::string& lock_path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    Fd fd(open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat st;
    if (fd.is_open() && fstat(fd.get(), &st) == 0 && IsOurRegularFile(st)) return fd;
    // Only what is still no lock file of ours goes: another writer may have
    // put a good one in place meanwhile.
    if (lstat(lock_path.c_str(), &st) != 0 || IsOurRegularFile(st)) continue;
    if (unlink(lock_path.c_str()) != 0 && rmdir(lock_path.c_str()) != 0) break;
  }
  g_debug("%s cannot be used as a lock file: %s", lock_path.c_str(), std::strerror(errno));
  return Fd();
}

}  // namespace

FileLock::FileLock(const std::string& path) : fd_(OpenLockFile(path + ".lock")) {
  if (!fd_.is_open()) return;
  const auto give_up = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    if (flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return;
    }
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > give_up) return;
    std::this_thread::sleep_for(kLockRetry);
  }
}

bool SetFileTimes(const std::string& path, std::time_t accessed, std::time_t modified) {
  const timespec times[2] = {{accessed, 0}, {modified, 0}};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::optional<std::string> LinkTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

}  // namespace qiv
