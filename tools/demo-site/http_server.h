#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

namespace demo_site {

// What one client may cost the server.
struct HttpLimits {
  std::chrono::milliseconds request_time{10000};  // from a request's first byte to its last
  std::chrono::milliseconds idle_time{5000};      // between requests on a kept-alive connection
  std::chrono::milliseconds send_time{30000};     // for one write to make progress
  std::size_t max_head = 16384;                   // request line and header fields
  std::size_t max_target = 8192;
  std::size_t max_body = 4096;
  std::size_t max_connections = 64;
};

// An HTTP/1.1 server on loopback for the demo site, with cpp-httplib's request
// and response types. It owns the connections so that it can bound what a
// client may cost: a request must arrive whole within a deadline, connections
// are capped, every connection keeps its own thread, pipelined requests are
// answered in order, replies go out without Nagle's delay, and Range is never
// honoured (every answer is the whole resource).
class HttpServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  using ErrorPage = std::function<std::string(int status)>;
  using Logger = std::function<void(const httplib::Request&, const httplib::Response&)>;

  using Limits = HttpLimits;

  // error_page gives the body of an error answer that has none.
  HttpServer(Handler handler, ErrorPage error_page, Logger logger, Limits limits = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  class Input;  // the bytes of one connection

  // Binds to 127.0.0.1 at port, or at a free port when it is 0; the port, or
  // -1 when it cannot be had.
  int Bind(int port);
  // Serves until Stop, then waits for the open connections to end. False when
  // the server was not bound.
  bool Run();
  // May be called from any thread, also before Run.
  void Stop();

 private:
  void Serve(int fd);
  // Reads one request from the connection: 0, the status that refuses it, or
  // -1 when the client has gone.
  int ReadRequest(Input& input, int fd, httplib::Request& request);
  bool SendResponse(int fd, const httplib::Request& request, httplib::Response& response, bool keep_alive);
  void Forget(int fd);

  Handler handler_;
  ErrorPage error_page_;
  Logger logger_;
  Limits limits_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable ended_;
  std::set<int> open_;
};

}  // namespace demo_site
