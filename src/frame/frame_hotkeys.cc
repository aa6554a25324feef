#include "frame/frame_hotkeys.h"

#include <X11/X.h>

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
  hotkeys.Register(id, XModifiersOf(combo.modifiers), KeysymOfVirtualKey(combo.virtual_key));
}

}  // namespace

unsigned XModifiersOf(unsigned modifiers) {
  unsigned mask = 0;
  if (modifiers & kModAlt) mask |= Mod1Mask;
  if (modifiers & kModControl) mask |= ControlMask;
  if (modifiers & kModShift) mask |= ShiftMask;
  return mask;
}

void RegisterFrameHotkeys(GlobalHotkeys& hotkeys, const std::string& last_boss_key_text,
                          const std::string& last_fullscreen_key_text) {
  RegisterOne(hotkeys, 2, "screentoggle", last_boss_key_text);
  RegisterOne(hotkeys, 3, "fullscreen", last_fullscreen_key_text);
}

}  // namespace qiv
