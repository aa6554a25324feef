// The login window and its sign-in form with a real WebKit page from the demo
// operator site on a loopback port, under a window manager on Xvfb.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../frame/frame_test_support.h"
#include "config/install_run.h"
#include "login/kestrel_login.h"
#include "login/login_popup_dlg.h"
#include "skin/message_box.h"
#include "support/a11y_probe.h"
#include "support/demo_site_process.h"
#include "support/web_page.h"

namespace {

using qiv::CKestrelLogin;
using qiv::CLoginPopupDlg;
using qiv::test::RunFor;
using qiv::test::RunUntil;
using qiv::test::Shell;
using qiv::test::XidOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr const char* kEntryPath = "/client/index/jorv/?from=launcher";
constexpr const char* kPlayS1 = "/game/play_gamecode/jorv/?svname=S1%E5%8F%8C%E7%BA%BF";

}  // namespace

namespace Gdk {
void PrintTo(const Rectangle& r, std::ostream* out) {
  *out << "(" << r.get_x() << ", " << r.get_y() << ") " << r.get_width() << "x" << r.get_height();
}
}  // namespace Gdk

namespace {

// Where a widget sits inside its toplevel.
Gdk::Rectangle PlaceIn(Gtk::Widget& widget, Gtk::Widget& toplevel) {
  int x = 0, y = 0;
  widget.translate_coordinates(toplevel, 0, 0, x, y);
  return Gdk::Rectangle(x, y, widget.get_allocated_width(), widget.get_allocated_height());
}

class LoginWindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { site_ = new qiv::test::DemoSiteProcess(); }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(site_->started()) << "the demo site did not start";
    qiv::LoginOptions options;
    options.entry_page = site_->Url(kEntryPath);
    options.install = [this] {
      ++installs_;
      shown_at_install_ = login_->get_visible();
      // The rest of the installation, as the real one leaves it to its
      // worker until the page has loaded; held while a test says so.
      qiv::StartInstallWorker(
          [this] {
            worker_after_page_ = login_->login_form()->web_form()->version_queried();
            while (hold_install_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
          },
          std::chrono::seconds(60));
    };
    // On the update's own thread, as the real one runs: it reports a tenth
    // of a download and waits while the test holds it.
    options.run_update = [this](const qiv::UpdateProgress& progress) {
      ++update_checks_;
      progress(100, 1000);
      while (hold_update_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    login_ = std::make_unique<CKestrelLogin>(std::move(options));
  }

  void TearDown() override {
    hold_install_ = false;
    qiv::AwaitInstallWorker(std::chrono::seconds(20));
    login_.reset();
  }

  CLoginPopupDlg& Form() { return *login_->login_form(); }
  Gtk::Widget* Page() { return login_->login_form() ? Form().web_form()->FindDocumentWindow() : nullptr; }
  WebKitWebView* View() { return Form().web_form()->web_view(); }
  std::string Uri() {
    const gchar* uri = webkit_web_view_get_uri(View());
    return uri ? uri : "";
  }

  // Initialises the window, and notes every address its form hands on as
  // the end of sign-in.
  void Init() {
    if (login_->login_form()) return;
    login_->InitDialog();
    Form().web_form()->signal_play_address().connect([this](const std::string& url) { handed_.push_back(url); });
  }

  // Initialises and shows the window as its modal run does, without the loop.
  void ShowLogin() {
    Init();
    login_->show();
    ASSERT_TRUE(RunUntil([&] { return login_->get_mapped() && Form().get_allocated_width() > 1; }));
    ASSERT_TRUE(RunUntil([&] { return Form().web_form()->version_queried(); }, 20000)) << "the page never loaded";
    ASSERT_TRUE(RunUntil([&] { return Page()->get_mapped() && Page()->get_allocated_width() == 888; }));
  }

  // Presses keys with the login window active, as the player's keyboard does.
  void Keys(const std::string& xdotool_arguments) {
    const std::string id = std::to_string(XidOf(*login_));
    ASSERT_TRUE(Shell("xdotool windowactivate --sync " + id + " >/dev/null 2>&1; xdotool " + xdotool_arguments));
    RunFor(300);
  }

  std::string Field(const std::string& name) {
    return qiv::test::EvaluateScript(View(), "document.querySelector('#signin [name=" + name + "]').value");
  }

  // Typed keys reach the page's process in their own time.
  bool FieldBecomes(const std::string& name, const std::string& value) {
    return RunUntil([&] { return Field(name) == value; });
  }

  static qiv::test::DemoSiteProcess* site_;
  std::unique_ptr<CKestrelLogin> login_;
  std::vector<std::string> handed_;
  int installs_ = 0;
  bool shown_at_install_ = true;
  std::atomic<int> update_checks_{0};
  std::atomic<bool> hold_update_{false};
  std::atomic<bool> hold_install_{false};
  std::atomic<bool> worker_after_page_{false};
};

qiv::test::DemoSiteProcess* LoginWindowTest::site_ = nullptr;

// The installation's worker never holds up the sign-in page; the launcher's
// end is what waits for it.
TEST_F(LoginWindowTest, ThePageLoadsWhileTheInstallationRuns) {
  hold_install_ = true;
  ShowLogin();
  EXPECT_TRUE(Page()->get_visible());
  EXPECT_FALSE(qiv::AwaitInstallWorker(std::chrono::milliseconds(0))) << "the installation ended while held";
  EXPECT_TRUE(worker_after_page_) << "the installation's worker went on before the page had loaded";
  hold_install_ = false;
  EXPECT_TRUE(qiv::AwaitInstallWorker(std::chrono::seconds(20)));
}

TEST_F(LoginWindowTest, ArtworkFormAndPagePlaces) {
  Init();
  EXPECT_EQ(installs_, 1);
  EXPECT_FALSE(shown_at_install_) << "the installation runs before the window shows";
  EXPECT_EQ(login_->get_title(), "Vaelor登录器");
  EXPECT_EQ(Form().page_address(), site_->Url(kEntryPath) + "&filename=login_window-test");
  ASSERT_NE(Page(), nullptr);
  EXPECT_FALSE(Page()->get_visible()) << "the page is hidden until it has loaded";

  ShowLogin();
  EXPECT_EQ(update_checks_, 1);
  EXPECT_EQ(login_->image_width(), 1351);
  EXPECT_EQ(login_->image_height(), 747);
  const qiv::test::Geometry where = qiv::test::ServerGeometry(XidOf(*login_));
  EXPECT_EQ(where.width, 1351);
  EXPECT_EQ(where.height, 747);
  // Centred on the 1366 x 768 screen.
  EXPECT_NEAR(where.x, (1366 - 1351) / 2, 1);
  EXPECT_NEAR(where.y, (768 - 747) / 2, 1);

  EXPECT_EQ(PlaceIn(Form(), *login_), Gdk::Rectangle(240, 60, 1050, 594));
  EXPECT_EQ(PlaceIn(*Page(), Form()), Gdk::Rectangle(0, 60, 888, 534));
  EXPECT_EQ(PlaceIn(Form().minimise_button(), Form()), Gdk::Rectangle(885, 26, 32, 34));
  EXPECT_EQ(PlaceIn(Form().close_button(), Form()), Gdk::Rectangle(907, -2, 42, 44));
  EXPECT_EQ(qiv::test::EvaluateScript(View(), "document.title"), "Vaelor · 账号登录");

  // Later loads show the page again but never check the version again.
  webkit_web_view_reload(View());
  ASSERT_TRUE(RunUntil([&] { return webkit_web_view_is_loading(View()); }));
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(View()); }, 10000));
  RunFor(200);
  EXPECT_EQ(update_checks_, 1);
  EXPECT_TRUE(Page()->get_visible());
}

