#include "config/machine_entry.h"

#include "config/profile_file.h"
#include "platform/machine_store.h"

namespace qiv {

bool CreateMachineEntry(const std::string& store, const std::string& name, const EntryValues& values) {
  return CreateMachineEntryFile(store, name, [&](const std::string& path) {
    for (const auto& [key, value] : values) {
      if (!WriteProfileString(path, name, key, value)) return false;
    }
    return true;
  });
}

}  // namespace qiv
