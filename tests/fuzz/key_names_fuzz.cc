// Hotkey settings: whatever the text, a named key reads back the same when
// written in the settings' own spelling.
#include "frame/key_names.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qiv::HotkeyCombo combo = qiv::ParseHotkey(qiv::fuzz::AsText(data, size));
  FUZZ_CHECK((combo.modifiers & ~(qiv::kModAlt | qiv::kModControl | qiv::kModShift)) == 0);
  if (combo.virtual_key == 0) return 0;

  std::string_view name;
  for (const auto& key : qiv::kKeyNames) {
    if (key.virtual_key == combo.virtual_key) {
      name = key.name;
      break;
    }
  }
  FUZZ_CHECK(!name.empty());
  std::string text;
  if (combo.modifiers & qiv::kModControl) text += "Ctrl+";
  if (combo.modifiers & qiv::kModAlt) text += "Alt+";
  if (combo.modifiers & qiv::kModShift) text += "Shift+";
  text += name;
  FUZZ_CHECK(qiv::ParseHotkey(text) == combo);
  return 0;
}
