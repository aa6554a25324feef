#include "frame/kestrel_q7_dlg.h"

#include <gtk/gtk-a11y.h>
#include <gtkmm.h>
#include <gtkmm/socket.h>

#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "config/product_strings.h"
#include "config/settings.h"
#include "frame/frame_actions.h"
#include "frame/frame_hotkeys.h"
#include "frame/host_notice.h"
#include "frame/host_restarts.h"
#include "frame/placement.h"
#include "frame/server_name.h"
#include "frame/title_buttons.h"
#include "frame/title_strip.h"
#include "frame/tray_icon.h"
#include "frame/tray_menu.h"
#include "host/host_messages.h"
#include "platform/debug_log.h"
#include "platform/main_loop.h"
#include "platform/processes/process.h"
#include "platform/x11/global_hotkeys.h"
#include "platform/x11/window_property.h"
#include "platform/x11/x11_windows.h"
#include "skin/menban_dlg.h"
#include "skin/message_box.h"
#include "skin/modal_loop.h"
#include "skin/resource_ids.h"
#include "skin/touch_button.h"

namespace qiv {
namespace {

// Pixels the pointer must travel with the button held before a drag starts,
// so that a click or a double-click never nudges the window.
constexpr double kDragThreshold = 3;
constexpr int kRefitDelayMs = 10;
constexpr auto kHostClosePause = std::chrono::milliseconds(50);
// A worker waits this long at most for the frame to take its command, so a
// worker never outlives a main loop that has stopped.
constexpr auto kWorkerCommandLimit = std::chrono::seconds(10);

// A label that draws nothing: it gives screen readers the words of
// something the frame paints itself.
class SilentLabel : public Gtk::Label {
 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>&) override { return true; }
};

bool AskConfirmation(Gtk::Window& owner, const std::string& title, const std::string& text) {
  return ShowMessageBox(&owner, title, text) == kMessageBoxConfirm;
}

}  // namespace

class CKestrel_Q7Dlg::Impl {
 public:
  Impl(CKestrel_Q7Dlg& window, FrameHooks hooks);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  int DoModal();
  void InitDialog();
  // Activates the frame action of name; an unknown or disabled one does nothing.
  void ActivateAction(const char* name);

  bool ended() const { return modal_.ended(); }
  int result() const { return modal_.result(); }
  const std::string& server_name() const { return server_name_; }

  // The frame's part of the window's events; each says whether it took the
  // event, where the window would otherwise pass it on.
  void DrawBackground(const Cairo::RefPtr<Cairo::Context>& cr);
  bool OnButtonPress(GdkEventButton* event);
  void OnButtonRelease();
  bool OnPointerMotion(GdkEventMotion* event);
  bool OnKeyPress(GdkEventKey* event);
  void OnWindowState(GdkEventWindowState* event);
  void OnMap();
  void OnUnmap();
  void OnDelete();
  void OnSizeAllocated(const Gtk::Allocation& allocation);

 private:
  void AddActions();
  void SetActionState(const char* name, const Glib::VariantBase& state);
  void UpdateFlagStates();
  Glib::VariantBase TrayState() const;
  void UpdateTrayState();
  void SetHostWindow(WindowId window);
  void SetCleaning(bool cleaning);
  void CreateTitleButtons();
  void Apply(FrameEvent event);
  bool HiddenFrameReachable() const;
  void ApplySteps(const FrameSteps& steps);
  void PlaceWindow(Geometry geometry);
  void ShowTitleButtons(bool shown);
  void ShowRestoreButton(bool restore_shown);
  void InvalidateStrip();
  void Activate();
  void ShowFrame();
  void RememberPlace();
  void ReturnToPlace();
  void HideFrame();
  void ShownAgainBySystem();
  WindowId RealiseHostSocket();
  void LinkHostAccessible();
  void StartHost(HostNoticeKind notice);
  void OnHostEnded(int generation);
  void RefreshGame();
  void SendHostLayout(int wparam);
  void CloseHost();
  void TellHostShown(bool shown);
  void ClosePrompt(bool system_close);
  void ServerChoice();
  void EndDialog(int code);
  void OnHostMessage(long message, long wparam, long lparam);
  void StartCacheClean();
  void EndCacheClean();
  void ShowOverlay();
  std::function<void()> CommandFromWorker(int command);
  void OnHotkey(int id);
  void OnFullscreenHotkey();
  void OnTrayContextMenu(int x, int y);
  void RegisterHotkeys();
  Glib::RefPtr<Gdk::Monitor> FrameMonitor();
  Rect CurrentMonitor();
  Rect CurrentMonitorWorkArea();
  bool ChildPosition(Gtk::Widget* widget, Gdk::Rectangle& rect);

  CKestrel_Q7Dlg& window_;
  FrameHooks hooks_;
  // Every command reaches the frame as one of these, whoever sends it.
  Glib::RefPtr<Gio::SimpleActionGroup> actions_ = Gio::SimpleActionGroup::create();
  FrameFlags flags_;
  std::string game_url_;
  std::string server_name_;
  WindowId host_window_ = 0;
  // Every host start counts up; an end is taken only from the host of the
  // latest start, and only once (its process and its window both report it).
  int host_generation_ = 0;
  bool host_running_ = false;
  // Set once the frame closes its host on purpose: that end is no failure.
  bool host_closing_ = false;
  HostRestarts host_restarts_;
  std::string last_boss_key_text_;
  std::string last_fullscreen_key_text_;
  bool prompt_open_ = false;
  ModalLoop modal_;

