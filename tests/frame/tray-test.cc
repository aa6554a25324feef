// The tray icon of the real frame: as a StatusNotifierItem before a test
// watcher on the private session bus and in a real StatusNotifierItem host,
// and as an XEmbed icon in trayer.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/menuitem.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "config/product_strings.h"
#include "frame/kestrel_q7_dlg.h"
#include "frame_test_support.h"
#include "platform/x11/x11_windows.h"
#include "skin/message_box.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace qiv {
namespace {

using test::RunFor;
using test::RunUntil;
using test::ServerGeometry;
using test::Shell;
using test::XidOf;

FrameHooks Hooks() {
  FrameHooks hooks;
  hooks.run_login = [] { return std::string("http://127.0.0.1/play_gamecode?svname=S1/x"); };
  return hooks;
}

bool IsActive(Gtk::Window& window) { return window.get_window() && IsActiveTopLevel(window.get_window()->gobj()); }

// The menu the tray opened, once it is on screen.
Gtk::Menu* OpenMenu() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (auto* menu = dynamic_cast<Gtk::Menu*>(window->get_child()); menu && window->get_mapped()) return menu;
  }
  return nullptr;
}

struct ScreenPoint {
  int x = 0, y = 0;
};
ScreenPoint OriginOf(Gtk::Widget& widget) {
  ScreenPoint p;
  widget.get_toplevel()->get_window()->get_origin(p.x, p.y);
  int dx = 0, dy = 0;
  widget.translate_coordinates(*widget.get_toplevel(), 0, 0, dx, dy);
  return {p.x + dx, p.y + dy};
}

// Clicks the menu item with this label.
void ClickItem(Gtk::Menu& menu, const std::string& label) {
  for (Gtk::Widget* child : menu.get_children()) {
    auto* item = dynamic_cast<Gtk::MenuItem*>(child);
    if (!item || item->get_label() != label) continue;
    // xdotool counts the screen's pixels, GTK logical ones.
    const ScreenPoint at = OriginOf(*item);
    const int scale = item->get_scale_factor();
    ASSERT_TRUE(Shell("xdotool mousemove " + std::to_string((at.x + 20) * scale) + " " +
                      std::to_string((at.y + item->get_allocated_height() / 2) * scale) + " click 1"));
    return;
  }
  FAIL() << "no item " << label;
}

std::vector<std::string> ItemLabels(Gtk::Menu& menu) {
  std::vector<std::string> labels;
  for (Gtk::Widget* child : menu.get_children()) {
    if (auto* item = dynamic_cast<Gtk::MenuItem*>(child)) labels.push_back(item->get_label());
  }
  return labels;
}

const std::vector<std::string> kMenuItems{"隐藏/显示(F10)", "清理缓存", "退出"};

// With QIV_SCREENSHOT_DIR set, the screen as it is now goes there as name.png.
void Screenshot(const std::string& name) {
  if (const char* dir = std::getenv("QIV_SCREENSHOT_DIR")) {
    Shell("import -window root '" + std::string(dir) + "/" + name + ".png'");
  }
}

// A notification-area host of our own: owns the watcher name on its own
// connection and calls the item the way a panel does.
class TestWatcher {
 public:
  TestWatcher() {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    bus_ = g_dbus_connection_new_for_address_sync(address,
                                                  GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                  nullptr, nullptr, nullptr);
    g_free(address);
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.kde.StatusNotifierWatcher'>"
        "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
        "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
        "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
        "<property name='ProtocolVersion' type='i' access='read'/>"
        "</interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable{&TestWatcher::OnCall, &TestWatcher::OnGet, nullptr, {}};
    g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher", node->interfaces[0], &vtable, this, nullptr,
                                      nullptr);
    GVariant* reply =
        g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u), nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
  }
  ~TestWatcher() {
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }

  const std::string& item() const { return item_; }

  // Calls a method of the item and waits for its answer.
  bool Call(const char* method, int x, int y) {
    bool done = false;
    g_dbus_connection_call(
        bus_, item_.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", method, g_variant_new("(ii)", x, y),
        nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject*, GAsyncResult*, gpointer data) { *static_cast<bool*>(data) = true; }, &done);
    return RunUntil([&] { return done; });
  }

  GVariant* Property(const char* name) {
    GVariant* value = nullptr;
    bool done = false;
    struct Out {
      GVariant** value;
      bool* done;
      GDBusConnection* bus;
    } out{&value, &done, bus_};
    g_dbus_connection_call(
        bus_, item_.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
          auto* o = static_cast<Out*>(data);
          if (GVariant* reply = g_dbus_connection_call_finish(o->bus, result, nullptr)) {
            g_variant_get(reply, "(v)", o->value);
            g_variant_unref(reply);
          }
          *o->done = true;
        },
        &out);
    RunUntil([&] { return done; });
    return value;
  }

  bool NameHasOwner(const std::string& name) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply) {
      g_variant_get(reply, "(b)", &owned);
      g_variant_unref(reply);
    }
    return owned;
  }

 private:
  static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    if (std::string(method) == "RegisterStatusNotifierItem") {
      const gchar* service = nullptr;
      g_variant_get(parameters, "(&s)", &service);
      static_cast<TestWatcher*>(data)->item_ = service;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
  static GVariant* OnGet(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**,
                         gpointer) {
    if (std::string(property) == "ProtocolVersion") return g_variant_new_int32(0);
    return g_variant_new_boolean(TRUE);
  }

  GDBusConnection* bus_ = nullptr;
  std::string item_;
};

