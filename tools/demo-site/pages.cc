#include "pages.h"

#include "web_text.h"

namespace demo_site {
namespace {

std::string Head(std::string_view title, std::string_view body_class) {
  std::string html = R"(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>)";
  html += title;
  html += R"(</title><link rel="stylesheet" href=")";
  html += kStylePath;
  html += R"("></head>
<body class=")";
  html += body_class;
  html += R"("><div class="scene"><div class="citadel"></div><div class="mist"></div></div>
)";
  return html;
}

constexpr std::string_view kHealthNotice =
    R"(<footer class="health">抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。</footer>
)";

constexpr std::string_view kLore = R"(<section class="lore">
<h1 class="title">VAELOR</h1>
<p class="motto">永夜将尽 · 王冠待铸</p>
)";

constexpr std::string_view kNotices = R"(<div class="panel notices"><h2>最新公告</h2><ul>
<li><span class="tag ember">活动</span>冬至庆典开启，登录即领「霜烬披风」<time>12-10</time></li>
<li><span class="tag">新服</span>S3网通「赤焰要塞」今日十时火爆开启<time>12-08</time></li>
<li><span class="tag jade">维护</span>12月5日例行维护完成，新增跨服战场<time>12-05</time></li>
<li><span class="tag">攻略</span>新手指引：三日成就王座骑士<time>12-01</time></li>
</ul></div>
)";

// Keeps the account of a player who ticked the box; nothing leaves the page.
constexpr std::string_view kRememberScript = R"(<script>
(function () {
  var form = document.getElementById("signin");
  var key = "vaelor.account";
  try {
    var saved = localStorage.getItem(key);
    if (saved && !form.account.value) { form.account.value = saved; form.password.focus(); }
  } catch (e) {}
  form.addEventListener("submit", function () {
    try {
      if (form.remember.checked) localStorage.setItem(key, form.account.value);
      else localStorage.removeItem(key);
    } catch (e) {}
  });
})();
</script>
)";

}  // namespace

const GameServer* FindGameServer(std::string_view name) {
  for (const auto& server : kGameServers) {
    if (server.name == name) return &server;
  }
  return nullptr;
}

std::string PlayAddress(std::string_view server_name) {
  return std::string(kPlayPath) + "?svname=" + PercentEncode(server_name);
}

std::string SignInPage(const SignInView& view) {
  std::string html = Head("Vaelor · 账号登录", "portal");
  html += R"(<main class="portal-grid">
)";
  html += kLore;
  html += kNotices;
  html += R"(</section>
<section class="panel gilded signin"><h2>账号登录</h2>
<form id="signin" method="post" action=")";
  html += kSignInPath;
  html += R"(" autocomplete="on">
<input type="hidden" name="filename" value=")";
  html += HtmlEscape(view.filename);
  html += R"(">
<label class="field"><span>账号</span><input name="account" maxlength="32" autocomplete="username" value=")";
  html += HtmlEscape(view.account);
  // After a failed attempt the account stays and the password is asked again.
  html += view.account.empty() ? R"(" autofocus>)" : R"(">)";
  html += R"(</label>
<label class="field"><span>密码</span><input name="password" type="password" maxlength="64" autocomplete="current-password")";
  html += view.account.empty() ? R"(>)" : R"( autofocus>)";
  html += R"(</label>
<div class="row"><label class="check"><input type="checkbox" name="remember" value="1" checked><i></i>记住账号</label><span class="hint">演示账号 demo / 123456</span></div>
)";
  if (!view.error.empty()) {
    html += R"(<p class="error" role="alert">)";
    html += HtmlEscape(view.error);
    html += "</p>\n";
  }
  html += R"(<button class="gold-button" type="submit">登录</button>
</form>
<p class="fine">新账号与找回密码请前往官网办理</p>
</section>
</main>
)";
  html += kHealthNotice;
  html += kRememberScript;
  html += "</body></html>\n";
  return html;
}

std::string ServersPage(std::string_view account) {
  std::string html = Head("Vaelor · 选择服务器", "portal");
  html += R"(<main class="portal-grid">
)";
  html += kLore;
  html += R"(<div class="panel welcome"><p>欢迎回来，<b>)";
  html += HtmlEscape(account);
  html += R"(</b></p><p>王座的烽火仍在燃烧，请选择你要前往的服务器。</p>
<div class="actions"><a href=")";
  html += kNewsPath;
  html += R"(" target="_blank">查看公告</a><a href=")";
  html += kSignOutPath;
  html += R"(">切换账号</a></div></div>
</section>
<section class="panel gilded realms"><h2>选择服务器</h2><ul class="realm-list">
)";
  for (const auto& server : kGameServers) {
    html += R"(<li><a class="realm" target="_top" href=")";
    html += HtmlEscape(PlayAddress(server.name));
    html += R"("><span class="dot )";
    html += server.dot;
    html += R"("></span><span><span class="name">)";
    html += server.name;
    html += R"(</span><br><span class="line">)";
    html += server.line;
    html += " · ";
    html += server.state;
    html += R"(</span></span><span class="enter">进入</span></a></li>
)";
  }
  html += R"(</ul><p class="fine">推荐选择延迟最低的线路</p></section>
