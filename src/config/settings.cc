/*
 * Forwards each settings read or write to the profile file functions, so each call opens the file
 * afresh.
 */
#include "config/settings.h"

#include <cstdlib>

#include "config/profile_file.h"

namespace qiv {

std::string Settings::Read(std::string_view section, std::string_view key, std::string_view fallback) const {
  return ReadProfileString(file_, section, key, fallback);
}

bool Settings::Write(std::string_view section, std::string_view key, std::string_view value) const {
  return WriteProfileString(file_, section, key, value);
}

long Settings::ReadNumber(std::string_view section, std::string_view key, std::string_view fallback) const {
  // The fallback is parsed too: a missing key with fallback "5" gives 5, and a stored "12abc"
  // gives 12.
  return std::strtol(Read(section, key, fallback).c_str(), nullptr, 10);
}

}  // namespace qiv
