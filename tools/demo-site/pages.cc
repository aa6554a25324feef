/*
 * Builds each page of the demo site as one HTML string. Every page starts with Head, which opens
 * the document, links the stylesheet and draws the backdrop scene; the page then appends its fixed
 * markup, its own content and the closing tags. Text that arrives with a request (account,
 * filename, error) goes through HtmlEscaped before it is inserted. Server fields come from
 * kGameServers and are inserted as they are. FindGameServer and PlayAddress tie that table to the
 * play links that ServersPage emits, and ErrorPage has the same shape as HttpServer's ErrorPage
 * callback, giving a body for an error answer.
 */
#include "pages.h"

#include "config/html_escape.h"
#include "web_text.h"

namespace demo_site {
namespace {

// Title and body_class are inserted without escaping, so callers pass fixed text or table values
// (GamePage passes a server name). The result leaves body open, so every page must end with its
// own "</body></html>".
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

// Opens a section it does not close. SignInPage closes it after kNotices; ServersPage closes it
// after the welcome panel. A new page using kLore must also append "</section>".
constexpr std::string_view kLore = R"(<section class="lore">
<h1 class="title">VAELOR</h1>
<p class="motto">永夜将尽 · 王冠待铸</p>
)";

// Fixed text with no request data, so it is appended unescaped.
constexpr std::string_view kNotices = R"(<div class="panel notices"><h2>最新公告</h2><ul>
<li><span class="tag ember">活动</span>冬至庆典开启，登录即领「霜烬披风」<time>12-10</time></li>
<li><span class="tag">新服</span>S3网通「赤焰要塞」今日十时火爆开启<time>12-08</time></li>
<li><span class="tag jade">维护</span>12月5日例行维护完成，新增跨服战场<time>12-05</time></li>
<li><span class="tag">攻略</span>新手指引：三日成就王座骑士<time>12-01</time></li>
</ul></div>
)";

// Keeps the account of a player who ticked the box; nothing leaves the page.
// The caret goes where the player types next: the password when an account
// is filled in (remembered, or kept after a failed attempt), else the account.
// No autofocus attribute: it would take the caret back after this script.
constexpr std::string_view kRememberScript = R"(<script>
(function () {
  var form = document.getElementById("signin");
  var key = "vaelor.account";
  try {
    var saved = localStorage.getItem(key);
    if (saved && !form.account.value) form.account.value = saved;
  } catch (e) {}
  (form.account.value ? form.password : form.account).focus();
  form.addEventListener("submit", function () {
    try {
      if (form.remember.checked) localStorage.setItem(key, form.account.value);
      else localStorage.removeItem(key);
    } catch (e) {}
  });
})();
</script>
)";

