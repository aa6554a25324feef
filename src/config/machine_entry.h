#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qiv {

using EntryValues = std::vector<std::pair<std::string, std::string>>;

// Creates entry name in the machine-wide store: a profile file holding values
// in its section of the same name. An entry that already exists is left as it
// is. Returns true only when the entry was created now; false when it existed,
// a value does not fit the profile format or the store cannot be written.
bool CreateMachineEntry(const std::string& store, const std::string& name, const EntryValues& values);

}  // namespace qiv