TEST_F(LoginWindowTest, DraggedFromTheArtworkWithTheFormAlong) {
  ShowLogin();
  const auto id = XidOf(*login_);
  const qiv::test::Geometry before = qiv::test::ServerGeometry(id);
  // (120, 400) is the banner on the left: artwork, covered by nothing.
  const std::string x = std::to_string(before.x + 120), y = std::to_string(before.y + 400);
  ASSERT_TRUE(Shell("xdotool mousemove --sync " + x + " " + y + " mousedown 1"));
  RunFor(200);
  ASSERT_TRUE(Shell("xdotool mousemove_relative --sync -- -5 -5 && xdotool mousemove_relative --sync -- -40 -30"));
  RunFor(200);
  ASSERT_TRUE(Shell("xdotool mouseup 1"));
  qiv::test::Geometry after;
  EXPECT_TRUE(RunUntil([&] {
    after = qiv::test::ServerGeometry(id);
    return after.x == before.x - 45 && after.y == before.y - 35;
  })) << "before "
      << before << " after " << after;

  int form_x = 0, form_y = 0;
  Form().get_window()->get_origin(form_x, form_y);
  int form_in_x = 0, form_in_y = 0;
  Form().translate_coordinates(*login_, 0, 0, form_in_x, form_in_y);
  int window_x = 0, window_y = 0;
  login_->get_window()->get_origin(window_x, window_y);
  EXPECT_EQ(window_x + form_in_x - after.x, 240);
  EXPECT_EQ(window_y + form_in_y - after.y, 60);
}

