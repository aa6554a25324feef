/*
 * Carries a message number, two parameters, a reply window and a serial between processes as a
 * format-32 X ClientMessage, and returns acknowledgements the same way. Blocking sends and posts
 * share one xcb connection under a mutex and may come from any thread. Main-loop sends use a
 * connection of their own: a GLib descriptor watch reads their acknowledgements, and a timer per
 * serial answers the send if none comes. On the receiving side, a GDK filter decodes each message,
 * runs the handler and then acknowledges it, unless the handler took the acknowledgement with
 * DeferAcknowledgement to send it later.
 */
#include "platform/x11/window_messages.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/main_loop.h"

namespace qiv {
namespace {

// Replies, errors and events that xcb hands over are freed with free().
struct XcbFree {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbPtr = std::unique_ptr<T, XcbFree>;

// A connection of our own, so that a send can wait for its acknowledgement
// without running the main loop, and errors come back as values instead of
// through the process-wide Xlib error handler.
class Connection {
 public:
  // The one that blocking sends, posts and tests share, from any thread.
  static Connection& Get() {
    // A function-local static, so it is built on first use and built once even when several
    // threads get there first.
    static Connection connection;
    return connection;
  }

  // Callers hold this for the whole of Open and their use of the connection, which also keeps
  // serials from the shared instance unique.
  std::mutex mutex;

  // Connects once. Later calls only report whether the connection has broken since; a broken
  // connection is never replaced. The 1x1 input-only window is where acknowledgements are
  // addressed, and since this connection created it, events sent to it with no mask arrive here.
  bool Open() {
    if (connection_) return !xcb_connection_has_error(connection_);
    // xcb_connect returns an object even on failure, so the failing path must still disconnect it.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      return false;
    }
    connection_ = c;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    reply_window_ = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, reply_window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    message_atom_ = Intern(kWindowMessageAtom);
    ack_atom_ = Intern(kWindowMessageAckAtom);
    xcb_flush(c);
    return true;
  }

  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t reply_window() const { return reply_window_; }
  xcb_atom_t message_atom() const { return message_atom_; }
  xcb_atom_t ack_atom() const { return ack_atom_; }
  // Pre-incremented, so the first serial is 1; serial 0 is left for posts, which nobody
  // acknowledges.
  std::uint32_t NextSerial() { return ++serial_; }

 private:
  xcb_atom_t Intern(const char* name) {
    // only_if_exists is 0, so the server creates either name if it is not there yet; a failed
    // reply yields XCB_ATOM_NONE.
    auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t reply_window_ = 0;
  xcb_atom_t message_atom_ = 0;
  xcb_atom_t ack_atom_ = 0;
  std::uint32_t serial_ = 0;
};

// Each value is cut to its low 32 bits to fit a data slot, so a wparam of -1 travels as
// 0xFFFFFFFF. The checked send plus xcb_request_check waits for the server, so a target that is
// already gone returns false here (BadWindow) rather than timing out later.
bool Deliver(Connection& c, WindowId target, long message, long wparam, long lparam, xcb_window_t reply_to,
             std::uint32_t serial) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(target);
  event.type = c.message_atom();
  event.data.data32[0] = static_cast<std::uint32_t>(message);
  event.data.data32[1] = static_cast<std::uint32_t>(wparam);
  event.data.data32[2] = static_cast<std::uint32_t>(lparam);
  event.data.data32[3] = reply_to;
  event.data.data32[4] = serial;
  // With no event mask the event goes to the client that created the window.
  auto cookie = xcb_send_event_checked(c.connection(), 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                                       reinterpret_cast<const char*>(&event));
  // Events that arrive during this wait are queued inside xcb and are not seen by a descriptor
  // poll.
  const XcbPtr<xcb_generic_error_t> error(xcb_request_check(c.connection(), cookie));
  return !error;
}

// Sends on the main loop that wait for their acknowledgements there, over a
// connection of their own: the blocking sends of other threads read their
// acknowledgements from the shared one. Main thread only.
class AwaitedSends {
 public:
  static AwaitedSends& Get() {
    static AwaitedSends sends;
    return sends;
  }

