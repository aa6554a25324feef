/*
 * Registers an accessible type that reports a widget as a push button with one action, "click",
 * and stores on each widget the function that this action runs. UseAccessiblePushButton attaches
 * the type to a widget class, and SetAccessibleClick keeps a heap-owned Click in the widget's
 * object data under kClickKey. When a screen reader calls the action, DoAction checks the widget's
 * state and then runs the click later from an idle. On destroy the key is cleared, which frees the
 * click and leaves any pending idle with nothing to run.
 */
#include "skin/accessible_button.h"

#include <glibmm/main.h>
#include <gtk/gtk-a11y.h>

#include <memory>

#include "platform/gobject_ptr.h"

namespace qiv {
namespace {

// The object data under this key is a heap Click owned by the widget; while it is set, DoAction
// accepts the action.
constexpr const char* kClickKey = "qiv-accessible-click";

using Click = std::function<void()>;

struct ButtonAccessible {
  GtkWidgetAccessible parent;
};
struct ButtonAccessibleClass {
  GtkWidgetAccessibleClass parent_class;
};

gboolean DoAction(AtkAction* action, gint index) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
  // Only action 0 exists, and a hidden or insensitive widget refuses it.
  if (index != 0 || !widget || !gtk_widget_is_sensitive(widget) || !gtk_widget_get_visible(widget)) return FALSE;
  if (!g_object_get_data(G_OBJECT(widget), kClickKey)) return FALSE;
  // Held until the idle call; the click is looked up again then, since the
  // widget may have been destroyed meanwhile.
  Glib::signal_idle().connect_once([held = std::shared_ptr<GtkWidget>(KeepRef(widget))] {
    if (auto* click = static_cast<Click*>(g_object_get_data(G_OBJECT(held.get()), kClickKey))) (*click)();
  });
  return TRUE;
}

gint GetNActions(AtkAction*) { return 1; }
const gchar* GetActionName(AtkAction*, gint index) { return index == 0 ? "click" : nullptr; }

void InitActionInterface(gpointer interface, gpointer) {
  auto* iface = static_cast<AtkActionIface*>(interface);
  iface->do_action = DoAction;
  iface->get_n_actions = GetNActions;
  iface->get_name = GetActionName;
}

void ButtonAccessibleInit(GTypeInstance*, gpointer) {}

void ButtonAccessibleInitialize(AtkObject* object, gpointer data) {
  // The parent's initialize binds the accessible to its widget first; the role is set after it so
  // the parent cannot overwrite it.
  ATK_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->initialize(object, data);
  object->role = ATK_ROLE_PUSH_BUTTON;
}

void ButtonAccessibleClassInit(gpointer klass, gpointer) {
  ATK_OBJECT_CLASS(klass)->initialize = ButtonAccessibleInitialize;
}

GType ButtonAccessibleType() {
  // A function-local static registers the type exactly once, because GLib refuses to register the
  // same type name twice.
  static const GType type = [] {
    const GType t = g_type_register_static_simple(GTK_TYPE_WIDGET_ACCESSIBLE, "QivButtonAccessible",
                                                  sizeof(ButtonAccessibleClass), ButtonAccessibleClassInit,
                                                  sizeof(ButtonAccessible), ButtonAccessibleInit, GTypeFlags(0));
    const GInterfaceInfo action{InitActionInterface, nullptr, nullptr};
    g_type_add_interface_static(t, ATK_TYPE_ACTION, &action);
    return t;
  }();
  return type;
}

// Clearing the key runs the destroy notify given in SetAccessibleClick, which deletes the Click.
void ForgetClick(GtkWidget* widget, gpointer) { g_object_set_data(G_OBJECT(widget), kClickKey, nullptr); }

}  // namespace

void UseAccessiblePushButton(GtkWidgetClass* klass) {
  gtk_widget_class_set_accessible_type(klass, ButtonAccessibleType());
}

void SetAccessibleClick(Gtk::Widget& widget, std::function<void()> click) {
  GObject* object = G_OBJECT(widget.gobj());
  // Setting the data again frees the previous Click, and the destroy handler is connected only on
  // the first call, so repeated calls do not stack handlers.
  const bool first = g_object_get_data(object, kClickKey) == nullptr;
  g_object_set_data_full(object, kClickKey, new Click(std::move(click)),
                         [](gpointer data) { delete static_cast<Click*>(data); });
  // The click usually refers to the C++ side, which goes with the destroy.
  if (first) g_signal_connect(object, "destroy", G_CALLBACK(ForgetClick), nullptr);
}

}  // namespace qiv
