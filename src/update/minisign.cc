/*
 * Checks a downloaded file against a detached minisign signature with libsodium. The signature
 * text is split into lines and decoded into an algorithm tag, key id, Ed25519 signature, trusted
 * comment and global signature, and a public key line into key id and key. Verification requires
 * matching key ids, then checks either the file's BLAKE2b-512 digest ("ED") or its whole bytes
 * ("Ed"), then the global signature over signature plus trusted comment. Every entry point first
 * initializes libsodium once through SodiumReady.
 */
#include "update/minisign.h"

#include <sodium.h>

#include <cstring>
#include <vector>

#include "platform/files/file_io.h"

namespace qiv {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// A signature file is four short lines; anything longer is not one.
constexpr std::size_t kMaxSignatureText = 4096;

bool SodiumReady() {
  // The static is initialized once, so sodium_init runs on the first call only and its outcome,
  // including a failure, is kept for every later call.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Decodes standard base64 that must yield exactly size bytes.
bool DecodeExactly(std::string_view text, std::uint8_t* out, std::size_t size) {
  std::size_t length = 0;
  // The decode fails when the text would yield more than size bytes, and the length check rejects
  // fewer, so 73 or 75 bytes for a 74-byte buffer both fail.
  return sodium_base642bin(out, size, text.data(), text.size(), nullptr, &length, nullptr,
                           sodium_base64_VARIANT_ORIGINAL) == 0 &&
         length == size;
}

// Splits text into lines at LF, dropping a CR before it.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    // A last line without LF is still kept; "a\nb\n" gives two lines, not a trailing empty third.
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The legacy form signs the file's bytes themselves.
bool VerifyWholeFile(const std::string& path, const MinisignSignature& file, const MinisignPublicKey& key) {
  bool ok = false;
  MapWholeFile(path, [&](const unsigned char* bytes, std::size_t size) {
    // ok starts false and is set only inside the callback, so a file whose bytes are never handed
    // over counts as not verified.
    ok = crypto_sign_verify_detached(file.signature.data(), bytes, size, key.key.data()) == 0;
  });
  return ok;
}

}  // namespace

std::optional<MinisignSignature> ParseMinisignSignature(std::string_view text) {
  if (text.size() > kMaxSignatureText || !SodiumReady()) return std::nullopt;
  const auto lines = Lines(text);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) {
    return std::nullopt;
  }
  // Only empty lines may follow the four, such as a blank line at the end.
  for (std::size_t i = 4; i < lines.size(); ++i) {
    if (!lines[i].empty()) return std::nullopt;
  }
  MinisignSignature file;
  // 74 bytes: 2 algorithm, 8 key id, 64 signature, copied out below at offsets 0, 2 and 10.
  std::uint8_t packed[2 + 8 + 64];
  if (!DecodeExactly(lines[1], packed, sizeof packed)) return std::nullopt;
  std::memcpy(file.algorithm.data(), packed, 2);
  std::memcpy(file.key_id.data(), packed + 2, 8);
  std::memcpy(file.signature.data(), packed + 10, 64);
  file.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  if (!DecodeExactly(lines[3], file.global_signature.data(), file.global_signature.size())) return std::nullopt;
  return file;
}

std::optional<MinisignPublicKey> ParseMinisignPublicKey(std::string_view base64_line) {
  std::uint8_t packed[2 + 8 + 32];
  if (!SodiumReady() || !DecodeExactly(base64_line, packed, sizeof packed)) return std::nullopt;
  // Only an "Ed" key is accepted; it is 42 bytes: tag, 8-byte id, 32-byte key.
  if (packed[0] != 'E' || packed[1] != 'd') return std::nullopt;
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), packed + 2, 8);
  std::memcpy(key.key.data(), packed + 10, 32);
  return key;
}

std::optional<std::array<std::uint8_t, 64>> FileBlake2b512(const std::string& path) {
  if (!SodiumReady()) return std::nullopt;
  crypto_generichash_blake2b_state state;
  // No key and a 64-byte output: the plain BLAKE2b-512 digest that prehashed signatures sign.
  crypto_generichash_blake2b_init(&state, nullptr, 0, 64);
  const bool read = ReadFileBlocks(path, [&state](std::string_view block) {
    crypto_generichash_blake2b_update(&state, reinterpret_cast<const unsigned char*>(block.data()), block.size());
    return true;
  });
  // A read failure part way discards the partial digest.
  if (!read) return std::nullopt;
  std::array<std::uint8_t, 64> digest;
  crypto_generichash_blake2b_final(&state, digest.data(), digest.size());
  return digest;
}

std::string VerifyMinisignSignature(const std::string& path, std::string_view signature_text,
                                    const MinisignPublicKey& key) {
  if (!SodiumReady()) return "no cryptography library";
  const auto file = ParseMinisignSignature(signature_text);
  if (!file) return "malformed signature";
  if (file->key_id != key.key_id) return "signed with another key";

  const bool prehashed = file->algorithm[0] == 'E' && file->algorithm[1] == 'D';
  const bool legacy = file->algorithm[0] == 'E' && file->algorithm[1] == 'd';
  if (!prehashed && !legacy) return "unknown signature algorithm";
  if (prehashed) {
    const auto digest = FileBlake2b512(path);
    if (!digest) return "file unreadable";
    if (crypto_sign_verify_detached(file->signature.data(), digest->data(), digest->size(), key.key.data()) != 0) {
      return "signature does not match";
    }
  } else if (!VerifyWholeFile(path, *file, key)) {
    return "signature does not match";
  }

  // The trusted comment is signed together with the signature itself.
  std::string global(reinterpret_cast<const char*>(file->signature.data()), file->signature.size());
  global.append(file->trusted_comment);
  if (crypto_sign_verify_detached(file->global_signature.data(), reinterpret_cast<const unsigned char*>(global.data()),
                                  global.size(), key.key.data()) != 0) {
    return "trusted comment does not match";
  }
  // An empty reason means every check passed.
  return {};
}

}  // namespace qiv