  // The serial is taken even when the send fails. A failure still reports through RunOnMainLoop,
  // so done never runs before Send returns.
  void Send(WindowId target, long message, long wparam, long lparam, int timeout_ms, std::function<void(bool)> done) {
    const std::uint32_t serial = connection_.NextSerial();
    if (target == 0 || !Open() ||
        !Deliver(connection_, target, message, wparam, lparam, connection_.reply_window(), serial)) {
      RunOnMainLoop([done = std::move(done)] {
        if (done) done(false);
      });
      return;
    }
    // The timer carries only the serial, so it finds its entry by serial and does nothing if the
    // acknowledgement has already answered.
    const guint timer =
        g_timeout_add(static_cast<guint>(timeout_ms), &AwaitedSends::OnTimeout, GUINT_TO_POINTER(serial));
    // The timer is added before the entry is stored. That cannot race, because everything here
    // runs on the main thread and the timer fires only from the loop.
    awaited_[serial] = Awaited{std::move(done), timer};
    // The delivery's check may have read an earlier acknowledgement into
    // xcb's queue, where the descriptor's watch does not see it.
    RunOnMainLoop([] { Get().ReadAcknowledgements(); });
  }

 private:
  struct Awaited {
    std::function<void(bool)> done;
    // 0 means no timer is left to remove, either because it has already fired or because there
    // never was one.
    guint timer = 0;
  };

  // The watch is added only once. After the display breaks, the connection's Open keeps returning
  // false, so no new watch is made.
  bool Open() {
    if (!connection_.Open()) return false;
    if (watch_ == 0) {
      watch_ =
          g_unix_fd_add(xcb_get_file_descriptor(connection_.connection()),
                        static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &AwaitedSends::OnReadable, nullptr);
    }
    return true;
  }

  // Drains first, so acknowledgements that arrived together with the hangup are still answered
  // true. Only after that are the remaining sends failed.
  static gboolean OnReadable(gint, GIOCondition, gpointer) {
    AwaitedSends& sends = Get();
    sends.ReadAcknowledgements();
    if (!xcb_connection_has_error(sends.connection_.connection())) return G_SOURCE_CONTINUE;
    // The display is gone: nothing will be acknowledged any more.
    sends.watch_ = 0;
    while (!sends.awaited_.empty()) sends.Answer(sends.awaited_.begin()->first, false);
    return G_SOURCE_REMOVE;
  }

  // Clears the timer id before Answer, so Answer does not remove the source that is running now;
  // returning G_SOURCE_REMOVE ends it instead.
  static gboolean OnTimeout(gpointer data) {
    AwaitedSends& sends = Get();
    const auto serial = static_cast<std::uint32_t>(GPOINTER_TO_UINT(data));
    if (auto it = sends.awaited_.find(serial); it != sends.awaited_.end()) it->second.timer = 0;
    sends.Answer(serial, false);
    return G_SOURCE_REMOVE;
  }

  // Collects serials while draining and answers them afterwards, so done callbacks run outside the
  // polling loop. Serials that are unknown or already answered, such as an acknowledgement that
  // comes after its timeout, are dropped by Answer.
  void ReadAcknowledgements() {
    if (!connection_.connection()) return;
    std::vector<std::uint32_t> acknowledged;
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(connection_.connection())}) {
      // The high bit marks events produced by SendEvent. Masking it off lets acknowledgements sent
      // by other clients match.
      if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) continue;
      const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
      if (m->type == connection_.ack_atom()) acknowledged.push_back(m->data.data32[0]);
    }
    for (const std::uint32_t serial : acknowledged) Answer(serial, true);
  }

  // Each send is answered once: by its acknowledgement or by its timer.
  void Answer(std::uint32_t serial, bool acknowledged) {
    const auto it = awaited_.find(serial);
    if (it == awaited_.end()) return;
    const Awaited awaited = std::move(it->second);
    awaited_.erase(it);
    if (awaited.timer != 0) g_source_remove(awaited.timer);
    if (awaited.done) awaited.done(acknowledged);
  }

  Connection connection_;
  std::map<std::uint32_t, Awaited> awaited_;
  guint watch_ = 0;
};

