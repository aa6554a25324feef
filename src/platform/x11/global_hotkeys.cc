/*
 * Global hotkeys by one of two routes. On a Wayland session whose desktop portal answers for
 * GlobalShortcuts, they are bound through a portal session over D-Bus, and the portal's replies
 * and activations arrive later as signals. Otherwise they become passive key grabs on the X root
 * window, repeated under each NumLock and CapsLock combination. A GDK filter on the root window
 * matches KeyPress events against those grabs and calls the handler with the hotkey's id. Register
 * always drops an earlier binding of the same id first.
 */
#include "platform/x11/global_hotkeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "platform/gobject_ptr.h"

namespace qiv {
namespace {

// The modifier bit NumLock sits on (Mod2 on most keyboards), or 0.
unsigned NumLockMask(Display* x) {
  // Each of the 8 modifier rows is scanned for NumLock's keycode; with NumLock on row 4 (Mod2) the
  // mask is 1 << 4. An unmapped NumLock (keycode 0) skips the scan and gives 0.
  unsigned mask = 0;
  const KeyCode numlock = XKeysymToKeycode(x, XK_Num_Lock);
  XModifierKeymap* map = XGetModifierMapping(x);
  if (!map) return 0;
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
  // Levels 0 to 3 of group 0 are checked for a modifier keysym. The modifier map then catches keys
  // bound to a modifier without carrying one.
  for (int level = 0; level < 4; ++level) {
    const KeySym sym = XkbKeycodeToKeysym(x, keycode, 0, level);
    if (sym != NoSymbol && IsModifierKey(sym)) return true;
  }
  XModifierKeymap* map = XGetModifierMapping(x);
  if (!map) return false;
  bool found = false;
  // modifiermap is 8 rows of max_keypermod keycodes, scanned here as one flat array.
  for (int i = 0; i < 8 * map->max_keypermod && !found; ++i) found = map->modifiermap[i] == keycode;
  XFreeModifiermap(map);
  return found;
}

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
// Bounds the synchronous probe in Open, so a desktop without the portal delays construction by at
// most 2 s.
constexpr int kPortalProbeMs = 2000;

// The shortcut name sent to the portal; replies and activations are mapped back to ids by
// comparing against it.
std::string ShortcutId(int id) { return "hotkey-" + std::to_string(id); }

}  // namespace

// A session with the desktop portal's global shortcuts. Every call answers
// later through a Response signal on a request object whose path follows
// from our bus name and the token we give, so we listen there before calling.
class PortalShortcuts {
 public:
  // Returns null when the session bus is out of reach or the Get of the interface's version fails
  // or times out. The reply's value itself is not read.
  static std::unique_ptr<PortalShortcuts> Open(GlobalHotkeys::Handler handler) {
    GObjectPtr<GDBusConnection> bus = AdoptRef(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) return nullptr;
    // Only a portal that has the interface answers for its version.
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_sync(bus.get(), kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                                    g_variant_new("(ss)", kShortcutsInterface, "version"), G_VARIANT_TYPE("(v)"),
                                    G_DBUS_CALL_FLAGS_NONE, kPortalProbeMs, nullptr, nullptr);
    if (!reply) return nullptr;
    return std::unique_ptr<PortalShortcuts>(new PortalShortcuts(std::move(bus), std::move(handler)));
  }

