#include "host/game_wnd_dlg.h"

#include <gdk/gdkkeysyms.h>
#include <glib.h>

#include <chrono>
#include <thread>

#include <glibmm/main.h>

#include "config/product_strings.h"
#include "host/cookie_hand_over.h"
#include "host/host_messages.h"
#include "host/my_html_view.h"
#include "platform/debug_log.h"
#include "platform/processes/process.h"
#include "skin/colours.h"
#include "web/web_context.h"

namespace qiv {
namespace {

constexpr auto kFramePollInterval = std::chrono::milliseconds(1000);
constexpr auto kCloseGrace = std::chrono::milliseconds(1000);

// The parsed address keeps the space that stood before "-spCookie=";
// WebKit would send it as part of the address.
std::string TrimmedAddress(const std::string& url) {
  constexpr const char* kSpace = " \t\r\n";
  const auto first = url.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  return url.substr(first, url.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

CGameWndDlg::CGameWndDlg(WindowId frame_window, std::string game_url, std::function<void()> quit)
    : Gtk::Plug(frame_window), frame_window_(frame_window), game_url_(std::move(game_url)), quit_(std::move(quit)) {
  add(canvas_);
  canvas_.show();
  // Embedded, the window shows the frame's dark game area instead of the
  // theme's grey until the page covers it.
  set_app_paintable(true);
  signal_draw().connect(
      [](const Cairo::RefPtr<Cairo::Context>& cr) {
        SetSourceRgb(cr, kSkinDarkRgb);
        cr->paint();
        return false;
      },
      false);
}

CGameWndDlg::~CGameWndDlg() {
  messages_.reset();
  view_.reset();
}

WindowId CGameWndDlg::window_id() { return get_realized() ? WindowIdOf(get_window()->gobj()) : 0; }

void CGameWndDlg::ListenForMessages() {
  realize();
  messages_ = std::make_unique<WindowMessageReceiver>(
      get_window()->gobj(), [this](long message, long wparam, long lparam) { OnMessage(message, wparam, lparam); });
}

void CGameWndDlg::CreateView() {
  view_ = std::make_unique<CMyHtmlView>(&canvas_);
  view_->ActivateInPlace();
}

void CGameWndDlg::OnInitDialog() {
  ListenForMessages();
  // A frame that is already gone gets no window; the watcher ends the host.
  if (frame_window_ != 0 && WindowExists(frame_window_)) {
    CreateView();
    NavigateToGame();
    show();
    FitView();
    if (Gtk::Widget* page = view_->FindDocumentWindow()) page->grab_focus();
    // The frame must be able to reach the window before it hears of it.
    get_display()->sync();
    SendWindowMessage(frame_window_, kWmHostAttached, static_cast<long>(window_id()), 0);
  }
  StartFrameWatcher(frame_window_, window_id());
}

void CGameWndDlg::WaitForSignIn(WindowId launcher_window) {
  // Unembedded, the window is a toplevel that is never shown; the frame
  // takes it in at sign-in and it shows from there.
  ListenForMessages();
  signal_embedded().connect(sigc::mem_fun(*this, &CGameWndDlg::OnEmbedded));
  CreateView();
  waiting_sign_in_ = true;
  // Ready once the store is empty and the blank page has loaded, in either order.
  auto left = std::make_shared<int>(2);
  auto one_done = [this, left, launcher_window] {
    if (--*left > 0) return;
    get_display()->sync();
    DebugMark("early-host-ready");
    PostWindowMessage(launcher_window, kWmHostReady, static_cast<long>(window_id()), 0);
  };
  // Cookies kept on disk from an earlier run may belong to another account;
  // this host holds only what the sign-in hands it.
  WebContext::Default().ClearCookiesThen(one_done);
  view_->LoadBlankThen(one_done);
  StartFrameWatcher(launcher_window, window_id());
}

// Takes the hand-over file while the launcher waits for the acknowledgement;
// the rest follows from the main loop, so the launcher is not held meanwhile.
void CGameWndDlg::OnSignIn(WindowId frame_window) {
  if (!waiting_sign_in_ || frame_window == 0) return;
  waiting_sign_in_ = false;
  const auto path = EarlyHandOverFilePath(CurrentProcessId());
  const auto hand_over = path ? TakeEarlyHandOver(*path) : std::nullopt;
  if (!hand_over) {
    // Without the address there is no game to show; the launcher sees this
    // host end and starts one of the command line.
    g_debug("early game host: no hand-over");
    OnClose();
    return;
  }
  DebugMark("early-host-sign-in");
  frame_window_ = frame_window;
  game_url_ = hand_over->game_url;
  // The cookies are in the store before the game page is asked for.
  WebContext::Default().SetCookiesThen(CookieUrl(), CookiePiecesToSet(hand_over->cookie_text, ""), [this] {
    DebugMark("early-host-cookies-set");
    NavigateToGame();
  });
  Glib::signal_idle().connect_once(sigc::mem_fun(*this, &CGameWndDlg::AttachToFrame), Glib::PRIORITY_HIGH);
}

// The frame takes the window into its socket when it hears of it.
void CGameWndDlg::AttachToFrame() {
  if (!WindowExists(frame_window_)) return;
  SendWindowMessage(frame_window_, kWmHostAttached, static_cast<long>(window_id()), 0);
  StartFrameWatcher(frame_window_, window_id());
}

void CGameWndDlg::OnEmbedded() {
  if (!view_) return;
  show();
  FitView();
  if (Gtk::Widget* page = view_->FindDocumentWindow()) page->grab_focus();
}

// A host that waits for the sign-in has no game address yet: a reload then
// leaves its blank page alone.
void CGameWndDlg::NavigateToGame() {
  if (view_ && !waiting_sign_in_) view_->NavigateTo(TrimmedAddress(game_url_));
}

void CGameWndDlg::FitView() {
  if (!view_ || page_hidden_) return;
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  // Before the first allocation a window reports 1x1.
  if (width > 1 && height > 1) view_->MoveControl({0, 0, width, height});
}

void CGameWndDlg::OnMessage(long message, long wparam, long /*lparam*/) {
  switch (message) {
    case kWmClose:
      OnClose();
      break;
    case kWmHostReload:
      NavigateToGame();
      break;
    case kWmHostLayout:
      OnHostLayout(wparam);
      break;
    case kWmHostClearCaches:
      ClearCaches();
      break;
    case kWmHostVisibility:
      ShowPage(wparam != 0);
      break;
    case kWmHostSignIn:
      OnSignIn(static_cast<WindowId>(wparam));
      break;
    default:
      break;
  }
}

// A hidden view is an unmapped one: WebKit then throttles the page and tells
// its scripts it is hidden. Shown again, it comes back as the player left it.
void CGameWndDlg::ShowPage(bool shown) {
  if (!view_ || shown == !page_hidden_) return;
  page_hidden_ = !shown;
  if (!shown) {
    view_->MoveControl({});
    return;
  }
  FitView();
  if (Gtk::Widget* page = view_->FindDocumentWindow()) page->grab_focus();
  DebugMark("page-shown");
}

// WebKit clears in the background; the frame hears back once it has finished.
void CGameWndDlg::ClearCaches() {
  auto acknowledge = WindowMessageReceiver::DeferAcknowledgement();
  WebContext::Default().ClearCachesThen([acknowledge](bool, int) { acknowledge(); });
}

void CGameWndDlg::OnClose() {
  view_.reset();
  if (quit_) quit_();
}

// The frame has already given its socket the area that wparam names (below
// the title strip, or all of it in fullscreen); the plug takes the socket's
// size by itself. What is left here is to be visible and fill it.
void CGameWndDlg::OnHostLayout(long /*wparam*/) {
  if (frame_window_ == 0) return;
  if (!get_visible()) show();
  FitView();
}

void CGameWndDlg::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Plug::on_size_allocate(allocation);
  FitView();
}

bool CGameWndDlg::on_key_press_event(GdkEventKey* event) {
  // The page sees every key first; WebKit hands back the ones it leaves.
  if (Gtk::Plug::on_key_press_event(event)) return true;
  if (event->keyval == GDK_KEY_F5 && view_) {
    NavigateToGame();
    return true;
  }
  // Escape and Return end nothing here: they belong to the page.
  return false;
}

// The embedding ended under us (the frame's window is gone). The window is
// not destroyed and does not stand alone on the desktop; the watcher ends
// the process.
bool CGameWndDlg::on_delete_event(GdkEventAny*) {
  hide();
  return true;
}

void StartFrameWatcher(WindowId frame_window, WindowId host_window) {
  std::thread([frame_window, host_window] {
    while (WindowExists(frame_window)) std::this_thread::sleep_for(kFramePollInterval);
    PostWindowMessage(host_window, kWmClose, 0, 0);
    std::this_thread::sleep_for(kCloseGrace);
    ExitProcess(0);
  }).detach();
}

}  // namespace qiv
