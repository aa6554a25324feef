// What screen readers see of a widget that draws a button of its own.
#pragma once

#include <gtkmm/widget.h>

#include <functional>

namespace qiv {

// Gives every widget of klass the accessible of a push button with one
// action, "click". Call before the first accessible of the class is made
// (in the constructor of its first widget).
void UseAccessiblePushButton(GtkWidgetClass* klass);

// What "click" does on widget: called later from the main loop, as the
// reader's call must be answered before whatever the click starts (a modal
// box, the window going away), and only while the widget is shown and
// sensitive. Nothing once the widget has been destroyed.
void SetAccessibleClick(Gtk::Widget& widget, std::function<void()> click);

}  // namespace qiv
