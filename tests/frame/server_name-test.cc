#include "frame/server_name.h"

#include <gtest/gtest.h>

namespace qiv {
namespace {

TEST(ServerNameTest, ExtractsFromTheGameAddress) {
  struct Case {
    const char* url;
    const char* name;
  } cases[] = {
      {"http://h/play_gamecode?svname=S1%E5%8F%8C/x", "S1\u53CC"},
      {"http://h/play_gamecode?svname=S1%e5%8f%8c", "S1\u53CC"},
      {"http://h/play?svname=S1\u53CC/x", "S1\u53CC"},
      {"http://h/play?id=3&svname=  S 2 /rest/more", "  S 2 "},
      {"http://h/play?svname", ""},
      {"http://h/play?svname=", ""},
      {"http://h/play?svname=/x", ""},
      {"http://h/play?SVNAME=S1", ""},
      {"http://h/play?x=1", ""},
      {"", ""},
      {"svname:abc", "abc"},
      // The separator is one character, even when it is not ASCII.
      {"svname\u00E9abc/", "abc"},
      {"svname%C3%A9abc/", "abc"},
      // The first occurrence counts, even inside the path.
      {"http://h/svname/a?svname=S9", "a?svname=S9"},
      // An escape that is not one stays as it is.
      {"svname=S%2", "S%2"},
      {"svname=S%G1%41", "S%G1A"},
      {"svname=%", "%"},
      // %2F decodes to a "/" and so ends the name.
      {"svname=S1%2Fx", "S1"},
      // Bytes that are not UTF-8 read as U+FFFD.
      {"svname=S%FF1", "S\uFFFD1"},
      {"svname=%E5%8F", "\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractServerName(c.url), c.name) << c.url;
  }
}

TEST(ServerNameTest, PercentDecodingIsByteWise) {
  EXPECT_EQ(PercentDecode("%41%4a%4A%00z"), std::string("AJJ\0z", 5));
  EXPECT_EQ(PercentDecode("100%"), "100%");
  EXPECT_EQ(PercentDecode("%%41"), "%A");
  EXPECT_EQ(PercentDecode("%4"), "%4");
  EXPECT_EQ(PercentDecode("+%20+"), "+ +");
}

}  // namespace
}  // namespace qiv
