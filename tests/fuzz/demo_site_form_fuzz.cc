// The demo site's form and cookie parsing: what parses is well-formed, agrees
// with GLib on UTF-8, and comes back the same when written out again.
#include "fuzz_check.h"
#include "web_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = qiv::fuzz::AsText(data, size);
  // The validator is checked against GLib's own judgement, with each NUL-free stretch judged on
  // its own, so that an embedded NUL byte does not end the comparison early.
  FUZZ_CHECK(demo_site::IsWellFormedUtf8(text) == qiv::fuzz::GlibSaysUtf8(text));

  if (const auto fields = demo_site::ParseFormText(text)) {
    std::string written;
    for (const auto& [name, value] : *fields) {
      FUZZ_CHECK(!name.empty() && demo_site::IsWellFormedUtf8(name) && demo_site::IsWellFormedUtf8(value));
      if (!written.empty()) written += '&';
      // Each name and value is written back percent-encoded and joined with '=' and '&', so that
      // text must parse again to exactly the same fields.
      written += demo_site::PercentEncode(name) + "=" + demo_site::PercentEncode(value);
    }
    FUZZ_CHECK(demo_site::ParseFormText(written) == fields);
  }
  for (const bool form : {false, true}) {
    // Both decode modes run on the same text; the form flag is passed again to the re-decode so
    // both sides use one mode.
    if (const auto decoded = demo_site::PercentDecode(text, form)) {
      FUZZ_CHECK(qiv::fuzz::GlibSaysUtf8(*decoded));
      FUZZ_CHECK(demo_site::PercentDecode(demo_site::PercentEncode(*decoded), form) == decoded);
    }
  }

  const demo_site::FieldMap cookies = demo_site::ParseCookieHeader(text);
  std::string header;
  for (const auto& [name, value] : cookies) {
    // A parsed cookie has no ';' anywhere and no '=' in its name, so joining pairs with "; " gives
    // a header that must parse back to the same map.
    FUZZ_CHECK(!name.empty() && name.find_first_of(";=") == std::string::npos && value.find(';') == std::string::npos);
    if (!header.empty()) header += "; ";
    header += name + "=" + value;
  }
  FUZZ_CHECK(demo_site::ParseCookieHeader(header) == cookies);
  return 0;
}