  Gtk::Overlay overlay_;
  Gtk::Socket socket_;
  HostNotice notice_;
  std::map<int, std::unique_ptr<Gtk::Widget>> buttons_;
  std::map<Gtk::Widget*, int> button_controls_;
  // The server's name as screen readers read it; the strip draws what the eye sees.
  SilentLabel server_label_;
  bool title_buttons_shown_ = true;
  bool restore_button_shown_ = false;
  TitleStripImages strip_images_;

  bool drag_armed_ = false;
  bool dragging_ = false;
  double press_x_ = 0;
  double press_y_ = 0;
  int drag_origin_x_ = 0;
  int drag_origin_y_ = 0;
  // Unmapped by the window manager (minimised), not hidden by us.
  bool iconic_ = false;
  // What the game host was last told: its page is shown or hidden.
  bool host_shown_ = true;
  bool hiding_ = false;
  // Where the frame was when it went out of sight. A window manager may
  // place a window that is mapped again anew (openbox pulls one that reached
  // past the screen's edge fully back onto it), so it is put back once shown.
  std::optional<std::pair<int, int>> away_from_;
  int last_width_ = 0;
  int last_height_ = 0;
  sigc::connection refit_timer_;

  std::unique_ptr<WindowMessageReceiver> host_messages_;
  std::unique_ptr<GlobalHotkeys> hotkeys_;
  // Whether the last placement made the frame fullscreen.
  bool placed_fullscreen_ = false;
  std::unique_ptr<TrayMenu> tray_menu_;
  std::unique_ptr<TrayIcon> tray_;
  std::unique_ptr<CMenbanDlg> menban_;
  bool cleaning_ = false;
  // How a worker thread reaches the frame; emptied when the frame goes.
  struct WorkerLink {
    Impl* frame;
  };
  std::shared_ptr<WorkerLink> worker_link_;
};

CKestrel_Q7Dlg::Impl::Impl(CKestrel_Q7Dlg& window, FrameHooks hooks)
    : window_(window),
      hooks_(std::move(hooks)),
      tray_menu_(std::make_unique<TrayMenu>([this](int command) { ActivateAction(FrameActionName(command)); })),
      worker_link_(std::make_shared<WorkerLink>(WorkerLink{this})) {
  window_.set_decorated(false);
  window_.set_app_paintable(true);
  window_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK |
                     Gdk::STRUCTURE_MASK);
  Gdk::Geometry geometry{};
  geometry.min_width = kMinimumFrameSize;
  geometry.min_height = kMinimumFrameSize;
  window_.set_geometry_hints(window_, geometry, Gdk::HINT_MIN_SIZE);
  AddActions();

  socket_.set_margin_top(kTitleStripHeight);
  socket_.set_hexpand(true);
  socket_.set_vexpand(true);
  socket_.set_can_focus(true);
  // The socket outlives a game host that ends: the frame keeps its place and
  // starts another host into it.
  socket_.signal_plug_removed().connect(
      [this] {
        // Only a host that has announced itself counts here; one that is
        // gone before that is seen by its process's end alone.
        if (host_window_ != 0) OnHostEnded(host_generation_);
        return true;
      },
      false);
  // Until a game host covers it, the area below the strip shows a plain fill.
  socket_.signal_draw().connect(
      [](const Cairo::RefPtr<Cairo::Context>& cr) {
        SetSourceRgb(cr, kSkinDarkRgb);
        cr->paint();
        return false;
      },
      false);
  overlay_.add(socket_);
  overlay_.signal_get_child_position().connect(sigc::mem_fun(*this, &Impl::ChildPosition), false);
  window_.add(overlay_);
  overlay_.add_overlay(notice_);
  notice_.signal_start_again().connect([this] { StartHost(HostNoticeKind::kStarting); });
  // Below the buttons, and clicks go through it to the strip.
  overlay_.add_overlay(server_label_);
  overlay_.set_overlay_pass_through(server_label_, true);
  CreateTitleButtons();
  overlay_.show();
  socket_.show();

  socket_.signal_realize().connect([this] {
    host_messages_ = std::make_unique<WindowMessageReceiver>(
        socket_.get_window()->gobj(),
        [this](long message, long wparam, long lparam) { OnHostMessage(message, wparam, lparam); });
  });
}

CKestrel_Q7Dlg::Impl::~Impl() {
  worker_link_->frame = nullptr;
  // A host whose window goes with the socket is no host to start again.
  host_closing_ = true;
  menban_.reset();
  refit_timer_.disconnect();
  // Taken out while the overlay still holds them, so each unrealises cleanly.
  for (auto& [control, button] : buttons_) static_cast<Gtk::Container&>(overlay_).remove(*button);
  if (tray_) tray_->Remove();
  // The window may outlive this part of it a moment; its actions go first.
  window_.insert_action_group(kFrameActionPrefix, {});
}

