#include "http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "web_text.h"

namespace demo_site {
namespace {

using Clock = std::chrono::steady_clock;

struct Reason {
  int status;
  const char* text;
};
constexpr Reason kReasons[] = {
    {200, "OK"},
    {303, "See Other"},
    {400, "Bad Request"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {408, "Request Timeout"},
    {411, "Length Required"},
    {413, "Payload Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {431, "Request Header Fields Too Large"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {503, "Service Unavailable"},
    {505, "HTTP Version Not Supported"},
};

const char* ReasonOf(int status) {
  for (const auto& reason : kReasons) {
    if (reason.status == status) return reason.text;
  }
  return status < 400 ? "OK" : "Error";
}

int RemainingMs(Clock::time_point deadline) {
  // Rounded up, so that a wait that times out has reached its deadline.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000 * 60));
}

// Waits for fd to be ready for events until deadline.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, RemainingMs(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

bool SendAll(int fd, std::string_view bytes, std::chrono::milliseconds send_time) {
  while (!bytes.empty()) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd, POLLOUT, Clock::now() + send_time)) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

// The bytes of one connection, read as they are needed.
class HttpServer::Input {
 public:
  explicit Input(int fd) : fd_(fd) {}

  std::string& buffer() { return buffer_; }
  // Reads more bytes; false at the deadline, at the peer's end or on an error.
  bool Fill(Clock::time_point deadline) {
    char chunk[8192];
    while (WaitFor(fd_, POLLIN, deadline)) {
      const ssize_t got = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (got > 0) {
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return true;
      }
      if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    }
    return false;
  }

 private:
  int fd_;
  std::string buffer_;
};

namespace {

// Closing with unread input would reset the connection and could destroy the
// answer before the client has read it; so the client's remaining bytes are
// read and dropped for a moment after this side has finished.
void LingerAndClose(HttpServer::Input& input, int fd) {
  shutdown(fd, SHUT_WR);
  const auto until = Clock::now() + std::chrono::seconds(1);
  while (input.Fill(until)) input.buffer().clear();
}

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (c <= 0x20 || c >= 0x7F ||
        std::string_view("()<>@,;:\\\"/[]?={}").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool HasToken(const std::string& list, std::string_view token) {
  std::string lower;
  for (char c : list) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  std::string_view rest = lower;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    if (TrimBlanks(rest.substr(0, comma)) == token) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

// Reads the request line and header fields of head (without its blank line)
// into request; 0, or the status that refuses it.
int ParseHead(std::string_view head, const HttpServer::Limits& limits, httplib::Request& request) {
  std::vector<std::string_view> lines;
  while (!head.empty()) {
    const auto end = head.find('\n');
    std::string_view line = head.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    head.remove_prefix(end + 1);
  }
  if (lines.empty()) return 400;

  const std::string_view line = lines.front();
  const auto first_space = line.find(' ');
  const auto last_space = line.rfind(' ');
  if (first_space == std::string_view::npos || first_space == last_space) return 400;
  const std::string_view method = line.substr(0, first_space);
  const std::string_view target = line.substr(first_space + 1, last_space - first_space - 1);
  const std::string_view version = line.substr(last_space + 1);
  if (!IsToken(method) || target.find(' ') != std::string_view::npos) return 400;
  if (target.size() > limits.max_target) return 414;
  if (target.empty() || target.front() != '/') return 400;
  if (!version.starts_with("HTTP/1.")) return version.starts_with("HTTP/") ? 505 : 400;
  if (version != "HTTP/1.0" && version != "HTTP/1.1") return 505;

  request.method = std::string(method);
  request.target = std::string(target);
  request.version = std::string(version);
  const std::string_view raw_path = target.substr(0, target.find('?'));
  // A path that does not decode is no known route; it keeps its raw form.
  request.path = PercentDecode(raw_path, false).value_or(std::string(raw_path));

  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view field = lines[i];
    const auto colon = field.find(':');
    // Folded lines and fields without a name are refused, as RFC 9112 has it.
    if (colon == std::string_view::npos || !IsToken(field.substr(0, colon))) return 400;
    request.headers.emplace(std::string(field.substr(0, colon)), std::string(TrimBlanks(field.substr(colon + 1))));
  }
  return 0;
}

// The length of the body that follows the head, or the status that refuses it.
std::variant<std::size_t, int> BodyLength(const httplib::Request& request, const HttpServer::Limits& limits) {
  if (request.has_header("Transfer-Encoding")) return 501;
  std::optional<std::size_t> length;
  for (std::size_t i = 0, n = request.get_header_value_count("Content-Length"); i < n; ++i) {
    const std::string text = request.get_header_value("Content-Length", i);
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return 400;
    const std::size_t value = std::stoull(text);
    if (length && *length != value) return 400;
    length = value;
  }
  if (length.value_or(0) > limits.max_body) return 413;
  return length.value_or(0);
}

std::string StatusHead(const httplib::Response& response, std::size_t length, bool keep_alive) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + ReasonOf(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers) {
    if (HasToken(name, "content-length") || HasToken(name, "connection")) continue;
    head += name + ": " + value + "\r\n";
  }
  head += "Content-Length: " + std::to_string(length) + "\r\n";
  head += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  return head;
}

}  // namespace

HttpServer::HttpServer(Handler handler, ErrorPage error_page, Logger logger, Limits limits)
    : handler_(std::move(handler)), error_page_(std::move(error_page)), logger_(std::move(logger)), limits_(limits) {
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

HttpServer::~HttpServer() {
  for (int fd : {listen_fd_, wake_[0], wake_[1]}) {
    if (fd >= 0) close(fd);
  }
}

int HttpServer::Bind(int port) {
  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return -1;
  const int on = 1;
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  // Loopback only: the demo site is never for other machines.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listen_fd_, 128) != 0 ||
      getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(listen_fd_);
    listen_fd_ = -1;
    return -1;
  }
  return ntohs(address.sin_port);
}

bool HttpServer::Run() {
  if (listen_fd_ < 0 || wake_[0] < 0) return false;
  while (!stopping_) {
    pollfd entries[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(entries, 2, -1) < 0 && errno != EINTR) break;
    if (stopping_ || entries[1].revents) break;
    if (!(entries[0].revents & POLLIN)) continue;
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int on = 1;
    // Small answers go out at once instead of waiting for the client's ACK.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    {
      std::lock_guard lock(mutex_);
      if (open_.size() >= limits_.max_connections) {
        SendAll(fd, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
                std::chrono::milliseconds(100));
        close(fd);
        continue;
      }
      open_.insert(fd);
    }
    std::thread([this, fd] { Serve(fd); }).detach();
  }

  // The port is given up at once; the open connections end on their own.
  close(listen_fd_);
  listen_fd_ = -1;
  std::unique_lock lock(mutex_);
  for (int fd : open_) shutdown(fd, SHUT_RDWR);
  ended_.wait(lock, [this] { return open_.empty(); });
  return true;
}

void HttpServer::Stop() {
  stopping_ = true;
  if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
  std::lock_guard lock(mutex_);
  for (int fd : open_) shutdown(fd, SHUT_RDWR);
}

void HttpServer::Forget(int fd) {
  std::lock_guard lock(mutex_);
  open_.erase(fd);
  close(fd);
  ended_.notify_all();
}

int HttpServer::ReadRequest(Input& input, int fd, httplib::Request& request) {
  std::string& buffer = input.buffer();
  const auto deadline = Clock::now() + limits_.request_time;
  // A wait that ends before the deadline is the client going away.
  const auto failed_wait = [&] { return Clock::now() >= deadline ? 408 : -1; };

  std::size_t head_end;
  for (;;) {
    head_end = buffer.find("\r\n\r\n");
    std::size_t blank = 4;
    if (const auto lf = buffer.find("\n\n");
        lf != std::string::npos && (head_end == std::string::npos || lf < head_end)) {
      head_end = lf;
      blank = 2;
    }
    // The limit holds whatever a single read brought, the end of the head
    // included. A request line alone that is too long is a target too long.
    const std::string_view head = std::string_view(buffer).substr(0, head_end);
    if (head.size() > limits_.max_head) return head.find('\n') == std::string_view::npos ? 414 : 431;
    if (head_end != std::string::npos) {
      if (const int refusal = ParseHead(head, limits_, request)) return refusal;
      head_end += blank;
      break;
    }
    if (!input.Fill(deadline)) return failed_wait();
  }

  const auto length = BodyLength(request, limits_);
  if (const int* refusal = std::get_if<int>(&length)) return *refusal;
  const std::size_t need = head_end + std::get<std::size_t>(length);
  // A client that waits to be asked for its body is asked at once.
  if (buffer.size() < need && HasToken(request.get_header_value("Expect"), "100-continue")) {
    SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n", limits_.send_time);
  }
  while (buffer.size() < need) {
    if (!input.Fill(deadline)) return failed_wait();
  }
  request.body = buffer.substr(head_end, need - head_end);
  buffer.erase(0, need);
  return 0;
}

bool HttpServer::SendResponse(int fd, const httplib::Request& request, httplib::Response& response, bool keep_alive) {
  if (response.status >= 400 && response.body.empty() && !response.content_provider_) {
    response.set_content(error_page_(response.status), "text/html; charset=utf-8");
  }
  const std::size_t length = response.content_provider_ ? response.content_length_ : response.body.size();
  if (!SendAll(fd, StatusHead(response, length, keep_alive), limits_.send_time)) return false;
  if (request.method == "HEAD") return true;
  if (!response.content_provider_) return SendAll(fd, response.body, limits_.send_time);

  std::size_t offset = 0;
  httplib::DataSink sink;
  sink.write = [&](const char* data, std::size_t size) {
    if (!SendAll(fd, std::string_view(data, size), limits_.send_time)) return false;
    offset += size;
    return true;
  };
  sink.is_writable = [] { return true; };
  sink.done = [] {};
  while (offset < length) {
    const std::size_t before = offset;
    if (!response.content_provider_(offset, length - offset, sink) || offset == before) return false;
  }
  response.content_provider_success_ = true;
  return true;
}

void HttpServer::Serve(int fd) {
  Input input(fd);
  bool keep_alive = true;
  while (keep_alive && !stopping_) {
    // Waiting for a next request is idle time; once its first byte is in,
    // the whole request has its own deadline.
    if (input.buffer().empty() && !input.Fill(Clock::now() + limits_.idle_time)) break;

    httplib::Request request;
    httplib::Response response;
    const int refusal = ReadRequest(input, fd, request);
    if (refusal < 0) break;
    if (refusal == 0) {
      const std::string connection = request.get_header_value("Connection");
      keep_alive = request.version == "HTTP/1.1" ? !HasToken(connection, "close") : HasToken(connection, "keep-alive");
      try {
        handler_(request, response);
      } catch (...) {
        response = httplib::Response();
        response.status = 500;
      }
      if (response.status < 0) response.status = 200;
    } else {
      // After a refused request the connection's bytes can no longer be trusted.
      keep_alive = false;
      request.method = "-";
      response.status = refusal;
    }
    const bool sent = SendResponse(fd, request, response, keep_alive);
    if (logger_) logger_(request, response);
    if (!sent) break;
    if (refusal > 0) {
      LingerAndClose(input, fd);
      break;
    }
  }
  Forget(fd);
}

}  // namespace demo_site
