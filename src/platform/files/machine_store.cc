#include "platform/files/machine_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files/file_io.h"

#ifndef QIV_MACHINE_STORE
#define QIV_MACHINE_STORE "/var/lib/qiv/uninstall"
#endif

namespace qiv {

std::string MachineStoreFolder() {
  // Only the test wrapper sets this, so that tests running as root never
  // write into the real system folder.
  if (const char* store = std::getenv("QIV_MACHINE_STORE"); store && store[0] == '/') return store;
  return QIV_MACHINE_STORE;
}

std::string MachineEntryPath(const std::string& store, const std::string& name) { return store + "/" + name + ".ini"; }

bool CreateMachineEntryFile(const std::string& store, const std::string& name, const std::string& text) {
  const std::string entry = MachineEntryPath(store, name);
  // Made once; on every later start there is nothing to write.
  struct stat st;
  if (lstat(entry.c_str(), &st) == 0) return false;
  // Filled under a temporary name and then linked into place: the link fails
  // when the entry has come meanwhile, and nobody ever sees it half written.
  AtomicReplace file(entry);
  return file.Write(text) && file.CommitNew(0644);
}

bool DeleteMachineEntry(const std::string& store, const std::string& name) {
  return unlink(MachineEntryPath(store, name).c_str()) == 0;
}

}  // namespace qiv