// The game page's little world: a knight on a night field who walks where
// the player clicks and gathers the wisps that drift by. One frame per
// display refresh while the page is seen, none while it is hidden.
constexpr std::string_view kFieldScript = R"JS(<script>
(function () {
  var c = document.getElementById("field"), g = c.getContext("2d");
  var W = c.width, H = c.height, ground = 300, score = 0, shown = document.getElementById("score");
  var hero = { x: 400, to: 400, face: 1, step: 0 }, wisps = [], sparks = [], stars = [], frame = 0, last = 0, drawn = 0;
  for (var i = 0; i < 70; i++) stars.push([Math.random() * W, Math.random() * 200, Math.random() * 6]);
  function wisp() { return { x: 60 + Math.random() * (W - 120), y: 150 + Math.random() * 110, t: Math.random() * 6 }; }
  for (i = 0; i < 4; i++) wisps.push(wisp());
  function burst(x, y, n, hue) {
    for (var k = 0; k < n; k++) {
      var a = Math.random() * 6.28, v = 30 + Math.random() * 90;
      sparks.push({ x: x, y: y, vx: Math.cos(a) * v, vy: Math.sin(a) * v - 30, life: 1, hue: hue });
    }
  }
  function hills(color, base, amp, f, o) {
    g.fillStyle = color; g.beginPath(); g.moveTo(0, H);
    for (var x = 0; x <= W; x += 20) g.lineTo(x, base - amp * Math.abs(Math.sin(x * f + o)));
    g.lineTo(W, H); g.fill();
  }
  function citadel() {
    g.fillStyle = "#120c14";
    [[560, 150, 26, 110], [590, 120, 22, 140], [618, 160, 30, 100], [650, 135, 20, 125]].forEach(function (t) {
      g.fillRect(t[0], t[1], t[2], t[3]);
      g.beginPath(); g.moveTo(t[0] - 4, t[1]); g.lineTo(t[0] + t[2] / 2, t[1] - 28); g.lineTo(t[0] + t[2] + 4, t[1]); g.fill();
    });
    g.fillStyle = "rgba(247,200,110,.8)";
    [[597, 170], [626, 190], [566, 200], [655, 175]].forEach(function (w) { g.fillRect(w[0], w[1], 4, 7); });
  }
  function knight(t) {
    var x = hero.x, y = ground, bob = Math.sin(hero.step) * 2;
    g.save(); g.translate(x, y + bob); g.scale(hero.face, 1);
    g.fillStyle = "rgba(0,0,0,.45)"; g.beginPath(); g.ellipse(0, 2 - bob, 16, 4, 0, 0, 6.28); g.fill();
    g.fillStyle = "#3a2a48"; g.beginPath(); g.moveTo(-6, -34); g.lineTo(-16, -4 + Math.sin(t * 3) * 2); g.lineTo(4, -8); g.fill();
    g.fillStyle = "#8a6424"; g.fillRect(-7, -34, 14, 22);
    g.fillStyle = "#d6a84a"; g.fillRect(-6, -46, 12, 12); g.fillStyle = "#1c120b"; g.fillRect(0, -42, 6, 3);
    g.fillStyle = "#5e431f"; g.fillRect(-6, -12, 5, 12 + Math.sin(hero.step) * 2); g.fillRect(1, -12, 5, 12 - Math.sin(hero.step) * 2);
    g.strokeStyle = "#f7e3a1"; g.lineWidth = 2; g.shadowColor = "#e0672c"; g.shadowBlur = 10;
    g.beginPath(); g.moveTo(8, -22); g.lineTo(24, -48); g.stroke();
    g.restore();
  }
  function draw(now) {
    var dt = last ? Math.min((now - last) / 1000, 0.05) : 0, t = now / 1000;
    last = now;
    // The second callback comes once the first frame has been presented: the
    // site hears when the game was first on screen.
    if (++drawn == 2) fetch("/game/first-frame/", { method: "POST" }).catch(function () {});
    var sky = g.createLinearGradient(0, 0, 0, H);
    sky.addColorStop(0, "#0e0b16"); sky.addColorStop(0.6, "#2a1826"); sky.addColorStop(1, "#3a1e10");
    g.fillStyle = sky; g.fillRect(0, 0, W, H);
    stars.forEach(function (s) {
      g.fillStyle = "rgba(255,240,210," + (0.35 + 0.35 * Math.sin(t * 2 + s[2])) + ")"; g.fillRect(s[0], s[1], 2, 2);
    });
    g.fillStyle = "rgba(255,236,190,.9)"; g.beginPath(); g.arc(140, 70, 22, 0, 6.28); g.fill();
    hills("#1b1220", 250, 60, 0.011, 1); citadel(); hills("#140d0c", 290, 26, 0.02, t * 0.05); 
    g.fillStyle = "#0d0807"; g.fillRect(0, ground, W, H - ground);
    var gap = hero.to - hero.x;
    if (Math.abs(gap) > 1) { hero.x += Math.sign(gap) * Math.min(Math.abs(gap), 120 * dt); hero.face = gap < 0 ? -1 : 1; hero.step += dt * 12; }
    wisps.forEach(function (w, n) {
      w.t += dt; var wx = w.x + Math.sin(w.t) * 14, wy = w.y + Math.cos(w.t * 1.3) * 8;
      var glow = g.createRadialGradient(wx, wy, 0, wx, wy, 16);
      glow.addColorStop(0, "rgba(255,230,160,1)"); glow.addColorStop(0.4, "rgba(224,103,44,.7)"); glow.addColorStop(1, "rgba(224,103,44,0)");
      g.fillStyle = glow; g.beginPath(); g.arc(wx, wy, 16, 0, 6.28); g.fill();
      if (Math.abs(wx - hero.x) < 18 && wy > ground - 60) take(n, wx, wy);
    });
    knight(t);
    sparks = sparks.filter(function (p) {
      p.life -= dt * 1.4; p.x += p.vx * dt; p.y += p.vy * dt; p.vy += 80 * dt;
      g.fillStyle = "hsla(" + p.hue + ",90%,65%," + Math.max(p.life, 0) + ")"; g.fillRect(p.x, p.y, 3, 3);
      return p.life > 0;
    });
    frame = requestAnimationFrame(draw);
  }
  function take(n, x, y) {
    burst(x, y, 18, 40); wisps[n] = wisp(); score++; shown.textContent = score;
  }
  c.addEventListener("click", function (e) {
    var r = c.getBoundingClientRect(), x = (e.clientX - r.left) * W / r.width, y = (e.clientY - r.top) * H / r.height;
    for (var n = 0; n < wisps.length; n++) {
      var w = wisps[n], wx = w.x + Math.sin(w.t) * 14, wy = w.y + Math.cos(w.t * 1.3) * 8;
      if ((wx - x) * (wx - x) + (wy - y) * (wy - y) < 24 * 24) { take(n, wx, wy); return; }
    }
    hero.to = Math.max(20, Math.min(W - 20, x)); burst(x, Math.max(y, ground), 8, 200);
  });
  document.addEventListener("visibilitychange", function () {
    cancelAnimationFrame(frame); frame = 0; last = 0;
    if (!document.hidden) frame = requestAnimationFrame(draw);
  });
  frame = requestAnimationFrame(draw);
})();
</script>
)JS";

}  // namespace

