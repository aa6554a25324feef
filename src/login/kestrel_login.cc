#include "login/kestrel_login.h"

#include <gtk/gtk.h>

#include <chrono>
#include <memory>

#include "config/install.h"
#include "config/install_run.h"
#include "config/product_strings.h"
#include "config/settings.h"
#include "login/login_popup_dlg.h"
#include "platform/debug_log.h"
#include "platform/desktop/resources.h"
#include "platform/files/file_version.h"
#include "platform/processes/process.h"
#include "skin/layered_window.h"
#include "skin/resource_ids.h"
#include "skin/text.h"

namespace qiv {
namespace {

constexpr int kArtworkId = 319;
// The latest the installation's worker starts when the sign-in page is slow
// to load (it starts at once when the page has loaded).
constexpr std::chrono::milliseconds kInstallStartDelay{3000};
// The artwork's size, also used for the plain panel drawn if it cannot be loaded.
constexpr int kArtworkWidth = 1351;
constexpr int kArtworkHeight = 747;

// The version sits in the bottom band of the gilded frame, right-aligned
// below the side panel, in the artwork's gold.
constexpr std::uint32_t kVersionArgb = 0xFFCBAE5B;
constexpr double kVersionRight = 1296;
constexpr double kVersionTop = 664;
constexpr double kVersionWidth = 150;
constexpr double kVersionHeight = 18;

}  // namespace

void LoginOptions::InstallForCurrentUser(const Places& places) {
  InstallPayload payload{LoadResource(kDefaultsArchiveResource), {}};
  for (const int size : IconSizes(kLauncherIconId)) {
    if (auto png = LoadResource(IconPathForId(kLauncherIconId, size))) payload.launcher_icons.emplace_back(size, *png);
  }
  // The default files first, here: the sign-in and its version check read
  // them. The rest (entries, icons, the self-copy with its syncs) would hold
  // up the page, so it goes to the worker, which starts once the page has
  // loaded and which the exit and a hand-over wait for.
  auto installation = std::make_shared<Installation>(places, std::move(payload));
  installation->Prepare();
  StartInstallWorker(
      [installation] {
        installation->Finish();
        DebugMark("install-end");
      },
      kInstallStartDelay);
  // A session's end waits for it as well; asked for once, however often
  // the sign-in opens.
  static const bool kTerminationWaits = (RunBeforeTermination([] { AwaitInstallWorker(kInstallWaitLimit); }), true);
  static_cast<void>(kTerminationWaits);
}

CKestrelLogin::CKestrelLogin(LoginOptions options) : options_(std::move(options)) {
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::KEY_PRESS_MASK);
  add(surface_);
  surface_.show();
}

CKestrelLogin::~CKestrelLogin() {
  // The form (and the page in it) goes before the surface it sits on.
  if (login_form_) surface_.remove(*login_form_);
  login_form_.reset();
}

void CKestrelLogin::InitDialog() {
  if (initialised_) return;
  initialised_ = true;
  set_title(LoadProductString(kIdsLauncherTitle));
  try {
    set_icon(Gdk::Pixbuf::create_from_resource(IconPathForId(kLauncherIconId, 64)));
  } catch (const Glib::Error& error) {
    g_debug("window icon: %s", error.what().c_str());
  }

  // What the installation must do before the sign-in (it starts the rest
  // beside it).
  if (options_.install) {
    DebugMark("install-start");
    options_.install();
  }

  // The sign-in page starts loading next; the artwork is decoded and
  // drawn while the network answers.
  const std::string entry = options_.entry_page.empty() ? LoadProductString(kIdsLoginUrl) : options_.entry_page;
  login_form_ = std::make_unique<CLoginPopupDlg>(entry, options_.run_update, Settings(options_.settings_file));
  login_form_->signal_minimise_requested().connect([this] { iconify(); });
  login_form_->signal_signed_in().connect(sigc::mem_fun(*this, &CKestrelLogin::OnSignedIn));
  if (options_.page_shown) login_form_->web_form()->signal_page_shown().connect(options_.page_shown);
  // A child of the window's surface, so it follows every move by itself.
  surface_.put(*login_form_, kFormLeft, kFormTop);
  login_form_->show();

  // Decoded for the look alone: the window keeps the look, not a second copy.
  {
    const SkinImage artwork = LoadPngImage(kArtworkId);
    image_width_ = artwork.empty() ? kArtworkWidth : artwork.width();
    image_height_ = artwork.empty() ? kArtworkHeight : artwork.height();
    PaintLayeredWindow(*this, ComposeLook(artwork), image_width_, image_height_);
  }
  set_position(Gtk::WIN_POS_CENTER);
}

SkinImage CKestrelLogin::ComposeLook(const SkinImage& artwork) {
  const std::string version = GetFileVersionText(ExecutablePath());
  version_text_ = VersionNumber(version) > 0 ? version : std::string();
  return PaintSkinImage(image_width_, image_height_,
                        [&](const Cairo::RefPtr<Cairo::Context>& cr) { PaintLook(cr, artwork); });
}

void CKestrelLogin::PaintLook(const Cairo::RefPtr<Cairo::Context>& cr, const SkinImage& artwork) const {
  if (artwork.empty()) {
    // Never an invisible window: a plain dark panel stands in for the artwork.
    cr->set_source_rgb(0.09, 0.07, 0.05);
    cr->paint();
  } else {
    artwork.Draw(cr, 0, 0);
  }

  // Drawn into the artwork itself: a shaped window shows only what its image holds.
  if (!version_text_.empty()) {
    TextFormat format;
    format.family = ResolveFontFamily("arial");
    format.pixel_size = 13;
    format.align = TextAlign::kFar;
    format.wrap = false;
    format.argb = kVersionArgb;
    DrawSkinText(cr, version_text_, format, kVersionRight - kVersionWidth, kVersionTop, kVersionWidth, kVersionHeight);
  }
}

int CKestrelLogin::DoModal() {
  InitDialog();
  return modal_.Run(*this);
}

void CKestrelLogin::EndDialog(int code) { modal_.End(code); }

void CKestrelLogin::OnSignedIn(const std::string& play_address) {
  if (ended()) return;
  SetGameUrl(play_address);
  EndDialog(0);
}

void CKestrelLogin::ClosePrompt() { LoginClosePrompt(this); }

bool CKestrelLogin::on_button_press_event(GdkEventButton* event) {
  if (Gtk::Window::on_button_press_event(event)) return true;
  // Whatever the page and the buttons leave uncovered is the window's own
  // artwork, and moves the window.
  if (event->type == GDK_BUTTON_PRESS && event->button == 1) {
    begin_move_drag(static_cast<int>(event->button), static_cast<int>(event->x_root), static_cast<int>(event->y_root),
                    event->time);
    return true;
  }
  return false;
}

bool CKestrelLogin::on_key_press_event(GdkEventKey* event) {
  if (login_form_ && login_form_->PreTranslateKey(gobj(), event)) return true;
  return Gtk::Window::on_key_press_event(event);
}

bool CKestrelLogin::on_delete_event(GdkEventAny*) {
  ClosePrompt();
  return true;
}

}  // namespace qiv
