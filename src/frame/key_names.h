#pragma once

#include <array>
#include <string_view>

namespace qiv {

// Modifier flags of a hotkey.
inline constexpr unsigned kModAlt = 1;
inline constexpr unsigned kModControl = 2;
inline constexpr unsigned kModShift = 4;

struct KeyName {
  std::string_view name;
  unsigned virtual_key;
};

// The names a hotkey setting may use, compared case-sensitively.
extern const std::array<KeyName, 88> kKeyNames;

struct HotkeyCombo {
  unsigned modifiers = 0;
  unsigned virtual_key = 0;  // 0: none recognised
  friend bool operator==(const HotkeyCombo&, const HotkeyCombo&) = default;
};

// Reads a setting such as "Ctrl+Shift+A". The text is cut at every "+", so a
// final "+" or "Num+" can never be named; words before the last "+" other than
// Alt, Ctrl and Shift are ignored; a final name not in the table gives key 0.
HotkeyCombo ParseHotkey(std::string_view text);

// The X keysym of a virtual-key code from the table, or 0.
unsigned KeysymOfVirtualKey(unsigned virtual_key);

}  // namespace qiv