// Linear search over kGameServers that needs an exact byte match and returns the first entry that
// matches. It returns nullptr for an unknown or empty name, so callers must check the result
// before building a GamePage. The pointer is into the table, not a copy.
const GameServer* FindGameServer(std::string_view name) {
  for (const auto& server : kGameServers) {
    if (server.name == name) return &server;
  }
  return nullptr;
}

// The name is percent-encoded so that names with spaces or non-ASCII letters survive as one query
// value. For example "S3" gives kPlayPath followed by "?svname=S3". The result is plain text;
// ServersPage escapes it before putting it into an href.
std::string PlayAddress(std::string_view server_name) {
  return std::string(kPlayPath) + "?svname=" + PercentEncode(server_name);
}

// The form posts to kSignInPath with the hidden filename, account, password and remember fields.
// The view's account and error are refilled so that a failed attempt shows the same form again
// with a message.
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
  // Carries the filename through the round trip, so the sign-in post receives the value this page
  // was given.
  html += qiv::HtmlEscaped(view.filename);
  html += R"(">
<label class="field"><span>账号</span><input name="account" maxlength="32" autocomplete="username" value=")";
  // After a failed attempt the account stays and the password is asked again.
  html += qiv::HtmlEscaped(view.account);
  html += R"("></label>
<label class="field"><span>密码</span><input name="password" type="password" maxlength="64" autocomplete="current-password"></label>
<div class="row"><label class="check"><input type="checkbox" name="remember" value="1" checked><i></i>记住账号</label><span class="hint">演示账号 demo / 123456</span></div>
)";
  // The alert paragraph appears only when there is an error, so the first visit shows a clean
  // form.
  if (!view.error.empty()) {
    html += R"(<p class="error" role="alert">)";
    html += qiv::HtmlEscaped(view.error);
    html += "</p>\n";
  }
  html += R"(<button class="gold-button" type="submit">登录</button>
</form>
<p class="fine">新账号与找回密码请前往官网办理</p>
</section>
</main>
)";
  // Must come after the form: the script looks up "signin" by id as soon as it runs. It also reads
  // the account value already written above, so an account kept after a failure wins over the one
  // saved in localStorage.
  html += kRememberScript;
  html += "</body></html>\n";
  return html;
}

// The account is escaped. The server list follows the order of kGameServers, and each link has
// target _top so that it replaces the whole window even when the page sits in a frame.
std::string ServersPage(std::string_view account) {
  std::string html = Head("Vaelor · 选择服务器", "portal");
  html += R"(<main class="portal-grid">
)";
  html += kLore;
  html += R"(<div class="panel welcome"><p>欢迎回来，<b>)";
  html += qiv::HtmlEscaped(account);
  html += R"(</b></p><p>王座的烽火仍在燃烧，请选择你要前往的服务器。</p>
<div class="actions"><a href=")";
  html += kNewsPath;
  html += R"(" target="_blank">查看公告</a><a href=")";
  html += kSignOutPath;
  html += R"(">切换账号</a></div></div>
</section>
<section class="panel gilded realms"><h2>选择服务器</h2><ul class="realm-list">
)";
  // One list item per table entry. An empty table leaves an empty list.
  for (const auto& server : kGameServers) {
    html += R"(<li><a class="realm" target="_top" href=")";
    // The address holds query syntax and caller-encoded text, so it is escaped for the attribute
    // like any other text.
    html += qiv::HtmlEscaped(PlayAddress(server.name));
    html += R"("><span class="dot )";
    // Used as a second class name on the dot, so table values must be valid class tokens.
    html += server.dot;
    html += R"("></span><span><span class="name">)";
    // Name, line and state are inserted unescaped. They must stay markup-free text in
    // kGameServers.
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
</body></html>
)";
  return html;
}

