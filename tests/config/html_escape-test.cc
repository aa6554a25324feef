#include "config/html_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace qiv {
namespace {

TEST(HtmlEscapedTest, OnlyTheFiveMarkupCharactersChange) {
  const struct {
    std::string text, escaped;
  } cases[] = {
      {"", ""},
      {"plain text 123", "plain text 123"},
      {"&<>\"'", "&amp;&lt;&gt;&quot;&#39;"},
      {"\"><script>x</script>", "&quot;&gt;&lt;script&gt;x&lt;/script&gt;"},
      // An escape already there is escaped again: the text is shown as given.
      {"&amp;", "&amp;amp;"},
      {"账号 \u2026 \t\n", "账号 \u2026 \t\n"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlEscaped(c.text), c.escaped) << c.text;
}

}  // namespace
}  // namespace qiv
