#include "login/login_popup_dlg.h"

#include <gtk/gtk.h>

#include <utility>

#include "config/install_run.h"
#include "platform/debug_log.h"
#include "platform/processes/process.h"
#include "skin/colours.h"
#include "skin/message_box.h"
#include "web/first_frame.h"
#include "web/web_context.h"

namespace qiv {
namespace {

// Where the page sits in the form once it has loaded: the form less the
// 162-pixel column on the right that carries the buttons, below a 60-pixel band.
constexpr Rect kPageRect{0, 60, CLoginPopupDlg::kWidth - 162, CLoginPopupDlg::kHeight - 60};

struct ButtonPlace {
  int x, y, width, height;
  int normal, hover, pressed;
};
constexpr ButtonPlace kMinimisePlace{CLoginPopupDlg::kWidth - 165, 26, 32, 34, 320, 321, 322};
constexpr ButtonPlace kClosePlace{CLoginPopupDlg::kWidth - 143, -2, 42, 44, 323, 324, 325};

constexpr unsigned kProgressDelayMs = 1000;
constexpr int kProgressBarTop = 350;

}  // namespace

WebFormLogin::WebFormLogin(CLoginPopupDlg* host_window, UpdateRunner run_update)
    : host_window_(host_window), run_update_(std::move(run_update)) {
  PaintUntilFirstFrame(web_view(), kSkinDarkRgb);
}

Gtk::Fixed* WebFormLogin::GetHostWindow() { return host_window_; }

void WebFormLogin::OnPageComplete(std::string /*url*/) {
  if (!version_queried_) {
    DebugMark("login-page-loaded");
    version_queried_ = true;
    LetInstallWorkerGo();
    if (run_update_) {
      update_ = std::make_unique<UpdateRun>(
          run_update_,
          [this](std::uint64_t bytes, std::uint64_t total) {
            if (host_window_) host_window_->ShowUpdateProgress(bytes, total);
          },
          [this] { OnUpdateDone(); });
    }
  }
  // The page shows once the update has let the login go on.
  if (!update_running()) ShowPage();
}

void WebFormLogin::OnUpdateDone() {
  if (host_window_) host_window_->HideUpdateProgress();
  ShowPage();
  if (!waiting_play_address_.empty()) play_address_.emit(std::exchange(waiting_play_address_, {}));
}

void WebFormLogin::ShowPage() {
  const bool first_show = control_rect().IsEmpty();
  MoveControl(target_rect_);
  // The page's own focused field takes the player's typing straight away.
  if (first_show) {
    if (Gtk::Widget* page = FindDocumentWindow()) page->grab_focus();
    page_shown_.emit();
  }
}

void WebFormLogin::OnNavigating(std::string url, bool* cancel) {
  // The play address is the end of sign-in; the game page opens elsewhere.
  // The signal on any other scheme is cancelled and forgotten.
  if (!HasPlaySignal(url)) return;
  *cancel = true;
  if (!IsPlayAddress(url)) return;
  if (update_running()) {
    waiting_play_address_ = std::move(url);
    return;
  }
  play_address_.emit(url);
}

CLoginPopupDlg::CLoginPopupDlg(std::string entry_page, UpdateRunner run_update, const Settings& settings) {
  set_size_request(kWidth, kHeight);
  saved_account_ = ReadSavedAccount(settings);

  // In the page's place, which stays empty until the update has let the
  // login go on: centred, below the artwork's waiting notice.
  put(progress_bar_, kPageRect.x + (kPageRect.width - UpdateProgressBar::kWidth) / 2, kPageRect.y + kProgressBarTop);

  web_form_ = std::make_unique<WebFormLogin>(this, std::move(run_update));
  web_form_->signal_play_address().connect(sigc::mem_fun(*this, &CLoginPopupDlg::SignInCheck));
  web_form_->ActivateInPlace();
  web_form_->set_target_rect(kPageRect);
  page_address_ = LoginPageAddress(entry_page, ExecutableBaseName());
  // The sign-in page is static: drawn without compositing it needs no GL,
  // and this process, the frame later, does not keep WebKit's GL set up for it.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(web_form_->web_view()),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  WebContext::StartWithoutGpuProbe([this] { web_form_->NavigateTo(page_address_); });
  // Hidden until the first page has loaded; the artwork's notice shows meanwhile.
  web_form_->MoveControl({});

  for (auto [button, place, command] : {std::tuple{&minimise_button_, kMinimisePlace, kCmdFormMinimise},
                                        std::tuple{&close_button_, kClosePlace, kCmdFormClose}}) {
    button->SetImages(place.normal, place.hover, place.pressed);
    button->SetAccessibleName(command == kCmdFormMinimise ? "最小化" : "关闭");
    button->set_size_request(place.width, place.height);
    put(*button, place.x, place.y);
    button->show();
    button->signal_clicked().connect([this, command = command] { OnCommand(command); });
  }
}

CLoginPopupDlg::~CLoginPopupDlg() { progress_delay_.disconnect(); }

void CLoginPopupDlg::ShowUpdateProgress(std::uint64_t bytes, std::uint64_t total) {
  progress_bar_.SetProgress(bytes, total);
  if (progress_started_) return;
  progress_started_ = true;
  // A short download is over before a bar would mean anything.
  progress_delay_ = Glib::signal_timeout().connect(
      [this] {
        progress_bar_.show();
        return false;
      },
      kProgressDelayMs);
}

void CLoginPopupDlg::HideUpdateProgress() {
  progress_delay_.disconnect();
  progress_bar_.hide();
}

// The close button reaches above the form's top edge; the form's drawing area
// takes in its children, or that strip would never be painted.
void CLoginPopupDlg::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Fixed::on_size_allocate(allocation);
  Gdk::Rectangle clip = allocation;
  for (Gtk::Widget* child : get_children()) {
    if (child->get_visible()) clip.join(child->get_clip());
  }
  set_clip(clip);
}

