#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qiv {

// One HTTP GET, read as a stream: open it, look at the status and headers,
// then read the body block by block. Redirects are followed (a bounded
// number of them), https certificates are verified, and the desktop's proxy
// settings apply. Blocking; every object belongs to the thread that made it.
// The address without the spaces and control characters around it, which
// browsers drop too (a reply of "http://host/file\r\n" names the file).
std::string_view TrimAddress(std::string_view address);

class HttpGet {
 public:
  struct Options {
    // Seconds any single network step (connecting, each read) may take; 0
    // waits as long as the system does.
    int step_timeout_seconds = 0;
    // Seconds the whole request may take, from connecting to the last byte
    // of the body: a server that sends a byte now and then keeps every
    // single step alive, but not this. 0 sets no such limit.
    int deadline_seconds = 0;
    // Sent as the User-Agent header; empty leaves the library's own.
    std::string user_agent;
  };

  enum class OpenResult {
    kOpened,   // a status arrived; read the body next
    kNotHttp,  // the address is not an http or https address
    kFailed,   // a network error; error() describes it
  };

  HttpGet(std::string address, Options options);
  ~HttpGet();
  HttpGet(const HttpGet&) = delete;
  HttpGet& operator=(const HttpGet&) = delete;

  OpenResult Open();
  int status() const { return status_; }
  // A response header's value, "" when absent.
  std::string Header(const char* name) const;

  // Reads up to size bytes of the body: the number read, 0 at its end (also
  // when the server closes before the length it announced), -1 on a network
  // error (see error()).
  std::ptrdiff_t Read(char* buffer, std::size_t size);
  // Gives up from any thread: a waiting Open or Read fails at once.
  void Cancel();

  const std::string& error() const { return error_; }

 private:
  std::string DeadlineError() const;

  class Impl;
  std::string address_;
  Options options_;
  std::unique_ptr<Impl> const impl_;
  int status_ = 0;
  std::string error_;
};

}  // namespace qiv
