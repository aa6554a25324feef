#include "config/machine_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files/machine_store.h"
#include "support/files.h"
#include "support/test_folder.h"

namespace qiv {
namespace {

namespace fs = std::filesystem;

TEST(MachineEntryTest, HoldsTheValuesInTheEntrysOwnSection) {
  const std::string store = test::TestFolder().string();
  EXPECT_TRUE(CreateMachineEntry(store, "qivVaelor", {{"Path", "/a"}, {"DisplayName", "Vaelor"}}));
  EXPECT_FALSE(CreateMachineEntry(store, "qivVaelor", {{"Path", "/b"}}));
  EXPECT_EQ(test::ReadFileBytes(MachineEntryPath(store, "qivVaelor")),
            "[qivVaelor]\r\nPath=/a\r\nDisplayName=Vaelor\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(store), fs::directory_iterator()), 1);
}

// A value the profile format cannot hold (a folder name with a line break)
// leaves no entry, rather than one with its values cut short.
TEST(MachineEntryTest, AValueThatDoesNotFitLeavesNoEntry) {
  const std::string store = test::TestFolder().string();
  EXPECT_FALSE(CreateMachineEntry(store, "qivVaelor", {{"DisplayName", "Vaelor"}, {"Path", "/home/p/a\nb"}}));
  EXPECT_TRUE(fs::is_empty(store));
}

}  // namespace
}  // namespace qiv
