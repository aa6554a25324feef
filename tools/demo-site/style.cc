/*
 * Holds the one stylesheet and the crest image that the Style and Crest routes serve. The :root
 * block names the palette that later rules reach through var(). The portal body class fixes every
 * portal page to 888 by 534 pixels with no scrolling, while the game body class lets that page
 * scroll at any window size. Dots and tags take the jade, ember or gold classes, the same names
 * that kGameServers uses for its state lights. Raw string delimiters let the quotes inside both
 * texts stand unescaped.
 */
#include "pages.h"

namespace demo_site {

// One sheet for every page. Pages are built to be seen at the sign-in form's
// size (888x534) and, for the game page, at any window size.
extern const char kStyleSheet[] = R"CSS(
:root {
  --ink: #0b0908;
  --night: #141019;
  --bronze-hi: #7a5330;
  --bronze: #4a3220;
  --bronze-lo: #24170e;
  --gold-hi: #f7e3a1;
  --gold: #d6a84a;
  --gold-lo: #8a6424;
  --parchment: #eadcbc;
  --muted: #a8977a;
  --ember: #e0672c;
  --jade: #6fcf97;
}
* { box-sizing: border-box; }
html, body { margin: 0; height: 100%; }
body {
  font: 14px/1.5 "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Microsoft YaHei", sans-serif;
  color: var(--parchment);
  background: var(--ink);
  -webkit-font-smoothing: antialiased;
}
a { color: var(--gold); text-decoration: none; }
a:hover { color: var(--gold-hi); }

/* The night sky with its ember glow and a distant citadel. */
.scene {
  position: fixed; inset: 0; overflow: hidden; z-index: -1;
  background:
    radial-gradient(ellipse 60% 50% at 28% 78%, rgba(224,103,44,.32), transparent 70%),
    radial-gradient(ellipse 45% 35% at 80% 12%, rgba(120,90,200,.18), transparent 70%),
    radial-gradient(circle at 72% 18%, rgba(255,240,200,.9) 0 14px, rgba(255,230,170,.25) 15px, transparent 60px),
    linear-gradient(180deg, #0e0b16 0%, #1a1220 45%, #22140e 100%);
}
.scene::before {
  content: ""; position: absolute; inset: 0;
  background-image:
    radial-gradient(1px 1px at 12% 14%, #fff8 50%, transparent 51%),
    radial-gradient(1px 1px at 33% 8%, #fff6 50%, transparent 51%),
    radial-gradient(1.5px 1.5px at 48% 22%, #ffe9b0aa 50%, transparent 51%),
    radial-gradient(1px 1px at 61% 6%, #fff7 50%, transparent 51%),
    radial-gradient(1px 1px at 88% 30%, #fff5 50%, transparent 51%),
    radial-gradient(1.5px 1.5px at 93% 9%, #fff8 50%, transparent 51%),
    radial-gradient(1px 1px at 6% 34%, #fff5 50%, transparent 51%),
    radial-gradient(1px 1px at 24% 27%, #fff4 50%, transparent 51%);
}
.citadel {
  position: absolute; left: 0; right: 0; bottom: 0; height: 46%;
  background: linear-gradient(180deg, #120c10, #07050a);
  clip-path: polygon(0 72%, 6% 66%, 10% 70%, 14% 52%, 15% 52%, 15.5% 44%, 16% 52%, 17% 52%,
    19% 64%, 24% 58%, 27% 62%, 30% 40%, 31% 40%, 31.6% 26%, 32.2% 40%, 33.2% 40%, 34% 30%,
    34.6% 18%, 35.2% 30%, 36% 40%, 37% 40%, 38% 56%, 42% 50%, 46% 60%, 52% 54%, 58% 66%,
    64% 58%, 70% 68%, 78% 60%, 86% 70%, 93% 62%, 100% 68%, 100% 100%, 0 100%);
  opacity: .95;
}
.citadel::after {
  content: ""; position: absolute; left: 33.9%; top: 44%; width: 6px; height: 8px;
  background: #ffb347; box-shadow: 0 0 12px 4px rgba(255,160,60,.55);
}
.mist {
  position: absolute; left: -10%; right: -10%; bottom: -6%; height: 30%;
  background: radial-gradient(ellipse at 50% 100%, rgba(200,150,110,.16), transparent 65%);
}

/* Panels: dark bronze plates inside a thin gilded frame. */
.panel {
  position: relative;
  background:
    linear-gradient(180deg, rgba(255,220,160,.06), transparent 30%),
    linear-gradient(160deg, var(--bronze) 0%, var(--bronze-lo) 70%, #1a100a 100%);
  border: 1px solid var(--gold-lo);
  border-radius: 4px;
  box-shadow:
    0 0 0 1px #000,
    0 0 0 3px #5e431f,
    0 0 0 4px #2a1c0c,
    inset 0 1px 0 rgba(255,225,160,.28),
    inset 0 0 24px rgba(0,0,0,.55),
    0 12px 30px rgba(0,0,0,.65);
}
.gilded::before, .gilded::after {
  content: ""; position: absolute; width: 12px; height: 12px;
  background: linear-gradient(135deg, var(--gold-hi), var(--gold) 45%, var(--gold-lo));
  transform: rotate(45deg);
  box-shadow: 0 0 0 1px #1a1006, 0 0 8px rgba(247,227,161,.45);
}
.gilded::before { top: -7px; left: calc(50% - 6px); }
.gilded::after { bottom: -7px; left: calc(50% - 6px); }
.panel h2 {
  margin: 0 0 14px; font-size: 17px; font-weight: normal; letter-spacing: 6px; text-align: center;
  color: var(--gold-hi); text-shadow: 0 1px 0 #000, 0 0 10px rgba(214,168,74,.45);
}
.panel h2::before, .panel h2::after {
  content: ""; display: inline-block; vertical-align: middle; width: 46px; height: 1px; margin: 0 10px;
  background: linear-gradient(90deg, transparent, var(--gold));
}
.panel h2::after { background: linear-gradient(270deg, transparent, var(--gold)); }

.title {
  margin: 0; font: bold 64px/1 "DejaVu Serif", Georgia, serif; letter-spacing: 10px;
  background: linear-gradient(180deg, #fff6d6 0%, var(--gold-hi) 30%, var(--gold) 60%, var(--gold-lo) 100%);
  -webkit-background-clip: text; background-clip: text; color: transparent;
  filter: drop-shadow(0 3px 2px rgba(0,0,0,.85)) drop-shadow(0 0 14px rgba(214,168,74,.35));
}
.motto { margin: 8px 0 0 4px; color: var(--muted); letter-spacing: 8px; font-size: 14px; }

/* The portal pages fill the sign-in form exactly: 888 by 534. */
body.portal { width: 888px; height: 534px; overflow: hidden; }
.portal-grid {
  display: grid; grid-template-columns: 1fr 340px; gap: 34px;
  height: 100%; padding: 40px 40px 0 48px;
}
.lore { padding-top: 6px; }
.notices { margin-top: 34px; padding: 16px 18px 12px; max-width: 410px; }
.notices h2 { text-align: left; font-size: 15px; letter-spacing: 4px; margin-bottom: 8px; }
.notices h2::before, .notices h2::after { display: none; }
.notices ul { list-style: none; margin: 0; padding: 0; }
.notices li {
  display: flex; align-items: center; gap: 8px; padding: 6px 0; font-size: 13px;
  border-top: 1px dashed rgba(214,168,74,.18);
}
.notices li:first-child { border-top: 0; }
.notices time { margin-left: auto; color: var(--muted); font-size: 12px; }
.tag {
  flex: none; padding: 0 6px; font-size: 11px; line-height: 18px; border-radius: 2px;
  color: #1b1208; background: linear-gradient(180deg, var(--gold-hi), var(--gold));
}
.tag.ember { color: #fff3e8; background: linear-gradient(180deg, #f08a4b, #b9441a); }
.tag.jade { color: #082014; background: linear-gradient(180deg, #a6efc4, #47a872); }

.signin, .realms { align-self: start; margin-top: 16px; padding: 26px 30px 22px; }
.field { display: block; margin-bottom: 14px; }
.field span { display: block; margin-bottom: 5px; font-size: 13px; color: var(--muted); letter-spacing: 2px; }
.field input {
  width: 100%; height: 38px; padding: 0 12px; font: inherit; font-size: 15px; color: var(--parchment);
  background: linear-gradient(180deg, #0d0906, #1c130c);
  border: 1px solid #6b4c22; border-radius: 3px; outline: none;
  box-shadow: inset 0 2px 6px rgba(0,0,0,.7);
  transition: border-color .15s, box-shadow .15s;
}
.field input:focus { border-color: var(--gold); box-shadow: inset 0 2px 6px rgba(0,0,0,.7), 0 0 0 2px rgba(214,168,74,.25); }
.row { display: flex; align-items: center; justify-content: space-between; margin: 2px 0 14px; font-size: 13px; }
.check { display: inline-flex; align-items: center; gap: 7px; cursor: pointer; user-select: none; }
.check input { position: absolute; opacity: 0; pointer-events: none; }
.check i {
  width: 15px; height: 15px; border: 1px solid var(--gold-lo); border-radius: 2px;
  background: #120c07; box-shadow: inset 0 1px 3px #000; position: relative;
}
.check input:checked + i::after {
  content: ""; position: absolute; left: 4px; top: 1px; width: 4px; height: 8px;
  border: solid var(--gold-hi); border-width: 0 2px 2px 0; transform: rotate(45deg);
}
.check input:focus-visible + i { outline: 1px solid var(--gold); }
.hint { color: var(--muted); font-size: 12px; }
.error {
  margin: -4px 0 12px; padding: 6px 10px; font-size: 13px; color: #ffd2c2;
  background: rgba(160,40,20,.28); border: 1px solid rgba(224,103,44,.55); border-radius: 3px;
}
.gold-button {
  display: block; width: 100%; height: 44px; cursor: pointer;
  font: inherit; font-size: 18px; letter-spacing: 10px; color: #2a1806;
  text-shadow: 0 1px 0 rgba(255,240,200,.6);
  background: linear-gradient(180deg, #fff0b8 0%, #e8c068 38%, #c08e34 62%, #8a6424 100%);
  border: 1px solid #3a2608; border-radius: 3px;
  box-shadow: inset 0 1px 0 rgba(255,255,255,.7), inset 0 -2px 4px rgba(80,40,0,.5), 0 0 0 2px #5e431f, 0 4px 12px rgba(0,0,0,.6);
}
.gold-button:hover { filter: brightness(1.08); box-shadow: inset 0 1px 0 rgba(255,255,255,.7), inset 0 -2px 4px rgba(80,40,0,.5), 0 0 0 2px #8a6424, 0 0 18px rgba(247,227,161,.35); }
.gold-button:active { transform: translateY(1px); filter: brightness(.95); }
.fine { margin-top: 14px; text-align: center; font-size: 12px; color: var(--muted); }
.fine a { margin: 0 6px; }

.welcome { margin-top: 34px; padding: 16px 18px; max-width: 410px; font-size: 14px; }
.welcome b { color: var(--gold-hi); font-weight: normal; font-size: 16px; }
.welcome p { margin: 0 0 8px; }
.welcome .actions { display: flex; gap: 18px; font-size: 13px; }

.realm-list { list-style: none; margin: 0; padding: 0; }
.realm {
  display: flex; align-items: center; gap: 10px; margin-bottom: 12px; padding: 0 14px; height: 54px;
  color: var(--parchment);
  background: linear-gradient(180deg, #2b1d12, #160e08);
  border: 1px solid #5e431f; border-radius: 3px;
  box-shadow: inset 0 1px 0 rgba(255,225,160,.12), 0 2px 6px rgba(0,0,0,.5);
  transition: border-color .15s, box-shadow .15s, transform .15s;
}
.realm:hover { color: var(--gold-hi); border-color: var(--gold); transform: translateX(2px);
  box-shadow: inset 0 1px 0 rgba(255,225,160,.2), 0 0 14px rgba(214,168,74,.3); }
.realm .dot { width: 9px; height: 9px; border-radius: 50%; flex: none; }
.dot.jade { background: var(--jade); box-shadow: 0 0 8px var(--jade); }
.dot.ember { background: var(--ember); box-shadow: 0 0 8px var(--ember); }
.dot.gold { background: var(--gold); box-shadow: 0 0 8px var(--gold); }
.realm .name { font-size: 17px; letter-spacing: 2px; }
.realm .line { color: var(--muted); font-size: 12px; }
.realm .enter {
  margin-left: auto; padding: 3px 12px; font-size: 13px; letter-spacing: 2px; color: #2a1806;
  background: linear-gradient(180deg, #f7e3a1, #c08e34); border-radius: 2px;
  box-shadow: inset 0 1px 0 rgba(255,255,255,.6), 0 0 0 1px #3a2608;
}
.realms .fine { margin-top: 4px; }

/* The game page, at any window size. */
body.game { min-height: 100%; overflow: auto; }
.topbar {
  display: flex; align-items: center; gap: 22px; height: 54px; padding: 0 24px;
  background: linear-gradient(180deg, #3a2818, #1c120a);
  border-bottom: 1px solid var(--gold-lo);
  box-shadow: 0 1px 0 #000, 0 4px 16px rgba(0,0,0,.6);
}
.topbar .brand { font: bold 26px/1 "DejaVu Serif", Georgia, serif; letter-spacing: 4px;
  background: linear-gradient(180deg, var(--gold-hi), var(--gold) 55%, var(--gold-lo));
  -webkit-background-clip: text; background-clip: text; color: transparent; }
.topbar .meta { color: var(--muted); font-size: 13px; }
.topbar .meta b { color: var(--parchment); font-weight: normal; }
.topbar nav { margin-left: auto; display: flex; gap: 10px; }
.topbar nav a {
  padding: 5px 14px; font-size: 13px; letter-spacing: 2px; border: 1px solid #5e431f; border-radius: 3px;
  background: linear-gradient(180deg, #2b1d12, #160e08); color: var(--parchment);
}
.topbar nav a:hover { border-color: var(--gold); color: var(--gold-hi); }
.topbar nav a.pay span { display: inline-flex; align-items: center; gap: 6px; }
.topbar nav a.pay span::before { content: ""; width: 8px; height: 8px; transform: rotate(45deg);
  background: linear-gradient(135deg, #ffe6a0, #d6a84a); box-shadow: 0 0 6px rgba(247,227,161,.7); }
.topbar nav a.pay b { font-weight: normal; color: var(--gold-hi); }

.stage { display: grid; place-items: center; min-height: calc(100vh - 54px); padding: 28px; }
.arena { width: min(860px, 100%); padding: 22px 22px 24px; text-align: center; }
.field-wrap { position: relative; border: 1px solid var(--gold-lo); border-radius: 3px; overflow: hidden;
  box-shadow: 0 0 0 1px #000, 0 0 24px rgba(224,103,44,.18); }
#field { display: block; width: 100%; height: auto; cursor: crosshair; }
.field-wrap .crest { position: absolute; left: 14px; top: 12px; width: 40px; height: 48px;
  filter: drop-shadow(0 0 6px rgba(214,168,74,.5)); }
.field-wrap p { position: absolute; margin: 0; pointer-events: none; text-shadow: 0 1px 2px #000; }
.field-wrap .who { left: 62px; top: 16px; font-size: 15px; color: var(--parchment); letter-spacing: 1px; }
.field-wrap .who b { color: var(--gold-hi); font-weight: normal; }
.field-wrap .score { right: 16px; top: 14px; font-size: 13px; color: var(--muted); letter-spacing: 2px; }
.field-wrap .score b { font: bold 20px/1 "DejaVu Serif", Georgia, serif; color: var(--gold-hi); margin-left: 4px; }
.field-wrap .hint { left: 0; right: 0; bottom: 10px; font-size: 12px; color: rgba(234,220,188,.55); letter-spacing: 2px; }
.stats { display: flex; justify-content: center; gap: 14px; margin: 18px auto 0; }
.stats div { min-width: 150px; padding: 8px 16px; text-align: center;
  background: linear-gradient(180deg, #2b1d12, #150d07); border: 1px solid #5e431f; border-radius: 3px;
  box-shadow: inset 0 1px 0 rgba(255,225,160,.12); }
.stats span { display: block; font-size: 12px; color: var(--muted); letter-spacing: 2px; }
.stats b { font-weight: normal; font-size: 15px; color: var(--gold-hi); }
.tips { display: flex; justify-content: center; gap: 14px; margin-top: 18px; flex-wrap: wrap; }
.tips span { padding: 4px 12px; font-size: 12px; color: var(--muted); border: 1px dashed rgba(214,168,74,.3); border-radius: 12px; }

/* Small notice pages: not signed in, errors, news, top-up. */
.notice-page { display: grid; place-items: center; min-height: 100vh; padding: 24px; }
body.portal .notice-page { min-height: 534px; }
.notice { width: min(460px, 100%); padding: 30px 34px 26px; text-align: center; }
.notice .code { font: bold 44px/1 "DejaVu Serif", Georgia, serif; color: var(--gold); letter-spacing: 4px;
  text-shadow: 0 2px 0 #000, 0 0 16px rgba(214,168,74,.35); margin-bottom: 6px; }
.notice p { margin: 8px 0 18px; color: var(--muted); }
.notice .gold-button { display: inline-block; width: auto; height: auto; padding: 9px 28px; font-size: 15px; letter-spacing: 4px; }
.news { width: min(640px, 100%); padding: 28px 32px; }
.news article { padding: 12px 0; border-top: 1px dashed rgba(214,168,74,.2); }
.news article:first-of-type { border-top: 0; }
.news h3 { margin: 0 0 4px; font-size: 15px; font-weight: normal; color: var(--gold-hi); }
.news h3 time { float: right; color: var(--muted); font-size: 12px; }
.news p { margin: 0; color: var(--muted); font-size: 13px; }
)CSS";

// The crest is drawn on a 64 by 76 viewBox matching its width and height. A shield outline and an
// inner lozenge both paint with the gradient whose id is "g", referenced as url(#g), and a small
// ember circle sits at the lozenge's centre. Renaming that id means changing both references.
const char kCrestImage[] = R"SVG(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="76" viewBox="0 0 64 76">
<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#f7e3a1"/><stop offset=".55" stop-color="#d6a84a"/><stop offset="1" stop-color="#8a5a1c"/>
</linearGradient></defs>
<path d="M32 2 L60 12 L58 40 C56 56 44 68 32 74 C20 68 8 56 6 40 L4 12 Z" fill="#1c120b" stroke="url(#g)" stroke-width="3"/>
<path d="M32 16 L42 30 L32 58 L22 30 Z" fill="url(#g)"/>
<circle cx="32" cy="30" r="4" fill="#e0672c"/>
</svg>
)SVG";

}  // namespace demo_site
