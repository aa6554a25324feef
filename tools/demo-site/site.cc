/*
 * Serves the demo site. HttpServer hands each request to Dispatch, which normalizes the path,
 * looks it up in kRoutes and calls the matching member handler, or answers 404 or 405. SignIn
 * checks a form against a fixed list of demo accounts, opens a session in sessions_ and sets
 * cookies. Later pages turn the session cookie back into an account through SignedInAccount. The
 * version query and the two offer routes answer from offer_, an optional UpdateOffer, and the
 * offer address uses the port_ that Bind stored.
 */
#include "site.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "pages.h"
#include "update/update_module.h"
#include "web_text.h"

namespace demo_site {
namespace {

// Both limits count UTF-8 characters as measured by Utf8Length, not bytes.
constexpr std::size_t kMaxAccountChars = 32;
constexpr std::size_t kMaxPasswordChars = 64;
// Only this cookie identifies the player; its value is a SessionTable token.
constexpr const char* kSessionCookie = "qiv_session";
constexpr const char* kAccountCookie = "qiv_account";
constexpr const char* kHtml = "text/html; charset=utf-8";

struct DemoAccount {
  std::string_view account;
  std::string_view password;
};

// Anyone may sign in with one of these; every other pair is refused.
constexpr DemoAccount kDemoAccounts[] = {
    {"demo", "123456"},
    {"vaelor", "vaelor888"},
    {"玩家一", "888888"},
};

// Both the account and the password must match byte for byte, so case and surrounding spaces
// count.
bool IsDemoAccount(std::string_view account, std::string_view password) {
  for (const auto& entry : kDemoAccounts) {
    if (entry.account == account && entry.password == password) return true;
  }
  return false;
}

// The query part of the raw request target, parsed strictly.
std::optional<FieldMap> QueryOf(const httplib::Request& request) {
  // The raw target is searched rather than the path. With no '?' the result is an empty map; a
  // nullopt from ParseFormText is passed on, and callers answer it with 400.
  const std::size_t mark = request.target.find('?');
  if (mark == std::string::npos) return FieldMap{};
  return ParseFormText(std::string_view(request.target).substr(mark + 1));
}

// A missing field and an empty one both give an empty string, so callers that must tell them apart
// check contains first.
std::string Field(const FieldMap& fields, std::string_view name) {
  const auto it = fields.find(name);
  return it == fields.end() ? std::string() : it->second;
}

// Repeated slashes are one, as most servers have it; the launcher's version
// query may arrive with two after the host.
std::string NormalPath(std::string_view path) {
  // For example "//getClientVersion.php" becomes "/getClientVersion.php", and an empty path
  // becomes "/".
  std::string out;
  for (char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out.empty() ? "/" : out;
}

// Unlike SendPage, this sets no Cache-Control header.
void Fail(httplib::Response& response, int status) {
  response.status = status;
  response.set_content(ErrorPage(status), kHtml);
}

void SendPage(httplib::Response& response, int status, const std::string& html) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_content(html, kHtml);
}

// A 303 makes the browser follow with a GET, including after the sign-in POST.
void Redirect(httplib::Response& response, std::string_view location) {
  response.status = 303;
  response.set_header("Location", std::string(location));
  response.set_header("Cache-Control", "no-store");
}

}  // namespace

// A path may appear once per method, and Dispatch compares it exactly against the normalized
// request path.
const Site::Route Site::kRoutes[] = {
    {"/", "GET", &Site::Root},
    {kEntryPath, "GET", &Site::Entry},
    {kSignInPath, "POST", &Site::SignIn},
    {kServersPath, "GET", &Site::Servers},
    {kSignOutPath, "GET", &Site::SignOut},
    {kPlayPath, "GET", &Site::Play},
    {kNewsPath, "GET", &Site::News},
    {kTopUpPath, "GET", &Site::TopUp},
    {kStylePath, "GET", &Site::Style},
    {kCrestPath, "GET", &Site::Crest},
    {kVersionPath, "GET", &Site::Version},
    {kFirstFramePath, "POST", &Site::FirstFrame},
    {kOfferPath, "GET", &Site::OfferedBuild},
    {kOfferSignaturePath, "GET", &Site::OfferedSignature},
};

// Every request goes through Dispatch. The logger prints method, path and final status to stderr,
// one line per request.
Site::Site()
    : server_([this](const httplib::Request& request, httplib::Response& response) { Dispatch(request, response); },
              ErrorPage,
              [](const httplib::Request& request, const httplib::Response& response) {
                std::fprintf(stderr, "%s %s %d\n", request.method.c_str(), request.path.c_str(), response.status);
              }) {}

int Site::Bind(int port) {
  // On failure -1 is stored here as well, and Version would then build the offer address from it.
  port_ = server_.Bind(port);
  return port_;
}

bool Site::Run() { return server_.Run(); }

void Site::Stop() { server_.Stop(); }

void Site::Dispatch(const httplib::Request& request, httplib::Response& response) {
  std::string path = NormalPath(request.path);
  const Route* match = nullptr;
  bool known = false;
  // The second pass retries with a trailing slash, so "/news" finds kNewsPath "/news/". NormalPath
  // never returns an empty string, so path.back() is valid.
  for (int attempt = 0; attempt < 2 && !known; ++attempt) {
    if (attempt == 1) {
      if (path.back() == '/') break;
      path += '/';
    }
    for (const auto& route : kRoutes) {
      if (route.path != path) continue;
      // known records that the path exists under some method, which separates a 405 from a 404.
      known = true;
      // A HEAD request is served by the GET handler of the same path.
      const bool head = request.method == "HEAD" && route.method == "GET";
      if (route.method == request.method || head) match = &route;
    }
  }
  if (!known) return Fail(response, 404);
  if (!match) {
    // The Allow header lists every method of the path, with HEAD after each GET. For kSignInPath
    // it is "POST"; for "/" it is "GET, HEAD".
    std::string allow;
    for (const auto& route : kRoutes) {
      if (route.path != path) continue;
      if (!allow.empty()) allow += ", ";
      allow += route.method;
      if (route.method == "GET") allow += ", HEAD";
    }
    response.set_header("Allow", allow);
    return Fail(response, 405);
  }
  (this->*match->handler)(request, response);
}

std::string Site::SignedInAccount(const httplib::Request& request) const {
  // Each Cookie header is parsed separately. Tokens unknown to the table are skipped, and the
  // first live session wins.
  for (std::size_t i = 0, n = request.get_header_value_count("Cookie"); i < n; ++i) {
    const FieldMap cookies = ParseCookieHeader(request.get_header_value("Cookie", i));
    const auto token = cookies.find(kSessionCookie);
    if (token == cookies.end()) continue;
    if (auto account = sessions_.AccountOf(token->second)) return *account;
  }
  // An empty string means signed out, which every caller checks for.
  return {};
}

void Site::Root(const httplib::Request&, httplib::Response& response) {
  Redirect(response, std::string(kEntryPath) + "?from=web");
}

void Site::Entry(const httplib::Request& request, httplib::Response& response) {
  // Only filename is taken from the query. It is carried into the sign-in form so that it comes
  // back with the POST.
  const auto query = QueryOf(request);
  if (!query) return Fail(response, 400);
  SignInView view;
  view.filename = Field(*query, "filename");
  if (HasControlCharacter(view.filename) || Utf8Length(view.filename) > 255) return Fail(response, 400);
  SendPage(response, 200, SignInPage(view));
}

void Site::SignIn(const httplib::Request& request, httplib::Response& response) {
  const std::string type = request.get_header_value("Content-Type");
  // rfind at position 0 is a prefix test, so a type with a "; charset=..." suffix is still
  // accepted.
  if (type.rfind("application/x-www-form-urlencoded", 0) != 0) return Fail(response, 415);
  const auto form = ParseFormText(request.body);
  // Missing fields get the plain 400 page, whereas empty values get the form again with a message.
  if (!form || !form->contains("account") || !form->contains("password")) return Fail(response, 400);

  SignInView view;
  view.account = Field(*form, "account");
  view.filename = Field(*form, "filename");
  const std::string password = Field(*form, "password");
  if (HasControlCharacter(view.account) || HasControlCharacter(password) || HasControlCharacter(view.filename) ||
      Utf8Length(view.account) > kMaxAccountChars || Utf8Length(password) > kMaxPasswordChars ||
      Utf8Length(view.filename) > 255) {
    // The account is cleared so that input which failed the format check is not shown again in the
    // form.
    view.account.clear();
    view.error = "账号或密码的格式不正确";
    return SendPage(response, 400, SignInPage(view));
  }
  // This runs after the format check, so it sees only well-formed but empty values.
  if (view.account.empty() || password.empty()) {
    view.error = "请输入账号和密码";
    return SendPage(response, 400, SignInPage(view));
  }
  if (!IsDemoAccount(view.account, password)) {
    view.error = "账号或密码错误，请重新输入";
    return SendPage(response, 403, SignInPage(view));
  }

  // Session cookies of the root address: no expiry, so they end with the
  // browser's session unless the browser keeps them itself.
  const std::string token = sessions_.Open(view.account);
  // Both Set-Cookie headers are sent, because httplib keeps repeated headers. The session cookie
  // is HttpOnly; the account cookie is percent-encoded because accounts may be non-ASCII.
  response.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Lax");
  response.set_header("Set-Cookie",
                      std::string(kAccountCookie) + "=" + PercentEncode(view.account) + "; Path=/; SameSite=Lax");
  Redirect(response, kServersPath);
}

void Site::Servers(const httplib::Request& request, httplib::Response& response) {
  const std::string account = SignedInAccount(request);
  // A signed-out visitor is sent back to the entry page, and the from=servers marker shows where
  // the redirect came from.
  if (account.empty()) return Redirect(response, std::string(kEntryPath) + "?from=servers");
  SendPage(response, 200, ServersPage(account));
}

void Site::SignOut(const httplib::Request& request, httplib::Response& response) {
  // Every session token found in any Cookie header is closed. Both cookies are then expired with
  // Max-Age=0 whether or not a session existed.
  for (std::size_t i = 0, n = request.get_header_value_count("Cookie"); i < n; ++i) {
    const FieldMap cookies = ParseCookieHeader(request.get_header_value("Cookie", i));
    if (const auto token = cookies.find(kSessionCookie); token != cookies.end()) sessions_.Close(token->second);
  }
  response.set_header("Set-Cookie", std::string(kSessionCookie) + "=; Path=/; Max-Age=0");
  response.set_header("Set-Cookie", std::string(kAccountCookie) + "=; Path=/; Max-Age=0");
  Redirect(response, std::string(kEntryPath) + "?from=logout");
}

void Site::Play(const httplib::Request& request, httplib::Response& response) {
  const auto query = QueryOf(request);
  // A missing svname gives 400 and an unknown one gives 404. A signed-out visitor still gets 200,
  // with SignedOutPage instead of the game.
  if (!query || !query->contains("svname")) return Fail(response, 400);
  const GameServer* server = FindGameServer(Field(*query, "svname"));
  if (!server) return Fail(response, 404);
  const std::string account = SignedInAccount(request);
  SendPage(response, 200, account.empty() ? SignedOutPage() : GamePage(account, *server));
}

void Site::News(const httplib::Request&, httplib::Response& response) { SendPage(response, 200, NewsPage()); }

void Site::TopUp(const httplib::Request& request, httplib::Response& response) {
  // A signed-out visitor reaches TopUpPage with an empty account.
  SendPage(response, 200, TopUpPage(SignedInAccount(request)));
}

void Site::Style(const httplib::Request&, httplib::Response& response) {
  // 86400 seconds is one day.
  response.set_header("Cache-Control", "public, max-age=86400");
  response.set_content(kStyleSheet, "text/css; charset=utf-8");
}

void Site::Crest(const httplib::Request&, httplib::Response& response) {
  response.set_header("Cache-Control", "public, max-age=86400");
  response.set_content(kCrestImage, "image/svg+xml");
}

// A reply of five characters or fewer tells the launcher to carry on; an
// offered build is answered with its address to every other version.
void Site::Version(const httplib::Request& request, httplib::Response& response) {
  // All of p, g and v must be present, and p and g must equal the fixed product and game codes,
  // otherwise the reply is 404.
  const auto query = QueryOf(request);
  if (!query || !query->contains("p") || !query->contains("g") || !query->contains("v")) {
    return Fail(response, 400);
  }
  if (Field(*query, "p") != "qiv" || Field(*query, "g") != "jorv") return Fail(response, 404);
  response.set_header("Cache-Control", "no-store");
  if (offer_ && Field(*query, "v") != offer_->version) {
    if (!qiv::IsNewerVersion(offer_->version, Field(*query, "v"))) {
      // Launchers take only a higher version; this offer will be refused.
      std::fprintf(stderr, "warning: offering version %s to a launcher of version %s, which refuses it\n",
                   offer_->version.c_str(), Field(*query, "v").c_str());
    }
    const std::string address = "http://127.0.0.1:" + std::to_string(port_) + std::string(kOfferPath);
    return response.set_content(address, "text/plain; charset=utf-8");
  }
  // "0" is one character, so the launcher carries on.
  response.set_content("0", "text/plain; charset=utf-8");
}

// A timing mark on the clock of the launcher's own marks.
void Site::FirstFrame(const httplib::Request&, httplib::Response& response) {
  // Microseconds since the steady_clock epoch, printed to stderr on a line of the form "mark
  // first-frame N".
  const auto now =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch());
  std::fprintf(stderr, "mark first-frame %lld\n", static_cast<long long>(now.count()));
  // 204 carries no body.
  response.status = 204;
}