TEST(TrayTest, StatusNotifierItemBeforeAWatcher) {
  TestWatcher watcher;
  CKestrel_Q7Dlg frame(Hooks());
  frame.InitDialog();
  ASSERT_EQ(test::FrameTray(frame).kind, "status-notifier");
  ASSERT_TRUE(RunUntil([&] { return !watcher.item().empty(); }));
  const std::string name = test::FrameTray(frame).bus_name;
  EXPECT_EQ(watcher.item(), name);

  GVariant* title = watcher.Property("Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(g_variant_get_string(title, nullptr), LoadProductString(kIdsLauncherTitle));
  g_variant_unref(title);
  GVariant* pixmaps = watcher.Property("IconPixmap");
  ASSERT_NE(pixmaps, nullptr);
  EXPECT_GE(g_variant_n_children(pixmaps), 1u);
  g_variant_unref(pixmaps);
  GVariant* tip = watcher.Property("ToolTip");
  ASSERT_NE(tip, nullptr);
  const gchar* tip_title = nullptr;
  g_variant_get_child(tip, 2, "&s", &tip_title);
  EXPECT_EQ(std::string(tip_title), LoadProductString(kIdsLauncherTitle));
  g_variant_unref(tip);

  // Activate: a hidden frame comes back, active.
  frame.OnCommand(kCmdBossKey);
  ASSERT_TRUE(RunUntil([&] { return !ServerGeometry(XidOf(frame)).viewable; }));
  ASSERT_TRUE(watcher.Call("Activate", 5, 5));
  EXPECT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)).viewable && IsActive(frame); }, 15000));

  // ContextMenu: the menu opens 130 pixels left of the point. The host names
  // the point in screen pixels, which at scale 2 are half a logical pixel.
  const int scale = frame.get_scale_factor();
  ASSERT_TRUE(watcher.Call("ContextMenu", 700 * scale, 400 * scale));
  Gtk::Menu* menu = nullptr;
  ASSERT_TRUE(RunUntil([&] { return (menu = OpenMenu()) != nullptr; }));
  EXPECT_EQ(ItemLabels(*menu), kMenuItems);
  ASSERT_TRUE(RunUntil([&] {
    const ScreenPoint at = OriginOf(*menu);
    return at.x == 570 && at.y == 400;
  })) << OriginOf(*menu).x
      << "," << OriginOf(*menu).y;
  // In the skin's colours: a dark ground under gold labels, as drawn.
  {
    auto* label = dynamic_cast<Gtk::MenuItem*>(menu->get_children().front())->get_child();
    const Gdk::RGBA text = label->get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL);
    EXPECT_EQ(text.to_string(), "rgb(218,194,157)");
    test::RunFor(200);
    auto pixbuf = Gdk::Pixbuf::create(menu->get_window(), menu->get_allocated_width() - 6,
                                      menu->get_allocated_height() / 2, 1, 1);
    const guint8* p = pixbuf->get_pixels();
    EXPECT_EQ((p[0] << 16) | (p[1] << 8) | p[2], 0x121212) << "menu ground";
  }
  ClickItem(*menu, "隐藏/显示(F10)");
  EXPECT_TRUE(RunUntil([&] { return !ServerGeometry(XidOf(frame)).viewable; }));
  EXPECT_FALSE(frame.get_visible());

  // Exit, confirmed: the item leaves the bus.
  ASSERT_TRUE(watcher.Call("ContextMenu", 700 * scale, 400 * scale));
  ASSERT_TRUE(RunUntil([&] { return (menu = OpenMenu()) != nullptr; }));
  const auto box = test::AnswerNextBox(kMessageBoxConfirm);
  ClickItem(*menu, "退出");
  EXPECT_TRUE(RunUntil([&] { return frame.ended(); }));
  EXPECT_FALSE(test::FrameTray(frame).added);
  EXPECT_TRUE(RunUntil([&] { return !watcher.NameHasOwner(name); }));
}