// Expects a server found through FindGameServer. The canvas id "field", its 800 by 360 size and
// the element id "score" are read by kFieldScript, so renaming or resizing them here changes the
// script's world.
std::string GamePage(std::string_view account, const GameServer& server) {
  std::string html = Head(std::string("Vaelor · ") + std::string(server.name), "game");
  html += R"(<header class="topbar"><span class="brand">VAELOR</span>
<span class="meta">服务器 <b id="server">)";
  html += server.name;
  html += R"(</b></span><span class="meta">账号 <b id="account">)";
  // The account comes from the session and is escaped each time it appears; the server fields come
  // from the table.
  html += qiv::HtmlEscaped(account);
  html += R"(</b></span>
<nav><a id="news" href=")";
  html += kNewsPath;
  html += R"(" target="_blank">游戏公告</a><a id="topup" class="pay" href=")";
  html += kTopUpPath;
  html += R"("><span><b>充值中心</b></span></a><a href=")";
  html += kSignOutPath;
  html += R"(">退出</a></nav></header>
<main class="stage"><section class="panel gilded arena">
<div class="field-wrap"><canvas id="field" width="800" height="360"></canvas>
<img class="crest" id="crest" src=")";
  html += kCrestPath;
  // The server is changed in the launcher, whose title strip shows it.
  html += R"(" alt="">
<p class="who">勇士 <b>)";
  html += qiv::HtmlEscaped(account);
  html += R"(</b> · )";
  html += server.name;
  html += R"(</p><p class="score">灵火 <b id="score">0</b></p>
<p class="hint">点击大地移动，点击灵火收集</p></div>
<div class="stats"><div><span>所在服务器</span><b>)";
  html += server.name;
  html += R"(</b></div><div><span>线路</span><b>)";
  html += server.line;
  html += R"(</b></div><div><span>服务器状态</span><b>)";
  html += server.state;
  html += R"(</b></div></div>
<div class="tips"><span>F5 刷新游戏</span><span>老板键一键隐藏</span><span>全屏畅玩更沉浸</span><span>换服请点登录器上方的「选服」</span></div>
</section></main>
)";
  // Appended after the canvas and score element because the script looks them up by id the moment
  // it runs. On its second frame it posts to /game/first-frame/.
  html += kFieldScript;
  html += "</body></html>\n";
  return html;
}

// Its link goes to kEntryPath with from=game, so the entry page can tell where the player came
// from.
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

// Fixed text only, with no request data, so one call is like any other.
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

// An empty account is treated as signed out and gets the prompt to sign in first. Any other
// account is escaped and told that the demo offers no top-up. Both link back to kServersPath.
std::string TopUpPage(std::string_view account) {
  std::string html = Head("Vaelor · 充值中心", "game");
  html += R"(<main class="notice-page"><section class="panel gilded notice">
<div class="code">充值中心</div>
<p>)";
  // Branching on emptiness alone: an account that is only spaces still counts as signed in here.
  if (account.empty()) {
    html += "请先登录后再进行充值。";
  } else {
    html += "账号 " + qiv::HtmlEscaped(account) + "：演示站点不提供充值服务。";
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

// Five statuses have their own text. Any other status falls back by class, so 503 gets the server
// message and 403 the generic one.
std::string ErrorPage(int status) {
  std::string_view text;
  switch (status) {
    case 400:
      text = "请求的格式有误。";
      break;
    case 404:
      text = "你要找的页面不存在。";
      break;
    case 405:
      text = "此地址不接受这种请求方式。";
      break;
    case 413:
      text = "提交的内容过大。";
      break;
    case 415:
      text = "提交的内容格式不受支持。";
      break;
    default:
      text = status >= 500 ? "服务器暂时无法处理请求。" : "请求无法完成。";
      break;
  }
  // The number is shown both in the title and as the large code, for example "Vaelor · 404" above
  // "404".
  std::string html = Head("Vaelor · " + std::to_string(status), "game");
  html += R"(<main class="notice-page"><section class="panel gilded notice">
<div class="code">)";
  html += std::to_string(status);
  html += "</div>\n<p>";
  html += text;
  html += R"(</p>
<a class="gold-button" href=")";
  html += kEntryPath;
  // Every error page links back to the entry with from=error, whatever the status.
  html += R"(?from=error">返回首页</a>
</section></main>
</body></html>
)";
  return html;
}

}  // namespace demo_site
