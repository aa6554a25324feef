#pragma once

#include <string>

namespace qiv {

class GlobalHotkeys;

// Registers the boss key ([Setting] screentoggle, id 2) and the fullscreen
// key ([Setting] fullscreen, id 3) from the settings file. A key whose text
// equals the remembered one is left as it is; a key that cannot be had does
// nothing, silently.
void RegisterFrameHotkeys(GlobalHotkeys& hotkeys, const std::string& last_boss_key_text,
                          const std::string& last_fullscreen_key_text);

// X modifier mask of the hotkey modifier flags.
unsigned XModifiersOf(unsigned modifiers);

}  // namespace qiv
