#include "frame/frame_hotkeys.h"

#include "config/settings.h"
#include "frame/key_names.h"
#include "platform/global_hotkeys.h"

namespace qiv {
namespace {

void RegisterOne(GlobalHotkeys& hotkeys, int id, const char* key, const std::string& last_text) {
  const std::string text = ReadSetting("Setting", key, "0");
  if (text == last_text) return;
  hotkeys.Unregister(id);
  const HotkeyCombo combo = ParseHotkey(text);
  const unsigned mask = HotkeyModifierMask(combo.modifiers & kModAlt, combo.modifiers & kModControl,
                                           combo.modifiers & kModShift);
  hotkeys.Register(id, mask, KeysymOfVirtualKey(combo.virtual_key));
}

}  // namespace

void RegisterFrameHotkeys(GlobalHotkeys& hotkeys, const std::string& last_boss_key_text,
                          const std::string& last_fullscreen_key_text) {
  RegisterOne(hotkeys, kBossHotkeyId, "screentoggle", last_boss_key_text);
  RegisterOne(hotkeys, kFullscreenHotkeyId, "fullscreen", last_fullscreen_key_text);
}

}  // namespace qiv
