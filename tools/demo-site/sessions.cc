/*
 * Maps random session tokens to account names, with a deque holding the tokens oldest first so
 * that Open can evict from its front once the table is full. One mutex guards both containers, so
 * the map and the deque always hold the same tokens.
 */
#include "sessions.h"

#include <algorithm>
#include <random>

namespace demo_site {

// A limit of 0 is raised to 1, so the table always has room for at least one session.
SessionTable::SessionTable(std::size_t limit) : limit_(std::max<std::size_t>(limit, 1)) {}

std::string SessionTable::Open(const std::string& account) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  std::string token;
  // Each of the 32 characters takes the low four bits of one random_device draw. The token is
  // built before the lock is taken.
  for (int i = 0; i < 32; ++i) token.push_back(kHex[random() & 0x0F]);

  std::lock_guard lock(mutex_);
  while (accounts_.size() >= limit_ && !order_.empty()) {
    accounts_.erase(order_.front());
    order_.pop_front();
  }
  accounts_[token] = account;
  order_.push_back(token);
  return token;
}

std::optional<std::string> SessionTable::AccountOf(const std::string& token) const {
  std::lock_guard lock(mutex_);
  const auto it = accounts_.find(token);
  if (it == accounts_.end()) return std::nullopt;
  return it->second;
}

void SessionTable::Close(const std::string& token) {
  std::lock_guard lock(mutex_);
  // The linear search runs only when the token was present, so the deque never loses a token that
  // the map still holds.
  if (accounts_.erase(token) > 0) order_.erase(std::find(order_.begin(), order_.end(), token));
}

}  // namespace demo_site
