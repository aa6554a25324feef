// The demo operator site, started as its own process on a free loopback port
// and asked over real HTTP.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/demo_site_process.h"

namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// Filled by Fetch. status stays 0 when the transfer itself fails, because the response code is
// only read after a successful perform. headers holds each raw line as libcurl hands it over: the
// status line, the closing blank line and the line endings are all included.
struct Reply {
  long status = 0;
  std::string body;
  std::vector<std::string> headers;

  // Values of every header with this name (lower case), in order.
  std::vector<std::string> Header(const std::string& name) const {
    // Only the key is lowered, so name must be given in lower case. Lines without a colon, such as
    // the closing blank line, are skipped. Leading spaces and trailing CR/LF are trimmed from the
    // value, so "Set-Cookie: a=1; Path=/\r\n" asked as "set-cookie" yields "a=1; Path=/". Repeated
    // headers each give one entry, in arrival order.
    std::vector<std::string> values;
    for (const auto& line : headers) {
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string key = line.substr(0, colon);
      // The cast to unsigned char keeps std::tolower's argument in its defined range for bytes
      // above 0x7F.
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (key != name) continue;
      std::string value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
      while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
      values.push_back(value);
    }
    return values;
  }
};

// The defaults make a plain GET with a ten-second limit. content_type goes out only when body is
// non-empty. Each entry of headers is a raw "Name: value" line, sent unchanged.
struct Request {
  std::string method = "GET";
  std::string body;
  std::string content_type = "application/x-www-form-urlencoded";
  std::string cookie;
  std::vector<std::string> headers;
  // Applied as CURLOPT_TIMEOUT, so it bounds the whole transfer rather than only the connect.
  long timeout_seconds = 10;
};

// libcurl write callback that appends each chunk to the std::string given as WRITEDATA. Returning
// size * count tells libcurl every byte was taken; a smaller number would abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// libcurl calls this once per header line, so each vector element is one whole line.
std::size_t CollectHeader(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::vector<std::string>*>(target)->emplace_back(data, size * count);
  return size * count;
}

