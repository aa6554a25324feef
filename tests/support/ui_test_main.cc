// Main of the tests that drive real windows: GTK on X11, the resource bundle
// registered, as the launcher itself starts.
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include "platform/desktop/resources.h"
#include "support/places.h"
#include "web/web_context.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    fprintf(stderr, "no X display for a window test\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  qiv::RegisterResources();
  // The launcher's web folders, in the test's own home.
  const qiv::Places places = qiv::test::HomePlaces();
  qiv::WebContext::UseFolders(places.web_data, places.web_cache);
  return RUN_ALL_TESTS();
}
