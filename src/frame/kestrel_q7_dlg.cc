#include "frame/kestrel_q7_dlg.h"

#include <gdk/gdkx.h>

#include <chrono>
#include <cmath>
#include <future>
#include <thread>
#include <vector>

#include "config/product_strings.h"
#include "frame/frame_hotkeys.h"
#include "frame/server_name.h"
#include "frame/title_buttons.h"
#include "frame/title_strip.h"
#include "frame/tray_icon.h"
#include "frame/tray_menu.h"
#include "platform/debug_mark.h"
#include "platform/global_hotkeys.h"
#include "platform/process.h"
#include "platform/x11_windows.h"
#include "skin/menban_dlg.h"
#include "skin/message_box.h"
#include "skin/resource_ids.h"
#include "skin/touch_button.h"

namespace qiv {
namespace {

// The area below the strip until the game covers it.
constexpr double kGameAreaGrey = 0x12 / 255.0;
// Pixels the pointer must travel with the button held before a drag starts,
// so that a click or a double-click never nudges the window.
constexpr double kDragThreshold = 3;
constexpr int kRefitDelayMs = 10;
constexpr auto kHostClosePause = std::chrono::milliseconds(50);
// A worker waits this long at most for the frame to take its command, so a
// worker never outlives a main loop that has stopped.
constexpr auto kWorkerCommandLimit = std::chrono::seconds(10);

bool AskConfirmation(Gtk::Window& owner, const std::string& title, const std::string& text) {
  return ShowMessageBox(&owner, title, text) == kMessageBoxConfirm;
}

}  // namespace

CKestrel_Q7Dlg::CKestrel_Q7Dlg(FrameHooks hooks)
    : hooks_(std::move(hooks)),
      tray_menu_(std::make_unique<TrayMenu>([this](int command) { OnCommand(command); })),
      worker_link_(std::make_shared<WorkerLink>(WorkerLink{this})) {
  set_decorated(false);
  set_app_paintable(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK |
             Gdk::STRUCTURE_MASK);
  Gdk::Geometry geometry{};
  geometry.min_width = kMinimumFrameSize;
  geometry.min_height = kMinimumFrameSize;
  set_geometry_hints(*this, geometry, Gdk::HINT_MIN_SIZE);

  socket_.set_margin_top(kTitleStripHeight);
  socket_.set_hexpand(true);
  socket_.set_vexpand(true);
  socket_.set_can_focus(true);
  // The socket outlives a game host that ends: the frame keeps its place.
  socket_.signal_plug_removed().connect([] { return true; }, false);
  // Until a game host covers it, the area below the strip shows a plain fill.
  socket_.signal_draw().connect(
      [](const Cairo::RefPtr<Cairo::Context>& cr) {
        cr->set_source_rgb(kGameAreaGrey, kGameAreaGrey, kGameAreaGrey);
        cr->paint();
        return false;
      },
      false);
  overlay_.add(socket_);
  overlay_.signal_get_child_position().connect(sigc::mem_fun(*this, &CKestrel_Q7Dlg::ChildPosition), false);
  add(overlay_);
  CreateTitleButtons();
  overlay_.show();
  socket_.show();

  socket_.signal_realize().connect([this] {
    host_messages_ = std::make_unique<WindowMessageReceiver>(
        socket_.get_window()->gobj(),
        [this](long message, long wparam, long lparam) { OnHostMessage(message, wparam, lparam); });
  });
}

CKestrel_Q7Dlg::~CKestrel_Q7Dlg() {
  worker_link_->frame = nullptr;
  menban_.reset();
  refit_timer_.disconnect();
  // Taken out while the overlay still holds them, so each unrealises cleanly.
  for (auto& [control, button] : buttons_) static_cast<Gtk::Container&>(overlay_).remove(*button);
  if (tray_) tray_->Remove();
}

void CKestrel_Q7Dlg::CreateTitleButtons() {
  for (const auto& entry : kTitleButtons) {
    auto button = std::make_unique<CTouchButton>();
    button->SetImages(entry.image_normal, entry.image_hover, entry.image_pressed);
    if (entry.tooltip) button->SetTooltip(entry.tooltip, true);
    button->set_size_request(entry.width, entry.height);
    const int control = entry.control;
    button->signal_clicked().connect([this, control] { OnCommand(control); });
    overlay_.add_overlay(*button);
    button_controls_[button.get()] = control;
    button->set_visible(control != 1002);
    buttons_[control] = std::move(button);
  }
}

Gtk::Widget* CKestrel_Q7Dlg::title_button(int control) {
  auto it = buttons_.find(control);
  return it == buttons_.end() ? nullptr : it->second.get();
}

bool CKestrel_Q7Dlg::ChildPosition(Gtk::Widget* widget, Gdk::Rectangle& rect) {
  auto it = button_controls_.find(widget);
  if (it == button_controls_.end()) return false;
  const Rect r = TitleButtonRect(*FindTitleButton(it->second), overlay_.get_allocated_width());
  rect.set_x(r.x);
  rect.set_y(r.y);
  rect.set_width(r.width);
  rect.set_height(r.height);
  return true;
}

WindowId CKestrel_Q7Dlg::frame_window_id() {
  if (!socket_.get_realized()) {
    gtk_widget_realize(GTK_WIDGET(socket_.gobj()));
    // Other processes see the window only once it has reached the server.
    get_display()->sync();
  }
  return socket_.get_id();
}

int CKestrel_Q7Dlg::RunModal() {
  InitDialog();
  if (!ended_) {
    loop_ = Glib::MainLoop::create();
    loop_->run();
    loop_.reset();
  }
  return result_;
}

void CKestrel_Q7Dlg::InitDialog() {
  flags_.minimised_by_button = false;
  const std::string title = LoadProductString(kIdsLauncherTitle);
  set_title(title);
  move(0, 0);
  resize(kRestoredWidth, kRestoredHeight);

  if (hooks_.run_login) game_url_ = hooks_.run_login();
  server_name_ = ExtractServerName(game_url_);

  tray_ = std::make_unique<TrayIcon>(TrayIcon::Callbacks{
      [this] { OnTrayActivate(); },
      [this](int x, int y) { OnTrayContextMenu(x, y); },
      [this](int command) { OnCommand(command); }});
  tray_->Add(title);

  strip_images_ = LoadTitleStripImages();
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> icons;
  for (const int size : IconSizes(kLauncherIconId)) {
    try {
      icons.push_back(Gdk::Pixbuf::create_from_resource(IconPathForId(kLauncherIconId, size)));
    } catch (const Glib::Error&) {
    }
  }
  if (!icons.empty()) set_icon_list(icons);

  realize();
  Apply(FrameEvent::kInitialShow);
  menban_ = std::make_unique<CMenbanDlg>(*this);
  RegisterHotkeys();
  if (hooks_.start_game_host) hooks_.start_game_host(frame_window_id(), game_url_);
}

void CKestrel_Q7Dlg::RegisterHotkeys() {
  hotkeys_ = std::make_unique<GlobalHotkeys>([this](int id) { OnHotkey(id); });
  RegisterFrameHotkeys(*hotkeys_, last_boss_key_text_, last_fullscreen_key_text_);
}

void CKestrel_Q7Dlg::OnCommand(int command) {
  switch (command) {
    case kCmdCancel: Apply(FrameEvent::kCancelCommand); break;
    case 1001:
    case kCmdTrayExit: ClosePrompt(false); break;
    case 1008: Apply(FrameEvent::kMaximiseButton); break;
    case 1002: Apply(FrameEvent::kRestoreButton); break;
    case 1003: Apply(FrameEvent::kMinimiseButton); break;
    case 1004: Apply(FrameEvent::kFullscreenButton); break;
    case 1005: Apply(FrameEvent::kBossButton); break;
    case 1007: ServerChoice(); break;
    case 1021:
      if (host_window_ != 0) PostWindowMessage(host_window_, kWmHostReload, 0, 0);
      break;
    case 1030:
    case kCmdTrayCleanCache: StartCacheClean(); break;
    case kCmdCacheCleaned: EndCacheClean(); break;
    case kCmdToggleVisible: Apply(FrameEvent::kToggleVisible); break;
    case kCmdAcceleratorF5: break;
    default: break;
  }
}

void CKestrel_Q7Dlg::Apply(FrameEvent event) {
  ApplySteps(ApplyFrameEvent(flags_, event, get_visible()));
}

void CKestrel_Q7Dlg::ApplySteps(const FrameSteps& steps) {
  if (steps.visibility == Visibility::kShow) show();
  if (steps.visibility == Visibility::kHide) HideFrame();
  if (steps.minimise) {
    iconic_ = true;
    iconify();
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

Rect CKestrel_Q7Dlg::CurrentMonitor() {
  auto display = get_display();
  Glib::RefPtr<Gdk::Monitor> monitor;
  if (auto window = get_window()) monitor = display->get_monitor_at_window(window);
  if (!monitor) monitor = display->get_primary_monitor();
  if (!monitor) monitor = display->get_monitor(0);
  Gdk::Rectangle g;
  if (monitor) monitor->get_geometry(g);
  return {g.get_x(), g.get_y(), g.get_width(), g.get_height()};
}

void CKestrel_Q7Dlg::PlaceWindow(Geometry geometry) {
  const Rect monitor = CurrentMonitor();
  FrameExtents extents;
  if (auto window = get_window()) {
    const auto e = FrameExtentsOf(window->gobj());
    extents = {e.left, e.right, e.top, e.bottom};
  }
  std::optional<Rect> desktop;
  if (const auto area = DesktopWorkArea(get_display()->gobj())) {
    desktop = Rect{area->x, area->y, area->width, area->height};
  }
  const Rect work_area = MonitorWorkArea(monitor, desktop);

  Placement placement;
  switch (geometry) {
    case Geometry::kWorkArea: placement = FitToWorkArea(work_area, extents); break;
    case Geometry::kRestored: placement = CentredPlacement(work_area, extents); break;
    case Geometry::kScreen: placement = ScreenPlacement(monitor); break;
    case Geometry::kKeep: return;
  }
  // A window manager keeps a fullscreen window above its panels; the frame
  // still sets the geometry itself for desktops without one.
  if (geometry == Geometry::kScreen) {
    fullscreen();
  } else {
    unfullscreen();
  }
  socket_.set_margin_top(flags_.fullscreen ? 0 : kTitleStripHeight);
  move(placement.x, placement.y);
  resize(placement.width, placement.height);
  // GTK leaves out a size equal to the one it last allocated, even while an
  // earlier, different size is still on its way to the server; a restore
  // right after a maximise would then stay maximised. The server is asked
  // directly as well, after whatever GTK has already sent.
  if (auto window = get_window(); window && get_mapped()) {
    window->move_resize(placement.x, placement.y, placement.width, placement.height);
  }
}

void CKestrel_Q7Dlg::ShowTitleButtons(bool shown) {
  title_buttons_shown_ = shown;
  for (auto& [control, button] : buttons_) {
    if (!shown) {
      button->hide();
    } else if (control == 1002) {
      button->set_visible(restore_button_shown_);
    } else if (control == 1008) {
      button->set_visible(!restore_button_shown_);
    } else {
      button->show();
    }
  }
}

void CKestrel_Q7Dlg::ShowRestoreButton(bool restore_shown) {
  restore_button_shown_ = restore_shown;
  if (!title_buttons_shown_) return;
  buttons_[1002]->set_visible(restore_shown);
  buttons_[1008]->set_visible(!restore_shown);
}

void CKestrel_Q7Dlg::InvalidateStrip() {
  if (get_realized()) queue_draw_area(0, 0, get_allocated_width(), kTitleStripHeight);
}

void CKestrel_Q7Dlg::Activate() {
  guint32 timestamp = GDK_CURRENT_TIME;
  if (auto window = get_window()) timestamp = gdk_x11_get_server_time(window->gobj());
  present(timestamp);
}

void CKestrel_Q7Dlg::HideFrame() {
  hiding_ = true;
  hide();
  hiding_ = false;
  iconic_ = false;
}

void CKestrel_Q7Dlg::ShownAgainBySystem() {
  if (!iconic_ || ended_) return;
  iconic_ = false;
  Apply(FrameEvent::kSystemRestore);
}

// The messages travel on a connection of their own; what the frame has asked
// of the display so far (the socket's new size) goes out first.
void CKestrel_Q7Dlg::SendHostLayout(int wparam) {
  if (host_window_ == 0) return;
  get_display()->flush();
  SendWindowMessage(host_window_, kWmHostLayout, wparam, 0);
}

void CKestrel_Q7Dlg::CloseHost() {
  if (host_window_ == 0) return;
  get_display()->flush();
  SendWindowMessage(host_window_, kWmClose, 0, 0);
  std::this_thread::sleep_for(kHostClosePause);
}

void CKestrel_Q7Dlg::ClosePrompt(bool system_close) {
  // One question at a time: a second close while the box is up is ignored.
  if (prompt_open_) return;
  prompt_open_ = true;
  const bool confirmed = AskConfirmation(*this, "关闭提示", "是否退出《Vaelor》登录器？");
  prompt_open_ = false;
  if (ended_) return;
  if (confirmed) {
    if (tray_) tray_->Remove();
    CloseHost();
    EndDialog(0);
    return;
  }
  // A cancelled window-manager close goes on as the cancel command does.
  if (system_close) OnCommand(kCmdCancel);
}

void CKestrel_Q7Dlg::ServerChoice() {
  if (prompt_open_) return;
  prompt_open_ = true;
  const bool confirmed = AskConfirmation(*this, "选服", "是否退出当前区服，重新选择新区服？");
  prompt_open_ = false;
  if (!confirmed || ended_) return;
  HideFrame();
  CloseHost();
  if (hooks_.start_new_launcher) {
    hooks_.start_new_launcher();
  } else {
    StartProcess("\"" + ExecutablePath() + "\"");
  }
  EndDialog(0);
}

void CKestrel_Q7Dlg::EndDialog(int code) {
  ended_ = true;
  result_ = code;
  hotkeys_.reset();
  HideFrame();
  if (loop_) loop_->quit();
}

void CKestrel_Q7Dlg::OnHostMessage(long message, long wparam, long /*lparam*/) {
  if (message != kWmHostAttached) return;
  host_window_ = static_cast<WindowId>(wparam);
  // A host starts shown; one that arrives while the frame is away hears so.
  host_shown_ = true;
  TellHostShown(get_mapped() && !iconic_);
}

void CKestrel_Q7Dlg::StartCacheClean() {
  if (!hooks_.clean_cache || !menban_ || ended_) return;
  // One clean at a time: a second worker would only race the first through
  // the same folders, and the first one's end would hide the overlay early.
  if (cleaning_) {
    g_debug("缓存清理中，本次清理请求不再执行");
    return;
  }
  cleaning_ = true;
  Gdk::Rectangle rect;
  if (auto window = get_window()) window->get_frame_extents(rect);
  menban_->Place(rect.get_x(), rect.get_y(), rect.get_width(), rect.get_height());
  menban_->StartTimer();
  menban_->show();
  hooks_.clean_cache(host_window_, CommandFromWorker(kCmdCacheCleaned));
}

void CKestrel_Q7Dlg::EndCacheClean() {
  cleaning_ = false;
  if (!menban_) return;
  menban_->KillTimer();
  menban_->hide();
}

std::function<void()> CKestrel_Q7Dlg::CommandFromWorker(int command) {
  struct Job {
    std::shared_ptr<WorkerLink> link;
    int command;
    std::promise<void> handled;
  };
  return [link = worker_link_, command] {
    auto* job = new Job{link, command, {}};
    std::future<void> handled = job->handled.get_future();
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* job = static_cast<Job*>(data);
          if (job->link->frame) job->link->frame->OnCommand(job->command);
          job->handled.set_value();
          return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<Job*>(data); });
    handled.wait_for(kWorkerCommandLimit);
  };
}

void CKestrel_Q7Dlg::OnHotkey(int id) {
  if (ended_) return;
  if (id == kBossHotkeyId) {
    Apply(FrameEvent::kBossHotkey);
  } else if (id == kFullscreenHotkeyId) {
    if (auto window = get_window(); window && get_visible() && IsActiveTopLevel(window->gobj())) {
      Apply(FrameEvent::kFullscreenHotkey);
    }
  }
}

void CKestrel_Q7Dlg::OnTrayActivate() {
  if (!ended_) Apply(FrameEvent::kTrayLeftClick);
}

void CKestrel_Q7Dlg::OnTrayContextMenu(int x, int y) {
  if (ended_) return;
  if (get_visible()) Activate();
  tray_menu_->Popup(get_display(), x, y);
}

bool CKestrel_Q7Dlg::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  const int strip = flags_.fullscreen ? 0 : kTitleStripHeight;
  cr->set_source_rgb(kGameAreaGrey, kGameAreaGrey, kGameAreaGrey);
  cr->rectangle(0, strip, width, height - strip);
  cr->fill();
  if (!flags_.fullscreen) DrawTitleStrip(cr, strip_images_, width, server_name_);
  return Gtk::Window::on_draw(cr);
}