void CKestrel_Q7Dlg::Impl::AddActions() {
  // Named through the one table of command ids and action names.
  struct Handler {
    const char* name;
    bool stateful;  // a flag of the frame as its boolean state
    std::function<void()> run;
  };
  const Handler handlers[] = {
      {FrameActionName(kCmdClose), false, [this] { ClosePrompt(false); }},
      {FrameActionName(kCmdMaximise), true, [this] { Apply(FrameEvent::kMaximiseButton); }},
      {FrameActionName(kCmdRestore), false, [this] { Apply(FrameEvent::kRestoreButton); }},
      {FrameActionName(kCmdMinimise), true, [this] { Apply(FrameEvent::kMinimiseButton); }},
      {FrameActionName(kCmdFullscreen), true, [this] { Apply(FrameEvent::kFullscreenButton); }},
      {FrameActionName(kCmdBossKey), false, [this] { Apply(FrameEvent::kBossButton); }},
      {FrameActionName(kCmdCleanCache), true, [this] { StartCacheClean(); }},
      {FrameActionName(kCmdRefresh), false, [this] { RefreshGame(); }},
      {FrameActionName(kCmdServerChoice), false, [this] { ServerChoice(); }},
      {FrameActionName(kCmdCancel), false, [this] { Apply(FrameEvent::kCancelCommand); }},
      {FrameActionName(kCmdCacheCleaned), false, [this] { EndCacheClean(); }},
      {FrameActionName(kCmdToggleVisible), false, [this] { Apply(FrameEvent::kToggleVisible); }},
      {FrameActionName(kCmdAcceleratorF5), false,
       [this] {
         if (host_window_ == 0) RefreshGame();
       }},
      {kBossHotkeyAction, false,
       [this] {
         if (!ended()) Apply(FrameEvent::kBossHotkey);
       }},
      {kFullscreenHotkeyAction, false, [this] { OnFullscreenHotkey(); }},
      {kTrayActivateAction, false,
       [this] {
         if (!ended()) Apply(FrameEvent::kTrayLeftClick);
       }},
  };
  // The states are the frame's, set after every change; a request from
  // outside to change one is ignored.
  const auto add = [this](const Glib::RefPtr<Gio::SimpleAction>& action) {
    action->signal_change_state().connect([](const Glib::VariantBase&) {});
    actions_->add_action(action);
  };
  for (const auto& [name, stateful, run] : handlers) {
    auto action = stateful ? Gio::SimpleAction::create_bool(name) : Gio::SimpleAction::create(name);
    action->signal_activate().connect([run = run](const Glib::VariantBase&) { run(); });
    add(action);
  }
  // These report a state and are never activated.
  for (const auto& action : {Gio::SimpleAction::create(kHostWindowAction, Glib::Variant<guint64>::create(0)),
                             Gio::SimpleAction::create(kTrayAction, TrayState())}) {
    action->set_enabled(false);
    add(action);
  }
  UpdateFlagStates();
  window_.insert_action_group(kFrameActionPrefix, actions_);
}

void CKestrel_Q7Dlg::Impl::ActivateAction(const char* name) {
  if (name && actions_->lookup_action(name)) actions_->activate_action(name);
}

void CKestrel_Q7Dlg::Impl::SetActionState(const char* name, const Glib::VariantBase& state) {
  auto action = Glib::RefPtr<Gio::SimpleAction>::cast_dynamic(actions_->lookup_action(name));
  if (action) action->set_state(state);
}

void CKestrel_Q7Dlg::Impl::UpdateFlagStates() {
  SetActionState(FrameActionName(kCmdFullscreen), Glib::Variant<bool>::create(flags_.fullscreen));
  SetActionState(FrameActionName(kCmdMaximise), Glib::Variant<bool>::create(flags_.maximised));
  SetActionState(FrameActionName(kCmdMinimise), Glib::Variant<bool>::create(flags_.minimised_by_button));
}

Glib::VariantBase CKestrel_Q7Dlg::Impl::TrayState() const {
  using State = std::tuple<Glib::ustring, bool, bool, Glib::ustring, guint64, Glib::ustring>;
  if (!tray_) return Glib::Variant<State>::create(State{"none", false, false, "", 0, ""});
  const char* kind = "none";
  switch (tray_->kind()) {
    case TrayIcon::Kind::kStatusNotifier:
      kind = "status-notifier";
      break;
    case TrayIcon::Kind::kStatusIcon:
      kind = "status-icon";
      break;
    case TrayIcon::Kind::kNone:
      break;
  }
  return Glib::Variant<State>::create(State{kind, tray_->added(), tray_->InNotificationArea(), tray_->bus_name(),
                                            tray_->StatusIconWindow(), tray_->Tooltip()});
}

void CKestrel_Q7Dlg::Impl::UpdateTrayState() { SetActionState(kTrayAction, TrayState()); }

void CKestrel_Q7Dlg::Impl::SetHostWindow(WindowId window) {
  host_window_ = window;
  SetActionState(kHostWindowAction, Glib::Variant<guint64>::create(window));
}

void CKestrel_Q7Dlg::Impl::SetCleaning(bool cleaning) {
  cleaning_ = cleaning;
  SetActionState(FrameActionName(kCmdCleanCache), Glib::Variant<bool>::create(cleaning));
}

