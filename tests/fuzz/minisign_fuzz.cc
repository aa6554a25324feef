// The minisign public-key line and signature file: whatever parses, written
// out again in minisign's own form, parses to the same values.
#include <sodium.h>

#include "fuzz_check.h"
#include "update/minisign.h"

namespace {

// Standard Base64 with padding, through libsodium's original variant; the size from
// sodium_base64_ENCODED_LEN leaves room for a terminating byte.
std::string Base64(const std::uint8_t* bytes, std::size_t size) {
  std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

void CheckPublicKey(std::string_view line) {
  const auto key = qiv::ParseMinisignPublicKey(line);
  if (!key) return;
  // The 42 packed bytes are the two-byte "Ed" tag, the key id from offset 2 and the key from
  // offset 10, so the id fills 8 bytes and the key 32.
  std::uint8_t packed[42] = {'E', 'd'};
  std::copy(key->key_id.begin(), key->key_id.end(), packed + 2);
  std::copy(key->key.begin(), key->key.end(), packed + 10);
  const auto again = qiv::ParseMinisignPublicKey(Base64(packed, sizeof packed));
  FUZZ_CHECK(again && again->key_id == key->key_id && again->key == key->key);
}

void CheckSignature(std::string_view text) {
  const auto signature = qiv::ParseMinisignSignature(text);
  if (!signature) return;
  // The trusted comment is written back on one line, so a newline inside it could never
  // round-trip.
  FUZZ_CHECK(signature->trusted_comment.find('\n') == std::string::npos);
  // A comment ending in CR cannot be written back with LF line ends.
  if (signature->trusted_comment.ends_with('\r')) return;
  // The 74 packed bytes are the two-byte algorithm, the 8-byte key id from offset 2 and the
  // 64-byte signature from offset 10.
  std::uint8_t packed[74];
  std::copy(signature->algorithm.begin(), signature->algorithm.end(), packed);
  std::copy(signature->key_id.begin(), signature->key_id.end(), packed + 2);
  std::copy(signature->signature.begin(), signature->signature.end(), packed + 10);
  // The untrusted comment is left empty, and the global signature gets its own Base64 line after
  // the trusted comment.
  const std::string written = "untrusted comment: \n" + Base64(packed, sizeof packed) +
                              "\ntrusted comment: " + signature->trusted_comment + "\n" +
                              Base64(signature->global_signature.data(), signature->global_signature.size()) + "\n";
  const auto again = qiv::ParseMinisignSignature(written);
  // The rewrite may fail to parse only when it is longer than the input plus one byte; a rewrite
  // no longer than that must parse.
  FUZZ_CHECK(again || written.size() > text.size() + 1);
  if (!again) return;
  FUZZ_CHECK(again->algorithm == signature->algorithm && again->key_id == signature->key_id &&
             again->signature == signature->signature && again->trusted_comment == signature->trusted_comment &&
             again->global_signature == signature->global_signature);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = qiv::fuzz::AsText(data, size);
  // Every input is tried both as a public-key line and as a whole signature file.
  CheckPublicKey(text);
  CheckSignature(text);
  return 0;
}
