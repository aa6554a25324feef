#pragma once

#include <filesystem>
#include <string>

#include "config/places.h"
#include "platform/files/folders.h"

namespace qiv::test {

// The places of the test's own home, as the launcher makes them at its start
// (run-isolated.sh points the XDG folders into a fresh temporary home).
inline Places HomePlaces() { return MakePlaces(CurrentPlaceRoots()); }

// The places below root: data, cache and configuration homes, a desktop, a
// menu folder and a machine-wide store there, and the running build
// root/downloads/qiv_jorv. Nothing is created.
inline Places PlacesUnder(const std::filesystem::path& root) {
  PlaceRoots roots;
  roots.data_home = (root / "data").string();
  roots.cache_home = (root / "cache").string();
  roots.config_home = (root / "config").string();
  roots.desktop = (root / "desktop").string();
  roots.programs = (root / "data/applications").string();
  roots.machine_store = (root / "store").string();
  roots.running_executable = (root / "downloads/qiv_jorv").string();
  return MakePlaces(roots);
}

}  // namespace qiv::test
