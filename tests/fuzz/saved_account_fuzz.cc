// The saved account's Base64: any stored text decodes to bounded, valid UTF-8,
// and what GLib encodes comes back unchanged.
#include <glib.h>

#include "config/utf8.h"
#include "fuzz_check.h"
#include "login/login_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = qiv::fuzz::AsText(data, size);
  const std::string decoded = qiv::DecodeSavedText(bytes);
  FUZZ_CHECK(qiv::fuzz::GlibSaysUtf8(decoded));
  // Each byte that is not UTF-8 may grow to three.
  FUZZ_CHECK(decoded.size() <= 3 * qiv::kMaxSavedTextBytes);

  if (bytes.size() <= qiv::kMaxSavedTextBytes) {
    gchar* encoded = g_base64_encode(data, size);
    FUZZ_CHECK(qiv::DecodeSavedText(encoded) == qiv::ToValidUtf8(bytes));
    g_free(encoded);
  }
  return 0;
}
