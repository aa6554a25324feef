// The floor the launcher is measured against: one plain WebKitGTK window on
// the same pages, keeping its website data in $XDG_DATA_HOME/bare-view like
// a browser would. It writes the same marks as the launcher:
//   qiv_bare_view <first page> [<play address>]
// "login-page-loaded" when the first page has loaded; with a play address it
// then signs in as "demo" by script, and once the server choice has loaded
// writes "play-address", loads the play address and writes
// "game-page-loaded" when that has loaded. It runs until it is killed.
#include <glib.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

struct State {
  std::string play;
  int loads = 0;
  bool signing_in = false;
  bool playing = false;
};

void Mark(const char* event) {
  std::fprintf(stderr, "qiv-DEBUG: mark %s %" G_GINT64_FORMAT "\n", event, g_get_monotonic_time());
  std::fflush(stderr);
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (event != WEBKIT_LOAD_FINISHED) return;
  const std::string uri = webkit_web_view_get_uri(view);
  if (++state->loads == 1) {
    Mark("login-page-loaded");
    if (state->play.empty()) return;
    state->signing_in = true;
    webkit_web_view_evaluate_javascript(view,
                                        "var f = document.getElementById('signin'); f.account.value = 'demo';"
                                        "f.password.value = '123456'; f.submit(); 'sent'",
                                        -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  } else if (state->signing_in && uri.find("/client/servers/") != std::string::npos) {
    state->signing_in = false;
    state->playing = true;
    Mark("play-address");
    webkit_web_view_load_uri(view, state->play.c_str());
  } else if (state->playing) {
    Mark("game-page-loaded");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qiv_bare_view <sign-in page> [<play address>]\n");
    return 2;
  }
  gtk_init(nullptr, nullptr);
  State state;
  if (argc > 2) state.play = argv[2];

  const std::string data = std::string(g_get_user_data_dir()) + "/bare-view";
  const std::string cache = std::string(g_get_user_cache_dir()) + "/bare-view";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                               (data + "/cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare view");
  gtk_window_set_default_size(GTK_WINDOW(window), 1366, 738);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), &state);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