// The acknowledgement a message waits for, while its handler runs.
struct Acknowledgement {
  GObjectPtr<GdkDisplay> display;
  Window reply_to = 0;
  Atom ack_atom = 0;
  long serial = 0;

  // The error trap swallows BadWindow when the sender's reply window is already gone. XFlush sends
  // the acknowledgement now instead of at the next flush of the main loop.
  void Send() const {
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display.get());
    XEvent ack{};
    ack.xclient.type = ClientMessage;
    ack.xclient.window = reply_to;
    ack.xclient.message_type = ack_atom;
    ack.xclient.format = 32;
    ack.xclient.data.l[0] = serial;
    gdk_x11_display_error_trap_push(display.get());
    XSendEvent(xdisplay, reply_to, False, NoEventMask, &ack);
    XFlush(xdisplay);
    gdk_x11_display_error_trap_pop_ignored(display.get());
  }
};

// Set only on the main thread, for the time a handler runs.
Acknowledgement* current_acknowledgement = nullptr;

}  // namespace

// Holds the mutex for the whole wait, so blocking sends from different threads take turns.
// Acknowledgements with other serials are read and thrown away.
bool SendWindowMessage(WindowId target, long message, long wparam, long lparam, int timeout_ms) {
  if (target == 0) return false;
  Connection& c = Connection::Get();
  std::lock_guard lock(c.mutex);
  if (!c.Open()) return false;
  const std::uint32_t serial = c.NextSerial();
  if (!Deliver(c, target, message, wparam, lparam, c.reply_window(), serial)) return false;

  // For example, with timeout_ms 2000 each poll waits the milliseconds still left, and the loop
  // exits on a matching acknowledgement, a broken connection, or no time left.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Draining xcb's queue before each poll catches an acknowledgement that Deliver's error check
    // has already read in.
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(c.connection())}) {
      if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) continue;
      const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
      if (m->type == c.ack_atom() && m->data.data32[0] == serial) return true;
    }
    if (xcb_connection_has_error(c.connection())) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // duration_cast truncates, so less than a millisecond left counts as 0 and fails.
    if (left.count() <= 0) return false;
    pollfd fd{xcb_get_file_descriptor(c.connection()), POLLIN, 0};
    // The result is ignored: after each wakeup or timeout the loop checks the queue, the
    // connection and the clock again.
    poll(&fd, 1, static_cast<int>(left.count()));
  }
}

void SendWindowMessageThen(WindowId target, long message, long wparam, long lparam, int timeout_ms,
                           std::function<void(bool acknowledged)> done) {
  AwaitedSends::Get().Send(target, message, wparam, lparam, timeout_ms, std::move(done));
}

bool PostWindowMessage(WindowId target, long message, long wparam, long lparam) {
  if (target == 0) return false;
  Connection& c = Connection::Get();
  std::lock_guard lock(c.mutex);
  if (!c.Open()) return false;
  // A reply window of 0 tells the receiver that nobody waits, so it sends no acknowledgement.
  return Deliver(c, target, message, wparam, lparam, 0, 0);
}

bool WindowExists(WindowId window) {
  if (window == 0) return false;
  Connection& c = Connection::Get();
  std::lock_guard lock(c.mutex);
  if (!c.Open()) return false;
  // A round trip. An unknown id comes back as an error with no reply, and that error is freed
  // through owned_error. The answer can go stale as soon as it returns.
  auto cookie = xcb_get_window_attributes(c.connection(), static_cast<xcb_window_t>(window));
  xcb_generic_error_t* error = nullptr;
  const XcbPtr<xcb_get_window_attributes_reply_t> reply(
      xcb_get_window_attributes_reply(c.connection(), cookie, &error));
  const XcbPtr<xcb_generic_error_t> owned_error(error);
  return reply != nullptr;
}