  // Signals are unsubscribed first, so no callback can reach this object once it is gone. Closing
  // the session is sent without waiting for an answer.
  ~PortalShortcuts() {
    for (guint id : subscriptions_) g_dbus_connection_signal_unsubscribe(bus_.get(), id);
    if (!session_.empty()) {
      g_dbus_connection_call(bus_.get(), kPortalName, session_.c_str(), "org.freedesktop.portal.Session", "Close",
                             nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }
  }

  // Only the wish is recorded until a session exists; the CreateSession answer then sends it.
  // bound_ stays clear until the portal confirms the id.
  void Bind(int id, const std::string& trigger, const std::string& description) {
    wanted_[id] = {trigger, description};
    bound_.erase(id);
    if (!session_.empty()) SendBind();
  }
  // Nothing is sent to the portal, but an activation of this id is ignored from now on because
  // OnActivated looks only in wanted_.
  void Unbind(int id) {
    wanted_.erase(id);
    bound_.erase(id);
  }
  bool Bound(int id) const { return bound_.count(id) != 0; }

 private:
  struct Wanted {
    std::string trigger, description;
  };

  // Activated is subscribed to before the session exists, and Await precedes Call, so no answer
  // can arrive unheard. One token serves as both the request handle and the session handle.
  PortalShortcuts(GObjectPtr<GDBusConnection> bus, GlobalHotkeys::Handler handler)
      : bus_(std::move(bus)), handler_(std::move(handler)) {
    subscriptions_.push_back(g_dbus_connection_signal_subscribe(
        bus_.get(), kPortalName, kShortcutsInterface, "Activated", kPortalPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        &PortalShortcuts::OnActivated, this, nullptr));
    const std::string token = NextToken();
    Await(token, [this](GVariant* results) {
      const gchar* handle = nullptr;
      if (g_variant_lookup(results, "session_handle", "&s", &handle) && handle) session_ = handle;
      if (!session_.empty() && !wanted_.empty()) SendBind();
    });
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(token.c_str()));
    Call("CreateSession", g_variant_new("(a{sv})", &options));
  }

  // Each request gets a fresh token (qiv1, qiv2, …), so no two requests share a response path.
  std::string NextToken() { return "qiv" + std::to_string(++tokens_); }

  // Listens for the answer to the request made with token.
  void Await(const std::string& token, std::function<void(GVariant*)> done) {
    // A unique name ":1.42" becomes "1_42", giving the path
    // /org/freedesktop/portal/desktop/request/1_42/qiv3 for token qiv3. Each subscription made
    // here lasts until destruction, while the pending_ entry goes with the first answer.
    std::string sender = g_dbus_connection_get_unique_name(bus_.get()) + 1;  // without the leading ':'
    std::replace(sender.begin(), sender.end(), '.', '_');
    const std::string path = std::string(kPortalPath) + "/request/" + sender + "/" + token;
    pending_[path] = std::move(done);
    subscriptions_.push_back(g_dbus_connection_signal_subscribe(bus_.get(), kPortalName, kRequestInterface, "Response",
                                                                path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                                &PortalShortcuts::OnResponse, this, nullptr));
  }

  // Asynchronous, with no reply callback: the outcome comes only through the Response signal that
  // Await listens for.
  void Call(const char* method, GVariant* parameters) {
    g_dbus_connection_call(bus_.get(), kPortalName, kPortalPath, kShortcutsInterface, method, parameters, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  }

  // Every wanted shortcut is sent each time, not only the newest one. The answer marks as bound
  // only the ids still in wanted_ whose names come back in the shortcuts list.
  void SendBind() {
    const std::string token = NextToken();
    Await(token, [this](GVariant* results) {
      g_autoptr(GVariant) shortcuts = g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"));
      if (!shortcuts) return;
      GVariantIter iter;
      g_variant_iter_init(&iter, shortcuts);
      const gchar* name = nullptr;
      // Only the names count; the properties are skipped, not copied.
      while (g_variant_iter_next(&iter, "(&s@a{sv})", &name, nullptr)) {
        for (const auto& [id, wanted] : wanted_) {
          if (ShortcutId(id) == name) bound_.insert(id);
        }
      }
    });
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
    for (const auto& [id, wanted] : wanted_) {
      GVariantBuilder properties;
      g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string(wanted.description.c_str()));
      if (!wanted.trigger.empty()) {
        g_variant_builder_add(&properties, "{sv}", "preferred_trigger", g_variant_new_string(wanted.trigger.c_str()));
      }
      g_variant_builder_add(&list, "(sa{sv})", ShortcutId(id).c_str(), &properties);
    }
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    Call("BindShortcuts", g_variant_new("(oa(sa{sv})sa{sv})", session_.c_str(), &list, "", &options));
  }

