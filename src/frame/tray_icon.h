#pragma once

#include <gio/gio.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <libdbusmenu-glib/server.h>

#include <functional>
#include <string>

#include "platform/gobject_ptr.h"

namespace qiv {

// The launcher's icon in the notification area: a StatusNotifierItem on the
// session bus where a watcher runs, otherwise an icon in an XEmbed tray.
// The StatusNotifierItem exports the tray menu's items for the host to show.
class TrayIcon : public sigc::trackable {
 public:
  struct Callbacks {
    std::function<void()> activate;                  // left click
    std::function<void(int x, int y)> context_menu;  // right click, pointer position
    std::function<void(int command)> command;        // an item of the exported menu
    std::function<void()> changed;                   // what the accessors below give has changed
  };
  enum class Kind { kNone, kStatusNotifier, kStatusIcon };

  explicit TrayIcon(Callbacks callbacks);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Adds the icon with tip as its tooltip; once only.
  void Add(const std::string& tip);
  // Takes the icon away; later calls do nothing.
  void Remove();

  bool added() const { return added_; }
  Kind kind() const { return kind_; }
  // Whether a notification area shows the icon now: a StatusNotifierItem
  // watcher runs, or an XEmbed tray has taken the icon in.
  bool InNotificationArea() const;
  // The bus name of the item, while it is a StatusNotifierItem.
  const std::string& bus_name() const { return bus_name_; }
  // The X window of the XEmbed tray icon once a tray has taken it in, else 0.
  unsigned long StatusIconWindow() const;
  // The tooltip the icon shows.
  std::string Tooltip() const;

 private:
  bool AddStatusNotifier();
  void AddStatusIcon();
  static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data);
  static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                 GError**, gpointer data);
  static gboolean OnStatusIconPress(GtkStatusIcon*, GdkEventButton* event, gpointer data);
  static gboolean OnStatusIconRelease(GtkStatusIcon*, GdkEventButton* event, gpointer data);
  GVariant* IconPixmaps() const;
  void ExportMenu();
  static void OnMenuItemActivated(DbusmenuMenuitem* item, guint timestamp, gpointer data);
  void DeliverCommand(int command);
  void Changed();

  Callbacks callbacks_;
  std::string tip_;
  bool added_ = false;
  Kind kind_ = Kind::kNone;
  GObjectPtr<GDBusConnection> bus_;
  guint object_id_ = 0;
  guint watcher_watch_ = 0;
  bool watcher_present_ = false;
  std::string bus_name_;
  GObjectPtr<DbusmenuServer> menu_server_;
  GObjectPtr<GtkStatusIcon> status_icon_;
};

}  // namespace qiv