WindowId WindowIdOf(GdkWindow* window) { return gdk_x11_window_get_xid(window); }

// Interns the same atom names on the window's display, so they match the values the senders
// intern. The filter gets this as its data, and the destructor removes it with the same window,
// function and data.
WindowMessageReceiver::WindowMessageReceiver(GdkWindow* window, Handler handler)
    : window_(KeepRef(window)), handler_(std::move(handler)) {
  GdkDisplay* display = gdk_window_get_display(window);
  message_atom_ = gdk_x11_get_xatom_by_name_for_display(display, kWindowMessageAtom);
  ack_atom_ = gdk_x11_get_xatom_by_name_for_display(display, kWindowMessageAckAtom);
  gdk_window_add_filter(window, &WindowMessageReceiver::Filter, this);
}

WindowMessageReceiver::~WindowMessageReceiver() {
  gdk_window_remove_filter(window_.get(), &WindowMessageReceiver::Filter, this);
}

// Moves the pending acknowledgement out and clears current_acknowledgement, which Filter reads as
// the sign that it was deferred. A second call in the same handler gets a function that does
// nothing.
std::function<void()> WindowMessageReceiver::DeferAcknowledgement() {
  if (!current_acknowledgement) return [] {};
  // Held by a shared pointer so that copies of the function send it once.
  auto pending = std::make_shared<Acknowledgement>(std::move(*current_acknowledgement));
  current_acknowledgement = nullptr;
  return [pending] {
    // reply_to is zeroed after the first send, so running the function again, or running a copy of
    // it, sends nothing.
    if (pending->reply_to == 0) return;
    pending->Send();
    pending->reply_to = 0;
  };
}

// Only format-32 ClientMessages of our message atom are taken; everything else goes on to GDK
// untouched.
GdkFilterReturn WindowMessageReceiver::Filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* self = static_cast<WindowMessageReceiver*>(data);
  auto* event = static_cast<XEvent*>(xevent);
  if (event->type != ClientMessage || event->xclient.message_type != self->message_atom_ ||
      event->xclient.format != 32) {
    return GDK_FILTER_CONTINUE;
  }
  const XClientMessageEvent m = event->xclient;
  // Keeps the 32 bits the wire carries, so a sender's -1 reaches the handler as 4294967295.
  auto mask = [](long v) { return static_cast<long>(static_cast<std::uint32_t>(v)); };
  // Copied first: the handler may destroy this receiver.
  const Window reply_to = static_cast<Window>(mask(m.data.l[3]));
  const long serial = mask(m.data.l[4]);
  GdkDisplay* display = gdk_window_get_display(self->window_.get());
  const Atom ack_atom = self->ack_atom_;
  const Handler handler = self->handler_;
  Acknowledgement ack{KeepRef(display), reply_to, ack_atom, serial};
  // Saved and restored around the handler, so a message dispatched by a nested main loop inside a
  // handler does not take or clear the outer message's acknowledgement.
  Acknowledgement* const outer = current_acknowledgement;
  // A message with no reply window exposes nothing, so DeferAcknowledgement gives a function that
  // does nothing for it.
  current_acknowledgement = reply_to != 0 ? &ack : nullptr;
  if (handler) handler(mask(m.data.l[0]), mask(m.data.l[1]), mask(m.data.l[2]));
  const bool deferred = current_acknowledgement == nullptr;
  current_acknowledgement = outer;
  // Only values copied before the handler ran are used here, because the handler may have
  // destroyed the receiver.
  if (reply_to != 0 && !deferred) ack.Send();
  return GDK_FILTER_REMOVE;
}

}  // namespace qiv