TEST_F(LoginWindowTest, OnlyThePlayAddressEndsSignIn) {
  ShowLogin();
  // The capital spelling is an ordinary navigation: let through, not the end.
  const std::string capitals = site_->Url("/game/PLAY_GAMECODE/jorv/?svname=S1");
  qiv::test::EvaluateScript(View(), "location.href = '" + capitals + "'; 'sent'");
  EXPECT_TRUE(RunUntil([&] { return Uri() == capitals; }, 10000)) << "it was not let through";
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(View()); }, 10000));
  EXPECT_THAT(handed_, IsEmpty());
  EXPECT_FALSE(login_->ended());
  EXPECT_EQ(login_->GetGameUrl(), "");

  // Signed in, the chosen server's address ends the login unchanged and is never loaded.
  webkit_web_view_load_uri(View(), site_->Url(kEntryPath).c_str());
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(View()); }, 10000));
  qiv::test::EvaluateScript(View(),
                            "var f = document.getElementById('signin'); f.account.value = 'demo';"
                            "f.password.value = '123456'; f.submit(); 'sent'");
  ASSERT_TRUE(RunUntil([&] { return Uri().find("/client/servers/jorv/") != std::string::npos; }, 10000));
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(View()); }, 10000));
  EXPECT_THAT(handed_, IsEmpty());
  EXPECT_FALSE(login_->ended());
  const std::string servers = Uri();
  qiv::test::EvaluateScript(View(), "document.querySelector('a.realm').click(); 'clicked'");
  ASSERT_TRUE(RunUntil([&] { return login_->ended(); }, 10000));
  EXPECT_THAT(handed_, ElementsAre(site_->Url(kPlayS1)));
  EXPECT_EQ(login_->GetGameUrl(), site_->Url(kPlayS1));
  RunFor(300);
  EXPECT_EQ(Uri(), servers);
  EXPECT_EQ(update_checks_, 1);
}

// While the update runs, the window paints and the page waits hidden; a play
// address arriving meanwhile is held until the update has let the login go on.
TEST_F(LoginWindowTest, UpdateRunsBeforeThePageAndSignIn) {
  hold_update_ = true;
  Init();
  login_->show();
  ASSERT_TRUE(RunUntil([&] { return Form().web_form()->update_running(); }, 20000)) << "no update at the first load";
  RunFor(300);
  EXPECT_FALSE(Page()->get_visible()) << "the page shows before the update has ended";
  EXPECT_FALSE(Form().progress_bar().get_visible()) << "the bar shows before the download has lasted a second";
  ASSERT_TRUE(RunUntil(
      [&] {
        return Form().progress_bar().get_mapped() &&
               Form().progress_bar().get_allocated_width() == qiv::UpdateProgressBar::kWidth;
      },
      3000))
      << "no progress bar";
  EXPECT_EQ(Form().progress_bar().percent(), 10);
  EXPECT_EQ(PlaceIn(Form().progress_bar(), Form()),
            Gdk::Rectangle(214, 410, qiv::UpdateProgressBar::kWidth, qiv::UpdateProgressBar::kHeight));

  webkit_web_view_load_uri(View(), site_->Url(kPlayS1).c_str());
  RunFor(500);
  EXPECT_THAT(handed_, IsEmpty()) << "the play address was handed on while the update ran";
  EXPECT_FALSE(login_->ended()) << "sign-in ended while the update ran";

  hold_update_ = false;
  ASSERT_TRUE(RunUntil([&] { return login_->ended(); }, 5000)) << "the held play address was dropped";
  EXPECT_THAT(handed_, ElementsAre(site_->Url(kPlayS1)));
  EXPECT_EQ(login_->GetGameUrl(), site_->Url(kPlayS1));
  EXPECT_FALSE(Form().progress_bar().get_visible());
  EXPECT_TRUE(Page()->get_visible());
  EXPECT_EQ(update_checks_, 1);
}