</main>
)";
  html += kHealthNotice;
  html += "</body></html>\n";
  return html;
}

std::string GamePage(std::string_view account, const GameServer& server) {
  std::string html = Head(std::string("Vaelor · ") + std::string(server.name), "game");
  html += R"(<header class="topbar"><span class="brand">VAELOR</span>
<span class="meta">服务器 <b id="server">)";
  html += server.name;
  html += R"(</b></span><span class="meta">账号 <b id="account">)";
  html += HtmlEscape(account);
  html += R"(</b></span>
<nav><a id="news" href=")";
  html += kNewsPath;
  html += R"(" target="_blank">游戏公告</a><a id="topup" class="pay" href=")";
  html += kTopUpPath;
  html += R"("><span><b>充值中心</b></span></a><a href=")";
  html += kServersPath;
  html += R"(">切换服务器</a><a href=")";
  html += kSignOutPath;
  html += R"(">退出</a></nav></header>
<main class="stage"><section class="panel gilded arena">
<div class="sigil"><img class="crest" id="crest" src=")";
  html += kCrestPath;
  html += R"(" alt=""></div>
<h1>正在唤醒王座之境</h1>
<p class="who">勇士 <b>)";
  html += HtmlEscape(account);
  html += R"(</b>，欢迎来到 )";
  html += server.name;
  html += R"(</p>
<div class="stats"><div><span>所在服务器</span><b>)";
  html += server.name;
  html += R"(</b></div><div><span>线路</span><b>)";
  html += server.line;
  html += R"(</b></div><div><span>服务器状态</span><b>)";
  html += server.state;
  html += R"(</b></div></div>
<div class="bar"><i></i></div>
<p>世界载入中，请稍候……</p>
<div class="tips"><span>F5 刷新游戏</span><span>老板键一键隐藏</span><span>全屏畅玩更沉浸</span></div>
</section></main>
</body></html>
)";
  return html;
}

std::string SignedOutPage() {
  std::string html = Head("Vaelor · 未登录", "game");
  html += R"(<main class="notice-page"><section class="panel gilded notice">
<div class="code">未登录</div>
<p>你尚未登录，或登录已经失效。<br>请回到登录器重新登录后再进入游戏。</p>
<a class="gold-button" href=")";
  html += kEntryPath;
  html += R"(?from=game">前往登录</a>
</section></main>
</body></html>
)";
  return html;
}

std::string NewsPage() {
  std::string html = Head("Vaelor · 游戏公告", "game");
  html += R"(<main class="notice-page"><section class="panel gilded news"><h2>游戏公告</h2>
<article><h3>冬至庆典开启<time>12-10</time></h3><p>庆典期间每日登录即可领取「霜烬披风」与双倍经验卷轴。</p></article>
<article><h3>S3网通「赤焰要塞」开启<time>12-08</time></h3><p>新服开启首周，击败要塞守卫可获得限定坐骑。</p></article>
<article><h3>例行维护完成<time>12-05</time></h3><p>新增跨服战场，修正了部分任务无法提交的问题。</p></article>
</section></main>
</body></html>
)";
  return html;
}

std::string TopUpPage(std::string_view account) {
  std::string html = Head("Vaelor · 充值中心", "game");
  html += R"(<main class="notice-page"><section class="panel gilded notice">
<div class="code">充值中心</div>
<p>)";
  if (account.empty()) {
    html += "请先登录后再进行充值。";
  } else {
    html += "账号 " + HtmlEscape(account) + "：演示站点不提供充值服务。";
  }
  html += R"(</p>
<a class="gold-button" href=")";
  html += kServersPath;
  html += R"(">返回</a>
</section></main>
</body></html>
)";
  return html;
}

std::string ErrorPage(int status) {
  std::string_view text;
  switch (status) {
    case 400: text = "请求的格式有误。"; break;
    case 404: text = "你要找的页面不存在。"; break;
    case 405: text = "此地址不接受这种请求方式。"; break;
    case 413: text = "提交的内容过大。"; break;
    case 415: text = "提交的内容格式不受支持。"; break;
    default: text = status >= 500 ? "服务器暂时无法处理请求。" : "请求无法完成。"; break;
  }
  std::string html = Head("Vaelor · " + std::to_string(status), "game");
  html += R"(<main class="notice-page"><section class="panel gilded notice">
<div class="code">)";
  html += std::to_string(status);
  html += "</div>\n<p>";
  html += text;
  html += R"(</p>
<a class="gold-button" href=")";
  html += kEntryPath;
  html += R"(?from=error">返回首页</a>
</section></main>
</body></html>
)";
  return html;
}

}  // namespace demo_site
