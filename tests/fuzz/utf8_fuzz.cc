// The UTF-8 helpers against GLib's validator.
#include "config/utf8.h"
#include "fuzz_check.h"

// Checks the UTF-8 helpers against GLib's validator: repaired text must validate, and must equal
// the input exactly when GLib accepts the input. The input is then walked sequence by sequence to
// count characters, and cuts at half and at the full count are checked as prefixes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = qiv::fuzz::AsText(data, size);
  const std::string valid = qiv::ToValidUtf8(bytes);
  FUZZ_CHECK(qiv::fuzz::GlibSaysUtf8(valid));
  FUZZ_CHECK((valid == bytes) == qiv::fuzz::GlibSaysUtf8(bytes));

  std::size_t characters = 0;
  for (std::size_t pos = 0; pos < bytes.size(); ++characters) {
    const std::size_t length = qiv::Utf8SequenceLength(bytes, pos);
    FUZZ_CHECK(length >= 1 && length <= 4 && pos + length <= bytes.size());
    pos += length;
  }
  // Halving rounds down: 5 characters cut at 2, 1 character cuts at 0.
  const std::string_view cut = qiv::CutUtf8(bytes, characters / 2);
  FUZZ_CHECK(bytes.starts_with(cut));
  if (valid == bytes) FUZZ_CHECK(qiv::fuzz::GlibSaysUtf8(cut));
  FUZZ_CHECK(qiv::CutUtf8(bytes, characters) == bytes);
  return 0;
}
