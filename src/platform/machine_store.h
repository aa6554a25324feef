#pragma once

#include <functional>
#include <string>

namespace qiv {

// The machine-wide store of uninstall entries: a system folder that only root
// may write, one file per entry, named after the entry. It is part of the
// system and never created here.
std::string MachineStoreFolder();

// Writes an entry's contents into the file at path; false when it could not.
using EntryFiller = std::function<bool(const std::string& path)>;

// Creates entry name in store, its file written by fill under a name nobody
// looks for, then linked into place. An entry that already exists is left as
// it is. Returns true only when the entry was created now; false when it
// existed, fill failed or the store cannot be written.
bool CreateMachineEntryFile(const std::string& store, const std::string& name, const EntryFiller& fill);

// Deletes entry name from store. True when it was there and is gone.
bool DeleteMachineEntry(const std::string& store, const std::string& name);

// The file of entry name in store.
std::string MachineEntryPath(const std::string& store, const std::string& name);

}  // namespace qiv
