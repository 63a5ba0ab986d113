// The labels of the options, read once before any document: every known label, and an unknown
// one refused with its name instead of a check that quietly does nothing.
#include "engine/check_options.h"

#include <gtest/gtest.h>

#include "docx/error.h"
#include "engine/checker.h"

namespace trv {
namespace {

TEST(CheckOptions, KnownLabelsAreRead) {
  // A default CheckConfig must parse to the values below, including a fixed line spacing of 30 磅.
  CheckConfig config;
  CheckOptions options = parse_check_options(config);
  EXPECT_EQ(options.paper_size, PaperSize::a4);
  EXPECT_EQ(options.paper_orientation, PaperOrientation::portrait_only);
  EXPECT_EQ(options.text_color, TextColor::black_only);
  EXPECT_EQ(options.blank_pages, BlankPages::forbidden);
  EXPECT_EQ(options.punctuation, Punctuation::chinese_only);
  EXPECT_TRUE(options.line_spacing.fixed);
  EXPECT_EQ(options.line_spacing.value, 30.0);

  // Each option is then set to its other accepted label; 1.15倍 parses as a multiple rather than a
  // fixed value.
  config.paper_size = "Letter";
  config.paper_orientation = "允许存在横向";
  config.text_color = "允许其他颜色";
  config.blank_page = "允许";
  config.punctuation = "允许其他";
  config.line_spacing = "1.15倍";
  options = parse_check_options(config);
  EXPECT_EQ(options.paper_size, PaperSize::letter);
  EXPECT_EQ(options.paper_orientation, PaperOrientation::landscape_allowed);
  EXPECT_EQ(options.text_color, TextColor::any);
  EXPECT_EQ(options.blank_pages, BlankPages::allowed);
  EXPECT_EQ(options.punctuation, Punctuation::any);
  EXPECT_FALSE(options.line_spacing.fixed);
  EXPECT_EQ(options.line_spacing.value, 1.15);
}

// Pairs the id of a check with a setter that writes an unknown label for it, and with the text the
// error message must contain.
struct UnknownLabel {
  int check_id;
  void (*set)(CheckConfig&);
  const char* named;  // what the message must name
};

TEST(CheckOptions, AnUnknownLabelOfAnEnabledCheckIsRefusedByName) {
  // Matching is exact: lowercase a4 and 仅允许竖向 with a trailing space are refused, as are labels
  // merely close to an accepted one.
  const UnknownLabel cases[] = {
      {2, [](CheckConfig& c) { c.paper_size = "a4"; }, "纸张大小的设置「a4」"},
      {3, [](CheckConfig& c) { c.paper_orientation = "仅允许竖向 "; }, "纸张方向的设置「仅允许竖向 」"},
      {4, [](CheckConfig& c) { c.text_color = "黑"; }, "文字颜色的设置「黑」"},
      {5, [](CheckConfig& c) { c.blank_page = "不许"; }, "空白页的设置「不许」"},
      {9, [](CheckConfig& c) { c.punctuation = "中文"; }, "标点符号的设置「中文」"},
      {12, [](CheckConfig& c) { c.line_spacing = "3倍"; }, "行距要求“3倍”"},
  };
  for (const auto& c : cases) {
    CheckConfig config;
    c.set(config);
    try {
      // Constructing FormatChecker parses the options, so a refused label throws before any
      // document is opened.
      FormatChecker checker(config);
      ADD_FAILURE() << c.named << " was accepted";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
    // The default enabled set holds each of these ids; removing one must make the same unknown
    // label harmless.
    config.enabled_checks.erase(c.check_id);
    EXPECT_NO_THROW(parse_check_options(config)) << "a switched-off check's label is not read: " << c.named;
  }
}

}  // namespace
}  // namespace trv
