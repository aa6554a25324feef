/*
 * Stateless helpers for the sign-in form: they build its page address, test navigations for the
 * play signal, read and decode the saved account, and map a key press to a FormKey by searching a
 * fixed table in order.
 */
#include "login/login_rules.h"

#include <array>

#include "config/settings.h"
#include "config/utf8.h"

namespace qiv {
namespace {

// Matched as a plain, case-sensitive substring anywhere in the address, query included.
constexpr std::string_view kPlaySignal = "play_gamecode";

// Value of a Base64 character, or -1 for one outside the alphabet.
int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// X keysyms of the keys with a rule of their own.
constexpr std::uint32_t kKeyTab = 0xff09;
constexpr std::uint32_t kKeyLeftTab = 0xfe20;  // Shift+Tab
constexpr std::uint32_t kKeyReturn = 0xff0d;
constexpr std::uint32_t kKeyKeypadEnter = 0xff8d;
constexpr std::uint32_t kKeyEscape = 0xff1b;
constexpr std::uint32_t kKeySpace = 0x0020;
constexpr std::uint32_t kKeyKeypadSpace = 0xff80;
constexpr std::uint32_t kKeyF5 = 0xffc2;

// A rule with needs_control matches only while Control is held; one without it matches either way,
// so Ctrl+Enter is still kToFocus.
struct KeyRule {
  std::uint32_t keyval;
  bool needs_control;
  FormKey action;
};

// Enter submits the page's form; Tab and the editing shortcuts belong to the
// page; Space and Escape are dropped; F5 loads the sign-in page again.
constexpr std::array kKeyRules{
    KeyRule{kKeyReturn, false, FormKey::kToFocus}, KeyRule{kKeyKeypadEnter, false, FormKey::kToFocus},
    KeyRule{kKeyTab, false, FormKey::kToPage},     KeyRule{kKeyLeftTab, false, FormKey::kToPage},
    KeyRule{'a', true, FormKey::kToPage},          KeyRule{'A', true, FormKey::kToPage},
    KeyRule{'c', true, FormKey::kToPage},          KeyRule{'C', true, FormKey::kToPage},
    KeyRule{'v', true, FormKey::kToPage},          KeyRule{'V', true, FormKey::kToPage},
    KeyRule{'x', true, FormKey::kToPage},          KeyRule{'X', true, FormKey::kToPage},
    KeyRule{kKeySpace, false, FormKey::kSwallow},  KeyRule{kKeyKeypadSpace, false, FormKey::kSwallow},
    KeyRule{kKeyEscape, false, FormKey::kSwallow}, KeyRule{kKeyF5, false, FormKey::kReload},
};

}  // namespace

// The name is appended as given: entry page E and name N give E&filename=N.
std::string LoginPageAddress(std::string_view entry_page, std::string_view executable_name) {
  std::string address(entry_page);
  address += "&filename=";
  address += executable_name;
  return address;
}

bool HasPlaySignal(std::string_view url) { return url.find(kPlaySignal) != std::string_view::npos; }

bool IsPlayAddress(std::string_view url) {
  // The browser spells schemes in lower case; anything else is not its address.
  return (url.starts_with("http://") || url.starts_with("https://")) && HasPlaySignal(url);
}

std::string DecodeSavedText(std::string_view stored) {
  std::string bytes;
  unsigned bits = 0;
  int bit_count = 0;
  // Each character adds six bits; whenever eight are pending, the top eight become a byte. For
  // QQ==, Q is 16: after the second Q the bits are 1040 with twelve pending, so 1040 >> 4 gives
  // 65, an A, and the four left over are dropped.
  for (unsigned char c : stored) {
    const int value = Base64Value(c);
    if (value < 0) continue;
    bits = (bits << 6) | static_cast<unsigned>(value);
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      // Checked before the append, so the output stops at exactly kMaxSavedTextBytes bytes.
      if (bytes.size() >= kMaxSavedTextBytes) break;
      bytes += static_cast<char>((bits >> bit_count) & 0xFF);
    }
  }
  return ToValidUtf8(bytes);
}

std::string NormaliseSwitch(std::string_view value) { return value == "0" ? "0" : "1"; }

SavedAccount ReadSavedAccount(const Settings& settings) {
  SavedAccount saved;
  // An absent or empty stored value leaves the field empty instead of decoding nothing.
  if (std::string code = settings.Read("Info", "code", ""); !code.empty()) saved.code = DecodeSavedText(code);
  if (std::string pwd = settings.Read("Info", "pwd", ""); !pwd.empty()) saved.pwd = DecodeSavedText(pwd);
  // A missing rem reads as 1 and a missing autologin as 0; any value but 0, an empty one included,
  // becomes 1.
  saved.rem = NormaliseSwitch(settings.Read("Info", "rem", "1"));
  saved.autologin = NormaliseSwitch(settings.Read("Setting", "autologin", "0"));
  return saved;
}

FormKey ClassifyFormKey(std::uint32_t keyval, bool control_held) {
  // First match wins; Shift changes the letter keysym, so both cases of each shortcut are listed.
  for (const KeyRule& rule : kKeyRules) {
    if (rule.keyval == keyval && (!rule.needs_control || control_held)) return rule.action;
  }
  return FormKey::kDefault;
}

}  // namespace qiv
