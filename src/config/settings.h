#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace qiv {

// The settings file at one path. One key per call; the file is read or
// written anew each time. A missing file, section or key reads as fallback.
class Settings {
 public:
  explicit Settings(std::string file) : file_(std::move(file)) {}

  std::string Read(std::string_view section, std::string_view key, std::string_view fallback) const;
  bool Write(std::string_view section, std::string_view key, std::string_view value) const;
  // A value read as a decimal number the way the C library converts text:
  // leading digits only, 0 for text that is not a number.
  long ReadNumber(std::string_view section, std::string_view key, std::string_view fallback) const;

  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

}  // namespace qiv
