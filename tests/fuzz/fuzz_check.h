// What every fuzz target shares: a property check that stops the run with the
// reason, and a private folder for targets that work on files.
#pragma once

#include <glib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

// A broken property is a finding, like a crash: libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                 \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "property broken at %s:%d: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (0)

namespace qiv::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Splits the input at its first NUL bytes into count parts; missing parts
// are empty, so every input gives a case.
template <std::size_t count>
std::array<std::string_view, count> SplitAtNul(std::string_view text) {
  std::array<std::string_view, count> parts{};
  for (std::size_t i = 0; i < count; ++i) {
    const auto nul = i + 1 < count ? text.find('\0') : std::string_view::npos;
    parts[i] = text.substr(0, nul);
    if (nul == std::string_view::npos) break;
    text.remove_prefix(nul + 1);
  }
  return parts;
}

// GLib's own judgement of UTF-8. It stops at a NUL byte, which UTF-8 allows,
// so each NUL-free stretch is asked on its own.
inline bool GlibSaysUtf8(std::string_view text) {
  while (!text.empty()) {
    const auto nul = text.find('\0');
    const auto part = text.substr(0, nul);
    if (!g_utf8_validate(part.data(), static_cast<gssize>(part.size()), nullptr)) return false;
    if (nul == std::string_view::npos) break;
    text.remove_prefix(nul + 1);
  }
  return true;
}

// A folder of this process's own, made once and removed at exit, for targets
// that write files. Never freed, so that it outlives the exit handler.
inline const std::string& ScratchFolder() {
  static const std::string* const folder = [] {
    auto* path = new std::string(std::string(g_get_tmp_dir()) + "/qiv-fuzz-XXXXXX");
    FUZZ_CHECK(g_mkdtemp(path->data()) != nullptr);
    std::atexit([] { std::filesystem::remove_all(ScratchFolder()); });
    return path;
  }();
  return *folder;
}

}  // namespace qiv::fuzz
