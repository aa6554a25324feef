#pragma once

#include <gtkmm/fixed.h>
#include <gtkmm/plug.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/x11/window_messages.h"

namespace qiv {

class CMyHtmlView;

// The game host's window: a plug embedded into the frame's socket, holding
// the game page's view over its whole area. The frame sizes the socket, so
// the host follows the frame's layout through the embedding itself.
class CGameWndDlg : public Gtk::Plug {
 public:
  // quit runs when the host is to end (WM_CLOSE).
  CGameWndDlg(WindowId frame_window, std::string game_url, std::function<void()> quit);
  ~CGameWndDlg() override;
  CGameWndDlg(const CGameWndDlg&) = delete;
  CGameWndDlg& operator=(const CGameWndDlg&) = delete;

  // Creates the view, opens the game page, shows the window inside the
  // frame, announces it to the frame and starts watching the frame.
  void OnInitDialog();

  // The early host's start, before sign-in: the view waits on about:blank
  // with a cookie store emptied of earlier sessions, in a window that no
  // frame holds and nobody sees. Once both are ready it says so to the
  // launcher's window, which it watches as a host watches its frame. At
  // sign-in (kWmHostSignIn) it takes the game address and the session's
  // cookies from its hand-over file, opens the game and is taken into the
  // frame.
  void WaitForSignIn(WindowId launcher_window);

  // The X window the frame sends its messages to; 0 before OnInitDialog.
  WindowId window_id();
  CMyHtmlView* view() const { return view_.get(); }

 protected:
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_delete_event(GdkEventAny* event) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  // A container that asks for no space of its own, so that the view's size
  // never reaches the frame as a minimum size of its socket.
  class Canvas : public Gtk::Fixed {
   protected:
    void get_preferred_width_vfunc(int& minimum, int& natural) const override { minimum = natural = 0; }
    void get_preferred_height_vfunc(int& minimum, int& natural) const override { minimum = natural = 0; }
  };

  void OnMessage(long message, long wparam, long lparam);
  void ListenForMessages();
  void CreateView();
  void OnSignIn(WindowId frame_window);
  void AttachToFrame();
  void OnEmbedded();
  void OnClose();
  void OnHostLayout(long wparam);
  void ClearCaches();
  void ShowPage(bool shown);
  void NavigateToGame();
  void FitView();

  std::unique_ptr<CMyHtmlView> view_;
  bool page_hidden_ = false;
  bool waiting_sign_in_ = false;
  WindowId frame_window_;
  std::string game_url_;
  std::function<void()> quit_;
  Canvas canvas_;
  std::unique_ptr<WindowMessageReceiver> messages_;
};

// Ends this process within about two seconds once the frame window is gone:
// tests the frame every second, then posts WM_CLOSE to the host window and
// ends the process a second later, whether or not the close has finished.
void StartFrameWatcher(WindowId frame_window, WindowId host_window);

}  // namespace qiv
