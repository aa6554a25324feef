/*
 * Maps hotkey setting text to a modifier mask and a virtual-key code, and maps virtual-key codes
 * to X keysyms. ParseHotkey peels modifier words off the front of the text and looks the remainder
 * up in kKeyNames. KeysymOfVirtualKey turns such a code into a keysym, computing the contiguous
 * ranges and searching kKeysyms for the rest.
 */
#include "frame/key_names.h"

namespace qiv {

// ParseHotkey searches this front to back. Every code listed here also gets a keysym from
// KeysymOfVirtualKey, either from one of its computed ranges or from kKeysyms.
const std::array<KeyName, 88> kKeyNames{{
    {"Alt", 0x12},    {"Ctrl", 0x11},   {"Shift", 0x10},  {"Space", 0x20}, {"PageUp", 0x21}, {"PageDown", 0x22},
    {"End", 0x23},    {"Home", 0x24},   {"Left", 0x25},   {"Up", 0x26},    {"Right", 0x27},  {"Down", 0x28},
    {"Insert", 0x2D}, {"Delete", 0x2E}, {"F1", 0x70},     {"F2", 0x71},    {"F3", 0x72},     {"F4", 0x73},
    {"F5", 0x74},     {"F6", 0x75},     {"F7", 0x76},     {"F8", 0x77},    {"F9", 0x78},     {"F10", 0x79},
    {"F11", 0x7A},    {"F12", 0x7B},    {"0", 0x30},      {"1", 0x31},     {"2", 0x32},      {"3", 0x33},
    {"4", 0x34},      {"5", 0x35},      {"6", 0x36},      {"7", 0x37},     {"8", 0x38},      {"9", 0x39},
    {"A", 0x41},      {"B", 0x42},      {"C", 0x43},      {"D", 0x44},     {"E", 0x45},      {"F", 0x46},
    {"G", 0x47},      {"H", 0x48},      {"I", 0x49},      {"J", 0x4A},     {"K", 0x4B},      {"L", 0x4C},
    {"M", 0x4D},      {"N", 0x4E},      {"O", 0x4F},      {"P", 0x50},     {"Q", 0x51},      {"R", 0x52},
    {"S", 0x53},      {"T", 0x54},      {"U", 0x55},      {"V", 0x56},     {"W", 0x57},      {"X", 0x58},
    {"Y", 0x59},      {"Z", 0x5A},      {";", 0xBA},      {"+", 0xBB},     {",", 0xBC},      {"-", 0xBD},
    {".", 0xBE},      {"/", 0xBF},      {"`", 0xC0},      {"[", 0xDB},     {"\\", 0xDC},     {"]", 0xDD},
    {"'", 0xDE},      {"Num0", 0x60},   {"Num1", 0x61},   {"Num2", 0x62},  {"Num3", 0x63},   {"Num4", 0x64},
    {"Num5", 0x65},   {"Num6", 0x66},   {"Num7", 0x67},   {"Num8", 0x68},  {"Num9", 0x69},   {"Num*", 0x6A},
    {"Num+", 0x6B},   {"Num-", 0x6D},   {"NumDel", 0x6E}, {"Num/", 0x6F},
}};

namespace {

// One pair for the fallback search in KeysymOfVirtualKey.
struct KeysymOf {
  unsigned virtual_key;
  unsigned keysym;
};

// Virtual-key codes that are not a plain run, with their X keysyms.
constexpr KeysymOf kKeysyms[] = {
    {0x12, 0xFFE9},  // Alt_L
    {0x11, 0xFFE3},  // Control_L
    {0x10, 0xFFE1},  // Shift_L
    {0x20, 0x0020},  // space
    {0x21, 0xFF55},  // Prior
    {0x22, 0xFF56},  // Next
    {0x23, 0xFF57},  // End
    {0x24, 0xFF50},  // Home
    {0x25, 0xFF51},  // Left
    {0x26, 0xFF52},  // Up
    {0x27, 0xFF53},  // Right
    {0x28, 0xFF54},  // Down
    {0x2D, 0xFF63},  // Insert
    {0x2E, 0xFFFF},  // Delete
    {0xBA, 0x003B},  // semicolon
    {0xBB, 0x003D},  // equal: the key that carries "+"
    {0xBC, 0x002C},  // comma
    {0xBD, 0x002D},  // minus
    {0xBE, 0x002E},  // period
    {0xBF, 0x002F},  // slash
    {0xC0, 0x0060},  // grave
    {0xDB, 0x005B},  // bracketleft
    {0xDC, 0x005C},  // backslash
    {0xDD, 0x005D},  // bracketright
    {0xDE, 0x0027},  // apostrophe
    {0x6A, 0xFFAA},  // KP_Multiply
    {0x6B, 0xFFAB},  // KP_Add
    {0x6D, 0xFFAD},  // KP_Subtract
    {0x6E, 0xFFAE},  // KP_Decimal
    {0x6F, 0xFFAF},  // KP_Divide
};

}  // namespace

HotkeyCombo ParseHotkey(std::string_view text) {
  HotkeyCombo combo;
  if (text.empty()) return combo;
  // Each pass cuts the text up to the first "+" and ORs in the flag of a known modifier word, then
  // drops that word and its "+". Repeating a modifier changes nothing. Trace "Ctrl+Shift+A":
  // "Ctrl" adds 2 and "Shift" adds 4, leaving "A" with modifiers 6.
  for (auto plus = text.find('+'); plus != std::string_view::npos; plus = text.find('+')) {
    const std::string_view token = text.substr(0, plus);
    if (token == "Alt")
      combo.modifiers |= kModAlt;
    else if (token == "Ctrl")
      combo.modifiers |= kModControl;
    else if (token == "Shift")
      combo.modifiers |= kModShift;
    text.remove_prefix(plus + 1);
  }
  // What remains after the last "+" must match a name whole and case-sensitively. With no match,
  // virtual_key stays 0 but the modifiers already read are kept, so "Ctrl+Foo" gives modifiers 2
  // and key 0.
  for (const auto& key : kKeyNames) {
    if (key.name == text) {
      combo.virtual_key = key.virtual_key;
      break;
    }
  }
  return combo;
}

unsigned KeysymOfVirtualKey(unsigned vk) {
  // The computed ranges are checked first. For example, F3 (0x72) gives 0xFFBE + 2 = 0xFFC0, and
  // "A" (0x41) gives 0x61.
  if (vk >= 0x70 && vk <= 0x7B) return 0xFFBE + (vk - 0x70);  // F1..F12
  if (vk >= 0x30 && vk <= 0x39) return vk;                    // 0..9
  if (vk >= 0x41 && vk <= 0x5A) return vk + 0x20;             // a..z: the unshifted keysym
  if (vk >= 0x60 && vk <= 0x69) return 0xFFB0 + (vk - 0x60);  // KP_0..KP_9
  // Any other code is searched for linearly; a code in neither place gives 0.
  for (const auto& entry : kKeysyms) {
    if (entry.virtual_key == vk) return entry.keysym;
  }
  return 0;
}

}  // namespace qiv
