/*
 * Exercises the HTML report's text helpers: markup escaping, keyword highlighting on escaped text,
 * file URLs, escaping for a JavaScript single-quoted string, elapsed-time and local-time
 * formatting, and report file names. Most tests run a table of inputs against exact expected
 * strings. Times are built from local calendar fields by local_time, so the expected timestamps
 * hold in whatever time zone the tests run.
 */
#include "output/html_text.h"

#include <gtest/gtest.h>

#include <ctime>

namespace trv::report {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// Builds a time point from local calendar fields through mktime, the inverse of the local-time
// formatting under test, so the fields read back unchanged.
Clock::time_point local_time(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0: 2025-01-31 becomes tm_year 125, tm_mon 0,
  // tm_mday 31.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime work out whether daylight saving applies on that date rather than forcing it on
  // or off.
  tm.tm_isdst = -1;
  return Clock::from_time_t(std::mktime(&tm));
}

TEST(EscapeHtml, ReplacesTheFourMarkupCharactersAndNothingElse) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"", ""},
      {"甲公司", "甲公司"},
      {"a & b", "a &amp; b"},
      {"<w:t>", "&lt;w:t&gt;"},
      {"\"引号\"", "&quot;引号&quot;"},
      {"it's", "it's"},
      {"&lt;", "&amp;lt;"},  // the ampersand goes first, so existing references are shown literally
      {"<a href=\"x&y\">", "&lt;a href=&quot;x&amp;y&quot;&gt;"},
  };
  for (const auto& c : cases) {
    // Both overloads, the byte string and the TextView, must give the same UTF-8 result for every
    // case.
    EXPECT_EQ(_escape_html(std::string_view(c.in)), c.out) << c.in;
    EXPECT_EQ(_escape_html(TextView(T(c.in))), c.out) << c.in;
  }
}

TEST(HighlightKeyword, MarksEveryOccurrenceOfTheKeywordOnTheEscapedText) {
  struct Case {
    const char* content;
    const char* keyword;
    const char* out;
  };
  // Matches never overlap: scanning resumes after each match, so "aaaa" with "aa" gives two marks
  // and "aaa" gives one mark and a trailing "a". Matching works on the raw content, so "amp"
  // inside an "&amp;" produced by escaping is not marked, and an empty keyword only escapes.
  const Case cases[] = {
      {"甲公司与甲公司及甲公司", "甲公司",
       "<span class=\"text-violation\">甲公司</span>与<span class=\"text-violation\">甲公司</span>及"
       "<span class=\"text-violation\">甲公司</span>"},
      {"本项目由乙方承担", "甲公司", "本项目由乙方承担"},
      {"a<b", "", "a&lt;b"},
      {"", "甲", ""},
      {"x<甲>y", "<甲>", "x<span class=\"text-violation\">&lt;甲&gt;</span>y"},
      {"aaaa", "aa", "<span class=\"text-violation\">aa</span><span class=\"text-violation\">aa</span>"},
      {"aaa", "aa", "<span class=\"text-violation\">aa</span>a"},
      // Text inside a character reference made by escaping is not content.
      {"R&D amp", "amp", "R&amp;D <span class=\"text-violation\">amp</span>"},
      {"a\"b", "quot", "a&quot;b"},
      // Characters outside the Basic Multilingual Plane are whole characters.
      {"𠀀甲𠀀", "𠀀", "<span class=\"text-violation\">𠀀</span>甲<span class=\"text-violation\">𠀀</span>"},
  };
  for (const auto& c : cases) EXPECT_EQ(_highlight_keyword(T(c.content), T(c.keyword)), c.out) << c.content;
}

TEST(MakeFileUrl, AbsoluteNormalisedPathWithForwardSlashes) {
  EXPECT_EQ(_make_file_url("/home/u/检查报告/a_标记版.docx"), "file:///home/u/检查报告/a_标记版.docx");
  EXPECT_EQ(_make_file_url("/home/u/x/../检查报告/a b.docx"), "file:///home/u/检查报告/a b.docx");
  EXPECT_EQ(_make_file_url("/tmp/a\\b.docx"), "file:///tmp/a/b.docx");
  // '#', '%' and '?' are percent-encoded as %23, %25 and %3F, while spaces and non-ASCII
  // characters are left as they are.
  EXPECT_EQ(_make_file_url("/tmp/标书#1 100%?.docx"), "file:///tmp/标书%231 100%25%3F.docx");

  const std::string relative = _make_file_url("检查报告/a.docx");
  std::string cwd = fs::current_path().u8string();
  if (!cwd.empty() && cwd.front() == '/') cwd.erase(0, 1);
  EXPECT_EQ(relative, "file:///" + cwd + "/检查报告/a.docx");
  EXPECT_EQ(relative.find("file:////"), std::string::npos);
}

TEST(EscapeJsSingleQuoted, BookmarkNamesStayAsTheyAreAndQuotesCannotEndTheString) {
  EXPECT_EQ(_escape_js_single_quoted("_TRV_001"), "_TRV_001");
  EXPECT_EQ(_escape_js_single_quoted("a'b\\c\nd"), "a\\'b\\\\c\\nd");
}

TEST(FormatElapsed, SecondsBelowAMinuteThenUncappedMinutes) {
  struct Case {
    long long seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "0秒"}, {59, "59秒"}, {60, "1分0秒"}, {61, "1分1秒"}, {3599, "59分59秒"}, {3725, "62分5秒"}, {-3, "0秒"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_elapsed(c.seconds), c.text) << c.seconds;
}

TEST(FormatLocalTime, FourDigitYearAndTwoDigitFields) {
  EXPECT_EQ(format_local_time(local_time(2025, 1, 31, 9, 30, 5)), "2025-01-31 09:30:05");
  EXPECT_EQ(format_local_time(local_time(2024, 12, 1, 23, 4, 9)), "2024-12-01 23:04:09");
}

TEST(ReportFileName, CutsOnlyTheLastExtension) {
  const auto t = local_time(2025, 1, 31, 9, 30, 5);
  // Only the last extension is cut, so ".终稿" stays in the name. The timestamp is YYYYMMDD_HHMMSS:
  // 2025-01-31 09:30:05 becomes 20250131_093005.
  EXPECT_EQ(report_file_name("/标书/投标文件.终稿.docx", t), "投标文件.终稿_20250131_093005_检查报告.html");
  EXPECT_EQ(report_file_name("技术标.doc", t), "技术标_20250131_093005_检查报告.html");
  EXPECT_EQ(report_file_name("无扩展名", local_time(2024, 12, 1, 23, 4, 9)), "无扩展名_20241201_230409_检查报告.html");
}

}  // namespace
}  // namespace trv::report