void CKestrel_Q7Dlg::Impl::CreateTitleButtons() {
  for (const auto& entry : kTitleButtons) {
    auto button = std::make_unique<CTouchButton>();
    button->SetImages(entry.image_normal, entry.image_hover, entry.image_pressed);
    button->SetAccessibleName(TitleButtonName(entry));
    if (entry.tooltip) button->SetTooltip(entry.tooltip, true);
    button->set_size_request(entry.width, entry.height);
    const int control = entry.control;
    const char* action = FrameActionName(control);
    button->set_name(std::string(kFrameActionPrefix) + "." + action);
    button->signal_clicked().connect([this, action] { ActivateAction(action); });
    overlay_.add_overlay(*button);
    button_controls_[button.get()] = control;
    // The frame starts restored: maximise shows, restore waits its turn.
    button->set_visible(control != kCmdRestore);
    buttons_[control] = std::move(button);
  }
}

bool CKestrel_Q7Dlg::Impl::ChildPosition(Gtk::Widget* widget, Gdk::Rectangle& rect) {
  if (widget == &notice_) {
    const int top = flags_.fullscreen ? 0 : kTitleStripHeight;
    rect = Gdk::Rectangle(0, top, overlay_.get_allocated_width(), overlay_.get_allocated_height() - top);
    return true;
  }
  if (widget == &server_label_) {
    // From the name's start to the leftmost title button.
    const int left = strip_images_.left.width() + kServerNameGap;
    const int right = overlay_.get_allocated_width() - FindTitleButton(kCmdServerChoice)->offset_from_right;
    rect = Gdk::Rectangle(left, 0, std::max(1, right - left), kTitleStripHeight);
    return true;
  }
  auto it = button_controls_.find(widget);
  if (it == button_controls_.end()) return false;
  const Rect r = TitleButtonRect(*FindTitleButton(it->second), overlay_.get_allocated_width());
  rect = Gdk::Rectangle(r.x, r.y, r.width, r.height);
  return true;
}

// The game host embeds into the socket's window, which other processes see
// only once it has reached the server.
WindowId CKestrel_Q7Dlg::Impl::RealiseHostSocket() {
  if (!socket_.get_realized()) {
    gtk_widget_realize(GTK_WIDGET(socket_.gobj()));
    window_.get_display()->sync();
  }
  return socket_.get_id();
}

int CKestrel_Q7Dlg::Impl::DoModal() {
  InitDialog();
  return modal_.Run(window_);
}

void CKestrel_Q7Dlg::Impl::InitDialog() {
  flags_.minimised_by_button = false;
  const std::string title = LoadProductString(kIdsLauncherTitle);
  window_.set_title(title);
  window_.move(0, 0);
  window_.resize(kRestoredWidth, kRestoredHeight);

  if (hooks_.run_login) game_url_ = hooks_.run_login();
  server_name_ = ExtractServerName(game_url_);
  server_label_.set_text(server_name_.empty() ? "" : "[ " + server_name_ + " ]");
  server_label_.set_visible(title_buttons_shown_ && !server_name_.empty());

  tray_ = std::make_unique<TrayIcon>(TrayIcon::Callbacks{
      [this] { ActivateAction(kTrayActivateAction); }, [this](int x, int y) { OnTrayContextMenu(x, y); },
      [this](int command) { ActivateAction(FrameActionName(command)); }, [this] { UpdateTrayState(); }});
  tray_->Add(title);

  strip_images_ = LoadTitleStripImages();
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> icons;
  for (const int size : IconSizes(kLauncherIconId)) {
    try {
      icons.push_back(Gdk::Pixbuf::create_from_resource(IconPathForId(kLauncherIconId, size)));
    } catch (const Glib::Error& error) {
      g_debug("window icon of %d px: %s", size, error.what().c_str());
    }
  }
  if (!icons.empty()) window_.set_icon_list(icons);

  window_.realize();
  Apply(FrameEvent::kInitialShow);
  menban_ = std::make_unique<CMenbanDlg>(window_);
  RegisterHotkeys();
  StartHost(HostNoticeKind::kNone);
}

// The one way a game host starts: the first one, one that replaces a host
// that ended, and one the player asks for.
void CKestrel_Q7Dlg::Impl::StartHost(HostNoticeKind notice) {
  if (!hooks_.start_game_host || ended()) return;
  if (notice == HostNoticeKind::kStarting) host_restarts_.Forget();
  notice_.Show(notice);
  const int generation = ++host_generation_;
  host_running_ = true;
  hooks_.start_game_host(RealiseHostSocket(), game_url_, [link = worker_link_, generation] {
    if (link->frame) link->frame->OnHostEnded(generation);
  });
}

// A host that ends by itself is started again at once, with a notice in the
// game area meanwhile, unless hosts keep ending; then the player decides.
void CKestrel_Q7Dlg::Impl::OnHostEnded(int generation) {
  if (generation != host_generation_ || !host_running_ || host_closing_ || ended()) return;
  host_running_ = false;
  SetHostWindow(0);
  host_shown_ = true;
  g_debug("game host ended");
  if (host_restarts_.RestartAfterEnd(HostRestarts::Clock::now())) {
    StartHost(HostNoticeKind::kRestarting);
  } else {
    notice_.Show(HostNoticeKind::kStopped);
  }
}

// Refresh reloads the game page; with no host at all it starts one.
void CKestrel_Q7Dlg::Impl::RefreshGame() {
  if (host_window_ != 0) {
    PostWindowMessage(host_window_, kWmHostReload, 0, 0);
  } else if (!host_running_) {
    StartHost(HostNoticeKind::kStarting);
  }
}