bool CKestrel_Q7Dlg::on_button_press_event(GdkEventButton* event) {
  if (Gtk::Window::on_button_press_event(event)) return true;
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
    get_position(drag_origin_x_, drag_origin_y_);
  }
  return false;
}

bool CKestrel_Q7Dlg::on_button_release_event(GdkEventButton* event) {
  drag_armed_ = dragging_ = false;
  return Gtk::Window::on_button_release_event(event);
}

// The frame follows the pointer itself rather than handing the drag to the
// window manager, so a drag behaves the same with any window manager or none.
bool CKestrel_Q7Dlg::on_motion_notify_event(GdkEventMotion* event) {
  if (drag_armed_ && (event->state & GDK_BUTTON1_MASK) && !flags_.zoomed) {
    const double dx = event->x_root - press_x_, dy = event->y_root - press_y_;
    if (dragging_ || std::hypot(dx, dy) >= kDragThreshold) {
      dragging_ = true;
      move(drag_origin_x_ + static_cast<int>(std::lround(dx)), drag_origin_y_ + static_cast<int>(std::lround(dy)));
    }
    return true;
  }
  return Gtk::Window::on_motion_notify_event(event);
}

bool CKestrel_Q7Dlg::on_key_press_event(GdkEventKey* event) {
  // Keys typed into the game go to it untouched.
  if (get_focus() == &socket_) return Gtk::Window::on_key_press_event(event);
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_Escape:
      return true;
    case GDK_KEY_F5:
      OnCommand(kCmdAcceleratorF5);
      return true;
    default:
      return Gtk::Window::on_key_press_event(event);
  }
}

