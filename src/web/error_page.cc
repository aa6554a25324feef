/*
 * Turns a failed page load into the text of a page to show in its place. ClassifyLoadError maps a
 * GLib error domain and code to a LoadFailure, or to nothing for loads ended on purpose.
 * ErrorPageHtml takes that failure's row from kFailureTexts and fills the marks of kPageTemplate
 * through Replaced. The page counts down the retry delay in its own script, and its button posts
 * 'retry' to the handler named kRetryMessageHandler. RetryDelay gives the delay for each
 * successive attempt.
 */
#include "web/error_page.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "config/html_escape.h"

namespace qiv {
namespace {

struct FailureText {
  LoadFailure failure;
  const char* name;
  const char* heading;
  const char* explanation;  // "%d" stands for the HTTP status; "\n" breaks the line
};

// Searched front to back by TextOf. The first row is also the text for any failure that has no row
// of its own.
constexpr std::array kFailureTexts = {
    FailureText{LoadFailure::kNoConnection, "no-connection", "无法连接服务器",
                "没能连上服务器，可能是网络断开了。\n请检查网络，网络恢复后会立即重新连接。"},
    FailureText{LoadFailure::kNoAnswer, "no-answer", "服务器没有响应",
                "已经连上服务器，但它迟迟没有回应。\n服务器可能正忙或正在维护，请稍后再试。"},
    FailureText{LoadFailure::kServerError, "server-error", "服务器出错了",
                "服务器答复了一个错误（代码 %d）。\n服务器可能正在维护，请稍后再试。"},
    FailureText{LoadFailure::kInsecure, "insecure", "无法建立安全连接",
                "服务器的安全证书没有通过验证，连接已中止。\n请稍后再试，如仍不行请联系客服。"},
};

// A linear search over the rows. It falls back to the no-connection row rather than failing, so it
// always returns a name and texts.
const FailureText& TextOf(LoadFailure failure) {
  for (const FailureText& text : kFailureTexts) {
    if (text.failure == failure) return text;
  }
  return kFailureTexts.front();
}

// Every mark in the template, left to right; a value is never searched again.
std::string Replaced(std::string text, std::string_view mark, std::string_view value) {
  // The search resumes just past the inserted value, so a value that itself holds the mark is not
  // expanded again. For mark "%d" and value "503" in "code %d", the next find starts three
  // characters after the replacement and finds nothing.
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
    text.replace(at, mark.size(), value);
  }
  return text;
}

// The skin's palette: night and bronze for the ground, gilt for lines and
// headings, parchment for text, ember for the action; its Chinese face.
constexpr const char* kPageTemplate = R"page(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>@TITLE@</title>
<style>
html, body { margin: 0; height: 100%; }
body { display: flex; align-items: center; justify-content: center; overflow: hidden;
  background: #0e0b09 radial-gradient(ellipse 70% 60% at 50% 42%, #33231a 0%, #17100b 58%, #0e0b09 100%);
  color: #e8d6ae; cursor: default; -webkit-user-select: none; user-select: none;
  font-family: "WenQuanYi Micro Hei", "Noto Sans CJK SC", sans-serif; }
.panel { position: relative; box-sizing: border-box; width: 480px; max-width: calc(100% - 48px);
  padding: 30px 38px 24px; text-align: center;
  background: linear-gradient(#1d1510, #0c0907); border: 1px solid #000;
  box-shadow: 0 0 0 2px #8c6222, 0 0 0 3px #d9b25f, 0 0 0 4px #000, 0 16px 44px rgba(0, 0, 0, .75); }
.panel::before { content: ""; position: absolute; inset: 6px; border: 1px solid rgba(217, 178, 95, .3);
  pointer-events: none; }
.crest { width: 54px; height: 62px; }
h1 { margin: 12px 0 0; font-size: 22px; letter-spacing: 5px; text-indent: 5px; font-weight: bold;
  background: linear-gradient(#f7e6b0, #d9b25f 55%, #a8792f); -webkit-background-clip: text; background-clip: text;
  color: transparent; filter: drop-shadow(0 1px 0 rgba(0, 0, 0, .8)); }
.rule { position: relative; height: 1px; margin: 14px auto 0; width: 70%;
  background: linear-gradient(90deg, transparent, #d9b25f, transparent); }
.rule::after { content: ""; position: absolute; left: 50%; top: -3px; width: 6px; height: 6px; margin-left: -3px;
  background: #d9b25f; transform: rotate(45deg); }
p { margin: 18px 0 22px; font-size: 14px; line-height: 1.8; color: #e8d6ae; }
button { width: 136px; height: 38px; border-radius: 5px; border: 1px solid #d9b25f; cursor: pointer;
  background: linear-gradient(#9e3a20, #6b1f0f 50%, #3d0f07); color: #f7e6b0; outline: none;
  font: bold 15px "WenQuanYi Micro Hei", "Noto Sans CJK SC", sans-serif; letter-spacing: 8px; text-indent: 8px;
  box-shadow: 0 0 0 1px #000, inset 0 1px 0 rgba(255, 240, 200, .35); }
button:hover, button:focus-visible { background: linear-gradient(#c04a2a, #86291a 50%, #4e150b); color: #fff6dc; }
button:active { background: linear-gradient(#3d0f07, #6b1f0f); }
button:disabled { cursor: default; color: #bfa474; background: linear-gradient(#4a3322, #2a1d13); }
.when { margin-top: 14px; font-size: 12px; color: #9c8660; }
.detail { margin-top: 6px; font-size: 11px; color: #6b5a40; word-break: break-all; }
</style></head>
<body data-qiv-error="@NAME@" data-retry-in="@SECONDS@">
<div class="panel">
<svg class="crest" viewBox="0 0 54 62" aria-hidden="true">
<defs><linearGradient id="gilt" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#f7e6b0"/><stop offset=".55" stop-color="#d9b25f"/><stop offset="1" stop-color="#8c6222"/>
</linearGradient></defs>
<path d="M27 2 L51 10 L51 30 C51 45 40 55 27 60 C14 55 3 45 3 30 L3 10 Z" fill="#1e150e" stroke="url(#gilt)"
 stroke-width="3"/>
<path d="M27 8 L45 14 L45 30 C45 41 37 49 27 53 C17 49 9 41 9 30 L9 14 Z" fill="none" stroke="#8c6222"
 stroke-width="1"/>
<rect x="24.5" y="17" width="5" height="19" rx="2.5" fill="url(#gilt)"/>
<circle cx="27" cy="43" r="3.2" fill="url(#gilt)"/>
</svg>
<h1>@HEADING@</h1>
<div class="rule"></div>
<p>@EXPLANATION@</p>
<button id="retry" autofocus>重试</button>
<div class="when" id="when"></div>
<div class="detail">@DETAIL@</div>
</div>
<script>
(function () {
  var left = @SECONDS@, when = document.getElementById('when'), button = document.getElementById('retry');
  function tick() {
    if (left > 0) { when.textContent = left + ' 秒后自动重试'; left--; setTimeout(tick, 1000); }
    else when.textContent = '正在重试……';
  }
  tick();
  button.addEventListener('click', function () {
    button.disabled = true;
    left = 0;
    when.textContent = '正在重试……';
    window.webkit.messageHandlers.@HANDLER@.postMessage('retry');
  });
})();
</script>
</body></html>
)page";

}  // namespace

// Policy, plug-in and download errors are loads WebKit ended on purpose, so they get no page.
// kServerError is never returned here: NoteFailure sets it from the HTTP status it recorded.
std::optional<LoadFailure> ClassifyLoadError(GQuark domain, int code) {
  if (domain == WEBKIT_POLICY_ERROR || domain == WEBKIT_PLUGIN_ERROR || domain == WEBKIT_DOWNLOAD_ERROR) {
    return std::nullopt;
  }
  if (domain == WEBKIT_NETWORK_ERROR) {
    // Only a transport error means there was no connection at all. Every other network error,
    // apart from the three deliberate ones, counts as reached but unanswered.
    switch (code) {
      case WEBKIT_NETWORK_ERROR_CANCELLED:
      case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
      case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
        return std::nullopt;
      case WEBKIT_NETWORK_ERROR_TRANSPORT:
        return LoadFailure::kNoConnection;
      default:
        return LoadFailure::kNoAnswer;
    }
  }
  if (domain == G_IO_ERROR) {
    // Refused, unresolved or unreachable hosts, a missing connection and every proxy failure mean
    // the server was never reached. Any other I/O error, such as a timeout or a closed connection,
    // counts as no answer.
    switch (code) {
      case G_IO_ERROR_CANCELLED:
        return std::nullopt;
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_NOT_FOUND:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_NOT_CONNECTED:
      case G_IO_ERROR_PROXY_FAILED:
      case G_IO_ERROR_PROXY_AUTH_FAILED:
      case G_IO_ERROR_PROXY_NEED_AUTH:
      case G_IO_ERROR_PROXY_NOT_ALLOWED:
        return LoadFailure::kNoConnection;
      default:
        return LoadFailure::kNoAnswer;
    }
  }
  if (domain == G_RESOLVER_ERROR) return LoadFailure::kNoConnection;
  if (domain == G_TLS_ERROR) return LoadFailure::kInsecure;
  return LoadFailure::kNoAnswer;
}

const char* LoadFailureName(LoadFailure failure) { return TextOf(failure).name; }

std::string ErrorPageHtml(const ErrorPageContent& content) {
  const FailureText& text = TextOf(content.failure);
  // The status goes in before escaping, so for kServerError with status 503 the explanation shows
  // code 503. The other texts hold no %d and pass through unchanged.
  std::string explanation = text.explanation;
  explanation = Replaced(std::move(explanation), "%d", std::to_string(content.status));

  std::string page = kPageTemplate;
  page = Replaced(std::move(page), "@TITLE@", kErrorPageTitle);
  page = Replaced(std::move(page), "@NAME@", text.name);
  page = Replaced(std::move(page), "@HEADING@", text.heading);
  // @SECONDS@ occurs twice: in the body's data-retry-in attribute and in the script's countdown. A
  // negative delay is clamped to 0, so the script shows the retrying text at once instead of
  // counting down.
  page = Replaced(std::move(page), "@SECONDS@", std::to_string(std::max(content.retry_in_seconds, 0)));
  // This value goes into the script unescaped. It must stay a valid JavaScript identifier, because
  // it becomes a property name after messageHandlers.
  page = Replaced(std::move(page), "@HANDLER@", kRetryMessageHandler);
  // Escaping comes before the line breaks become <br>, so those tags survive while any markup in
  // the text does not.
  page = Replaced(std::move(page), "@EXPLANATION@", Replaced(HtmlEscaped(explanation), "\n", "<br>"));
  // Last: the reason comes from outside and may hold anything, marks included.
  page = Replaced(std::move(page), "@DETAIL@", HtmlEscaped(content.detail));
  return page;
}

// attempt indexes kFirst, so 0, 1 and 2 give 2, 4 and 8 seconds. An attempt of 3 or more gives 15
// seconds, and a negative attempt is treated as the first (2 seconds). With attempt 5, the index
// check fails and 15 s is returned.
std::chrono::seconds RetryDelay(int attempt) {
  constexpr std::array<std::chrono::seconds, 3> kFirst = {std::chrono::seconds(2), std::chrono::seconds(4),
                                                          std::chrono::seconds(8)};
  constexpr std::chrono::seconds kThen(15);
  if (attempt < 0) return kFirst.front();
  return attempt < static_cast<int>(kFirst.size()) ? kFirst[static_cast<std::size_t>(attempt)] : kThen;
}

}  // namespace qiv
