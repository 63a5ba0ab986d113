/*
 * Table tests for the text conversions between the options widgets and the settings record. They
 * cover sensitive words, decimal, whole and page numbers, font-size labels, margins, line spacing
 * and check sets saved under the seventeen-check layout. Each failing row streams its input into
 * the message.
 */
#include "app/gui/option_values.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/gui/constants.h"

namespace trv::gui {
namespace {

std::vector<std::string> utf8(const std::vector<Text>& words) {
  std::vector<std::string> out;
  for (const auto& w : words) out.push_back(to_utf8(w));
  return out;
}

struct WordsCase {
  const char* text;
  std::vector<std::string> words;
};

TEST(SensitiveWords, OnlySpacesAndBothSemicolonsSeparate) {
  // Only ASCII space, ';' and '；' separate words; tabs, newlines and U+3000 stay inside a word but
  // are trimmed at its ends. Duplicates are kept.
  const WordsCase kCases[] = {
      {" 甲公司；乙公司  丙公司;;丁 \n", {"甲公司", "乙公司", "丙公司", "丁"}},
      {"甲公司\n乙公司\n", {"甲公司\n乙公司"}},
      {"甲\t乙 丙\u3000丁", {"甲\t乙", "丙\u3000丁"}},
      {"\u3000甲；\u3000乙\u3000", {"甲", "乙"}},
      {"甲 甲；甲", {"甲", "甲", "甲"}},
      {"", {}},
      {"  \n \n", {}},
      {"\u3000\t\n", {}},
      {"；;  ;", {}},
  };
  for (const auto& c : kCases) EXPECT_EQ(utf8(parse_sensitive_words(c.text)), c.words) << c.text;
  EXPECT_EQ(join_sensitive_words({T("甲公司"), T("乙\n丙"), T("丁")}), "甲公司 乙\n丙 丁");
  EXPECT_EQ(join_sensitive_words({}), "");
}

TEST(Numbers, DecimalsWithSignFractionAndExponentOnly) {
  // Full-width digits count as digits, and outer spaces, U+3000 and newlines are trimmed. A bare
  // '.' or sign, a dangling exponent, inf, nan, hex, commas and other digit scripts are rejected.
  const std::pair<const char*, double> kNumbers[] = {
      {"1.8 ", 1.8}, {" 2", 2.0},     {"+2.5", 2.5},  {"-0.5", -0.5}, {".5", 0.5},  {"3.", 3.0},
      {"1e1", 10.0}, {"2.5E-1", 0.25}, {"１.５", 1.5}, {"\u3000２\n", 2.0}, {"-１e+１", -10.0},
  };
  for (const auto& [text, value] : kNumbers) {
    const auto parsed = parse_number(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_DOUBLE_EQ(*parsed, value) << text;
  }
  for (const char* bad : {"", " ", "abc", "1.8cm", "1,5", "inf", "nan", "1_0", "e5", ".", "+", "1e", "1e+",
                          "--1", "1 2", "0x10", "٣"}) {
    EXPECT_FALSE(parse_number(bad)) << bad;
  }
}

TEST(Numbers, WholeNumbersAreDigitRunsWithAnOptionalSign) {
  const std::pair<const char*, int> kWhole[] = {{"5", 5}, {" 12 ", 12}, {"+3", 3}, {"-2", -2}, {"０７", 7}};
  for (const auto& [text, value] : kWhole) EXPECT_EQ(parse_whole_number(text), value) << text;
  // "99999999999" does not fit an int, so it must give no value rather than a wrapped one.
  for (const char* bad : {"", "3.0", "1e2", "abc", "- 2", "+-1", "99999999999"}) {
    EXPECT_FALSE(parse_whole_number(bad)) << bad;
  }
  // Empty or unreadable page text becomes 0, which page_number_text shows as an empty field;
  // negatives are kept.
  EXPECT_EQ(parse_page_number(""), 0);
  EXPECT_EQ(parse_page_number("  "), 0);
  EXPECT_EQ(parse_page_number("3.0"), 0);
  EXPECT_EQ(parse_page_number("-4"), -4);
}

TEST(FontSize, PointsComeFromTheTextBetweenTheParentheses) {
  // Points come from the first parenthesised group ending in "pt", with inner spaces allowed.
  // Without one, 14 is used: "(12)" has no unit and gives 14.
  const std::pair<const char*, double> kSizes[] = {
      {"四号(14pt)", 14.0},    {"五号(10.5pt)", 10.5}, {"四号(14.0pt)", 14.0}, {"四号(11.0pt)", 11.0},
      {"四号", 14.0},          {"(12)", 14.0}, {"(12pt)", 12.0},         {"x(9pt)(3pt)", 9.0},   {"x(abc)", 14.0},
      {"x( 16 pt)", 16.0},     {"x(15pt)pt)", 15.0},   {"", 14.0},
  };
  for (const auto& [text, points] : kSizes) EXPECT_DOUBLE_EQ(parse_font_size(text), points) << text;
}

TEST(FontSize, ShownWithTheNameOfTheNearestRowAndTheRecordsOwnNumber) {
  EXPECT_EQ(font_size_text(14.0), "四号(14pt)");
  EXPECT_EQ(font_size_text(10.5), "五号(10.5pt)");
  EXPECT_EQ(font_size_text(11.0), "四号(11pt)");
  EXPECT_EQ(font_size_text(12.05), "小四(12.05pt)");
  EXPECT_DOUBLE_EQ(parse_font_size(font_size_text(10.5)), 10.5);
  // A size picked from the list is shown in the box as the list wrote it.
  for (const auto& entry : FONT_SIZE_OPTIONS) EXPECT_EQ(font_size_text(parse_font_size(entry)), entry);
}

TEST(Margins, FallBackForTextThatIsNoNumber) {
  EXPECT_DOUBLE_EQ(parse_margin("abc", 2.0), 2.0);
  EXPECT_DOUBLE_EQ(parse_margin("abc", 2.5), 2.5);
  EXPECT_DOUBLE_EQ(parse_margin("1.8 ", 2.0), 1.8);
  EXPECT_DOUBLE_EQ(parse_margin("-1", 2.0), -1.0);
  EXPECT_EQ(fraction_text(2.0), "2.0");
  EXPECT_EQ(fraction_text(2.5), "2.5");
  // Whole values keep one decimal; other values print every digit needed to read back exactly.
  EXPECT_EQ(fraction_text(0.1 + 0.2), "0.30000000000000004");
}

TEST(LineSpacing, OtherPointsBecomeAFractionalNumberWithTheUnit) {
  // Only the "其他磅数" choice reads the custom text: a number gets one decimal and the unit, and
  // unreadable text gives "30磅".
  EXPECT_EQ(collect_line_spacing("其他磅数", "28"), "28.0磅");
  EXPECT_EQ(collect_line_spacing("其他磅数", "28.5"), "28.5磅");
  EXPECT_EQ(collect_line_spacing("其他磅数", "３０"), "30.0磅");
  EXPECT_EQ(collect_line_spacing("其他磅数", "abc"), "30磅");
  EXPECT_EQ(collect_line_spacing("其他磅数", ""), "30磅");
  EXPECT_EQ(collect_line_spacing("1.15倍", "28"), "1.15倍");

  struct ViewCase {
    const char* value;
    const char* choice;
    std::optional<std::string> custom;
  };
  const ViewCase kViews[] = {
      {"30磅", "其他磅数", "30"},     {"28.0磅", "其他磅数", "28.0"}, {"2磅8磅", "其他磅数", "28"},
      {"2倍", "2倍", std::nullopt},   {"单倍", "单倍", std::nullopt}, {"3倍", "1.5倍", std::nullopt},
      {"", "1.5倍", std::nullopt},
  };
  for (const auto& v : kViews) {
    const auto view = line_spacing_view(v.value, LINE_SPACING_OPTIONS);
    EXPECT_EQ(view.choice, v.choice) << v.value;
    EXPECT_EQ(view.custom, v.custom) << v.value;
  }
}

TEST(ChartPages, ZeroShowsAsEmptyText) {
  EXPECT_EQ(page_number_text(0), "");
  EXPECT_EQ(page_number_text(5), "5");
  EXPECT_EQ(page_number_text(-2), "-2");
}

TEST(OlderCheckSets, SeventeenCheckSetsAreRenumbered) {
  std::set<int> one_to_17;
  for (int n = 1; n <= 17; ++n) one_to_17.insert(n);
  std::set<int> all;
  for (int n = 1; n <= 18; ++n) all.insert(n);
  // Under the older layout, every number from 3 up moves up one, and 3 is added to a non-empty
  // set: {1,2,4,5} becomes {1,2,3,5,6}. A set holding 18 is kept as it is.
  const std::pair<std::set<int>, std::set<int>> kSets[] = {
      {one_to_17, all},
      {{1, 2, 4, 5}, {1, 2, 3, 5, 6}},
      {{17}, {3, 18}},
      {{1}, {1, 3}},
      {{}, {}},
      {all, all},
      {{4, 18}, {4, 18}},
  };
  for (const auto& [saved, today] : kSets) EXPECT_EQ(renumber_older_checks(saved), today);
}

}  // namespace
}  // namespace trv::gui