TEST(TrayTest, MenuStaysInTheWorkAreaNearEveryEdge) {
  // A panel along the top, as on most desktops, on a 1366x768 screen.
  test::Dock dock(test::Dock::Edge::kTop, 32);
  ASSERT_TRUE(RunUntil([] { return test::WorkArea().y == 32; })) << test::WorkArea();
  TestWatcher watcher;
  CKestrel_Q7Dlg frame(Hooks());
  frame.InitDialog();
  ASSERT_TRUE(RunUntil([&] { return !watcher.item().empty(); }));

  // kRight and kBottom: flush with the work area's right or bottom edge.
  constexpr int kRight = -1, kBottom = -1;
  struct Case {
    const char* where;
    int pointer_x, pointer_y;
    int x, y;
  };
  const Case cases[] = {
      {"middle", 700, 400, 570, 400},
      {"on the panel at the right end", 1352, 14, kRight, 32},
      {"on the panel at the left end", 10, 14, 0, 32},
      {"top-left corner", 0, 0, 0, 32},
      {"left edge", 5, 400, 0, 400},
      {"just clear of the left edge", 140, 300, 10, 300},
      {"right edge", 1365, 400, kRight, 400},
      {"bottom edge", 700, 767, 570, kBottom},
      {"bottom-right corner", 1365, 767, kRight, kBottom},
      {"bottom-left corner", 0, 767, 0, kBottom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    ASSERT_TRUE(watcher.Call("ContextMenu", c.pointer_x, c.pointer_y));
    Gtk::Menu* menu = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (menu = OpenMenu()) != nullptr; }));
    const int width = menu->get_allocated_width(), height = menu->get_allocated_height();
    const int x = c.x == kRight ? 1366 - width : c.x;
    const int y = c.y == kBottom ? 768 - height : c.y;
    EXPECT_TRUE(RunUntil([&] {
      const ScreenPoint at = OriginOf(*menu);
      return at.x == x && at.y == y;
    })) << "menu at "
        << OriginOf(*menu).x << "," << OriginOf(*menu).y << " size " << width << "x" << height << ", expected " << x
        << "," << y;
    if (c.pointer_x == 1352) {
      RunFor(300);  // painted
      Screenshot("tray-menu-at-the-panel");
    }
    menu->popdown();
    ASSERT_TRUE(RunUntil([] { return OpenMenu() == nullptr; }));
  }
}

// The top-level windows another client has on screen, with their places.
std::vector<test::Geometry> ForeignWindowsOnScreen(const std::vector<test::XWindow>& ours) {
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<test::Geometry> found;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return found;
  for (unsigned i = 0; i < count; ++i) {
    if (std::find(ours.begin(), ours.end(), children[i]) != ours.end()) continue;
    XWindowAttributes a;
    if (!XGetWindowAttributes(x, children[i], &a) || a.map_state != IsViewable || !a.override_redirect) continue;
    found.push_back({a.x, a.y, a.width, a.height, true});
  }
  XFree(children);
  return found;
}

// The popup menu the host opened: an override-redirect window of another
// client, tall enough for three items.
std::optional<test::Geometry> HostMenu(const std::vector<test::XWindow>& ours) {
  for (const auto& g : ForeignWindowsOnScreen(ours)) {
    if (g.height >= 3 * 16 && g.width >= 40 && g.height < 400) return g;
  }
  return std::nullopt;
}

std::vector<test::XWindow> OurWindows() {
  std::vector<test::XWindow> ours;
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window->get_window()) ours.push_back(gdk_x11_window_get_xid(window->get_window()->gobj()));
  }
  return ours;
}

// True when something other than the background is drawn in the square:
// the tray bar is one colour where it has no icon.
bool DrawnOver(int x, int y, int width, int height) {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes, ZPixmap);
  if (!image) return false;
  const unsigned long background = XGetPixel(image, 0, 0);
  int differing = 0;
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) differing += XGetPixel(image, col, row) != background;
  }
  XDestroyImage(image);
  return differing > width * height / 8;
}

