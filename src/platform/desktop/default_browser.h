#pragma once

#include <string>

namespace qiv {

// Hands a web address to the desktop's default handler for its scheme (the
// user's web browser). Only http and https addresses are handed on: a page
// must not be able to start arbitrary handlers through a new-window request.
// True when a handler was started.
bool OpenInDefaultBrowser(const std::string& url);

}  // namespace qiv