  // The entry is moved out and erased before done runs, because done may call SendBind, which adds
  // to pending_. Answers to unknown paths are dropped.
  static void OnResponse(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*,
                         GVariant* parameters, gpointer data) {
    auto* self = static_cast<PortalShortcuts*>(data);
    auto it = self->pending_.find(path);
    if (it == self->pending_.end()) return;
    auto done = std::move(it->second);
    self->pending_.erase(it);
    guint32 code = 2;
    g_autoptr(GVariant) results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &code, &results);
    // 0: granted; the user may also have refused (1) or it failed (2).
    if (code == 0) done(results);
  }

  // Activations from other sessions, and names no longer in wanted_, are ignored. The handler is
  // copied before the call, so the callable outlives the call even if it tears this object down.
  static void OnActivated(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer data) {
    auto* self = static_cast<PortalShortcuts*>(data);
    const gchar* session = nullptr;
    const gchar* name = nullptr;
    g_variant_get_child(parameters, 0, "&o", &session);
    g_variant_get_child(parameters, 1, "&s", &name);
    if (!session || self->session_ != session || !name) return;
    for (const auto& [id, wanted] : self->wanted_) {
      if (ShortcutId(id) == name) {
        const GlobalHotkeys::Handler handler = self->handler_;
        if (handler) handler(id);
        return;
      }
    }
  }

  GObjectPtr<GDBusConnection> bus_;
  GlobalHotkeys::Handler handler_;
  // Empty until CreateSession is answered; while it is empty, Bind only records.
  std::string session_;
  int tokens_ = 0;
  std::map<int, Wanted> wanted_;
  // Ids the portal has confirmed; always a subset of the keys of wanted_.
  std::set<int> bound_;
  // Answer callbacks, keyed by the request path built in Await.
  std::map<std::string, std::function<void(GVariant*)>> pending_;
  std::vector<guint> subscriptions_;
};

namespace {}  // namespace

// Either variable is enough to treat the session as Wayland.
bool WaylandSession() {
  const char* type = std::getenv("XDG_SESSION_TYPE");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (type && std::strcmp(type, "wayland") == 0) || (wayland && *wayland);
}

// Control+Alt with XK_q gives "CTRL+ALT+q", with the modifiers always in that order. Other
// modifier bits are left out, and a keysym of 0 or one with no name gives "".
std::string PortalTrigger(unsigned x_modifiers, unsigned long keysym) {
  const gchar* name = keysym == 0 ? nullptr : gdk_keyval_name(static_cast<guint>(keysym));
  if (!name) return {};
  std::string text;
  if (x_modifiers & ControlMask) text += "CTRL+";
  if (x_modifiers & Mod1Mask) text += "ALT+";
  if (x_modifiers & ShiftMask) text += "SHIFT+";
  return text + name;
}

unsigned HotkeyModifierMask(bool alt, bool control, bool shift) {
  // Alt is taken as Mod1: Alt and Shift give Mod1Mask | ShiftMask, 0x9.
  return (alt ? Mod1Mask : 0u) | (control ? ControlMask : 0u) | (shift ? ShiftMask : 0u);
}

GlobalHotkeys::GlobalHotkeys(Handler handler)
    : handler_(std::move(handler)),
      display_(gdk_display_get_default()),
      root_(gdk_get_default_root_window()),
      wayland_(WaylandSession()) {
  // The filter is installed even when the portal serves, and a failed portal probe falls back to X
  // grabs.
  gdk_window_add_filter(root_, &GlobalHotkeys::Filter, this);
  if (wayland_) portal_ = PortalShortcuts::Open(handler_);
}

GlobalHotkeys::~GlobalHotkeys() {
  // The filter goes first, so no event reaches an object being torn down.
  gdk_window_remove_filter(root_, &GlobalHotkeys::Filter, this);
  for (const auto& grab : grabs_) Ungrab(grab);
}

