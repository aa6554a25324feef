#pragma once

namespace qiv {

// The numbers of the messages between the frame and the game host, sent with
// SendWindowMessage and PostWindowMessage (platform/x11/window_messages.h).
inline constexpr long kWmHostAttached = 0x0BD1;
inline constexpr long kWmHostReload = 0x0BD2;
inline constexpr long kWmHostLayout = 0x0BD3;
// Frame to game host: clear your web caches; acknowledged once they are clear.
inline constexpr long kWmHostClearCaches = 0x0BD4;
// Frame to game host: the frame was hidden or minimised (wparam 0) or shows
// again (1). A hidden page is throttled and tells its scripts it is hidden.
inline constexpr long kWmHostVisibility = 0x0BD5;
// Early game host to launcher, once: its view has loaded about:blank and
// waits; wparam is the window the launcher sends kWmHostSignIn to.
inline constexpr long kWmHostReady = 0x0BD6;
// Launcher to early game host at sign-in: wparam is the frame's window to
// embed into; the game address and the session's cookies wait in the host's
// own hand-over file. Acknowledged once the file is taken.
inline constexpr long kWmHostSignIn = 0x0BD7;

}  // namespace qiv
