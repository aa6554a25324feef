#pragma once

#include <gdk/gdk.h>

#include <functional>

#include "platform/gobject_ptr.h"

namespace qiv {

// Messages between the frame and the game host travel as X ClientMessage
// events on the receiver's window (format 32): data[0] the message number,
// [1] and [2] its two parameters, [3] the window an acknowledgement goes to
// (0 when the sender does not wait), [4] a serial the acknowledgement repeats.
inline constexpr long kWmClose = 0x0010;

// Atom names of a message and of its acknowledgement.
inline constexpr const char* kWindowMessageAtom = "_QIV_WINDOW_MESSAGE";
inline constexpr const char* kWindowMessageAckAtom = "_QIV_WINDOW_MESSAGE_ACK";

// An X window id as a plain integer.
using WindowId = unsigned long;

// How long a send waits for the receiver before it gives up.
inline constexpr int kSendTimeoutMs = 2000;

// Delivers the message and waits, at most timeout_ms, until the receiver has
// handled it. True when it was acknowledged. A window that does not exist
// fails at once. Safe from any thread; it uses a connection of its own.
bool SendWindowMessage(WindowId target, long message, long wparam, long lparam, int timeout_ms = kSendTimeoutMs);

// Delivers the message and returns at once; done runs on the main loop, never
// before returning, with whether the receiver acknowledged it within
// timeout_ms (false soon for a window that does not exist). Main thread only.
void SendWindowMessageThen(WindowId target, long message, long wparam, long lparam, int timeout_ms,
                           std::function<void(bool acknowledged)> done);

// Delivers the message without waiting. True when it went out.
bool PostWindowMessage(WindowId target, long message, long wparam, long lparam);

// True while a window with this id exists on the display.
bool WindowExists(WindowId window);

// The id other processes know a realised window of ours by.
WindowId WindowIdOf(GdkWindow* window);

// Hands the messages that arrive on one of this process's windows to a
// handler on the main loop, and acknowledges each one that waits once the
// handler returns.
class WindowMessageReceiver {
 public:
  using Handler = std::function<void(long message, long wparam, long lparam)>;
  WindowMessageReceiver(GdkWindow* window, Handler handler);
  ~WindowMessageReceiver();
  WindowMessageReceiver(const WindowMessageReceiver&) = delete;
  WindowMessageReceiver& operator=(const WindowMessageReceiver&) = delete;

  // Called from inside a handler whose work ends later: the acknowledgement
  // is not sent on return but when the returned function runs (once, on the
  // main thread). Outside a handler, or for a message nobody waits for, it
  // gives a function that does nothing.
  static std::function<void()> DeferAcknowledgement();

 private:
  static GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent* event, gpointer data);
  GObjectPtr<GdkWindow> window_;
  Handler handler_;
  unsigned long message_atom_;
  unsigned long ack_atom_;
};

}  // namespace qiv
