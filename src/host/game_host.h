#pragma once

#include <string>

#include "host/game_host_start.h"
#include "platform/window_messages.h"

namespace qiv {

// Launcher side: reads the launcher's cookies of the cookie address here, on
// the main thread (the web context lives there), then writes the hand-over
// file and starts program as the game host on a short-lived thread of its own.
void StartGameHostThread(const std::string& program, WindowId frame_window, const std::string& game_url);

// Host side, before any web view exists: the host keeps its website data
// apart from the launcher's, so that the session reaches it only through the
// cookie hand-over.
void UseGameHostWebData();

// Sets the pieces of a handed-over cookie text that the process's cookie
// store does not already hold, for the cookie address.
void ImportCookieText(const std::string& handed_over);

// Runs the game host's window inside the frame until WM_CLOSE. Returns the
// exit code.
int RunGameHostWindow(const HostParams& params);

}  // namespace qiv
