// Answers what a desktop's menu sees: the file a desktop-file ID resolves to,
// and how many shown menu entries carry a given name.
//   desktop_id_probe <desktop-file ID> <name>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: desktop_id_probe <desktop-file ID> <name>\n");
    return 2;
  }
  GDesktopAppInfo* info = g_desktop_app_info_new(argv[1]);
  std::printf("%s\n", info ? g_desktop_app_info_get_filename(info) : "");
  if (info) g_object_unref(info);

  int shown = 0;
  GList* all = g_app_info_get_all();
  for (GList* item = all; item; item = item->next) {
    auto* app = G_APP_INFO(item->data);
    if (g_app_info_should_show(app) && std::strcmp(g_app_info_get_name(app), argv[2]) == 0) ++shown;
  }
  g_list_free_full(all, g_object_unref);
  std::printf("%d\n", shown);
  return 0;
}