std::vector<unsigned> GlobalHotkeys::LockCombinations() const {
  const unsigned numlock = NumLockMask(GDK_DISPLAY_XDISPLAY(display_));
  // With NumLock on Mod2 this gives {0, 0x2, 0x10, 0x12}. The NumLock mask is read again on each
  // call.
  std::vector<unsigned> masks{0, LockMask};
  if (numlock != 0) {
    masks.push_back(numlock);
    masks.push_back(numlock | LockMask);
  }
  return masks;
}

bool GlobalHotkeys::Register(int id, unsigned x_modifiers, unsigned long keysym, const std::string& description) {
  Unregister(id);
  // On the portal route the request is only queued, so true means sent; Registered turns true once
  // the portal confirms.
  if (portal_) {
    const std::string trigger = PortalTrigger(x_modifiers, keysym);
    if (trigger.empty()) return false;
    portal_->Bind(id, trigger, description);
    return true;
  }
  Display* x = GDK_DISPLAY_XDISPLAY(display_);
  const KeyCode keycode = keysym == 0 ? 0 : XKeysymToKeycode(x, keysym);
  // Keycode 0 would be AnyKey: a grab of the whole keyboard.
  if (keycode == 0 || IsModifierKeycode(x, keycode)) return false;
  const Window root = gdk_x11_window_get_xid(root_);
  // Errors from every XGrabKey are collected under one trap, and the pop reports whether any
  // combination failed.
  gdk_x11_display_error_trap_push(display_);
  for (const unsigned locks : LockCombinations()) {
    XGrabKey(x, keycode, x_modifiers | locks, root, False, GrabModeAsync, GrabModeAsync);
  }
  // A combination another client holds answers BadAccess.
  if (gdk_x11_display_error_trap_pop(display_) != 0) {
    // Releases whichever combinations did succeed; Ungrab ignores errors for those never held.
    Ungrab({id, keycode, x_modifiers});
    return false;
  }
  grabs_.push_back({id, keycode, x_modifiers});
  return true;
}

void GlobalHotkeys::Unregister(int id) {
  // Both routes are cleared, since either one may hold the id.
  if (portal_) portal_->Unbind(id);
  auto it = std::find_if(grabs_.begin(), grabs_.end(), [id](const Grab& g) { return g.id == id; });
  if (it == grabs_.end()) return;
  Ungrab(*it);
  grabs_.erase(it);
}

bool GlobalHotkeys::Registered(int id) const {
  if (portal_) return portal_->Bound(id);
  // A grab on a Wayland session stops working once another program's
  // window has the focus: no way back for a hidden window.
  if (wayland_) return false;
  return std::any_of(grabs_.begin(), grabs_.end(), [id](const Grab& g) { return g.id == id; });
}

void GlobalHotkeys::Ungrab(const Grab& grab) {
  Display* x = GDK_DISPLAY_XDISPLAY(display_);
  const Window root = gdk_x11_window_get_xid(root_);
  gdk_x11_display_error_trap_push(display_);
  for (const unsigned locks : LockCombinations()) {
    XUngrabKey(x, grab.keycode, grab.modifiers | locks, root);
  }
  // Errors are discarded, for combinations that were never grabbed.
  gdk_x11_display_error_trap_pop_ignored(display_);
}

GdkFilterReturn GlobalHotkeys::Filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* self = static_cast<GlobalHotkeys*>(data);
  const auto* event = static_cast<XEvent*>(xevent);
  if (event->type != KeyPress) return GDK_FILTER_CONTINUE;
  // Lock bits are masked away: Ctrl+Alt+Q pressed with NumLock on carries Mod2, which is dropped,
  // so the state still equals the grab's ControlMask | Mod1Mask.
  const unsigned relevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
  for (const auto& grab : self->grabs_) {
    if (grab.keycode == static_cast<int>(event->xkey.keycode) && grab.modifiers == (event->xkey.state & relevant)) {
      const Handler handler = self->handler_;
      const int id = grab.id;
      if (handler) handler(id);
      // The first matching grab wins, and the event is kept from GDK's further processing.
      // Non-matching events pass on.
      return GDK_FILTER_REMOVE;
    }
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace qiv
