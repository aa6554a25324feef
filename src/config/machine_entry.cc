/*
 * Builds a new machine-wide entry's profile text in memory, then creates its file in a single
 * call.
 */
#include "config/machine_entry.h"

#include "config/profile_file.h"
#include "platform/files/machine_store.h"

namespace qiv {

bool CreateMachineEntry(const std::string& store, const std::string& name, const EntryValues& values) {
  std::string text;
  for (const auto& [key, value] : values) {
    auto next = SetProfileValue(text, name, key, value);
    // A refused value ends here, before anything in the store is touched.
    if (!next) return false;
    text = std::move(*next);
  }
  return CreateMachineEntryFile(store, name, text);
}

}  // namespace qiv