void CKestrel_Q7Dlg::Impl::RegisterHotkeys() {
  hotkeys_ = std::make_unique<GlobalHotkeys>([this](int id) { OnHotkey(id); });
  RegisterFrameHotkeys(*hotkeys_, Settings(hooks_.settings_file), last_boss_key_text_, last_fullscreen_key_text_);
}

void CKestrel_Q7Dlg::Impl::Apply(FrameEvent event) {
  ApplySteps(ApplyFrameEvent(flags_, event, window_.get_visible(), HiddenFrameReachable()));
  UpdateFlagStates();
}

// A hidden frame comes back through its icon in a notification area or
// through the boss key; with neither it would be lost until killed.
bool CKestrel_Q7Dlg::Impl::HiddenFrameReachable() const {
  return (tray_ && tray_->InNotificationArea()) || (hotkeys_ && hotkeys_->Registered(kBossHotkeyId));
}

void CKestrel_Q7Dlg::Impl::ApplySteps(const FrameSteps& steps) {
  if (steps.visibility == Visibility::kShow) ShowFrame();
  if (steps.visibility == Visibility::kHide) HideFrame();
  if (steps.minimise) {
    RememberPlace();
    iconic_ = true;
    window_.iconify();
  }
  if (steps.geometry != Geometry::kKeep) PlaceWindow(steps.geometry);
  if (steps.title_buttons_shown) ShowTitleButtons(*steps.title_buttons_shown);
  if (steps.restore_button_shown) ShowRestoreButton(*steps.restore_button_shown);
  if (steps.host_layout) SendHostLayout(*steps.host_layout);
  if (steps.invalidate_strip) InvalidateStrip();
  if (steps.activate) Activate();
  if (steps.start_refit_timer) {
    refit_timer_.disconnect();
    refit_timer_ = Glib::signal_timeout().connect(
        [this] {
          Apply(FrameEvent::kRefitTimer);
          return false;
        },
        kRefitDelayMs);
  }
}

Glib::RefPtr<Gdk::Monitor> CKestrel_Q7Dlg::Impl::FrameMonitor() {
  auto display = window_.get_display();
  Glib::RefPtr<Gdk::Monitor> monitor;
  if (auto window = window_.get_window()) monitor = display->get_monitor_at_window(window);
  if (!monitor) monitor = display->get_primary_monitor();
  if (!monitor) monitor = display->get_monitor(0);
  return monitor;
}

Rect CKestrel_Q7Dlg::Impl::CurrentMonitor() {
  Gdk::Rectangle g;
  if (auto monitor = FrameMonitor()) monitor->get_geometry(g);
  return {g.get_x(), g.get_y(), g.get_width(), g.get_height()};
}

Rect CKestrel_Q7Dlg::Impl::CurrentMonitorWorkArea() {
  Gdk::Rectangle g;
  if (auto monitor = FrameMonitor()) monitor->get_workarea(g);
  return {g.get_x(), g.get_y(), g.get_width(), g.get_height()};
}

void CKestrel_Q7Dlg::Impl::PlaceWindow(Geometry geometry) {
  // A placement asked for now wins over the place the frame was hidden at.
  away_from_.reset();
  const Rect monitor = CurrentMonitor();
  // The window manager's numbers are device pixels; the monitor's and the
  // window's geometry here are logical ones.
  const int scale = window_.get_scale_factor();
  FrameExtents extents;
  if (auto window = window_.get_window()) extents = ToLogical(FrameExtentsOf(window->gobj()), scale);
  std::optional<Rect> desktop_area = DesktopWorkArea(window_.get_display()->gobj());
  // A window manager that publishes no work area keeps its panels to itself:
  // only it knows where a maximised window fits, so the frame takes the place
  // it is given, maximised or fullscreen (a place of its own would run under
  // a panel or off screen, and would be what the manager restores later).
  const bool manager_fits =
      geometry != Geometry::kRestored && !desktop_area && WindowManagerMaximises(window_.get_display()->gobj());
  if (desktop_area) {
    desktop_area = ToLogical(*desktop_area, scale);
  } else {
    // Without the desktop's _NET_WORKAREA, what the toolkit knows of the
    // monitor's own work area (the whole monitor when it knows nothing).
    desktop_area = CurrentMonitorWorkArea();
  }
  const Rect work_area = MonitorWorkArea(monitor, desktop_area);

  Rect placement;
  switch (geometry) {
    case Geometry::kWorkArea:
      placement = FitToWorkArea(work_area, extents);
      break;
    case Geometry::kRestored:
      placement = CentredPlacement(work_area, extents);
      break;
    case Geometry::kScreen:
      placement = ScreenPlacement(monitor);
      break;
    case Geometry::kKeep:
      return;
  }
  // A window manager keeps a fullscreen window above its panels; the frame
  // still sets the geometry itself for desktops without one.
  const bool was_fullscreen = std::exchange(placed_fullscreen_, geometry == Geometry::kScreen);
  if (geometry == Geometry::kScreen) {
    window_.fullscreen();
  } else {
    window_.unfullscreen();
  }
  // Such a manager brings a window out of fullscreen to the place it had
  // before, not to the maximised state it still carries; asked for anew,
  // the state is honoured.
  if (manager_fits && was_fullscreen && geometry == Geometry::kWorkArea) window_.unmaximize();
  // Managers that place windows themselves ignore a client's own position
  // but honour the maximised state; the others fit it to the same work area.
  if (geometry == Geometry::kWorkArea) {
    window_.maximize();
  } else if (geometry == Geometry::kRestored) {
    window_.unmaximize();
  }
  socket_.set_margin_top(flags_.fullscreen ? 0 : kTitleStripHeight);
  if (manager_fits) return;
  window_.move(placement.x, placement.y);
  window_.resize(placement.width, placement.height);
  // GTK leaves out a size equal to the one it last allocated, even while an
  // earlier, different size is still on its way to the server; a restore
  // right after a maximise would then stay maximised. The server is asked
  // directly as well, after whatever GTK has already sent.
  if (auto window = window_.get_window(); window && window_.get_mapped()) {
    window->move_resize(placement.x, placement.y, placement.width, placement.height);
  }
}

