#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qiv {

// A minisign public key: its 8-byte id and the Ed25519 key.
struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// The key of a public key's base64 line ("RW..."), or nothing when the line
// is not one.
std::optional<MinisignPublicKey> ParseMinisignPublicKey(std::string_view base64_line);

// A detached signature file's four lines, decoded.
struct MinisignSignature {
  std::array<std::uint8_t, 2> algorithm{};  // "ED" prehashed, "Ed" legacy
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// The signature in a signature file's text, or nothing when the text is not
// one (also when it is longer than a signature file ever is).
std::optional<MinisignSignature> ParseMinisignSignature(std::string_view text);

// The BLAKE2b-512 digest of a file's bytes, read as a stream; nothing when the
// file cannot be read. Prehashed minisign signatures sign this digest.
std::optional<std::array<std::uint8_t, 64>> FileBlake2b512(const std::string& path);

// Checks the file at path against the text of a detached minisign signature
// made with key: the prehashed ("ED") or the legacy ("Ed") form, and the
// trusted comment's global signature. "" when all of it holds; otherwise a
// short reason for the log.
std::string VerifyMinisignSignature(const std::string& path, std::string_view signature_text,
                                    const MinisignPublicKey& key);

}  // namespace qiv
