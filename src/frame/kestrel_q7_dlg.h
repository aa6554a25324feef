#pragma once

#include <gtkmm.h>
#include <gtkmm/socket.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "frame/frame_states.h"
#include "frame/placement.h"
#include "platform/window_messages.h"
#include "frame/title_strip.h"

namespace qiv {

class CMenbanDlg;
class GlobalHotkeys;
class TrayIcon;
class TrayMenu;
class WindowMessageReceiver;

// Commands the frame answers, besides the title-bar buttons' control ids.
inline constexpr int kCmdCancel = 2;
inline constexpr int kCmdCacheCleaned = 10002;
inline constexpr int kCmdToggleVisible = 32775;
inline constexpr int kCmdTrayCleanCache = 32776;
inline constexpr int kCmdTrayExit = 32777;
inline constexpr int kCmdAcceleratorF5 = 32778;

// Hotkey ids of the frame.
inline constexpr int kBossHotkeyId = 2;
inline constexpr int kFullscreenHotkeyId = 3;

// What the frame calls out to. Each may be left empty.
struct FrameHooks {
  // Runs the login window modally and gives the game address it ended with.
  std::function<std::string()> run_login;
  // Starts the game host: the window it embeds into and the game address.
  std::function<void(WindowId frame_window, const std::string& game_url)> start_game_host;
  // Starts cleaning the cache and returns at once: the game host's window (0
  // while there is none) and the end to run when the clean is done. That end
  // may run on any thread; it hands command kCmdCacheCleaned to the frame
  // and waits until the frame has handled it.
  std::function<void(WindowId host_window, std::function<void()> cleaned)> clean_cache;
  // Starts a new launcher process (server choice). Empty: a new process of
  // this executable with no arguments.
  std::function<void()> start_new_launcher;
};

// The launcher's main window: a captionless frame with a self-drawn title
// strip and buttons, and below it the socket the game host embeds into.
class CKestrel_Q7Dlg : public Gtk::Window {
 public:
  explicit CKestrel_Q7Dlg(FrameHooks hooks = {});
  ~CKestrel_Q7Dlg() override;
  CKestrel_Q7Dlg(const CKestrel_Q7Dlg&) = delete;
  CKestrel_Q7Dlg& operator=(const CKestrel_Q7Dlg&) = delete;

  // Initialises the frame and runs it until it ends; gives its end code.
  int RunModal();
  // The initialisation alone: login, tray icon, first show, hotkeys, host.
  void InitDialog();
  void OnCommand(int command);

  bool ended() const { return ended_; }
  int result() const { return result_; }
  const FrameFlags& flags() const { return flags_; }
  const std::string& game_url() const { return game_url_; }
  const std::string& server_name() const { return server_name_; }
  // The window the game host embeds into and sends its messages to.
  WindowId frame_window_id();
  WindowId host_window() const { return host_window_; }
  Gtk::Widget* title_button(int control);
  TrayIcon* tray() { return tray_.get(); }
  CMenbanDlg* overlay() { return menban_.get(); }
  bool cleaning() const { return cleaning_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_window_state_event(GdkEventWindowState* event) override;
  bool on_map_event(GdkEventAny* event) override;
  bool on_unmap_event(GdkEventAny* event) override;
  bool on_delete_event(GdkEventAny* event) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void CreateTitleButtons();
  void Apply(FrameEvent event);
  void ApplySteps(const FrameSteps& steps);
  void PlaceWindow(Geometry geometry);
  void ShowTitleButtons(bool shown);
  void ShowRestoreButton(bool restore_shown);
  void InvalidateStrip();
  void Activate();
  void HideFrame();
  void ShownAgainBySystem();
  void SendHostLayout(int wparam);
  void CloseHost();
  void TellHostShown(bool shown);
  void ClosePrompt(bool system_close);
  void ServerChoice();
  void EndDialog(int code);
  void OnHostMessage(long message, long wparam, long lparam);
  void StartCacheClean();
  void EndCacheClean();
  std::function<void()> CommandFromWorker(int command);
  void OnHotkey(int id);
  void OnTrayActivate();
  void OnTrayContextMenu(int x, int y);
  void RegisterHotkeys();
  Rect CurrentMonitor();
  bool ChildPosition(Gtk::Widget* widget, Gdk::Rectangle& rect);

  FrameHooks hooks_;
  FrameFlags flags_;
  std::string game_url_;
  std::string server_name_;
  WindowId host_window_ = 0;
  std::string last_boss_key_text_;
  std::string last_fullscreen_key_text_;
  bool ended_ = false;
  bool prompt_open_ = false;
  int result_ = 0;
  Glib::RefPtr<Glib::MainLoop> loop_;

  Gtk::Overlay overlay_;
  Gtk::Socket socket_;
  std::map<int, std::unique_ptr<Gtk::Widget>> buttons_;
  std::map<Gtk::Widget*, int> button_controls_;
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
  int last_width_ = 0;
  int last_height_ = 0;
  sigc::connection refit_timer_;

  std::unique_ptr<WindowMessageReceiver> host_messages_;
  std::unique_ptr<GlobalHotkeys> hotkeys_;
  std::unique_ptr<TrayMenu> tray_menu_;
  std::unique_ptr<TrayIcon> tray_;
  std::unique_ptr<CMenbanDlg> menban_;
  bool cleaning_ = false;
  // How a worker thread reaches the frame; emptied when the frame goes.
  struct WorkerLink {
    CKestrel_Q7Dlg* frame;
  };
  std::shared_ptr<WorkerLink> worker_link_;
};

}  // namespace qiv