void CKestrel_Q7Dlg::Impl::ShowTitleButtons(bool shown) {
  title_buttons_shown_ = shown;
  server_label_.set_visible(shown && !server_name_.empty());
  for (auto& [control, button] : buttons_) {
    if (!shown) {
      button->hide();
    } else if (control == kCmdRestore) {
      button->set_visible(restore_button_shown_);
    } else if (control == kCmdMaximise) {
      button->set_visible(!restore_button_shown_);
    } else {
      button->show();
    }
  }
}

void CKestrel_Q7Dlg::Impl::ShowRestoreButton(bool restore_shown) {
  restore_button_shown_ = restore_shown;
  if (!title_buttons_shown_) return;
  buttons_[kCmdRestore]->set_visible(restore_shown);
  buttons_[kCmdMaximise]->set_visible(!restore_shown);
}

void CKestrel_Q7Dlg::Impl::InvalidateStrip() {
  if (window_.get_realized()) window_.queue_draw_area(0, 0, window_.get_allocated_width(), kTitleStripHeight);
}

void CKestrel_Q7Dlg::Impl::Activate() {
  guint32 timestamp = GDK_CURRENT_TIME;
  if (auto window = window_.get_window()) timestamp = ServerTimestamp(window->gobj());
  window_.present(timestamp);
}

void CKestrel_Q7Dlg::Impl::RememberPlace() {
  if (!window_.get_mapped() || away_from_) return;
  int x = 0, y = 0;
  window_.get_position(x, y);
  away_from_ = {x, y};
}

// Only a restored frame has a place of its own; a maximised or fullscreen
// one is fitted again by its refit.
void CKestrel_Q7Dlg::Impl::ReturnToPlace() {
  const auto place = std::exchange(away_from_, std::nullopt);
  if (!place || flags_.zoomed || flags_.fullscreen) return;
  window_.move(place->first, place->second);
  // GTK leaves out a position equal to the one it last asked for.
  if (auto window = window_.get_window()) window->move(place->first, place->second);
}

// GTK maps a window again in the states it last heard of from the window
// manager, which may lag behind the frame's own (a maximise just undone by a
// restore); the frame's own are set again first.
void CKestrel_Q7Dlg::Impl::ShowFrame() {
  if (!window_.get_visible()) {
    if (flags_.fullscreen) {
      window_.fullscreen();
    } else {
      window_.unfullscreen();
      if (flags_.maximised) {
        window_.maximize();
      } else {
        window_.unmaximize();
      }
    }
  }
  window_.show();
}

void CKestrel_Q7Dlg::Impl::HideFrame() {
  RememberPlace();
  hiding_ = true;
  window_.hide();
  hiding_ = false;
  iconic_ = false;
}

void CKestrel_Q7Dlg::Impl::ShownAgainBySystem() {
  if (!iconic_ || ended()) return;
  iconic_ = false;
  Apply(FrameEvent::kSystemRestore);
}

// The messages travel on a connection of their own; what the frame has asked
// of the display so far (the socket's new size) goes out first.
void CKestrel_Q7Dlg::Impl::SendHostLayout(int wparam) {
  if (host_window_ == 0) return;
  window_.get_display()->flush();
  SendWindowMessage(host_window_, kWmHostLayout, wparam, 0);
}

void CKestrel_Q7Dlg::Impl::CloseHost() {
  host_closing_ = true;
  if (host_window_ == 0) return;
  window_.get_display()->flush();
  SendWindowMessage(host_window_, kWmClose, 0, 0);
  std::this_thread::sleep_for(kHostClosePause);
}

void CKestrel_Q7Dlg::Impl::ClosePrompt(bool system_close) {
  // One question at a time: a second close while the box is up is ignored.
  if (prompt_open_) return;
  prompt_open_ = true;
  const bool confirmed = AskConfirmation(window_, "关闭提示", "是否退出《Vaelor》登录器？");
  prompt_open_ = false;
  if (ended()) return;
  if (confirmed) {
    if (tray_) tray_->Remove();
    CloseHost();
    EndDialog(0);
    return;
  }
  // A cancelled window-manager close goes on as the cancel command does.
  if (system_close) ActivateAction(FrameActionName(kCmdCancel));
}

void CKestrel_Q7Dlg::Impl::ServerChoice() {
  if (prompt_open_) return;
  prompt_open_ = true;
  const bool confirmed = AskConfirmation(window_, "选服", "是否退出当前区服，重新选择新区服？");
  prompt_open_ = false;
  if (!confirmed || ended()) return;
  HideFrame();
  CloseHost();
  if (hooks_.start_new_launcher) {
    hooks_.start_new_launcher();
  } else {
    StartProcess("\"" + ExecutablePath() + "\"");
  }
  EndDialog(0);
}