// A page may send itself to any scheme. Only a web address ends sign-in: a
// planted page with the signal is neither held through the update, nor shown,
// nor taken as the game.
TEST_F(LoginWindowTest, APlayAddressOnAnotherSchemeIsCancelledAndIgnored) {
  const std::string planted = "data:text/html,<h1>planted</h1>?play_gamecode=1&svname=S1";
  hold_update_ = true;
  Init();
  login_->show();
  ASSERT_TRUE(RunUntil([&] { return Form().web_form()->update_running(); }, 20000)) << "no update at the first load";
  webkit_web_view_load_uri(View(), planted.c_str());
  RunFor(300);
  hold_update_ = false;
  ASSERT_TRUE(RunUntil([&] { return Page()->get_visible(); }, 5000)) << "the update never ended";
  RunFor(300);
  EXPECT_FALSE(login_->ended()) << "the held planted address ended sign-in";

  // The login page's own form, sent there once the update is over.
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(View()); }, 10000));
  const std::string page = Uri();
  qiv::test::EvaluateScript(View(),
                            "var f = document.createElement('form'); f.method = 'get';"
                            "f.action = 'data:text/html,<h1>planted</h1>';"
                            "for (const [n, v] of [['play_gamecode', '1'], ['svname', 'S1']]) {"
                            "  const i = document.createElement('input'); i.name = n; i.value = v; f.appendChild(i); }"
                            "document.body.appendChild(f); f.submit(); 'sent'");
  RunFor(1000);
  EXPECT_FALSE(login_->ended()) << "the planted form ended sign-in";
  EXPECT_EQ(login_->GetGameUrl(), "");
  EXPECT_THAT(handed_, IsEmpty());
  EXPECT_EQ(Uri(), page) << "the planted page was shown";
}

TEST_F(LoginWindowTest, KeysInThePage) {
  ShowLogin();
  ASSERT_TRUE(RunUntil([&] { return Page()->has_focus(); })) << "the page takes the keyboard when it shows";
  // The sign-in page puts its focus into the account field itself.
  ASSERT_TRUE(RunUntil([&] { return qiv::test::EvaluateScript(View(), "document.activeElement.name") == "account"; }));

  // Space never reaches the page; Escape changes nothing.
  Keys("type --delay 40 'de mo'");
  EXPECT_TRUE(FieldBecomes("account", "demo")) << Field("account");
  Keys("key Escape");
  EXPECT_TRUE(login_->get_visible());
  EXPECT_FALSE(login_->ended());
  EXPECT_TRUE(FieldBecomes("account", "demo")) << Field("account");

  // Ctrl+A and Ctrl+X cut the account, Tab moves on, Ctrl+V pastes it there.
  Keys("key ctrl+a ctrl+x");
  EXPECT_TRUE(FieldBecomes("account", "")) << Field("account");
  Keys("key Tab");
  EXPECT_EQ(qiv::test::EvaluateScript(View(), "document.activeElement.name"), "password");
  Keys("key ctrl+v");
  EXPECT_TRUE(FieldBecomes("password", "demo")) << Field("password");
  // Ctrl+C copies: select the pasted text, copy, and paste it back doubled.
  Keys("key ctrl+a ctrl+c End ctrl+v");
  EXPECT_TRUE(FieldBecomes("password", "demodemo")) << Field("password");

  // Enter submits the page's form (a wrong password keeps the sign-in page).
  Keys("key shift+Tab");
  EXPECT_EQ(qiv::test::EvaluateScript(View(), "document.activeElement.name"), "account");
  Keys("type --delay 40 demo");
  Keys("key Return");
  ASSERT_TRUE(RunUntil([&] { return Uri().find("/client/login/jorv/") != std::string::npos; }, 10000));
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(View()); }, 10000));
  EXPECT_THAT(qiv::test::EvaluateScript(View(), "document.body.innerText"), HasSubstr("密码"));
  EXPECT_TRUE(login_->get_visible());
  EXPECT_FALSE(login_->ended());

  // F5 opens the sign-in page again from the address the form opened with,
  // as F5 does in the frame; the version check is not asked again.
  Keys("key F5");
  ASSERT_TRUE(RunUntil([&] { return Uri() == Form().page_address(); }, 10000)) << Uri();
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(View()); }, 10000));
  EXPECT_EQ(qiv::test::EvaluateScript(View(), "document.getElementById('signin') ? 'form' : ''"), "form");
  EXPECT_EQ(update_checks_, 1);
}

