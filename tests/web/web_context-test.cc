// The process's first web page started without WebKit's GPU probe, with a
// real WebKit view on an Xvfb display.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "support/run_loop.h"
#include "web/web_context.h"

namespace {

std::string MappedFiles() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str();
}

// The page loads and draws, no EGL comes into this process, and the
// environment is as before for the processes started later: a variable the
// user set keeps its value, one we set for the start is gone again.
TEST(WebContextTest, FirstPageStartsWithoutTheGpuProbeAndLeavesTheEnvironment) {
  g_unsetenv("WEBKIT_WEB_RENDER_DEVICE_FILE");
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", TRUE);

  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(qiv::WebContext::Default().context()));
  g_object_ref_sink(view);
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 200);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  bool finished = false;
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
                     if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                   }),
                   &finished);

  std::string device_during_start;
  qiv::WebContext::StartWithoutGpuProbe([&] {
    device_during_start = g_getenv("WEBKIT_WEB_RENDER_DEVICE_FILE") ? g_getenv("WEBKIT_WEB_RENDER_DEVICE_FILE") : "";
    webkit_web_view_load_html(view, "<p id=shown>sign in</p>", "http://127.0.0.1/");
  });
  ASSERT_TRUE(qiv::test::RunUntil([&] { return finished; }, 30000)) << "the page did not load";

  EXPECT_EQ(device_during_start, "/dev/null");
  EXPECT_EQ(g_getenv("WEBKIT_WEB_RENDER_DEVICE_FILE"), nullptr);
  EXPECT_STREQ(g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "1");
  // GTK may have loaded GLX at its start; what WebKit's probe brings is EGL.
  EXPECT_EQ(MappedFiles().find("libEGL_mesa"), std::string::npos) << "WebKit loaded EGL into this process";

  // The page is there to be seen: its text comes back from the web process.
  bool answered = false;
  std::string text;
  struct Answer {
    bool* answered;
    std::string* text;
  } answer{&answered, &text};
  webkit_web_view_evaluate_javascript(
      view, "document.getElementById('shown').textContent", -1, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* answer = static_cast<Answer*>(data);
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
          char* string = jsc_value_to_string(value);
          *answer->text = string;
          g_free(string);
          g_object_unref(value);
        }
        *answer->answered = true;
      },
      &answer);
  ASSERT_TRUE(qiv::test::RunUntil([&] { return answered; }, 30000));
  EXPECT_EQ(text, "sign in");

  gtk_widget_destroy(window);
  g_object_unref(view);
}

// A context let go while a call awaits WebKit's answer stays until the
// answer is in, so the caller still gets the store's cookies; a Default()
// meanwhile takes it back, and otherwise it goes once answered.
TEST(WebContextTest, AReleasedContextStaysForTheAnswersItsCallsAwait) {
  qiv::WebContext& web = qiv::WebContext::Default();
  const std::string url = "http://127.0.0.1/";
  auto set = std::make_shared<bool>(false);
  web.SetCookiesThen(url, {"kept=1"}, [set] { *set = true; });
  ASSERT_TRUE(qiv::test::RunUntil([set] { return *set; }, 20000));
  WebKitWebsiteDataManager* manager = web.data_manager();
  g_object_add_weak_pointer(G_OBJECT(manager), reinterpret_cast<gpointer*>(&manager));
  const auto read = [&url] {
    auto text = std::make_shared<std::optional<std::string>>();
    qiv::WebContext::Default().CookieTextThen(url, [text](std::string answer) { *text = std::move(answer); });
    return text;
  };

  auto text = read();
  qiv::WebContext::Release();
  EXPECT_FALSE(qiv::WebContext::Exists());
  EXPECT_EQ(&qiv::WebContext::Default(), &web) << "taken back while the answer is awaited";
  ASSERT_TRUE(qiv::test::RunUntil([text] { return text->has_value(); }, 20000));
  EXPECT_EQ(**text, "kept=1");
  qiv::test::RunFor(200);
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(qiv::WebContext::Exists());

  text = read();
  qiv::WebContext::Release();
  EXPECT_NE(manager, nullptr);
  ASSERT_TRUE(qiv::test::RunUntil([text] { return text->has_value(); }, 20000));
  EXPECT_EQ(**text, "kept=1");
  EXPECT_TRUE(qiv::test::RunUntil([&manager] { return manager == nullptr; }, 10000)) << "kept after the answer";
  EXPECT_FALSE(qiv::WebContext::Exists());
}

}  // namespace
