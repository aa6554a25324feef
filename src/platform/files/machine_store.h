#pragma once

#include <string>

namespace qiv {

// The machine-wide store of uninstall entries: a system folder that only root
// may write, one file per entry, named after the entry. It is part of the
// system and never created here.
std::string MachineStoreFolder();

// Creates entry name in store holding text, written under a name nobody looks
// for and then linked into place. An entry that already exists is left as it
// is. Returns true only when the entry was created now; false when it existed
// or the store cannot be written.
bool CreateMachineEntryFile(const std::string& store, const std::string& name, const std::string& text);

// Deletes entry name from store. True when it was there and is gone.
bool DeleteMachineEntry(const std::string& store, const std::string& name);

// The file of entry name in store.
std::string MachineEntryPath(const std::string& store, const std::string& name);

}  // namespace qiv
