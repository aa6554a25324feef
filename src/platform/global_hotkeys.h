#pragma once

#include <gdk/gdk.h>

#include <functional>
#include <vector>

namespace qiv {

// The modifier mask Register takes for a hotkey with these modifiers.
unsigned HotkeyModifierMask(bool alt, bool control, bool shift);

// System-wide hotkeys: passive key grabs on the root window, so that a key
// reaches us whichever window is active. A key is grabbed under every
// combination of NumLock and CapsLock, which would otherwise block it.
class GlobalHotkeys {
 public:
  using Handler = std::function<void(int id)>;
  explicit GlobalHotkeys(Handler handler);
  ~GlobalHotkeys();
  GlobalHotkeys(const GlobalHotkeys&) = delete;
  GlobalHotkeys& operator=(const GlobalHotkeys&) = delete;

  // Grabs keysym with the modifier mask (HotkeyModifierMask) for hotkey id. False when there is no such key on the keyboard, the key
  // is itself a modifier (Alt alone, Ctrl+Alt, Super) or another program
  // holds the combination; nothing stays grabbed then.
  bool Register(int id, unsigned x_modifiers, unsigned long keysym);
  void Unregister(int id);
  // Whether hotkey id is grabbed now.
  bool Registered(int id) const;

 private:
  struct Grab {
    int id;
    int keycode;
    unsigned modifiers;
  };
  static GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent* event, gpointer data);
  void Ungrab(const Grab& grab);
  std::vector<unsigned> LockCombinations() const;

  Handler handler_;
  GdkDisplay* display_;
  GdkWindow* root_;
  std::vector<Grab> grabs_;
};

}  // namespace qiv
