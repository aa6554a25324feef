#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qiv {

// A file descriptor, closed when the object goes.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd();
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  int Release();
  // Closes now; false when the last of the data could not be written.
  bool Close();

 private:
  int fd_ = -1;
};

// A path that opens the very file fd refers to, whatever has become of the
// name it was opened by: a file verified through fd is the file opened here.
std::string DescriptorPath(int fd);

// A read-only descriptor of the file fd refers to. A file still open for
// writing cannot be run; its read-only twin can, once the writer is closed.
Fd ReopenReadOnly(int fd);

// Bytes an unprivileged writer may still put on fd's file system; nothing
// when it cannot be told.
std::optional<std::uint64_t> FreeSpace(int fd);

// Opens path read-only, without blocking (a FIFO at the path cannot hold the
// caller), and keeps it only when it is a regular file. st, when given, gets
// the file's status. Follows symbolic links.
Fd OpenRegularFile(const std::string& path, struct stat* st = nullptr);

// Opens path with flags (O_CREAT creates it with mode) and keeps it only when
// it is a regular file of ours with no other name: never through a symbolic
// link, never a FIFO, never a hard link someone planted to another file.
// Nothing is truncated here; the caller does that once the check has passed.
Fd OpenOwnFile(const std::string& path, int flags, mode_t mode = 0600);

// The whole of a file that is read only when it is a regular file of at most
// max_bytes, read to its end.
struct FileRead {
  enum Status { kRead, kMissing, kUnreadable } status = kMissing;
  std::string bytes;
};
FileRead ReadAll(const std::string& path, std::size_t max_bytes);

// Every file is read in blocks of this size: large enough that a digest or a
// copy of a large file goes at the speed of the disk, not of system calls.
inline constexpr std::size_t kFileBlockBytes = 256 * 1024;

// Reads fd from where it stands to its end in blocks of up to most bytes (at
// most kFileBlockBytes), handing each to take, which may stop the read by
// returning false. False when a read fails or take stopped it; errno then
// tells why. Memory stays the same whatever the file's size.
bool ReadFileBlocks(int fd, const std::function<bool(std::string_view)>& take, std::size_t most = kFileBlockBytes);
// The same for the regular file at path, also false when it cannot be opened
// as one.
bool ReadFileBlocks(const std::string& path, const std::function<bool(std::string_view)>& take);

// Hands the whole regular file at path to take in one piece, mapped rather
// than read, so a large file costs address space, not heap. False when it
// cannot be opened or mapped.
bool MapWholeFile(const std::string& path, const std::function<void(const unsigned char*, std::size_t)>& take);

// Writes every byte; false when a write fails.
bool WriteAll(int fd, std::string_view bytes);

// Replaces a file atomically and durably: the bytes go into a temporary file
// beside the target, which is flushed to disk, renamed over the target (or
// linked to its name, for a file that must not replace another), and the
// folder flushed after that. A replacement that is dropped before
// Commit leaves the target as it was. Temporary files of earlier writers that
// were killed before their rename are removed when the next one starts.
class AtomicReplace {
 public:
  explicit AtomicReplace(std::string target);
  ~AtomicReplace();
  AtomicReplace(const AtomicReplace&) = delete;
  AtomicReplace& operator=(const AtomicReplace&) = delete;

  // False when no temporary file could be made.
  bool is_open() const { return temp_fd_.is_open(); }
  int fd() const { return temp_fd_.get(); }
  bool Write(std::string_view bytes) { return is_open() && WriteAll(temp_fd_.get(), bytes); }
  // Gives the new file mode and puts it in place; false, with errno telling
  // why, when the target was not replaced.
  bool Commit(mode_t mode);
  // The same for a file made once: it is linked into place rather than
  // renamed, so whatever stands at the target's name already (a file, a
  // link, anything) stays as it is, and the answer is false with EEXIST.
  bool CommitNew(mode_t mode);

 private:
  bool Finish(mode_t mode, bool replace);

  std::string target_;
  std::string temp_;
  Fd temp_fd_;
};

// The whole replacement in one call.
bool ReplaceFile(const std::string& target, std::string_view bytes, mode_t mode);

// Temporary files of ours that AtomicReplace left beside target whose writer
// is gone or that have lain there longer than any write takes; both are
// removed. Files of other users are never touched.
void RemoveStaleTemporaries(const std::string& target);

// An exclusive lock on "<path>.lock", held across processes until the object
// goes. Waits a bounded time for another holder. Whatever
// stands at the lock file's name that is not a regular file of ours is
// replaced by one; when that cannot be done, a debug line says why.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  bool held() const { return held_; }

 private:
  Fd fd_;
  bool held_ = false;
};

// Sets the file's access and modification times; false when it cannot.
bool SetFileTimes(const std::string& path, std::time_t accessed, std::time_t modified);

// The file a path names once its symbolic links are followed: the path itself
// when it is no link or does not exist yet, nothing for a link to nothing.
std::optional<std::string> LinkTarget(const std::string& path);

}  // namespace qiv