void CKestrel_Q7Dlg::Impl::EndDialog(int code) {
  modal_.End(code);
  hotkeys_.reset();
  HideFrame();
}

void CKestrel_Q7Dlg::Impl::OnHostMessage(long message, long wparam, long /*lparam*/) {
  if (message != kWmHostAttached) return;
  SetHostWindow(static_cast<WindowId>(wparam));
  // A host started on the command line is in the socket already; an early
  // host waits outside for the frame to take it in.
  if (!socket_.get_plug_window()) socket_.add_id(host_window_);
  LinkHostAccessible();
  notice_.Show(HostNoticeKind::kNone);
  // A host starts shown; one that arrives while the frame is away hears so.
  host_shown_ = true;
  TellHostShown(window_.get_mapped() && !iconic_);
}

// Screen readers reach the game page through the socket: the host's plug
// names its accessible on its window. The toolkit reads that name only when
// the plug's window first appears, which is before the plug has written it,
// so the frame links it once the host has announced itself.
void CKestrel_Q7Dlg::Impl::LinkHostAccessible() {
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(socket_.gobj()));
  if (!GTK_IS_SOCKET_ACCESSIBLE(accessible)) return;
  if (auto path = ReadWindowTextProperty(window_.get_display()->gobj(), host_window_, "_XEMBED_AT_SPI_PATH")) {
    gtk_socket_accessible_embed(GTK_SOCKET_ACCESSIBLE(accessible), path->data());
  }
}

void CKestrel_Q7Dlg::Impl::StartCacheClean() {
  if (!hooks_.clean_cache || !menban_ || ended()) return;
  // One clean at a time: a second worker would only race the first through
  // the same folders, and the first one's end would hide the overlay early.
  if (cleaning_) {
    g_debug("缓存清理中，本次清理请求不再执行");
    return;
  }
  SetCleaning(true);
  menban_->StartTimer();
  if (window_.get_mapped()) ShowOverlay();
  hooks_.clean_cache(host_window_, CommandFromWorker(kCmdCacheCleaned));
}

// The overlay covers the frame where it is now; it belongs to the frame and
// shows only while the frame does.
void CKestrel_Q7Dlg::Impl::ShowOverlay() {
  Gdk::Rectangle rect;
  if (auto window = window_.get_window()) window->get_frame_extents(rect);
  menban_->Place(rect.get_x(), rect.get_y(), rect.get_width(), rect.get_height());
  menban_->show();
}

void CKestrel_Q7Dlg::Impl::EndCacheClean() {
  SetCleaning(false);
  if (!menban_) return;
  menban_->KillTimer();
  menban_->hide();
}

// A frame that has gone by then leaves the command to nobody.
std::function<void()> CKestrel_Q7Dlg::Impl::CommandFromWorker(int command) {
  return [link = worker_link_, action = FrameActionName(command)] {
    RunOnMainLoopAndWait(
        [link, action] {
          if (link->frame) link->frame->ActivateAction(action);
        },
        kWorkerCommandLimit);
  };
}

void CKestrel_Q7Dlg::Impl::OnHotkey(int id) {
  if (id == kBossHotkeyId) ActivateAction(kBossHotkeyAction);
  if (id == kFullscreenHotkeyId) ActivateAction(kFullscreenHotkeyAction);
}

void CKestrel_Q7Dlg::Impl::OnFullscreenHotkey() {
  if (ended()) return;
  if (auto window = window_.get_window(); window && window_.get_visible() && IsActiveTopLevel(window->gobj())) {
    Apply(FrameEvent::kFullscreenHotkey);
  }
}

void CKestrel_Q7Dlg::Impl::OnTrayContextMenu(int x, int y) {
  if (ended()) return;
  if (window_.get_visible()) Activate();
  tray_menu_->Popup(window_.get_display(), x, y);
}

void CKestrel_Q7Dlg::Impl::DrawBackground(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = window_.get_allocated_width();
  const int height = window_.get_allocated_height();
  const int strip = flags_.fullscreen ? 0 : kTitleStripHeight;
  SetSourceRgb(cr, kSkinDarkRgb);
  cr->rectangle(0, strip, width, height - strip);
  cr->fill();
  if (!flags_.fullscreen) DrawTitleStrip(cr, strip_images_, width, server_name_);
}

bool CKestrel_Q7Dlg::Impl::OnButtonPress(GdkEventButton* event) {
  if (event->button != 1) return false;
  if (event->type == GDK_2BUTTON_PRESS) {
    drag_armed_ = dragging_ = false;
    Apply(FrameEvent::kDoubleClick);
    return true;
  }
  if (event->type == GDK_BUTTON_PRESS && !flags_.zoomed) {
    drag_armed_ = true;
    press_x_ = event->x_root;
    press_y_ = event->y_root;
    window_.get_position(drag_origin_x_, drag_origin_y_);
  }
  return false;
}

void CKestrel_Q7Dlg::Impl::OnButtonRelease() { drag_armed_ = dragging_ = false; }

