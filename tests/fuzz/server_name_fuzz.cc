// Server names from game addresses, and the percent-decoding under them.
#include "config/utf8.h"
#include "frame/server_name.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = qiv::fuzz::AsText(data, size);
  FUZZ_CHECK(qiv::fuzz::GlibSaysUtf8(qiv::ExtractServerName(bytes)));
  const std::string decoded = qiv::PercentDecode(bytes);
  if (decoded.find("svname") == std::string::npos) FUZZ_CHECK(qiv::ExtractServerName(bytes).empty());
  FUZZ_CHECK(decoded.size() <= bytes.size());
  if (bytes.find('%') == std::string_view::npos) FUZZ_CHECK(decoded == bytes);

  // Every byte escaped comes back as it was, whatever it is.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string escaped;
  for (unsigned char c : bytes) {
    escaped += '%';
    escaped += kHex[c >> 4];
    escaped += kHex[c & 15];
  }
  FUZZ_CHECK(qiv::PercentDecode(escaped) == bytes);

  // An escaped name comes out whole, up to its first "/".
  const std::string name = qiv::ExtractServerName("http://h/play_gamecode/?svname=" + escaped);
  const std::string whole = qiv::ToValidUtf8(bytes);
  FUZZ_CHECK(name == whole.substr(0, whole.find('/')));
  return 0;
}
