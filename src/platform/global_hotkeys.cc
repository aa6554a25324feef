/*
 * Registers global key combinations as passive X key grabs on the root window and reports each
 * press to one handler by id. Every combination is grabbed once per state of CapsLock and NumLock
 * so that those locks do not stop it. A GDK filter on the root window matches incoming KeyPress
 * events against grabs_, the list that Register, Unregister, the filter and the destructor all
 * share. The filter is installed in the constructor and removed in the destructor before the grabs
 * are released.
 */
#include "platform/global_hotkeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <algorithm>

namespace qiv {
namespace {

// The modifier bit NumLock sits on (Mod2 on most keyboards), or 0.
unsigned NumLockMask(Display* x) {
  unsigned mask = 0;
  const KeyCode numlock = XKeysymToKeycode(x, XK_Num_Lock);
  XModifierKeymap* map = XGetModifierMapping(x);
  if (!map) return 0;
  // Scans the eight modifier rows; a keysym with no keycode skips the scan, and NumLock on row 4
  // gives 1 << 4, which is Mod2Mask.
  for (int mod = 0; mod < 8 && numlock != 0; ++mod) {
    for (int k = 0; k < map->max_keypermod; ++k) {
      if (map->modifiermap[mod * map->max_keypermod + k] == numlock) mask = 1u << mod;
    }
  }
  XFreeModifiermap(map);
  return mask;
}

// True when the key carries a modifier (Shift, Control, Alt, Super and the
// like, either side): a grab of it alone would take that modifier from every
// other program, so that Alt+F4 elsewhere would reach us instead.
bool IsModifierKeycode(Display* x, KeyCode keycode) {
  // The key's first four symbol levels in group 0 are checked, and then whether the keycode sits
  // on any modifier row.
  for (int level = 0; level < 4; ++level) {
    const KeySym sym = XkbKeycodeToKeysym(x, keycode, 0, level);
    if (sym != NoSymbol && IsModifierKey(sym)) return true;
  }
  XModifierKeymap* map = XGetModifierMapping(x);
  if (!map) return false;
  bool found = false;
  for (int i = 0; i < 8 * map->max_keypermod && !found; ++i) found = map->modifiermap[i] == keycode;
  XFreeModifiermap(map);
  return found;
}

}  // namespace

unsigned HotkeyModifierMask(bool alt, bool control, bool shift) {
  // Alt with Control gives Mod1Mask | ControlMask, that is 0x8 | 0x4 = 0xC.
  return (alt ? Mod1Mask : 0u) | (control ? ControlMask : 0u) | (shift ? ShiftMask : 0u);
}

GlobalHotkeys::GlobalHotkeys(Handler handler)
    : handler_(std::move(handler)), display_(gdk_display_get_default()),
      root_(gdk_get_default_root_window()) {
  gdk_window_add_filter(root_, &GlobalHotkeys::Filter, this);
}

GlobalHotkeys::~GlobalHotkeys() {
  // The filter goes first, so no event reaches the handler while the grabs are being released.
  gdk_window_remove_filter(root_, &GlobalHotkeys::Filter, this);
  for (const auto& grab : grabs_) Ungrab(grab);
}

std::vector<unsigned> GlobalHotkeys::LockCombinations() const {
  const unsigned numlock = NumLockMask(GDK_DISPLAY_XDISPLAY(display_));
  // Two masks, or four when NumLock is mapped, so a combination fires with either lock on or off.
  std::vector<unsigned> masks{0, LockMask};
  if (numlock != 0) {
    masks.push_back(numlock);
    masks.push_back(numlock | LockMask);
  }
  return masks;
}

bool GlobalHotkeys::Register(int id, unsigned x_modifiers, unsigned long keysym) {
  // Registering an id again replaces its previous grab.
  Unregister(id);
  Display* x = GDK_DISPLAY_XDISPLAY(display_);
  const KeyCode keycode = keysym == 0 ? 0 : XKeysymToKeycode(x, keysym);
  // Keycode 0 would be AnyKey: a grab of the whole keyboard.
  if (keycode == 0 || IsModifierKeycode(x, keycode)) return false;
  const Window root = gdk_x11_window_get_xid(root_);
  gdk_x11_display_error_trap_push(display_);
  for (const unsigned locks : LockCombinations()) {
    XGrabKey(x, keycode, x_modifiers | locks, root, False, GrabModeAsync, GrabModeAsync);
  }
  // A combination another client holds answers BadAccess.
  if (gdk_x11_display_error_trap_pop(display_) != 0) {
    Ungrab({id, keycode, x_modifiers});
    return false;
  }
  grabs_.push_back({id, keycode, x_modifiers});
  return true;
}

void GlobalHotkeys::Unregister(int id) {
  auto it = std::find_if(grabs_.begin(), grabs_.end(), [id](const Grab& g) { return g.id == id; });
  if (it == grabs_.end()) return;
  Ungrab(*it);
  grabs_.erase(it);
}

bool GlobalHotkeys::Registered(int id) const {
  return std::any_of(grabs_.begin(), grabs_.end(), [id](const Grab& g) { return g.id == id; });
}

void GlobalHotkeys::Ungrab(const Grab& grab) {
  Display* x = GDK_DISPLAY_XDISPLAY(display_);
  const Window root = gdk_x11_window_get_xid(root_);
  gdk_x11_display_error_trap_push(display_);
  for (const unsigned locks : LockCombinations()) {
    XUngrabKey(x, grab.keycode, grab.modifiers | locks, root);
  }
  gdk_x11_display_error_trap_pop_ignored(display_);
}

GdkFilterReturn GlobalHotkeys::Filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* self = static_cast<GlobalHotkeys*>(data);
  const auto* event = static_cast<XEvent*>(xevent);
  if (event->type != KeyPress) return GDK_FILTER_CONTINUE;
  // Lock bits are left out, so a press with NumLock or CapsLock on matches the grab made without
  // them.
  const unsigned relevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
  for (const auto& grab : self->grabs_) {
    if (grab.keycode == static_cast<int>(event->xkey.keycode) &&
        grab.modifiers == (event->xkey.state & relevant)) {
      // Copied before the call because the handler may call Unregister, which erases this grab
      // from grabs_; the loop then returns without touching grabs_ again.
      const Handler handler = self->handler_;
      const int id = grab.id;
      if (handler) handler(id);
      return GDK_FILTER_REMOVE;
    }
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace qiv
