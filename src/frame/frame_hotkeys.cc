/*
 * Registers each frame hotkey under its fixed id from its settings text, and skips any key whose
 * text equals the one last registered.
 */
#include "frame/frame_hotkeys.h"

#include "config/settings.h"
#include "frame/key_names.h"
#include "platform/x11/global_hotkeys.h"

namespace qiv {
namespace {

void RegisterOne(GlobalHotkeys& hotkeys, const Settings& settings, int id, const char* key, const char* description,
                 const std::string& last_text) {
  // A missing setting reads as "0". The text is compared before anything is unregistered, so an
  // unchanged key keeps its live binding.
  const std::string text = settings.Read("Setting", key, "0");
  if (text == last_text) return;
  // The old binding under this id goes before the new text is parsed and registered.
  hotkeys.Unregister(id);
  const HotkeyCombo combo = ParseHotkey(text);
  // Each modifier bit is tested on its own and passed as a flag, and the virtual key is turned
  // into an X keysym.
  const unsigned mask =
      HotkeyModifierMask(combo.modifiers & kModAlt, combo.modifiers & kModControl, combo.modifiers & kModShift);
  hotkeys.Register(id, mask, KeysymOfVirtualKey(combo.virtual_key), description);
}

}  // namespace

void RegisterFrameHotkeys(GlobalHotkeys& hotkeys, const Settings& settings, const std::string& last_boss_key_text,
                          const std::string& last_fullscreen_key_text) {
  // The descriptions are what a desktop shows when it asks the user about the keys.
  RegisterOne(hotkeys, settings, kBossHotkeyId, "screentoggle", "老板键：隐藏/显示游戏窗口", last_boss_key_text);
  RegisterOne(hotkeys, settings, kFullscreenHotkeyId, "fullscreen", "全屏/取消全屏", last_fullscreen_key_text);
}

}  // namespace qiv
