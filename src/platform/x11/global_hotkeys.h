#pragma once

#include <gdk/gdk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qiv {

// The modifier mask Register takes for a hotkey with these modifiers.
unsigned HotkeyModifierMask(bool alt, bool control, bool shift);

// Whether the desktop session is a Wayland one (the launcher then runs on its
// X server, which sees keys only while one of its own windows has the focus).
bool WaylandSession();

// The key text a desktop portal takes as a preferred trigger ("CTRL+ALT+F10").
std::string PortalTrigger(unsigned x_modifiers, unsigned long keysym);

class PortalShortcuts;

// System-wide hotkeys. On an X11 session: passive key grabs on the root
// window, so that a key reaches us whichever window is active; a key is
// grabbed under every combination of NumLock and CapsLock, which would
// otherwise block it. On a Wayland session whose desktop portal offers global
// shortcuts, the keys are bound through the portal instead. On a Wayland
// session without one the grabs are made all the same (they work while a
// window of ours has the focus) but do not count as registered.
class GlobalHotkeys {
 public:
  using Handler = std::function<void(int id)>;
  explicit GlobalHotkeys(Handler handler);
  ~GlobalHotkeys();
  GlobalHotkeys(const GlobalHotkeys&) = delete;
  GlobalHotkeys& operator=(const GlobalHotkeys&) = delete;

  // Grabs keysym with the modifier mask (HotkeyModifierMask) for hotkey id. False when there is no such key on the
  // keyboard, the key is itself a modifier (Alt alone, Ctrl+Alt, Super) or another program holds the combination;
  // nothing stays grabbed then. Through the portal: asks for the binding, with description as what the desktop shows
  // the user, and answers true; the desktop may choose another key or none.
  bool Register(int id, unsigned x_modifiers, unsigned long keysym, const std::string& description = {});
  void Unregister(int id);
  // Whether hotkey id reaches us whichever window has the focus: grabbed on
  // an X11 session, bound by the portal on a Wayland one.
  bool Registered(int id) const;
  // Whether the keys go through the desktop portal.
  bool UsesPortal() const { return portal_ != nullptr; }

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
  bool wayland_ = false;
  std::unique_ptr<PortalShortcuts> portal_;
};

}  // namespace qiv
