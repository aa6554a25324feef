/*
 * Checks the login's pure rules, each against fixed expected values: the sign-in page address,
 * which addresses end sign-in, how saved settings text is decoded, how on/off switches are
 * normalised, how the saved account is read from the settings file, and what each form key press
 * does. Most tests are table driven, printing the failing input beside each mismatch. The
 * saved-account test writes the settings file in the test's home, so it expects that file to be
 * absent when it starts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/settings.h"
#include "login/login_rules.h"
#include "support/places.h"

namespace {

using qiv::FormKey;

TEST(LoginRulesTest, PageAddressAppendsTheExecutableName) {
  // The "&filename=" suffix is added even when the address already has a query, and the name is
  // appended as it is.
  EXPECT_EQ(qiv::LoginPageAddress("http://127.0.0.1:18631/client/index/jorv/?from=launcher", "qiv_jorv"),
            "http://127.0.0.1:18631/client/index/jorv/?from=launcher&filename=qiv_jorv");
  // Spaces and non-ASCII text in the name are not escaped.
  EXPECT_EQ(qiv::LoginPageAddress("https://h/?a=1", "名 字"), "https://h/?a=1&filename=名 字");
  // Empty inputs still get the suffix: nothing checks for a "?" or a base address.
  EXPECT_EQ(qiv::LoginPageAddress("", ""), "&filename=");
}

TEST(LoginRulesTest, OnlyTheExactSignalIsAPlayAddress) {
  const struct {
    const char* url;
    bool play;
  } cases[] = {
      {"http://h/game/play_gamecode/jorv/?svname=S1", true},
      {"http://h/enter?next=play_gamecode", true},
      {"https://h/game/play_gamecode/jorv/?svname=S1", true},
      {"play_gamecode", false},  // only a web address can be the game page
      {"data:text/html,<h1>planted</h1>?play_gamecode=1&svname=S1", false},
      {"javascript:location='http://h/play_gamecode'", false},
      {"file:///tmp/play_gamecode.html", false},
      {"about:blank#play_gamecode", false},
      {"httpx://h/play_gamecode", false},
      {"HTTP://h/play_gamecode", false},
      {" http://h/play_gamecode", false},
      {"http://h/game/PLAY_GAMECODE/jorv/", false},
      {"http://h/game/Play_GameCode/", false},
      {"http://h/game/play-gamecode/", false},
      {"http://h/client/servers/jorv/", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(qiv::IsPlayAddress(c.url), c.play) << c.url;
  // HasPlaySignal looks only at the text, so a data: address passes here although IsPlayAddress
  // rejects it; the case still has to match.
  EXPECT_TRUE(qiv::HasPlaySignal("data:,play_gamecode"));
  EXPECT_FALSE(qiv::HasPlaySignal("http://h/PLAY_GAMECODE"));
}

// Each four alphabet characters give three bytes, and bytes that are not valid UTF-8 come back as
// U+FFFD. For example "+/+/" gives three such bytes and so three replacement characters. "=" is
// skipped wherever it stands.
TEST(LoginRulesTest, SavedTextDecoding) {
  const struct {
    std::string stored;
    std::string text;
  } cases[] = {
      {"ZGVtbw==", "demo"},
      {"ZGVtbw", "demo"},          // padding is optional: "=" is skipped anyway
      {"ZG Vt\nbw==", "demo"},     // characters outside the alphabet are skipped
      {"546p5a625LiA", "玩家一"},  // UTF-8 text
      {"=Z=G=V=t=b=w=", "demo"},
      {"Zg", "f"},  // two characters give one byte
      {"Z", ""},    // one character gives none
      {"!!!", ""},
      {"/w==", "\xEF\xBF\xBD"},  // a byte that is not UTF-8
      {"+/+/", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(qiv::DecodeSavedText(c.stored), c.text) << c.stored;

  // A long value stops at 1023 bytes.
  std::string long_value;
  // 400 groups of four characters give 1200 bytes, more than the limit.
  for (int i = 0; i < 400; ++i) long_value += "YWJj";  // "abc" each
  const std::string decoded = qiv::DecodeSavedText(long_value);
  EXPECT_EQ(decoded.size(), qiv::kMaxSavedTextBytes);
  // The cut keeps the head of the text and drops the tail.
  EXPECT_EQ(decoded.substr(0, 6), "abcabc");
}

// Only the exact text "0" stays off. Everything else, including the empty string, "00" and "no",
// reads as "1".
TEST(LoginRulesTest, SwitchesAreZeroOrOne) {
  EXPECT_EQ(qiv::NormaliseSwitch("0"), "0");
  EXPECT_EQ(qiv::NormaliseSwitch("1"), "1");
  EXPECT_EQ(qiv::NormaliseSwitch(""), "1");
  EXPECT_EQ(qiv::NormaliseSwitch("00"), "1");
  EXPECT_EQ(qiv::NormaliseSwitch("no"), "1");
}

// With no file, an absent autologin reads as "0" even though NormaliseSwitch("") gives "1".
TEST(LoginRulesTest, SavedAccountFromTheSettingsFile) {
  // No settings file: the defaults.
  const qiv::Settings settings(qiv::test::HomePlaces().settings_file);
  qiv::SavedAccount none = qiv::ReadSavedAccount(settings);
  EXPECT_EQ(none.code, "");
  EXPECT_EQ(none.pwd, "");
  EXPECT_EQ(none.rem, "1");
  EXPECT_EQ(none.autologin, "0");

  std::filesystem::create_directories(qiv::test::HomePlaces().res);
  ASSERT_TRUE(settings.Write("Info", "code", "546p5a625LiA"));
  ASSERT_TRUE(settings.Write("Info", "pwd", "ODg4ODg4"));
  ASSERT_TRUE(settings.Write("Info", "rem", "0"));
  // autologin lives in the "Setting" section, the other three values in "Info". The "yes" written
  // here reads back as "1".
  ASSERT_TRUE(settings.Write("Setting", "autologin", "yes"));
  qiv::SavedAccount saved = qiv::ReadSavedAccount(settings);
  // code and pwd are stored encoded and come back decoded, as DecodeSavedText does.
  EXPECT_EQ(saved.code, "玩家一");
  EXPECT_EQ(saved.pwd, "888888");
  EXPECT_EQ(saved.rem, "0");
  EXPECT_EQ(saved.autologin, "1");
}

// Return and keypad Enter move focus. Tab, Shift+Tab, Ctrl+Tab and Ctrl with a, c, v or x in
// either case go to the page. Space and Escape are swallowed with or without Ctrl. F5 reloads with
// or without Ctrl. Other keys, such as Ctrl+Z, a plain letter or F6, keep the default handling.
TEST(LoginRulesTest, KeyRules) {
  constexpr bool kCtrl = true;
  const struct {
    std::uint32_t keyval;
    bool control;
    FormKey action;
  } cases[] = {
      {0xff0d, false, FormKey::kToFocus},  // Return
      {0xff8d, false, FormKey::kToFocus},  // keypad Enter
      {0xff09, false, FormKey::kToPage},   // Tab
      {0xfe20, false, FormKey::kToPage},   // Shift+Tab
      {0xff09, kCtrl, FormKey::kToPage},      {'a', kCtrl, FormKey::kToPage},     {'A', kCtrl, FormKey::kToPage},
      {'c', kCtrl, FormKey::kToPage},         {'v', kCtrl, FormKey::kToPage},     {'x', kCtrl, FormKey::kToPage},
      {'X', kCtrl, FormKey::kToPage},         {'a', false, FormKey::kDefault},    {'v', false, FormKey::kDefault},
      {'z', kCtrl, FormKey::kDefault},        {' ', false, FormKey::kSwallow},    {' ', kCtrl, FormKey::kSwallow},
      {0xff1b, false, FormKey::kSwallow},                                          // Escape
      {0xffc2, false, FormKey::kReload},                                           // F5
      {0xffc2, kCtrl, FormKey::kReload},      {0xffc3, false, FormKey::kDefault},  // F6
      {0xff0d + 1, false, FormKey::kDefault}, {'1', false, FormKey::kDefault},
  };
  for (const auto& c : cases) {
    // std::hex prints the failing key value in hexadecimal, as the table writes it.
    EXPECT_EQ(qiv::ClassifyFormKey(c.keyval, c.control), c.action) << std::hex << c.keyval << " ctrl " << c.control;
  }
}

}  // namespace
