// Mounts for tests that need a file system of their own (a small or noexec
// tmpfs, a bind mount). They are made in a mount namespace private to the
// test process, so they never show outside it and vanish with it.
#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <string>

namespace qiv::test {

// Enters a private mount namespace. Call it before any thread starts (from a
// namespace-scope initializer): a process whose threads share its view of the
// file system cannot leave it. False where that is not allowed (not root).
inline bool EnterOwnMountNamespace() {
  return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A tmpfs at folder with the given options ("size=1m", "noexec"); false when
// it cannot be mounted.
inline bool MountTmpfs(const std::string& folder, const std::string& options, unsigned long flags = 0) {
  return mount("tmpfs", folder.c_str(), "tmpfs", flags, options.c_str()) == 0;
}

// Shows the folder source at target as well; false when it cannot.
inline bool BindMount(const std::string& source, const std::string& target) {
  return mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

}  // namespace qiv::test