// Right-clicks the icon and picks item index (0 to 2) from the menu the host
// shows; gives false when no menu came.
bool PickFromHostMenu(const std::string& icon_at, int index) {
  std::optional<test::Geometry> menu;
  // The host may still be putting its icon together when a click comes
  // right after it appeared; a player would click again.
  for (int tries = 0; tries < 3 && !menu; ++tries) {
    if (!Shell("xdotool mousemove " + icon_at + " click 3")) return false;
    RunUntil([&] { return (menu = HostMenu(OurWindows())).has_value(); }, 3000);
  }
  if (!menu) return false;
  RunFor(200);  // the host's menu takes the pointer once it is mapped
  Screenshot("tray-host-menu-" + std::to_string(index));
  const int row = menu->height / 3;
  const int y = menu->y + row * index + row / 2;
  return Shell("xdotool mousemove " + std::to_string(menu->x + menu->width / 2) + " " + std::to_string(y) + " click 1");
}

TEST(TrayTest, MenuInARealStatusNotifierHost) {
  Glib::Pid watcher = 0, host = 0;
  Glib::spawn_async("", std::vector<std::string>{"status-notifier-watcher"}, Glib::SPAWN_SEARCH_PATH,
                    Glib::SlotSpawnChildSetup(), &watcher);
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  const auto has_owner = [bus](const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply) {
      g_variant_get(reply, "(b)", &owned);
      g_variant_unref(reply);
    }
    return owned != FALSE;
  };
  ASSERT_TRUE(RunUntil([&] { return has_owner("org.kde.StatusNotifierWatcher"); }, 15000)) << "no watcher";
  Glib::spawn_async("", std::vector<std::string>{"gtk-sni-tray-standalone", "--top", "--beginning", "--size", "32"},
                    Glib::SPAWN_SEARCH_PATH, Glib::SlotSpawnChildSetup(), &host);
  ASSERT_TRUE(RunUntil([] { return test::WorkArea().y == 32; }, 15000)) << "no tray bar: " << test::WorkArea();

  FrameHooks hooks = Hooks();
  int cleans = 0;
  hooks.clean_cache = [&cleans](WindowId, std::function<void()> cleaned) {
    ++cleans;
    cleaned();
  };
  CKestrel_Q7Dlg frame(hooks);
  frame.InitDialog();
  ASSERT_EQ(test::FrameTray(frame).kind, "status-notifier");
  ASSERT_TRUE(RunUntil([&] { return IsActive(frame); }));

  // The menu the host reads is the launcher's, item for item.
  DbusmenuClient* client = dbusmenu_client_new(test::FrameTray(frame).bus_name.c_str(), "/MenuBar");
  std::vector<std::string> labels;
  EXPECT_TRUE(RunUntil([&] {
    labels.clear();
    DbusmenuMenuitem* root = dbusmenu_client_get_root(client);
    for (GList* child = root ? dbusmenu_menuitem_get_children(root) : nullptr; child; child = child->next) {
      labels.push_back(dbusmenu_menuitem_property_get(DBUSMENU_MENUITEM(child->data), DBUSMENU_MENUITEM_PROP_LABEL));
    }
    return labels == kMenuItems;
  })) << testing::PrintToString(labels);
  g_object_unref(client);

  // The icon sits first in the bar along the top edge, once the host has
  // read it.
  const std::string icon_at = "16 16";
  EXPECT_TRUE(RunUntil([] { return DrawnOver(0, 0, 32, 32); }, 10000)) << "the host shows no icon";

  // Left click: the hidden frame comes back.
  frame.OnCommand(kCmdBossKey);
  ASSERT_TRUE(RunUntil([&] { return !ServerGeometry(XidOf(frame)).viewable; }));
  bool shown = false;
  for (int tries = 0; tries < 3 && !shown; ++tries) {
    ASSERT_TRUE(Shell("xdotool mousemove " + icon_at + " click 1"));
    shown = RunUntil([&] { return ServerGeometry(XidOf(frame)).viewable; }, 3000);
  }
  EXPECT_TRUE(shown);

  // Right click: the host shows the menu. Hide/show hides a visible frame
  // and shows it again.
  ASSERT_TRUE(PickFromHostMenu(icon_at, 0)) << "the host showed no menu";
  EXPECT_TRUE(RunUntil([&] { return !ServerGeometry(XidOf(frame)).viewable; }));
  ASSERT_TRUE(PickFromHostMenu(icon_at, 0));
  EXPECT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)).viewable; }));

  // Clean the cache.
  ASSERT_TRUE(PickFromHostMenu(icon_at, 1));
  EXPECT_TRUE(RunUntil([&] { return cleans == 1; }));

  // Exit, confirmed: the launcher ends and the icon leaves the bus.
  const std::string name = test::FrameTray(frame).bus_name;
  const auto box = test::AnswerNextBox(kMessageBoxConfirm);
  ASSERT_TRUE(PickFromHostMenu(icon_at, 2));
  EXPECT_TRUE(RunUntil([&] { return frame.ended(); }));
  EXPECT_EQ(box->title, "关闭提示");
  EXPECT_TRUE(RunUntil([&] { return !has_owner(name.c_str()); }));

  kill(host, SIGTERM);
  kill(watcher, SIGTERM);
  Glib::spawn_close_pid(host);
  Glib::spawn_close_pid(watcher);
  g_object_unref(bus);
}

