/*
 * Covers check 9, which reports Western punctuation once per paragraph, listing the distinct marks
 * sorted and giving their total count. The first mark in the text becomes the keyword and anchors
 * the excerpt. A dot between digits is not reported, nor are -, / and _. In a table, each cell is
 * reported once per spanned column, on the table's page.
 */
#include <gtest/gtest.h>

#include "tests/engine/layout_fixture.h"

namespace trv::testing {
namespace {

TEST(Punctuation, OneFindingPerParagraphWithSortedMarksAndCount) {
  CheckRun run{{9}};
  run.pages.paragraphs = {{1, 4}};
  // The colon comes first; the list is sorted by code point: the comma (U+002C) before it.
  const auto result = run_checks(run, p(r("前言")) + p(r("关于本项目名称:甲,乙,丙的说明文字")));
  ASSERT_EQ(result.violations.size(), 1u);
  const auto& v = result.violations[0];
  EXPECT_EQ(to_utf8(v.description), "出现西文标点：,、:（共3处）");
  EXPECT_EQ(to_utf8(v.keyword), ":");
  // This excerpt is cut around the keyword, with ... on both sides, unlike the start-anchored
  // excerpts of the numbering checks.
  EXPECT_EQ(to_utf8(v.content), "...本项目名称:甲,乙,丙...");
  EXPECT_TRUE(v.is_text_violation);
  EXPECT_EQ(v.paragraph_index, 1);
  EXPECT_EQ(v.page_number, 4);
}

TEST(Punctuation, WhichTextsYieldFindings) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: no finding
  };
  const Case cases[] = {
      {"1.1 项目概况", nullptr},
      {"1.1 本系统采用2.0版本", nullptr},
      {"（括号）与全角标点，。：", nullptr},
      {"横线-斜线/下划线_", nullptr},
      {"详见(附件)说明", "出现西文标点：(、)（共2处）"},
      {"本句以西文句号结束.", "出现西文标点：.（共1处）"},
      {"共3.项", "出现西文标点：.（共1处）"},
  };
  for (const auto& c : cases) {
    const auto result = run_checks({{9}}, p(r(c.text)));
    EXPECT_EQ(descriptions(result), c.expected ? Texts{c.expected} : Texts{}) << c.text;
  }
}

TEST(Punctuation, AllowOtherReportsNothing) {
  CheckRun run{{9}};
  run.config.punctuation = "允许其他";
  EXPECT_TRUE(run_checks(run, p(r("甲,乙,丙,丁"))).violations.empty());
}

TEST(Punctuation, TableCellsUseTheTablePageOncePerSpannedColumn) {
  CheckRun run{{9}};
  run.pages.tables = {{0, 6}};
  // The cell spans two grid columns and so yields two identical findings.
  const std::string table = tbl(tr(tc(p(r("单价:100元")), R"(<w:gridSpan w:val="2"/>)")));
  const auto result = run_checks(run, p(r("正文")) + table);
  ASSERT_EQ(result.violations.size(), 2u);
  for (const auto& v : result.violations) {
    EXPECT_EQ(to_utf8(v.description), "表格内出现西文标点：:（共1处）");
    EXPECT_EQ(v.page_number, 6);
    EXPECT_EQ(v.paragraph_index, -1);
    EXPECT_EQ(to_utf8(v.keyword), ":");
  }
}

}  // namespace
}  // namespace trv::testing
