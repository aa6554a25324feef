#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qiv {

// The machine-wide store of uninstall entries: a system folder that only root
// may write, one profile file per entry, named after the entry. It is part of
// the system and never created here.
std::string MachineStoreFolder();

using EntryValues = std::vector<std::pair<std::string, std::string>>;

// Creates entry name in store holding values in its section of the same name.
// An entry that already exists is left as it is. Returns true only when the
// entry was created now; false when it existed or the store cannot be written.
bool CreateMachineEntry(const std::string& store, const std::string& name, const EntryValues& values);

// Deletes entry name from store. True when it was there and is gone.
bool DeleteMachineEntry(const std::string& store, const std::string& name);

// The file of entry name in store.
std::string MachineEntryPath(const std::string& store, const std::string& name);

}  // namespace qiv
