// Answers what a desktop makes of a menu entry: the file its desktop-file ID
// resolves to, the class of the windows it expects, and the file the icon
// theme gives for its icon at each size asked for, one per line.
//   themed_icon_probe <desktop-file ID> <size>...
#include <gio/gdesktopappinfo.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3 || !gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "usage: themed_icon_probe <desktop-file ID> <size>... (with a display)\n");
    return 2;
  }
  GDesktopAppInfo* info = g_desktop_app_info_new(argv[1]);
  if (!info) {
    std::printf("\n\n");
    return 0;
  }
  std::printf("%s\n", g_desktop_app_info_get_filename(info));
  const char* wm_class = g_desktop_app_info_get_startup_wm_class(info);
  std::printf("%s\n", wm_class ? wm_class : "");
  GIcon* icon = g_app_info_get_icon(G_APP_INFO(info));
  for (int i = 2; i < argc; ++i) {
    GtkIconInfo* found = icon ? gtk_icon_theme_lookup_by_gicon(gtk_icon_theme_get_default(), icon, std::atoi(argv[i]),
                                                               GTK_ICON_LOOKUP_FORCE_SIZE)
                              : nullptr;
    std::printf("%s\n", found ? gtk_icon_info_get_filename(found) : "");
    if (found) g_object_unref(found);
  }
  g_object_unref(info);
  return 0;
}
