// The version server's reply: short or negative replies never offer a build,
// an address always does.
#include "fuzz_check.h"
#include "update/update_module.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply = qiv::fuzz::AsText(data, size);
  const bool offers = qiv::ReplyOffersUpdate(reply);
  if (reply.size() <= 5) FUZZ_CHECK(!offers);

  // A negative number, as the C library reads one: blanks, "-", digits not all 0.
  std::size_t at = reply.find_first_not_of(" \t\n\v\f\r");
  if (at != std::string_view::npos && reply[at] == '-') {
    const auto digits = reply.substr(at + 1);
    const auto end = digits.find_first_not_of("0123456789");
    const auto number = digits.substr(0, end);
    if (number.find_first_not_of('0') != std::string_view::npos) FUZZ_CHECK(!offers);
  }

  const std::string address = "http://h/" + std::string(reply);
  FUZZ_CHECK(qiv::ReplyOffersUpdate(address));
  return 0;
}
