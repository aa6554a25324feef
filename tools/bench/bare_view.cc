// The floor the launcher is measured against: one plain WebKitGTK window,
// keeping its website data in $XDG_DATA_HOME/bare-view as a browser would.
// It writes the launcher's mark "login-page-loaded" when its first page has
// loaded, and runs until it is killed. A cookie "name=value" given is set for
// the page's host first, as the launcher hands its session to the game host.
// The view takes the size given (that of the launcher's view it stands for).
// SIGUSR1 hides the window or shows it again, as the launcher's boss key does.
//   qiv_bare_view <width>x<height> <page> [<cookie>]
#include <glib-unix.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* loaded = static_cast<bool*>(data);
  if (event != WEBKIT_LOAD_FINISHED || *loaded) return;
  *loaded = true;
  std::fprintf(stderr, "qiv-DEBUG: mark login-page-loaded %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0;
  if (argc < 3 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
    std::fprintf(stderr, "usage: qiv_bare_view <width>x<height> <page> [<cookie>]\n");
    return 2;
  }
  const char* page = argv[2];
  const char* cookie_text = argc > 3 ? argv[3] : nullptr;
  gtk_init(nullptr, nullptr);
  bool loaded = false;

  const std::string data = std::string(g_get_user_data_dir()) + "/bare-view";
  const std::string cache = std::string(g_get_user_cache_dir()) + "/bare-view";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                      "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                               (data + "/cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare view");
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_widget_set_size_request(view, width, height);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), &loaded);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  if (cookie_text) {
    const std::string cookie = cookie_text;
    const auto eq = cookie.find('=');
    GUri* uri = g_uri_parse(page, G_URI_FLAGS_NONE, nullptr);
    if (eq != std::string::npos && uri && g_uri_get_host(uri)) {
      SoupCookie* jar_cookie =
          soup_cookie_new(cookie.substr(0, eq).c_str(), cookie.substr(eq + 1).c_str(), g_uri_get_host(uri), "/", -1);
      GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
      webkit_cookie_manager_add_cookie(
          webkit_website_data_manager_get_cookie_manager(manager), jar_cookie, nullptr,
          [](GObject*, GAsyncResult*, gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); }, loop);
      g_main_loop_run(loop);
      g_main_loop_unref(loop);
      soup_cookie_free(jar_cookie);
    }
    if (uri) g_uri_unref(uri);
  }
  g_unix_signal_add(
      SIGUSR1,
      [](gpointer window) -> gboolean {
        if (gtk_widget_get_visible(GTK_WIDGET(window)))
          gtk_widget_hide(GTK_WIDGET(window));
        else
          gtk_widget_show(GTK_WIDGET(window));
        return G_SOURCE_CONTINUE;
      },
      window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), page);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
