#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace demo_site {

// Signed-in players by session token. The server answers requests on several
// threads, so every access is locked. The table is bounded: the oldest
// session goes when a new one would exceed the limit.
class SessionTable {
 public:
  explicit SessionTable(std::size_t limit = 4096);

  // A new random token for the account.
  std::string Open(const std::string& account);
  std::optional<std::string> AccountOf(const std::string& token) const;
  void Close(const std::string& token);

 private:
  const std::size_t limit_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::string> accounts_;
  std::deque<std::string> order_;
};

}  // namespace demo_site
