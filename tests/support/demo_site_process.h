#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace qiv::test {

// The demo operator site as a child process on a free loopback port. The
// constructor waits, bounded, for the site to name its port; the destructor
// stops it.
class DemoSiteProcess {
 public:
  // request_log, when given, receives the site's line for every request
  // ("GET /path 200").
  explicit DemoSiteProcess(const std::string& request_log = "");
  ~DemoSiteProcess();
  DemoSiteProcess(const DemoSiteProcess&) = delete;
  DemoSiteProcess& operator=(const DemoSiteProcess&) = delete;

  bool started() const { return port_ > 0; }
  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(std::string_view path) const;
  bool Running() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace qiv::test
