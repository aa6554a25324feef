#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace qiv::test {

// Runs a script in the page and gives its result as text; empty when the
// script fails or the page does not answer within 20 seconds.
std::string EvaluateScript(WebKitWebView* view, const std::string& script);

// Makes a stand-in web browser the temporary home's default for http and
// https: a desktop entry whose program appends each address it is given to a
// file. Gives that file's path.
std::string RegisterRecordingBrowser();

}  // namespace qiv::test
