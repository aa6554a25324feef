/*
 * Builds the update offer the demo site serves. LoadUpdateOffer accepts only a regular file,
 * records its size and version text, and takes its detached signature from the .minisig file
 * beside it. When that file cannot be opened, SignWithDemoKey makes a prehashed minisign signature
 * with the embedded demo secret key, which DecodeDemoKey unpacks. The new signature is then
 * written beside the build for later loads.
 */
#include "update_offer.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "demo_update_key.h"
#include "platform/files/file_version.h"
#include "update/minisign.h"

namespace demo_site {
namespace {

std::string Base64(const unsigned char* bytes, std::size_t size) {
  std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
  // sodium_base64_ENCODED_LEN counts the terminating NUL, so trimming at strlen drops it: the
  // 74-byte signature block gives a 101-byte buffer and 100 characters of text.
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The demo key is stored unencrypted: algorithm, KDF and checksum names, the
// KDF's salt and limits, then the key id, the secret key and a checksum.
struct DemoSecretKey {
  unsigned char key_id[8];
  unsigned char secret[crypto_sign_SECRETKEYBYTES];
};

std::optional<DemoSecretKey> DecodeDemoKey() {
  std::string_view text = kDemoUpdateSecretKey;
  const auto line_end = text.find('\n');
  if (line_end == std::string_view::npos) return std::nullopt;
  // The key's base64 is on the second line, after the comment line, and anything after that line
  // is ignored.
  std::string_view line = text.substr(line_end + 1);
  line = line.substr(0, line.find('\n'));
  unsigned char packed[158];
  std::size_t length = 0;
  // The decoded block must be exactly 158 bytes and start with the expected algorithm names, so a
  // short, long or differently named key is refused.
  if (sodium_base642bin(packed, sizeof packed, line.data(), line.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != sizeof packed || std::memcmp(packed, "Ed\0\0B2", 6) != 0) {
    return std::nullopt;
  }
  DemoSecretKey key;
  // Offsets follow the layout above: six bytes of names, a 32-byte salt and two 8-byte limits put
  // the key id at 54, and the 64-byte secret follows at 62.
  std::memcpy(key.key_id, packed + 54, sizeof key.key_id);
  std::memcpy(key.secret, packed + 62, sizeof key.secret);
  return key;
}

}  // namespace

std::string SignWithDemoKey(const std::string& path) {
  // sodium_init must succeed before any other libsodium call; its failure, an undecodable key or
  // an unreadable file all give the empty string callers treat as unsignable.
  if (sodium_init() < 0) return {};
  const auto key = DecodeDemoKey();
  const auto digest = qiv::FileBlake2b512(path);
  if (!key || !digest) return {};

  // Signature block: two algorithm bytes, the 8-byte key id, then the Ed25519 signature of the
  // file's BLAKE2b-512 digest rather than of the file itself.
  unsigned char packed[2 + 8 + crypto_sign_BYTES];
  std::memcpy(packed, "ED", 2);
  std::memcpy(packed + 2, key->key_id, 8);
  crypto_sign_detached(packed + 10, nullptr, digest->data(), digest->size(), key->secret);

  // With no '/' in path, rfind gives npos, and npos + 1 wraps to 0, so the whole path becomes the
  // name.
  const std::string name = path.substr(path.rfind('/') + 1);
  const std::string trusted =
      "timestamp:" + std::to_string(static_cast<long long>(std::time(nullptr))) + "\tfile:" + name + "\thashed";
  // The global signature covers the file signature followed by the trusted comment, so altering
  // the timestamp or file name breaks it.
  std::string global_input(reinterpret_cast<const char*>(packed + 10), crypto_sign_BYTES);
  global_input += trusted;
  unsigned char global[crypto_sign_BYTES];
  crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(global_input.data()),
                       global_input.size(), key->secret);

  return "untrusted comment: signature from the demo operator key\n" + Base64(packed, sizeof packed) +
         "\ntrusted comment: " + trusted + "\n" + Base64(global, sizeof global) + "\n";
}

std::optional<UpdateOffer> LoadUpdateOffer(const std::string& path, std::string* error) {
  struct stat st;
  // A failed stat, or a directory or device, fills *error instead of offering the path.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = "not a readable file: " + path;
    return std::nullopt;
  }
  UpdateOffer offer;
  offer.path = path;
  offer.size = static_cast<std::uint64_t>(st.st_size);
  offer.version = qiv::GetFileVersionText(path);

  const std::string signature_path = path + ".minisig";
  std::ifstream saved(signature_path, std::ios::binary);
  // A .minisig that opens is served as it stands; only when none opens is a new signature made.
  if (saved) {
    std::ostringstream text;
    text << saved.rdbuf();
    offer.signature = text.str();
  } else {
    offer.signature = SignWithDemoKey(path);
    if (offer.signature.empty()) {
      *error = "cannot sign " + path + " with the demo key";
      return std::nullopt;
    }
    // Saving it makes later loads reuse this signature, so its timestamp stays the same across
    // restarts.
    std::ofstream(signature_path, std::ios::binary) << offer.signature;
  }
  return offer;
}

}  // namespace demo_site
