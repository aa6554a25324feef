// The sign-in form's window-free rules: its page address, the sign-in signal,
// the saved-account settings and what its keys do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qiv {

class Settings;

// The entry page of the operator's web login (which carries a query part)
// with "&filename=" and the executable's file name appended.
std::string LoginPageAddress(std::string_view entry_page, std::string_view executable_name);

// Whether a navigation carries the sign-in signal: it contains
// "play_gamecode", exactly as written.
bool HasPlaySignal(std::string_view url);

// Whether a navigation is the play address that ends sign-in: a web (http or
// https) address with the signal. Any other scheme could plant a page of the
// login page's own making as the game, with the session's cookies.
bool IsPlayAddress(std::string_view url);

// Decodes a saved-account text: standard Base64, where every character outside
// the alphabet ("=" included) is skipped. At most kMaxSavedTextBytes bytes come
// out; bytes that do not form UTF-8 become U+FFFD.
inline constexpr std::size_t kMaxSavedTextBytes = 1023;
std::string DecodeSavedText(std::string_view stored);

// A saved on/off value: "0" stays "0", anything else is "1".
std::string NormaliseSwitch(std::string_view value);

// The four saved-account settings. They are read and kept; nothing fills the
// page from them and nothing writes them.
struct SavedAccount {
  std::string code;  // [Info] code, decoded
  std::string pwd;   // [Info] pwd, decoded
  std::string rem = "1";
  std::string autologin = "0";
};
SavedAccount ReadSavedAccount(const Settings& settings);

// What the sign-in form does with a key press (X keysyms).
enum class FormKey {
  kDefault,  // the window's ordinary key handling
  kToFocus,  // straight to the focused widget, never to the window's bindings
  kToPage,   // to the page, which gets the keyboard focus for it
  kSwallow,  // dropped
  kReload,   // the sign-in page is loaded again from its address
};
FormKey ClassifyFormKey(std::uint32_t keyval, bool control_held);

}  // namespace qiv