TEST(TrayTest, IconInAnXEmbedTray) {
  Glib::Pid trayer = 0;
  const std::vector<std::string> argv{
      "trayer", "--edge",   "top", "--align",       "center", "--widthtype",       "pixel", "--width",
      "64",     "--height", "32",  "--SetDockType", "true",   "--SetPartialStrut", "true"};
  Glib::spawn_async("", argv, Glib::SPAWN_SEARCH_PATH, Glib::SlotSpawnChildSetup(), &trayer);
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  const Atom selection = XInternAtom(x, "_NET_SYSTEM_TRAY_S0", False);
  ASSERT_TRUE(RunUntil([&] { return XGetSelectionOwner(x, selection) != None; })) << "trayer did not start";
  // The frame keeps clear of the panel, so clicks on the icon reach it.
  ASSERT_TRUE(RunUntil([] { return test::WorkArea().y == 32; })) << test::WorkArea();

  CKestrel_Q7Dlg frame(Hooks());
  frame.InitDialog();
  ASSERT_EQ(test::FrameTray(frame).kind, "status-icon");
  ASSERT_TRUE(RunUntil([&] { return test::FrameTray(frame).in_notification_area; }));
  const test::TrayState tray = test::FrameTray(frame);
  EXPECT_EQ(tray.tooltip, LoadProductString(kIdsLauncherTitle));
  const test::XWindow icon_window = tray.icon_window;
  ASSERT_NE(icon_window, 0u);
  test::Geometry area;
  ASSERT_TRUE(RunUntil([&] { return (area = ServerGeometry(icon_window)).viewable && area.width > 0; }));
  const int cx = area.x + area.width / 2, cy = area.y + area.height / 2;
  const std::string at = std::to_string(cx) + " " + std::to_string(cy);

  // Left click: the hidden frame comes back, active.
  frame.OnCommand(kCmdBossKey);
  ASSERT_TRUE(RunUntil([&] { return !ServerGeometry(XidOf(frame)).viewable; }));
  ASSERT_TRUE(Shell("xdotool mousemove " + at + " click 1"));
  EXPECT_TRUE(RunUntil([&] { return ServerGeometry(XidOf(frame)).viewable && IsActive(frame); }, 15000));

  // Right click: the menu, 130 pixels left of the pointer.
  ASSERT_TRUE(Shell("xdotool mousemove " + at + " click 3"));
  Gtk::Menu* menu = nullptr;
  ASSERT_TRUE(RunUntil([&] { return (menu = OpenMenu()) != nullptr; }));
  EXPECT_EQ(ItemLabels(*menu), kMenuItems);
  // Kept inside the work area, so below the panel the pointer is on.
  EXPECT_TRUE(RunUntil([&] {
    const ScreenPoint origin = OriginOf(*menu);
    return origin.x == cx - 130 && origin.y == std::max(cy, test::WorkArea().y);
  })) << OriginOf(*menu).x
      << "," << OriginOf(*menu).y << " pointer " << at;
  // Exit, cancelled: nothing changes.
  const auto box = test::AnswerNextBox(kMessageBoxCancel);
  ClickItem(*menu, "退出");
  EXPECT_TRUE(RunUntil([&] { return box->answered; }));
  EXPECT_EQ(box->title, "关闭提示");
  RunFor(100);
  EXPECT_FALSE(frame.ended());
  EXPECT_TRUE(test::FrameTray(frame).added);
  kill(trayer, SIGTERM);
  Glib::spawn_close_pid(trayer);
}

}  // namespace
}  // namespace qiv
