#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <glib.h>

namespace qiv::test {

// A whole file's bytes; empty when it cannot be read.
inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The update log's messages, one per line, without their time stamps.
inline std::vector<std::string> UpdateLogMessages(const std::filesystem::path& path) {
  const std::string bytes = ReadFileBytes(path);
  std::vector<std::string> messages;
  gchar* text =
      g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", "UTF-16LE", nullptr, nullptr, nullptr);
  if (!text) return messages;
  std::istringstream lines(text);
  g_free(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto tag = line.find("UpdateModule\t");
    messages.push_back(tag == std::string::npos ? line : line.substr(tag + 13));
  }
  return messages;
}

}  // namespace qiv::test
