#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qiv::test {

// A folder of the running test's own, made inside the temporary root that
// tests/support/run-isolated.sh gives each test program and removes after it.
inline std::filesystem::path TestFolder() {
  const char* root = std::getenv("QIV_TEST_ROOT");
  if (!root) {
    ADD_FAILURE() << "run through tests/support/run-isolated.sh";
    root = "/nonexistent";
  }
  const std::filesystem::path folder =
      std::filesystem::path(root) / testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace qiv::test