bool CKestrel_Q7Dlg::on_window_state_event(GdkEventWindowState* event) {
  if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
    if (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) {
      iconic_ = true;
      TellHostShown(false);
    } else {
      ShownAgainBySystem();
      TellHostShown(get_mapped());
    }
  }
  return Gtk::Window::on_window_state_event(event);
}

// Window managers differ in how they report a minimise; an unmap the frame
// did not ask for, and the map that ends it, cover them all. Hidden or
// minimised, the frame's game is out of sight either way.
bool CKestrel_Q7Dlg::on_unmap_event(GdkEventAny* event) {
  if (!hiding_ && get_visible()) iconic_ = true;
  TellHostShown(false);
  return Gtk::Window::on_unmap_event(event);
}

bool CKestrel_Q7Dlg::on_map_event(GdkEventAny* event) {
  DebugMark("frame-shown");
  ShownAgainBySystem();
  TellHostShown(true);
  return Gtk::Window::on_map_event(event);
}

// Posted, not sent: the frame never waits on the host to hide or show.
void CKestrel_Q7Dlg::TellHostShown(bool shown) {
  if (host_window_ == 0 || shown == host_shown_) return;
  host_shown_ = shown;
  PostWindowMessage(host_window_, kWmHostVisibility, shown ? 1 : 0, 0);
}

bool CKestrel_Q7Dlg::on_delete_event(GdkEventAny*) {
  if (!ended_) ClosePrompt(true);
  return true;
}

void CKestrel_Q7Dlg::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Window::on_size_allocate(allocation);
  if (allocation.get_width() == last_width_ && allocation.get_height() == last_height_) return;
  last_width_ = allocation.get_width();
  last_height_ = allocation.get_height();
  SendHostLayout(flags_.fullscreen ? 1 : 0);
}

}  // namespace qiv