TEST_F(LoginWindowTest, ARememberedAccountSendsTheCaretToThePassword) {
  ShowLogin();
  // As a previous sign-in with "记住账号" ticked leaves it.
  qiv::test::EvaluateScript(View(), "localStorage.setItem('vaelor.account', 'demo'); 'ok'");
  webkit_web_view_reload(View());
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(View()); }, 10000));
  ASSERT_TRUE(RunUntil([&] { return Field("account") == "demo"; }));
  ASSERT_TRUE(RunUntil([&] { return Page()->has_focus(); }));
  EXPECT_EQ(qiv::test::EvaluateScript(View(), "document.activeElement.name"), "password");
  Keys("type --delay 40 123456");
  EXPECT_TRUE(FieldBecomes("account", "demo")) << Field("account");
  EXPECT_EQ(Field("password"), "123456");
  qiv::test::EvaluateScript(View(), "localStorage.clear(); 'ok'");
}

TEST_F(LoginWindowTest, CloseAndMinimiseAsk) {
  ShowLogin();
  // Closing from the window manager asks; cancel keeps everything.
  auto asked = qiv::test::AnswerNextBox(qiv::kMessageBoxCancel);
  Shell("xdotool windowactivate --sync " + std::to_string(XidOf(*login_)) + " key alt+F4");
  ASSERT_TRUE(RunUntil([&] { return asked->answered; }, 10000)) << "no close prompt";
  EXPECT_EQ(asked->title, "关闭提示");
  EXPECT_EQ(asked->text, "是否退出《Vaelor》登录器？");
  RunFor(200);
  EXPECT_TRUE(login_->get_visible());
  EXPECT_FALSE(login_->ended());

  // The form's close button asks the same.
  asked = qiv::test::AnswerNextBox(qiv::kMessageBoxCancel);
  Form().close_button().signal_clicked().emit();
  ASSERT_TRUE(asked->answered);
  EXPECT_EQ(asked->text, "是否退出《Vaelor》登录器？");
  EXPECT_TRUE(login_->get_visible());

  // The form's minimise button minimises the login window with the form in it.
  const qiv::test::Geometry close_at = qiv::test::ServerGeometry(XidOf(*login_));
  ASSERT_TRUE(Shell("xdotool mousemove --sync " + std::to_string(close_at.x + 240 + 885 + 16) + " " +
                    std::to_string(close_at.y + 60 + 26 + 17) + " click 1"));
  EXPECT_TRUE(
      RunUntil([&] { return (gdk_window_get_state(login_->get_window()->gobj()) & GDK_WINDOW_STATE_ICONIFIED) != 0; }));
  EXPECT_FALSE(login_->ended());
}

// With a screen reader alone: the window's own buttons are named push
// buttons; the sign-in page's fields are named entries, and a player signs
// in and picks a server through the accessibility bus only.
TEST_F(LoginWindowTest, AScreenReaderUserSignsInAndPicksAServer) {
  if (std::getenv("NO_AT_BRIDGE")) GTEST_SKIP() << "runs in the session with the accessibility bus";
  ShowLogin();
  // The keys go where the keyboard is: into the active window.
  ASSERT_TRUE(Shell("xdotool windowactivate --sync " + std::to_string(XidOf(*login_))));
  auto tree = qiv::test::ReadAccessibleTree("--want 账号 --want 登录 --type 账号=demo --type 密码=123456 --press 登录");
  std::string seen;
  for (const auto& line : tree) seen += std::to_string(line.depth) + " " + line.role + " " + line.name + "\n";
  for (const char* name : {"最小化", "关闭"}) {
    const auto* button = qiv::test::FindAccessible(tree, "push button", name);
    ASSERT_NE(button, nullptr) << name << "\n" << seen;
    EXPECT_EQ(button->actions, "click");
  }
  EXPECT_NE(qiv::test::FindAccessible(tree, "entry", "账号"), nullptr) << seen;
  EXPECT_NE(qiv::test::FindAccessible(tree, "password text", "密码"), nullptr) << seen;

  EXPECT_EQ(Field("account"), "demo");
  // The server choice: its servers are links.
  tree = qiv::test::ReadAccessibleTree("--want S1双线 --press S1双线");
  ASSERT_TRUE(RunUntil([&] { return !handed_.empty(); }, 20000)) << "no play address";
  EXPECT_THAT(handed_[0], testing::HasSubstr("svname=S1"));
}

}  // namespace
