/*
 * Tests the blank-page check (5) and the chart-position check (10), which work from CheckRun's
 * page maps alone; the body is a single plain paragraph. Blank pages give one finding per listed
 * page. Pictures and tables are reported by page within a configured range, pictures first, and
 * items mapped to page 0 are treated as unlocated.
 */
#include <gtest/gtest.h>

#include "tests/engine/layout_fixture.h"

namespace trv::testing {
namespace {

TEST(BlankPages, OneFindingPerBlankPageInListOrder) {
  CheckRun run{{5}};
  // Findings follow the order of this list and carry no excerpt, keyword or paragraph index.
  run.pages.blank = {2, 5};
  const auto result = run_checks(run, p(r("正文")));
  ASSERT_EQ(result.violations.size(), 2u);
  EXPECT_EQ(descriptions(result), (Texts{"第2页为空白页", "第5页为空白页"}));
  EXPECT_EQ(result.violations[0].page_number, 2);
  EXPECT_EQ(result.violations[1].page_number, 5);
  for (const auto& v : result.violations) {
    EXPECT_TRUE(v.content.empty());
    EXPECT_FALSE(v.is_text_violation);
    EXPECT_TRUE(v.keyword.empty());
    EXPECT_EQ(v.paragraph_index, -1);
  }
}

TEST(BlankPages, AllowedReportsNothing) {
  CheckRun run{{5}};
  run.config.blank_page = "允许";
  run.pages.blank = {2, 5};
  EXPECT_TRUE(run_checks(run, p(r("正文"))).violations.empty());
}

struct ChartCase {
  int start, end;
  std::vector<std::string> expected;  // descriptions in order
  std::vector<int> pages;
};

// A ten-page document with a picture on page 4 and a table on page 2.
TEST(ChartPosition, RangeAndRangeText) {
  // A start of 0 or below means the whole document, and an end of 0 runs to the last page. A start
  // past the total yields nothing. The range 1-20 covers all ten pages and is also described as
  // 全文.
  const ChartCase cases[] = {
      {0, 0, {"全文范围内存在图片", "全文范围内存在表格"}, {4, 2}},
      {3, 0, {"第3-10页范围内存在图片"}, {4}},
      {-3, 0, {"全文范围内存在图片", "全文范围内存在表格"}, {4, 2}},
      {12, 0, {}, {}},
      {1, 20, {"全文范围内存在图片", "全文范围内存在表格"}, {4, 2}},
      {1, 3, {"第1-3页范围内存在表格"}, {2}},
      {2, 4, {"第2-4页范围内存在图片", "第2-4页范围内存在表格"}, {4, 2}},
  };
  for (const auto& c : cases) {
    CheckRun run{{10}};
    run.config.chart_start_page = c.start;
    run.config.chart_end_page = c.end;
    run.pages.shapes = {{0, 4}};
    run.pages.tables = {{0, 2}};
    run.pages.total = 10;
    const auto result = run_checks(run, p(r("正文")));
    EXPECT_EQ(descriptions(result), c.expected) << c.start << "-" << c.end;
    std::vector<int> pages;
    for (const auto& v : result.violations) pages.push_back(v.page_number);
    EXPECT_EQ(pages, c.pages) << c.start << "-" << c.end;
  }
}

TEST(ChartPosition, PicturesBeforeTablesAndUnlocatedNeverReported) {
  CheckRun run{{10}};
  // Pictures keep list order, so page 7 comes before page 3, and both come before the table on
  // page 1; the shape and table mapped to page 0 are dropped.
  run.pages.shapes = {{0, 0}, {1, 7}, {2, 3}};
  run.pages.tables = {{0, 1}, {1, 0}};
  run.pages.total = 8;
  const auto result = run_checks(run, p(r("正文")));
  EXPECT_EQ(descriptions(result), (Texts{"全文范围内存在图片", "全文范围内存在图片", "全文范围内存在表格"}));
  ASSERT_EQ(result.violations.size(), 3u);
  EXPECT_EQ(result.violations[0].page_number, 7);
  EXPECT_EQ(result.violations[1].page_number, 3);
  EXPECT_EQ(result.violations[2].page_number, 1);
}

TEST(ChartPosition, NoPageDataNoFindings) {
  CheckRun run{{10}};
  EXPECT_TRUE(run_checks(run, p(r("正文"))).violations.empty());
}

}  // namespace
}  // namespace trv::testing
