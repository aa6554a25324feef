#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/install.h"
#include "platform/files/machine_store.h"
#include "support/places.h"

namespace qiv::test {

// An installation's places in a folder of the test's own: a desktop, a menu
// folder, a machine-wide store and a downloads folder for the running build,
// and the paths the installation is expected to create there.
class InstallPlacesTest : public testing::Test {
 protected:
  // Makes the folders below base/<prefix>-<test name>. The running build is
  // downloads/qiv_jorv; the test puts it there.
  void MakePlaces(const std::filesystem::path& base, const std::string& prefix) {
    root_ = base / (prefix + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "desktop");
    std::filesystem::create_directories(root_ / "store");
    std::filesystem::create_directories(root_ / "downloads");
    places_ = PlacesUnder(root_);
    std::filesystem::create_directories(places_.programs);
  }
  void TearDown() override {
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  std::filesystem::path Data() const { return root_ / "data/qiv/jorv"; }
  std::filesystem::path Installed() const { return Data() / "qiv_jorv"; }
  std::string Settings() const { return (Data() / "res//systemset.ini").string(); }
  std::filesystem::path Group() const { return root_ / "data/applications/qiv/Vaelor"; }
  std::filesystem::path DesktopEntry() const { return root_ / "desktop/qiv《Vaelor》.desktop"; }
  std::filesystem::path GameEntry() const { return Group() / "Vaelor.desktop"; }
  std::filesystem::path UninstallEntry() const { return Group() / "卸载-Vaelor.desktop"; }
  std::filesystem::path MachineEntry() const { return MachineEntryPath(places_.machine_store, kUninstallEntryName); }

  std::filesystem::path root_;
  Places places_;
};

}  // namespace qiv::test
