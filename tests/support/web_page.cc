/*
 * Runs JavaScript in a WebKit view and waits on the main loop for its text result. Also makes the
 * test home's default http and https handler a script that appends each opened address to a file.
 */
#include "support/web_page.h"

#include <glib.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>

#include "frame/frame_test_support.h"

namespace qiv::test {

std::string EvaluateScript(WebKitWebView* view, const std::string& script) {
  struct Result {
    bool done = false;
    std::string text;
  };
  // The callback holds its own shared_ptr copy, so one arriving after the 20-second wait has
  // returned still writes into live memory.
  auto result = std::make_shared<Result>();
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* async, gpointer data) {
        // Takes ownership of the heap copy passed as data below, so it is freed whether or not a
        // value came back.
        std::unique_ptr<std::shared_ptr<Result>> held(static_cast<std::shared_ptr<Result>*>(data));
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, nullptr)) {
          gchar* text = jsc_value_to_string(value);
          (*held)->text = text ? text : "";
          g_free(text);
          g_object_unref(value);
        }
        (*held)->done = true;
      },
      new std::shared_ptr<Result>(result));
  RunUntil([&] { return result->done; }, 20000);
  return result->text;
}

std::string RegisterRecordingBrowser() {
  const std::string root = g_getenv("QIV_TEST_ROOT");
  const std::string opened_file = root + "/opened-addresses.txt";
  const std::string program = root + "/record-address.sh";
  // The script appends its first argument, the address, as one line to opened_file.
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened_file << "'\n";
  chmod(program.c_str(), 0755);
  const std::string applications = std::string(g_get_user_data_dir()) + "/applications";
  g_mkdir_with_parents(applications.c_str(), 0700);
  std::ofstream(applications + "/qiv-test-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test Browser\nExec=" << program
      << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n";
  g_mkdir_with_parents(g_get_user_config_dir(), 0700);
  // mimeapps.list in the user config folder makes the new desktop entry the default for both
  // schemes.
  std::ofstream(std::string(g_get_user_config_dir()) + "/mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/http=qiv-test-browser.desktop\n"
         "x-scheme-handler/https=qiv-test-browser.desktop\n";
  return opened_file;
}

}  // namespace qiv::test