// The frame follows the pointer itself rather than handing the drag to the
// window manager, so a drag behaves the same with any window manager or none.
bool CKestrel_Q7Dlg::Impl::OnPointerMotion(GdkEventMotion* event) {
  if (!drag_armed_ || !(event->state & GDK_BUTTON1_MASK) || flags_.zoomed) return false;
  const double dx = event->x_root - press_x_, dy = event->y_root - press_y_;
  if (dragging_ || std::hypot(dx, dy) >= kDragThreshold) {
    dragging_ = true;
    window_.move(drag_origin_x_ + static_cast<int>(std::lround(dx)),
                 drag_origin_y_ + static_cast<int>(std::lround(dy)));
  }
  return true;
}

bool CKestrel_Q7Dlg::Impl::OnKeyPress(GdkEventKey* event) {
  // Keys typed into the game go to it untouched.
  if (window_.get_focus() == &socket_ && host_window_ != 0) return false;
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_Escape:
      return true;
    case GDK_KEY_F5:
      ActivateAction(FrameActionName(kCmdAcceleratorF5));
      return true;
    default:
      return false;
  }
}

void CKestrel_Q7Dlg::Impl::OnWindowState(GdkEventWindowState* event) {
  if (!(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) return;
  if (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) {
    iconic_ = true;
    TellHostShown(false);
  } else {
    ShownAgainBySystem();
    TellHostShown(window_.get_mapped());
  }
}

// Window managers differ in how they report a minimise; an unmap the frame
// did not ask for, and the map that ends it, cover them all. Hidden or
// minimised, the frame's game is out of sight either way.
void CKestrel_Q7Dlg::Impl::OnUnmap() {
  RememberPlace();
  if (!hiding_ && window_.get_visible()) iconic_ = true;
  if (menban_) menban_->hide();
  TellHostShown(false);
}

void CKestrel_Q7Dlg::Impl::OnMap() {
  DebugMark("frame-shown");
  ReturnToPlace();
  ShownAgainBySystem();
  if (cleaning_ && menban_ && !ended()) ShowOverlay();
  TellHostShown(true);
}

// Posted, not sent: the frame never waits on the host to hide or show.
void CKestrel_Q7Dlg::Impl::TellHostShown(bool shown) {
  if (host_window_ == 0 || shown == host_shown_) return;
  host_shown_ = shown;
  PostWindowMessage(host_window_, kWmHostVisibility, shown ? 1 : 0, 0);
}

void CKestrel_Q7Dlg::Impl::OnDelete() {
  if (!ended()) ClosePrompt(true);
}

void CKestrel_Q7Dlg::Impl::OnSizeAllocated(const Gtk::Allocation& allocation) {
  if (allocation.get_width() == last_width_ && allocation.get_height() == last_height_) return;
  last_width_ = allocation.get_width();
  last_height_ = allocation.get_height();
  SendHostLayout(flags_.fullscreen ? 1 : 0);
}

CKestrel_Q7Dlg::CKestrel_Q7Dlg(FrameHooks hooks) : impl_(std::make_unique<Impl>(*this, std::move(hooks))) {}

CKestrel_Q7Dlg::~CKestrel_Q7Dlg() = default;

int CKestrel_Q7Dlg::DoModal() { return impl_->DoModal(); }
void CKestrel_Q7Dlg::InitDialog() { impl_->InitDialog(); }
void CKestrel_Q7Dlg::OnCommand(int command) { impl_->ActivateAction(FrameActionName(command)); }

bool CKestrel_Q7Dlg::ended() const { return impl_->ended(); }
int CKestrel_Q7Dlg::result() const { return impl_->result(); }
const std::string& CKestrel_Q7Dlg::server_name() const { return impl_->server_name(); }

bool CKestrel_Q7Dlg::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  impl_->DrawBackground(cr);
  return Gtk::Window::on_draw(cr);
}

bool CKestrel_Q7Dlg::on_button_press_event(GdkEventButton* event) {
  if (Gtk::Window::on_button_press_event(event)) return true;
  return impl_->OnButtonPress(event);
}

bool CKestrel_Q7Dlg::on_button_release_event(GdkEventButton* event) {
  impl_->OnButtonRelease();
  return Gtk::Window::on_button_release_event(event);
}

bool CKestrel_Q7Dlg::on_motion_notify_event(GdkEventMotion* event) {
  return impl_->OnPointerMotion(event) || Gtk::Window::on_motion_notify_event(event);
}

bool CKestrel_Q7Dlg::on_key_press_event(GdkEventKey* event) {
  return impl_->OnKeyPress(event) || Gtk::Window::on_key_press_event(event);
}

bool CKestrel_Q7Dlg::on_window_state_event(GdkEventWindowState* event) {
  impl_->OnWindowState(event);
  return Gtk::Window::on_window_state_event(event);
}

bool CKestrel_Q7Dlg::on_unmap_event(GdkEventAny* event) {
  impl_->OnUnmap();
  return Gtk::Window::on_unmap_event(event);
}

bool CKestrel_Q7Dlg::on_map_event(GdkEventAny* event) {
  impl_->OnMap();
  return Gtk::Window::on_map_event(event);
}

bool CKestrel_Q7Dlg::on_delete_event(GdkEventAny*) {
  impl_->OnDelete();
  return true;
}

void CKestrel_Q7Dlg::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Window::on_size_allocate(allocation);
  impl_->OnSizeAllocated(allocation);
}

}  // namespace qiv
