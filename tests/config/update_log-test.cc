/*
 * Checks the update log. Each line holds the local time with space-padded fields, a tab-separated
 * "UpdateModule" tag and the message, ends in CR LF, and is stored as UTF-16LE with no byte-order
 * mark. UpdateLog::Write appends one line and returns 0, or returns -1 and leaves every file
 * unchanged when the res folder is missing, another descriptor holds an exclusive flock on the
 * log, or the log's name is a second link to another file. Trim deletes the log only once it is
 * larger than kUpdateLogLimit.
 */
#include "config/update_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/utf8.h"
#include "support/files.h"
#include "support/places.h"

namespace qiv {
namespace {

namespace fs = std::filesystem;

// Fills a std::tm the way the C library counts: the year from 1900 and the month from 0, so
// Time(2026, 3, 7, ...) gives tm_year 126 and tm_mon 2; other fields stay zero.
std::tm Time(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(UpdateLogLineTest, PadsWithSpacesAndEndsInCrLf) {
  struct Case {
    std::tm time;
    std::string message, text;
  } cases[] = {
      {Time(2026, 3, 7, 0, 5, 9), "Finish Update.", "2026- 3- 7  0: 5: 9 : \tUpdateModule\tFinish Update.\r\n"},
      {Time(2026, 12, 31, 23, 59, 58),
       "=====================", "2026-12-31 23:59:58 : \tUpdateModule\t=====================\r\n"},
      {Time(2027, 1, 2, 3, 4, 5), "line one\r\nline two\tend",
       "2027- 1- 2  3: 4: 5 : \tUpdateModule\tline one\r\nline two\tend\r\n"},
      {Time(2026, 6, 6, 6, 6, 6), "更新", "2026- 6- 6  6: 6: 6 : \tUpdateModule\t更新\r\n"},
  };
  // Month, day and time fields are two wide and padded with spaces, not zeros, so 7 March 2026
  // 00:05:09 prints as "2026- 3- 7  0: 5: 9". Tabs and line breaks inside a message pass through
  // unchanged.
  for (const auto& c : cases) EXPECT_EQ(FormatUpdateLogLine(&c.time, c.message), Utf8ToUtf16Le(c.text));
  // With no time at all, a line is still written: the date fields print 0 and the time fields -1.
  EXPECT_EQ(FormatUpdateLogLine(nullptr, "x"), Utf8ToUtf16Le(" 0- 0- 0 -1:-1:-1 : \tUpdateModule\tx\r\n"));

  const std::string bytes = FormatUpdateLogLine(&cases[0].time, "A");
  // Each character is two bytes, low byte first, and the first is the year's digit, so no mark
  // comes before it.
  EXPECT_EQ(bytes.substr(0, 4), std::string("2\0000\0", 4));  // no byte-order mark
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4));
  EXPECT_EQ(Utf8ToUtf16Le("更"), "\xf4\x66");
  // A four-byte UTF-8 sequence becomes two 16-bit units, four bytes in all.
  EXPECT_EQ(Utf8ToUtf16Le("\xf0\x9f\x98\x80"), std::string("\x3d\xd8\x00\xde", 4));
  // A byte that isn't valid UTF-8 still yields one 16-bit unit rather than being dropped.
  EXPECT_EQ(Utf8ToUtf16Le("\xff"), "\xfd\xff");
}

class UpdateLogTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("QIV_TEST_ROOT"), nullptr) << "run through tests/support/run-isolated.sh";
    fs::remove_all(places_.data);
    // Write needs the res folder to exist, so every test but the one that removes it starts with
    // one.
    fs::create_directories(places_.res);
  }
  int WriteUpdateLog(std::string_view message) const { return log_.Write(message); }
  void TrimUpdateLog() const { log_.Trim(); }
  const std::string& UpdateLogPath() const { return places_.update_log; }

  const Places places_ = test::HomePlaces();
  const UpdateLog log_{places_.update_log};
};

TEST_F(UpdateLogTest, AppendsLinesToOneFile) {
  EXPECT_EQ(WriteUpdateLog("first"), 0);
  EXPECT_EQ(WriteUpdateLog("second"), 0);
  const std::string log = test::ReadFileBytes(UpdateLogPath());
  const std::string first = Utf8ToUtf16Le("\tUpdateModule\tfirst\r\n");
  const std::string second = Utf8ToUtf16Le("\tUpdateModule\tsecond\r\n");
  ASSERT_NE(log.find(first), std::string::npos);
  EXPECT_GT(log.find(second), log.find(first));
  EXPECT_EQ(log[0], '2');  // the year's first digit, no byte-order mark
  // An odd size would mean a half-written 16-bit unit.
  EXPECT_EQ(log.size() % 2, 0u);
}

TEST_F(UpdateLogTest, NoResFolderWritesNothing) {
  fs::remove_all(places_.res);
  EXPECT_EQ(WriteUpdateLog("lost"), -1);
  // Write doesn't create the missing folder.
  EXPECT_FALSE(fs::exists(places_.res));
}

TEST_F(UpdateLogTest, AnotherWriterHoldingTheFileLosesTheLine) {
  ASSERT_EQ(WriteUpdateLog("kept"), 0);
  const std::string before = test::ReadFileBytes(UpdateLogPath());
  // This is a separate open file description, so its flock conflicts with the one Write tries to
  // take; Write gives up at once rather than waiting.
  const int holder = open(UpdateLogPath().c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  EXPECT_EQ(WriteUpdateLog("lost"), -1);
  EXPECT_EQ(test::ReadFileBytes(UpdateLogPath()), before);
  // Closing the descriptor drops its lock, so the next write succeeds.
  close(holder);
  EXPECT_EQ(WriteUpdateLog("after"), 0);
}

// A second name for another file, planted at the log's name, is not
// appended to: that file keeps its content.
TEST_F(UpdateLogTest, NeverAppendsToAFileWithAnotherName) {
  const std::string other = places_.data + "other-name.txt";
  test::WriteFileBytes(other, "keep me");
  // After link, the log's name and other-name.txt are one file with two names.
  ASSERT_EQ(link(other.c_str(), UpdateLogPath().c_str()), 0);
  EXPECT_EQ(WriteUpdateLog("line"), -1);
  EXPECT_EQ(test::ReadFileBytes(other), "keep me");
}

TEST_F(UpdateLogTest, SizeCheckDeletesOnlyPastTheLimit) {
  // Exactly at the limit the log stays; one byte over, Trim deletes it.
  for (const std::uint64_t size : {kUpdateLogLimit, kUpdateLogLimit + 1}) {
    { std::ofstream(UpdateLogPath(), std::ios::binary); }
    fs::resize_file(UpdateLogPath(), size);
    TrimUpdateLog();
    EXPECT_EQ(fs::exists(UpdateLogPath()), size == kUpdateLogLimit) << size;
  }
  // Trim with no log present must leave Write able to start a fresh file.
  TrimUpdateLog();  // no log at all
  EXPECT_EQ(WriteUpdateLog("fresh"), 0);
  // One short line is well under 200 bytes, so nothing older survived.
  EXPECT_LT(fs::file_size(UpdateLogPath()), 200u);
}

}  // namespace
}  // namespace qiv