// Each call uses a fresh easy handle, so no cookies or connections carry over between calls; the
// only cookies sent are those in request.cookie. Redirects are not followed, which is why tests
// can see 303 statuses and their Location headers.
Reply Fetch(const std::string& url, const Request& request = {}) {
  Reply reply;
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  // HEAD also needs CURLOPT_NOBODY; otherwise libcurl would wait for a body that a HEAD reply
  // never carries.
  if (request.method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  if (!request.body.empty()) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    // The size is given explicitly, so the body is sent byte for byte. request outlives the
    // perform call, which keeps the pointer valid.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    // The content type is added only with a body, so a bodyless POST such as the first-frame
    // report carries none.
    headers = curl_slist_append(headers, ("Content-Type: " + request.content_type).c_str());
  }
  if (!request.cookie.empty()) curl_easy_setopt(curl, CURLOPT_COOKIE, request.cookie.c_str());
  for (const auto& header : request.headers) headers = curl_slist_append(headers, header.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // "*" bypasses any proxy configured in the environment, so requests go straight to the loopback
  // site.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.timeout_seconds);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
  // On a timeout or refused connection, status stays 0. Every status expectation then fails
  // visibly instead of reading a stale code.
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  // The header list is freed only after perform, because libcurl uses it until the transfer ends.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return reply;
}

// "name=value" of each Set-Cookie header, joined as a browser sends them.
std::string CookiesOf(const Reply& reply) {
  std::string text;
  for (const auto& header : reply.Header("set-cookie")) {
    if (!text.empty()) text += "; ";
    // find returns npos when there is no ';', and substr(0, npos) keeps the whole header. So "a=1;
    // Path=/" and "b=2" join as "a=1; b=2".
    text += header.substr(0, header.find(';'));
  }
  return text;
}

// Sends raw bytes and returns the start of the answer, or hangs up at once.
std::string RawExchange(int port, const std::string& bytes, bool await_answer = true) {
  // This bypasses libcurl so the site can be sent bytes that are not valid HTTP. A single read of
  // at most 512 bytes is enough, because callers only look for the status code near the start. The
  // five-second receive timeout bounds that read.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval limit{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    (void)!write(fd, bytes.data(), bytes.size());
    char buffer[512];
    // With await_answer false, both directions are shut down before the read, so the read returns
    // at once. The site is left holding a connection that ended mid-request.
    if (!await_answer) shutdown(fd, SHUT_RDWR);
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) answer.assign(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return answer;
}

// A client connection on loopback that sends raw bytes and reads answers.
class RawClient {
 public:
  explicit RawClient(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // connected_ records whether connect succeeded; tests assert it before sending anything.
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  // Copying is deleted so that two objects never close the same descriptor.
  ~RawClient() { close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  bool Send(const std::string& bytes) {
    // MSG_NOSIGNAL turns a send to a connection the site has closed into an error return instead
    // of a SIGPIPE that would end the test process. The result is true only if all bytes went out
    // in this one call.
    return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
  }

  // Everything that arrives until the server closes or stays silent for
  // quiet_ms; ends early once until_count answers' heads have arrived whole.
  std::string Read(int quiet_ms, int until_count = 0) {
    std::string got;
    char buffer[65536];
    for (;;) {
      pollfd entry{fd_, POLLIN, 0};
      // The quiet_ms wait restarts after every chunk, so a steady stream can keep Read going well
      // past quiet_ms in total.
      if (poll(&entry, 1, quiet_ms) <= 0) break;
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        // An orderly close (recv returns 0) or an error both mark the connection closed, and
        // closed_ stays set from then on.
        closed_ = true;
        break;
      }
      got.append(buffer, static_cast<std::size_t>(n));
      // Stopping at until_count avoids sitting out the quiet period on a kept-alive connection
      // that would otherwise never close.
      if (until_count > 0 && AnswersIn(got) >= until_count) break;
    }
    return got;
  }
  bool closed() const { return closed_; }

  // Whole answers (head and Content-Length body) at the start of bytes.
  static int AnswersIn(std::string_view bytes) {
    // Each pass finds the blank line ending a head and takes that head's Content-Length, or 0
    // without one. It then skips head and body together. For "HTTP/1.1 200 OK\r\nContent-Length:
    // 3\r\n\r\nabc" followed by a partial second head, the count is 1.
    int count = 0;
    for (;;) {
      const auto head_end = bytes.find("\r\n\r\n");
      if (head_end == std::string_view::npos) return count;
      std::size_t length = 0;
      const auto field = bytes.substr(0, head_end).find("Content-Length: ");
      // 16 is the length of "Content-Length: ". Twelve bytes after it are taken, and stoul stops
      // at the first non-digit, such as the CR. Only this exact capitalisation is found.
      if (field != std::string_view::npos) length = std::stoul(std::string(bytes.substr(field + 16, 12)));
      // An answer whose body has not fully arrived is not counted.
      if (bytes.size() < head_end + 4 + length) return count;
      bytes.remove_prefix(head_end + 4 + length);
      ++count;
    }
  }

 private:
  int fd_;
  bool connected_ = false;
  bool closed_ = false;
};

constexpr const char* kEntry = "/client/index/jorv/?from=launcher&filename=qiv_jorv";
constexpr const char* kSignIn = "/client/login/jorv/";
constexpr const char* kServers = "/client/servers/jorv/";
// The server name is percent-encoded UTF-8. The servers page is expected to link exactly these
// bytes.
constexpr const char* kPlayS1 = "/game/play_gamecode/jorv/?svname=S1%E5%8F%8C%E7%BA%BF";

class DemoSiteTest : public testing::Test {
 protected:
  // Runs once for the suite, before any Fetch creates an easy handle.
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }

  // site_ is a member, so each test gets its own DemoSiteProcess. A failed start stops the test
  // here rather than surfacing as failures in every Fetch.
  void SetUp() override { ASSERT_TRUE(site_.started()) << "the demo site did not start"; }

  // Posts form to the sign-in path and expects a 303. It returns the Set-Cookie pairs joined as a
  // Cookie header for later requests. A failed sign-in is reported as a test failure, but whatever
  // cookies arrived are still returned.
  std::string SignIn(const std::string& form) {
    Request request;
    request.method = "POST";
    request.body = form;
    const Reply reply = Fetch(site_.Url(kSignIn), request);
    EXPECT_EQ(reply.status, 303) << reply.body;
    return CookiesOf(reply);
  }

  qiv::test::DemoSiteProcess site_;
};

TEST_F(DemoSiteTest, EntryPageCarriesTheSignInForm) {
  const Reply page = Fetch(site_.Url(kEntry));
  EXPECT_EQ(page.status, 200);
  EXPECT_THAT(page.Header("content-type"), testing::ElementsAre(HasSubstr("text/html; charset=utf-8")));
  EXPECT_THAT(page.body,
              AllOf(HasSubstr("账号登录"), HasSubstr(R"(method="post" action="/client/login/jorv/")"),
                    HasSubstr(R"(name="account")"), HasSubstr(R"(name="password" type="password")"),
                    HasSubstr(R"(type="checkbox" name="remember")"), HasSubstr(R"(name="filename" value="qiv_jorv")")));

  // What the launcher appends is shown back escaped, never as markup.
  const Reply hostile = Fetch(site_.Url("/client/index/jorv/?from=launcher&filename=%22%3E%3Cscript%3Ex"));
  EXPECT_EQ(hostile.status, 200);
  // The escaped form must be present and the raw form absent, so a page that both escaped and
  // echoed the raw value would still fail.
  EXPECT_THAT(hostile.body, AllOf(HasSubstr("&quot;&gt;&lt;script&gt;x"), Not(HasSubstr("\"><script>x"))));

  const Reply sheet = Fetch(site_.Url("/static/vaelor.css"));
  EXPECT_EQ(sheet.status, 200);
  EXPECT_THAT(sheet.Header("content-type"), testing::ElementsAre(HasSubstr("text/css")));
  EXPECT_THAT(sheet.body, HasSubstr("body.portal { width: 888px; height: 534px;"));

  const Reply root = Fetch(site_.Url("/"));
  // The 303 is visible because Fetch does not follow redirects.
  EXPECT_EQ(root.status, 303);
  EXPECT_THAT(root.Header("location"), testing::ElementsAre(HasSubstr("/client/index/jorv/")));
}

TEST_F(DemoSiteTest, SignInSetsSessionCookiesAndLeadsToThePlayAddress) {
  Request wrong;
  wrong.method = "POST";
  wrong.body = "account=demo&password=654321&remember=1&filename=qiv_jorv";
  const Reply refused = Fetch(site_.Url(kSignIn), wrong);
  EXPECT_EQ(refused.status, 403);
  // A refused sign-in sets no cookie, yet the form keeps the account that was typed.
  EXPECT_TRUE(refused.Header("set-cookie").empty());
  EXPECT_THAT(refused.body, AllOf(HasSubstr("账号或密码错误"), HasSubstr(R"(value="demo")")));

  // The copy keeps POST and the form content type; only the password changes.
  Request right = wrong;
  right.body = "account=demo&password=123456&remember=1&filename=qiv_jorv";
  const Reply signed_in = Fetch(site_.Url(kSignIn), right);
  ASSERT_EQ(signed_in.status, 303);
  EXPECT_THAT(signed_in.Header("location"), testing::ElementsAre(kServers));
  const auto set_cookies = signed_in.Header("set-cookie");
  // Exactly two cookies are expected: the session and the account, both checked below.
  ASSERT_EQ(set_cookies.size(), 2u);
  for (const auto& header : set_cookies) {
    // Session cookies of the root address: no expiry of any kind.
    EXPECT_THAT(header, AllOf(HasSubstr("; Path=/"), Not(HasSubstr("Expires")), Not(HasSubstr("Max-Age"))));
  }
  const std::string cookies = CookiesOf(signed_in);
  EXPECT_THAT(cookies, AllOf(HasSubstr("qiv_session="), HasSubstr("qiv_account=demo")));

  Request with_cookies;
  with_cookies.cookie = cookies;
  const Reply servers = Fetch(site_.Url(kServers), with_cookies);
  EXPECT_EQ(servers.status, 200);
  EXPECT_THAT(servers.body, AllOf(HasSubstr("欢迎回来，<b>demo</b>"),
                                  HasSubstr(std::string(R"(target="_top" href=")") + kPlayS1 + "\""),
                                  HasSubstr("svname=S2%E7%94%B5%E4%BF%A1"), HasSubstr("svname=S3%E7%BD%91%E9%80%9A")));
  // Without cookies, the servers page redirects instead of listing servers.
  EXPECT_EQ(Fetch(site_.Url(kServers)).status, 303) << "the server choice needs a session";

  const Reply game = Fetch(site_.Url(kPlayS1), with_cookies);
  EXPECT_EQ(game.status, 200);
  EXPECT_THAT(game.body,
              AllOf(HasSubstr(R"(<b id="account">demo</b>)"), HasSubstr(R"(<b id="server">S1双线</b>)"),
                    HasSubstr(R"(href="/news/" target="_blank")"), HasSubstr(R"(href="/pay/jorv/"><span><b>)")));
  // A live scene drawn by the page itself, idle while it is not seen.
  EXPECT_THAT(game.body,
              AllOf(HasSubstr(R"(<canvas id="field")"), HasSubstr("requestAnimationFrame(draw)"),
                    HasSubstr("visibilitychange"), HasSubstr("cancelAnimationFrame"), Not(HasSubstr("载入中"))));
  // The server is changed in the launcher, whose strip names it: the page
  // sends the player there and has no way of its own.
  EXPECT_THAT(game.body, AllOf(HasSubstr("「选服」"), Not(HasSubstr(std::string("href=\"") + kServers))));
  // Nothing to download but the style sheet and the crest.
  std::vector<std::string> fetched;
  // Collects every quoted value after src=" and after the stylesheet link's href=". For example,
  // <img src="/static/crest.svg"> adds "/static/crest.svg". The list must then hold exactly the
  // two static files.
  for (const std::string attribute : {"src=\"", "<link rel=\"stylesheet\" href=\""}) {
    // Resuming at at + 1 finds each occurrence once, including ones that follow immediately.
    for (auto at = game.body.find(attribute); at != std::string::npos; at = game.body.find(attribute, at + 1)) {
      const auto start = at + attribute.size();
      fetched.push_back(game.body.substr(start, game.body.find('"', start) - start));
    }
  }
  EXPECT_THAT(fetched, testing::UnorderedElementsAre("/static/crest.svg", "/static/vaelor.css"));

  // Both an empty cookie and a forged session id paired with a real account name must be treated
  // as signed out, while the page still answers 200.
  for (const std::string& cookie : {std::string(), std::string("qiv_session=forged; qiv_account=demo")}) {
    Request without;
    without.cookie = cookie;
    const Reply outside = Fetch(site_.Url(kPlayS1), without);
    EXPECT_EQ(outside.status, 200);
    EXPECT_THAT(outside.body, AllOf(HasSubstr("未登录"), Not(HasSubstr(R"(id="account")")))) << cookie;
  }

  // Signing out ends the session on the server, whatever the browser keeps.
  const Reply signed_out = Fetch(site_.Url("/client/logout/jorv/"), with_cookies);
  // The same cookie string is sent again afterwards; it no longer signs in, so the session was
  // dropped on the server side.
  EXPECT_EQ(signed_out.status, 303);
  EXPECT_THAT(Fetch(site_.Url(kPlayS1), with_cookies).body, HasSubstr("未登录"));
}

TEST_F(DemoSiteTest, NonAsciiAccountTravelsAsAsciiCookieText) {
  const std::string cookies = SignIn("account=%E7%8E%A9%E5%AE%B6%E4%B8%80&password=888888");
  EXPECT_THAT(cookies, HasSubstr("qiv_account=%E7%8E%A9%E5%AE%B6%E4%B8%80"));
  // Every byte of the cookie text is checked to be below 0x80, so the account name can only travel
  // percent-encoded.
  for (char c : cookies) EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
  Request with_cookies;
  with_cookies.cookie = cookies;
  EXPECT_THAT(Fetch(site_.Url("/game/play_gamecode/jorv/?svname=S3%E7%BD%91%E9%80%9A"), with_cookies).body,
              AllOf(HasSubstr(R"(<b id="account">玩家一</b>)"), HasSubstr(R"(<b id="server">S3网通</b>)")));
}

TEST_F(DemoSiteTest, VersionQueryOffersNoNewerBuild) {
  // The launcher joins its base address and the query with a slash of its
  // own, so the path may start with two.
  for (const char* path : {"/getClientVersion.php?p=qiv&g=jorv&v=1.0.1.0",
                           "//getClientVersion.php?p=qiv&g=jorv&v=1.0.1.0", "/getClientVersion.php?p=qiv&g=jorv&v="}) {
    const Reply reply = Fetch(site_.Url(path));
    // The third path, with an empty v, still gets 200; only a missing v is refused, as the
    // bad-request cases show.
    EXPECT_EQ(reply.status, 200) << path;
    EXPECT_LE(reply.body.size(), 5u) << path;
    EXPECT_EQ(reply.body, "0") << path;
  }
}

// One row per bad request. what labels the failure output, and status is the exact code expected.
struct BadCase {
  const char* what;
  std::string method;
  std::string path;
  std::string body;
  std::string content_type;
  long status;
};

TEST_F(DemoSiteTest, BadRequestsGetClientErrorsAndTheSiteCarriesOn) {
  const std::string form = "application/x-www-form-urlencoded";
  // Each row changes one thing: the method, path, form contents, body size or content type. This
  // way the expected code identifies which check answered.
  const std::vector<BadCase> cases = {
      {"unknown path", "GET", "/client/index/other/", "", form, 404},
      {"unknown file", "GET", "/static/../../etc/passwd", "", form, 404},
      {"post to a page", "POST", "/client/index/jorv/", "a=1", form, 405},
      {"delete", "DELETE", "/game/play_gamecode/jorv/", "", form, 405},
      {"get of the sign-in", "GET", kSignIn, "", form, 405},
      {"oversized form", "POST", kSignIn, "account=demo&password=" + std::string(8000, 'x'), form, 413},
      {"broken escape", "POST", kSignIn, "account=%G1&password=123456", form, 400},
      {"cut escape", "POST", kSignIn, "account=demo&password=12%3", form, 400},
      {"not UTF-8", "POST", kSignIn, "account=%FF%FE&password=123456", form, 400},
      {"no password field", "POST", kSignIn, "account=demo", form, 400},
      {"repeated field", "POST", kSignIn, "account=demo&account=x&password=123456", form, 400},
      {"empty password", "POST", kSignIn, "account=demo&password=", form, 400},
      {"control character", "POST", kSignIn, "account=de%00mo&password=123456", form, 400},
      {"overlong account", "POST", kSignIn, "account=" + std::string(33, 'a') + "&password=1", form, 400},
      {"not a form", "POST", kSignIn, R"({"account":"demo"})", "application/json", 415},
      {"no server name", "GET", "/game/play_gamecode/jorv/", "", form, 400},
      {"unknown server", "GET", "/game/play_gamecode/jorv/?svname=S9", "", form, 404},
      {"broken server name", "GET", "/game/play_gamecode/jorv/?svname=S1%E5%8F", "", form, 400},
      {"version without v", "GET", "/getClientVersion.php?p=qiv&g=jorv", "", form, 400},
      {"version of another game", "GET", "/getClientVersion.php?p=qiv&g=other&v=1", "", form, 404},
      {"get of the first-frame report", "GET", "/game/first-frame/", "", form, 405},
  };
  // Every bad request must also leave no cookie behind, and every 405 must list the permitted
  // methods in an Allow header.
  for (const auto& bad : cases) {
    Request request;
    request.method = bad.method;
    request.body = bad.body;
    request.content_type = bad.content_type;
    const Reply reply = Fetch(site_.Url(bad.path), request);
    EXPECT_EQ(reply.status, bad.status) << bad.what;
    EXPECT_TRUE(reply.Header("set-cookie").empty()) << bad.what;
    if (bad.status == 405) {
      EXPECT_FALSE(reply.Header("allow").empty()) << bad.what;
    }
  }

  // Bytes that are not HTTP at all, and a request line far too long.
  EXPECT_THAT(RawExchange(site_.port(), "NONSENSE\r\n\r\n"), HasSubstr(" 400 "));
  // A 20000-byte request line must be answered 414 rather than read to its end.
  EXPECT_THAT(RawExchange(site_.port(), "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n"), HasSubstr(" 414 "));
  // A head over the limit whose end arrives with the read that crosses it.
  EXPECT_THAT(RawExchange(site_.port(), "GET / HTTP/1.1\r\nX-Big: " + std::string(23900, 'a') + "\r\n\r\n"),
              HasSubstr(" 431 "));
  // The head announces 100 body bytes but only 8 follow before the client hangs up. The checks
  // below show the site outlived that and every earlier exchange.
  RawExchange(site_.port(), "POST /client/login/jorv/ HTTP/1.1\r\nContent-Length: 100\r\n\r\naccount=", false);

  // Running reports whether the site's process is still alive after all the malformed input.
  EXPECT_TRUE(site_.Running());
  EXPECT_EQ(Fetch(site_.Url(kEntry)).status, 200);
}

// The game page reports its first frame on screen; the site turns the report
// into a timing mark on the clock of the launcher's own marks (monotonic).
TEST_F(DemoSiteTest, FirstFrameReportBecomesATimingMark) {
  Request play;
  play.cookie = SignIn("account=demo&password=123456");
  // The game page must carry the call that posts the report.
  EXPECT_THAT(Fetch(site_.Url(kPlayS1), play).body, HasSubstr(R"(fetch("/game/first-frame/")"));

  const std::string log = testing::TempDir() + "first-frame-site.log";
  // A second site writing to a log file of its own, so the mark line can be read back; the
  // fixture's site_ has no such log.
  qiv::test::DemoSiteProcess site(log);
  ASSERT_TRUE(site.started());
  const auto microseconds = [] {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds become microseconds: 12 s and 345678900 ns give 12 * 1000000 +
    // 345678 = 12345678.
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
  };
  const long long before = microseconds();
  Request report;
  report.method = "POST";
  // A POST with no body, answered 204 with no content.
  EXPECT_EQ(Fetch(site.Url("/game/first-frame/"), report).status, 204);
  const long long after = microseconds();

  long long mark = -1;
  // The mark may reach the log after the reply, so the log is reread up to 100 times, 50 ms apart,
  // which is about 5 s. -1 means not found yet.
  for (int tries = 0; tries < 100 && mark < 0; ++tries) {
    std::ifstream lines(log);
    for (std::string line; std::getline(lines, line);) {
      // rfind at position 0 tests for the prefix. 17 is the length of "mark first-frame ", so the
      // rest is the number.
      if (line.rfind("mark first-frame ", 0) == 0) mark = std::stoll(line.substr(17));
    }
    if (mark < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A mark between before and after, both on the test's monotonic clock, shows the site stamped it
  // while handling this request, on the same clock.
  EXPECT_GE(mark, before);
  EXPECT_LE(mark, after);
}

// Slow clients that send a header byte now and then hold a connection each,
// never the whole site, and each is cut off once its request has taken too
// long.
TEST_F(DemoSiteTest, SlowClientsDoNotHoldTheSite) {
  std::vector<std::unique_ptr<RawClient>> slow;
  // Each of the 12 clients sends a head with no closing blank line, so none of the requests is
  // ever complete.
  for (int i = 0; i < 12; ++i) {
    slow.push_back(std::make_unique<RawClient>(site_.port()));
    ASSERT_TRUE(slow.back()->connected());
    slow.back()->Send("GET /client/index/jorv/ HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  }
  const auto start = std::chrono::steady_clock::now();
  bool cut_off = false;
  std::string answer;
  // Each round takes about 0.7 s plus the reads: a 10 ms read from the first client, one byte to
  // every client, then a normal Fetch that must succeed within 3 s. Twenty rounds allow about 14 s
  // before giving up.
  for (int second = 0; second < 20 && !cut_off; ++second) {
    // Read before writing: a write after the site's close would reset the
    // connection and lose its answer.
    answer += slow.front()->Read(10);
    if (slow.front()->closed()) {
      EXPECT_THAT(answer, HasSubstr(" 408 "));
      cut_off = true;
      break;
    }
    // "X" extends the unfinished header line. Each connection keeps receiving bytes, so only a
    // limit on the whole request can end it, not an idle timeout.
    for (auto& client : slow) client->Send("X");
    Request quick;
    quick.timeout_seconds = 3;
    EXPECT_EQ(Fetch(site_.Url(kEntry), quick).status, 200) << "the site did not answer beside slow clients";
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  }
  EXPECT_TRUE(cut_off) << "a request dripping in was never cut off";
  // At least 5 s must pass before the cut-off, so the site waits before dropping a slow request.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "cut off before its time";
}

// Requests sent together on one kept-alive connection are all answered, in
// order, and the connection stays open for more.
TEST_F(DemoSiteTest, KeptAliveConnectionsAnswerPipelinedRequests) {
  RawClient client(site_.port());
  ASSERT_TRUE(client.connected());
  const std::string style = "GET /static/vaelor.css HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const std::string crest = "GET /static/crest.svg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const std::string missing = "GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const std::string entry = "GET /client/index/jorv/?from=launcher HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  // All four requests go out in one send and must be answered in order: style sheet, crest, 404,
  // entry page.
  ASSERT_TRUE(client.Send(style + crest + missing + entry));
  // Read stops once four whole answers have arrived; otherwise it stops after 3 s of silence.
  std::string answers = client.Read(3000, 4);
  EXPECT_EQ(RawClient::AnswersIn(answers), 4) << answers.substr(0, 400);
  const auto style_at = answers.find("text/css");
  const auto crest_at = answers.find("image/svg+xml");
  const auto missing_at = answers.find("HTTP/1.1 404 ");
  const auto entry_at = answers.find("<form");
  // find gives npos, the largest value, for a missing marker. A missing crest or 404 breaks the
  // ordering, and a missing form fails the last test, so every marker must be present.
  EXPECT_TRUE(style_at < crest_at && crest_at < missing_at && missing_at < entry_at && entry_at != std::string::npos);
  EXPECT_FALSE(client.closed());

  ASSERT_TRUE(client.Send(style));
  EXPECT_EQ(RawClient::AnswersIn(client.Read(3000, 1)), 1) << "the connection was not kept";

  // A client that asks for the end gets it after the answer.
  ASSERT_TRUE(client.Send("GET /static/crest.svg HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n" + style));
  answers = client.Read(3000);
  EXPECT_EQ(RawClient::AnswersIn(answers), 1);
  EXPECT_TRUE(client.closed());
}

// Range is not honoured: every answer is the whole resource, once, so a
// request with as many ranges as the head limit lets in costs no more than
// one without.
TEST_F(DemoSiteTest, RangesAreAnsweredWithTheWholeResource) {
  const Reply whole = Fetch(site_.Url("/static/vaelor.css"));
  ASSERT_EQ(whole.status, 200);
  std::string ranges = "Range: bytes=0-0";
  // Builds 1800 overlapping ranges after "bytes=0-0". i = 1 adds ",1-4001", and i = 51 adds the
  // same range again. Each entry is at most 8 characters, which keeps the line under the 16000
  // asserted next.
  for (int i = 1; i < 1800; ++i) ranges += "," + std::to_string(i % 50) + "-" + std::to_string(i % 50 + 4000);
  ASSERT_LT(ranges.size(), 16000u) << "within the site's head limit";
  Request many;
  many.headers = {ranges};
  const Reply reply = Fetch(site_.Url("/static/vaelor.css"), many);
  EXPECT_EQ(reply.status, 200);
  // Status 200 rather than 206, with a body identical to the plain fetch, shows the ranges were
  // ignored.
  EXPECT_EQ(reply.body, whole.body);

  Request one;
  one.headers = {"Range: bytes=0-10"};
  // A single range on a generated page is ignored too: the whole HTML arrives, not a multipart
  // reply.
  const Reply page = Fetch(site_.Url(kEntry), one);
  EXPECT_EQ(page.status, 200);
  EXPECT_THAT(page.Header("content-type"), testing::ElementsAre(HasSubstr("text/html")));
  EXPECT_THAT(page.body, AllOf(HasSubstr("<html"), Not(HasSubstr("multipart"))));
}

}  // namespace