void CLoginPopupDlg::OnCommand(int command) {
  switch (command) {
    case kCmdFormMinimise:
      minimise_requested_.emit();
      break;
    case kCmdFormClose:
      LoginClosePrompt(dynamic_cast<Gtk::Window*>(get_toplevel()));
      break;
    default:
      break;
  }
}

void LoginClosePrompt(Gtk::Window* owner) {
  if (ShowMessageBox(owner, kLoginCloseTitle, kLoginCloseText) != kMessageBoxConfirm) return;
  AwaitInstallWorker(kInstallWaitLimit);
  ExitProcess(0);
}

void CLoginPopupDlg::SignInCheck(const std::string& play_address) {
  if (signed_in_.empty()) return;
  DebugMark("play-address");
  // Ended from the main loop, not inside WebKit's navigation callback: the
  // window is hidden and destroyed as soon as its loop ends, which must not
  // happen while WebKit is still in the middle of answering that navigation.
  Glib::signal_idle().connect_once(sigc::bind(sigc::mem_fun(*this, &CLoginPopupDlg::FinishSignIn), play_address));
}

void CLoginPopupDlg::FinishSignIn(const std::string& play_address) { signed_in_.emit(play_address); }

bool CLoginPopupDlg::PreTranslateKey(GtkWindow* window, GdkEventKey* event) {
  const bool control = (event->state & GDK_CONTROL_MASK) != 0;
  switch (ClassifyFormKey(event->keyval, control)) {
    case FormKey::kSwallow:
      return true;
    case FormKey::kToFocus:
      gtk_window_propagate_key_event(window, event);
      return true;
    case FormKey::kToPage: {
      Gtk::Widget* page = web_form_->FindDocumentWindow();
      if (!page || !page->get_visible()) return false;
      if (!page->has_focus()) page->grab_focus();
      gtk_widget_event(GTK_WIDGET(page->gobj()), reinterpret_cast<GdkEvent*>(event));
      return true;
    }
    case FormKey::kReload:
      // As in the frame: the page the form opened with, not the one shown now.
      web_form_->NavigateTo(page_address_);
      return true;
    case FormKey::kDefault:
      return false;
  }
  return false;
}

}  // namespace qiv
