#pragma once

#include <string>

namespace qiv {

class GlobalHotkeys;
class Settings;

// Hotkey ids of the frame.
inline constexpr int kBossHotkeyId = 2;
inline constexpr int kFullscreenHotkeyId = 3;

// Registers the boss key ([Setting] screentoggle) and the fullscreen key
// ([Setting] fullscreen) from the settings file. A key whose text
// equals the remembered one is left as it is; a key that cannot be had does
// nothing, silently.
void RegisterFrameHotkeys(GlobalHotkeys& hotkeys, const Settings& settings, const std::string& last_boss_key_text,
                          const std::string& last_fullscreen_key_text);

}  // namespace qiv
