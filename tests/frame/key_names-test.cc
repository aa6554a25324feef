/*
 * Checks the key-name table and the two functions built on it. Every entry's virtual-key code must
 * map to a nonzero X keysym, and the entries must give 88 distinct names and 88 distinct codes.
 * ParseHotkey must turn setting text into a modifier mask and a key code. KeysymOfVirtualKey must
 * give 0 for codes no name maps to.
 */
#include "frame/key_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qiv {
namespace {

TEST(KeyNamesTest, TableHoldsEachNameOnce) {
  std::set<std::string_view> names;
  std::set<unsigned> codes;
  for (const auto& key : kKeyNames) {
    names.insert(key.name);
    codes.insert(key.virtual_key);
    // Every code the table can produce has a key on an X keyboard.
    EXPECT_NE(KeysymOfVirtualKey(key.virtual_key), 0u) << key.name;
  }
  // Sets drop repeats, so sizes of 88 mean 88 different names and 88 different codes.
  EXPECT_EQ(names.size(), 88u);
  EXPECT_EQ(codes.size(), 88u);
}

TEST(KeyNamesTest, ParsesSettings) {
  struct Case {
    const char* text;
    unsigned modifiers;
    unsigned key;
  } cases[] = {
      {"Ctrl+Shift+A", kModControl | kModShift, 0x41},
      {"Shift+Ctrl+A", kModControl | kModShift, 0x41},
      {"F10", 0, 0x79},
      {"F11", 0, 0x7A},
      {"Alt", 0, 0x12},
      {"Ctrl+Alt", kModControl, 0x12},
      {"Alt+Alt+Z", kModAlt, 0x5A},
      {"Ctrl++", kModControl, 0},
      {"Ctrl+Num+", kModControl, 0},
      {"+", 0, 0},
      {"Ctrl+", kModControl, 0},
      {"+A", 0, 0x41},
      {"F13", 0, 0},
      {"a", 0, 0},
      {"ctrl+a", 0, 0},
      {"Ctrl + A", 0, 0},
      {"Win+A", 0, 0x41},
      {"Ctrl+Num*", kModControl, 0x6A},
      {"Shift+NumDel", kModShift, 0x6E},
      {"Alt+\\", kModAlt, 0xDC},
      {"0", 0, 0x30},
      {"", 0, 0},
  };
  // "Ctrl+Alt" expects Alt as the key 0x12 with only Control as modifier. "ctrl+a" and "Ctrl + A"
  // expect nothing, so case and spaces matter.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseHotkey(c.text), (HotkeyCombo{c.modifiers, c.key})) << c.text;
  }
}

TEST(KeyNamesTest, MapsVirtualKeysToKeysyms) {
  struct Case {
    unsigned vk;
    unsigned keysym;
  } cases[] = {
      {0x79, 0xFFC7},             // F10
      {0x7A, 0xFFC8},             // F11
      {0x70, 0xFFBE},             // F1
      {0x41, 0x61},               // a
      {0x5A, 0x7A},               // z
      {0x30, 0x30},               // 0
      {0x60, 0xFFB0},             // KP_0
      {0x6E, 0xFFAE},             // KP_Decimal
      {0xBB, 0x3D},               // equal
      {0x12, 0xFFE9},             // Alt_L
      {0x2E, 0xFFFF},             // Delete
      {0, 0},         {0x6C, 0},  // no name maps here
      {0x7C, 0},
  };
  // std::hex shows a failing code in hex, matching the case list.
  for (const auto& c : cases) EXPECT_EQ(KeysymOfVirtualKey(c.vk), c.keysym) << std::hex << c.vk;
}

}  // namespace
}  // namespace qiv