// The build is streamed from its file, at the offer's pace when it has one.
void Site::OfferedBuild(const httplib::Request&, httplib::Response& response) {
  if (!offer_) return Fail(response, 404);
  // The stream is held by a shared_ptr so that the provider lambda, which httplib calls after this
  // handler returns, keeps the file open.
  auto file = std::make_shared<std::ifstream>(offer_->path, std::ios::binary);
  if (!*file) return Fail(response, 404);
  const std::uint64_t pace = offer_->bytes_per_second;
  response.set_header("Cache-Control", "no-store");
  // offer_->size becomes the declared content length, and httplib asks for the bytes in pieces
  // through the lambda.
  response.set_content_provider(offer_->size, "application/octet-stream",
                                [file, pace](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                  char buffer[65536];
                                  std::size_t chunk = std::min(length, sizeof buffer);
                                  if (pace > 0) {
                                    // With a pace of 100000 bytes per second a chunk is at most
                                    // 10000 bytes and is preceded by a 100 ms sleep, about ten
                                    // chunks a second. Below 10 bytes per second the chunk shrinks
                                    // to 1 byte.
                                    chunk = std::min<std::size_t>(chunk, std::max<std::uint64_t>(1, pace / 10));
                                    std::this_thread::sleep_for(std::chrono::milliseconds(1000 * chunk / pace));
                                  }
                                  // The stream seeks to the offset httplib passes on every call.
                                  // Reading no bytes, or a failed sink write, returns false and
                                  // ends the transfer.
                                  file->seekg(static_cast<std::streamoff>(offset));
                                  file->read(buffer, static_cast<std::streamsize>(chunk));
                                  const auto got = static_cast<std::size_t>(file->gcount());
                                  return got > 0 && sink.write(buffer, got);
                                });
}

void Site::OfferedSignature(const httplib::Request&, httplib::Response& response) {
  if (!offer_) return Fail(response, 404);
  response.set_header("Cache-Control", "no-store");
  response.set_content(offer_->signature, "text/plain; charset=utf-8");
}

}  // namespace demo_site
