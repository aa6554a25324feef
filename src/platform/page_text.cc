#include "platform/page_text.h"

#include <curl/curl.h>
#include <glib.h>

#include <mutex>

namespace qiv {
namespace {

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  const std::size_t bytes = size * count;
  if (body->size() + bytes > kMaxPageBytes) {
    body->append(data, kMaxPageBytes - body->size());
    return 0;  // stops the transfer
  }
  body->append(data, bytes);
  return bytes;
}

}  // namespace

std::string FetchPageText(const std::string& address) {
  static std::once_flag curl_ready;
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  CURL* curl = curl_easy_init();
  if (!curl) return {};
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);

  const bool cut = result == CURLE_WRITE_ERROR && body.size() == kMaxPageBytes;
  if ((result != CURLE_OK && !cut) || status > 399) return {};
  gchar* text = g_utf8_make_valid(body.data(), static_cast<gssize>(body.size()));
  std::string out(text);
  g_free(text);
  return out;
}

}  // namespace qiv
