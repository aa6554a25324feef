#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace demo_site {

// Where the offered build and its signature are served.
inline constexpr std::string_view kOfferPath = "/update/vaelor-launcher";
inline constexpr std::string_view kOfferSignaturePath = "/update/vaelor-launcher.minisig";

// A launcher build the demo site offers to every other version.
struct UpdateOffer {
  std::string path;
  std::string version;  // the build's own version text
  std::uint64_t size = 0;
  std::string signature;  // the text of its detached minisign signature
  // Bytes per second the build is sent at; 0 for as fast as it goes.
  std::uint64_t bytes_per_second = 0;
};

// Reads the build at path and its signature at path + ".minisig"; a missing
// signature is made with the demo operator's key and saved there. Nothing,
// with a reason in *error, when the build cannot be read or signed.
std::optional<UpdateOffer> LoadUpdateOffer(const std::string& path, std::string* error);

// A minisign signature (prehashed) of the file at path, made with the demo
// operator's secret key; "" when it cannot be made.
std::string SignWithDemoKey(const std::string& path);

}  // namespace demo_site
