/*
 * Checks the HTML that generate_report writes by writing reports into temporary folders and
 * reading them back. Each test builds a CheckResult from violations made by finding and passes the
 * optional inputs through a ReportArgs built by chained setters. write then reads the file back
 * into a Report holding its text and its lines, split at line feeds. The assertions depend on the
 * generator putting each piece of markup on its own line, so summary_rows, lines_starting and
 * detail_rows can find tables, rows and blocks by whole-line or line-prefix matches. Some tests
 * write more than one report into the same folder.
 */
#include "output/report_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include "docx/error.h"
#include "output/atomic_file.h"
#include "output/html_text.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Builds a detail finding. Keyword, is_text and bookmark default to empty or false, which gives
// plain content and, with a marked copy, a locate link without a copy button.
Violation finding(int check_id, int page, const char* content, const char* description,
                  const char* keyword = "", bool is_text = false, const char* bookmark = "") {
  Violation v;
  v.check_id = check_id;
  v.check_name = check_name(check_id);
  v.page_number = page;
  v.content = T(content);
  v.description = T(description);
  v.keyword = T(keyword);
  v.is_text_violation = is_text;
  v.bookmark_name = bookmark;
  return v;
}

// A written report, read back as its text and its lines.
struct Report {
  fs::path path;
  std::string text;
  // Split at each line feed. Since the report ends without one, the last element is the closing
  // tag line itself.
  std::vector<std::string> lines;

  // Compares whole lines, so a piece that shares its line with other markup must be looked up with
  // contains instead.
  bool has_line(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  bool contains(const std::string& piece) const { return text.find(piece) != std::string::npos; }
  // The lines that begin with `prefix`, in order.
  std::vector<std::string> lines_starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : lines)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  // The lines of the summary table that hold a check, in order.
  std::vector<std::string> summary_rows() const {
    std::vector<std::string> out;
    bool inside = false;
    for (const auto& line : lines) {
      // Collects rows of the summary-stat table only, stopping at that table's first closing tag.
      // Requiring a leading td cell skips the th header row.
      if (line == "<table class=\"summary-stat\">") inside = true;
      else if (inside && line == "</table>") break;
      else if (inside && line.rfind("<tr><td>", 0) == 0) out.push_back(line);
    }
    return out;
  }
};

// Optional inputs of generate_report with the defaults write uses. Each setter returns the object
// itself, so the calls chain in one expression.
struct ReportArgs {
  std::optional<fs::path> marked;
  std::optional<std::set<int>> enabled;
  std::string config_summary;
  std::optional<LocalClock::time_point> start;
  // Tests never create this file. Its name appears in the 原始文件名 row and in the report's file name.
  fs::path original = "/标书/技术标.docx";
  ReportExtras extras;

  ReportArgs& with_marked(fs::path p) { marked = std::move(p); return *this; }
  ReportArgs& with_enabled(std::optional<std::set<int>> e, std::string summary) {
    enabled = std::move(e);
    config_summary = std::move(summary);
    return *this;
  }
  ReportArgs& with_start(LocalClock::time_point t) { start = t; return *this; }
  ReportArgs& with_original(fs::path p) { original = std::move(p); return *this; }
  ReportArgs& with_extras(ReportExtras e) { extras = std::move(e); return *this; }
};

Report write(const TempDir& dir, const CheckResult& result, const ReportArgs& args = {}) {
  Report report;
  // The returned path is where the report actually went, which carries a number when the plain
  // name is taken.
  report.path = generate_report(result, dir.path(), args.original, args.marked, args.enabled, args.config_summary,
                                args.start, args.extras);
  report.text = testing::read_file(report.path);
  std::istringstream in(report.text);
  for (std::string line; std::getline(in, line);) report.lines.push_back(line);
  return report;
}

TEST(ReportGenerator, DocumentWithoutFindings) {
  TempDir dir;
  CheckResult result;
  result.total_chars = 1234;
  result.total_pages = 56;
  const Report r = write(dir, result, ReportArgs().with_enabled(std::nullopt, "启用18项"));

  // UTF-8 without a byte-order mark, pieces joined by line feeds, nothing after the close.
  EXPECT_EQ(r.text.rfind("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"UTF-8\">\n"
                         "<title>暗标格式检查报告</title>\n<style>\n",
                         0),
            0u);
  EXPECT_EQ(r.lines.back(), "</body></html>");
  EXPECT_NE(r.text.back(), '\n');

  const auto rows = r.summary_rows();
  ASSERT_EQ(rows.size(), 18u);
  // Without an enabled set, every check from 1 to 18 gets a row named from CHECK_ITEMS, with count
  // 0, the pass status and no link, since none has a finding.
  for (int id = 1; id <= 18; ++id)
    EXPECT_EQ(rows[id - 1], "<tr><td>" + std::to_string(id) + "</td><td>" + CHECK_ITEMS[id] +
                                "</td><td>0</td><td><span class=\"pass\">通过</span></td></tr>");

  EXPECT_TRUE(r.has_line("<h2>检查明细</h2>"));
  EXPECT_TRUE(r.has_line("<div class=\"no-violation\">恭喜！全部启用的检查项均未发现格式问题。</div>"));
  // No findings means no detail table, no tip box and no marked-copy line, though the detail
  // heading stays.
  EXPECT_FALSE(r.contains("<table class=\"detail\">"));
  EXPECT_FALSE(r.contains("tip-box\">"));
  EXPECT_FALSE(r.contains("标记版文档："));
  EXPECT_TRUE(r.has_line("<tr><td>原始文件名</td><td>技术标.docx</td></tr>"));
  EXPECT_TRUE(r.has_line("<tr><td>筛查文字总数</td><td>1234 字</td></tr>"));
  EXPECT_TRUE(r.has_line("<tr><td>页面总数</td><td>56 页</td></tr>"));
  EXPECT_TRUE(r.has_line("<tr><td>触发报警总数</td><td style=\"color:#D32F2F;font-weight:bold;\">0 处</td></tr>"));
  // The enabled row gives the check count and, in brackets, the config summary handed to the
  // generator.
  EXPECT_TRUE(r.has_line("<tr><td>启用检查项</td><td>18 项（启用18项）</td></tr>"));
}

TEST(ReportGenerator, HeadStyleSheetAndScript) {
  TempDir dir;
  const Report r = write(dir, CheckResult{});
  const auto style_begin = std::find(r.lines.begin(), r.lines.end(), "<style>");
  const auto style_end = std::find(r.lines.begin(), r.lines.end(), "</style>");
  ASSERT_LT(style_begin, style_end);
  std::vector<std::string> selectors;
  // Each style rule sits on one line ending in " }". Its selector is the text before " { ", for
  // example @page from the page rule.
  for (auto it = style_begin + 1; it != style_end; ++it) {
    ASSERT_EQ(it->substr(it->size() - 2), " }") << *it;
    selectors.push_back(it->substr(0, it->find(" { ")));
  }
  const std::vector<std::string> expected = {
      "@page", "body", "h1", ".summary", ".summary table", ".summary td", ".summary td:first-child", "h2",
      "table.detail", "table.detail th", "table.detail td", "table.detail tr:hover", ".text-violation",
      ".locate-btn", ".locate-btn:hover", ".copy-btn", ".copy-btn:hover", ".tip-box", ".tip-box strong",
      ".page-num", ".check-id", "table.summary-stat", "table.summary-stat th", "table.summary-stat td", ".pass",
      ".fail", ".unset", ".no-violation", ".best-view"};
  // Only the leading rules are compared, in order. Any further rules may follow them.
  ASSERT_GE(selectors.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(selectors.begin(), selectors.begin() + static_cast<long>(expected.size())),
            expected);
  EXPECT_TRUE(r.has_line("@page { size: A4 landscape; margin: 1cm; }"));
  EXPECT_TRUE(r.has_line("body { font-family: \"Microsoft YaHei\", \"宋体\", sans-serif; margin: 20px; "
                         "background: #EBF3FB; color: #2D3748; }"));
  EXPECT_TRUE(r.has_line(".copy-btn { display: inline-block; background: #2C3E50; color: white; padding: 4px 10px; "
                         "border-radius: 4px; text-decoration: none; font-size: 12px; margin: 2px; cursor: pointer; "
                         "border: none; }"));
  // The rows are laid out only near the screen, and printing lays them all out.
  EXPECT_TRUE(r.has_line(".rows { content-visibility: auto; }"));
  EXPECT_TRUE(r.contains("@media print {"));

  const auto script = std::find(r.lines.begin(), r.lines.end(), "<script>");
  ASSERT_NE(script, r.lines.end());
  EXPECT_NE(std::find(script, r.lines.end(), "function copyBookmark(name, button) {"), r.lines.end());
  EXPECT_TRUE(r.contains("document.execCommand('copy');"));
  EXPECT_TRUE(r.contains("'已复制'"));
  EXPECT_TRUE(r.contains(", 1500);"));

  const auto body = std::find(r.lines.begin(), r.lines.end(), "</head>");
  ASSERT_NE(body, r.lines.end());
  // The body opens with the title, then the best-view tip, each on the line right after the
  // previous one.
  EXPECT_EQ(*(body + 1), "<body>");
  EXPECT_EQ(*(body + 2), "<h1>Trelvane - 暗标格式检查报告</h1>");
  // The bulb is the page's own drawing: no emoji that shows as a box without a colour emoji font.
  const std::string tip = *(body + 3);
  EXPECT_EQ(tip.rfind("<div class=\"best-view\"><svg class=\"icon\"", 0), 0u) << tip;
  EXPECT_NE(tip.find("</svg><strong>最佳查看方式：</strong>推荐用浏览器（Chrome/Edge/360）打开本报告查看明细；"
                     "如需在Word中查看，请将Word页面切换为<strong>横向布局</strong>（布局→纸张方向→横向）。</div>"),
            std::string::npos)
      << tip;
  EXPECT_FALSE(r.contains("💡"));
}

// A row of the detail as written: the attributes of its tr and the content of each cell with
// the cell's class.
struct DetailRow {
  // The tr's attributes with their leading space, such as an id of check_1, or empty.
  std::string attributes;
  std::vector<std::string> cells;
  // Parallel to cells: the class of each cell, empty when its td has none.
  std::vector<std::string> classes;
  std::string block_check;  // data-check of the block that holds it
};

std::vector<DetailRow> detail_rows(const Report& r) {
  // kRow must match from the line's first "<tr" to its end, so a row and all its cells must sit on
  // one line ending with the row's closing tag. The greedy body keeps every cell.
  static const std::regex kRow(R"re(<tr( [^>]*)?>(.*)</tr>)re");
  static const std::regex kCell(R"re(<td(?: class="([^"]*)")?>(.*?)</td>)re");
  // A block's line opens with its check id, row count and sizing style, then a noscript tag. That
  // check is recorded for every row until the next block opens.
  static const std::regex kBlock(
      R"re(<div class="rows" data-check="(\d+)" data-rows="\d+" style="--h:\d+px;contain-intrinsic-size:auto \d+px;"><noscript>)re");
  std::vector<DetailRow> rows;
  bool inside = false;
  std::string block;
  for (const auto& line : r.lines) {
    // Rows before the by-check container, such as those of the summary table, are ignored.
    if (line.rfind("<div id=\"trv-by-check\"", 0) == 0) inside = true;
    if (!inside) continue;
    std::smatch m;
    if (std::regex_search(line, m, kBlock)) block = m[1];
    const auto tr = line.find("<tr");
    if (tr == std::string::npos || !std::regex_match(line.begin() + static_cast<long>(tr), line.end(), m, kRow))
      continue;
    DetailRow row;
    row.attributes = m[1];
    row.block_check = block;
    const std::string cells = m[2];
    for (std::sregex_iterator it(cells.begin(), cells.end(), kCell), end; it != end; ++it) {
      row.classes.push_back((*it)[1]);
      row.cells.push_back((*it)[2]);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> column(const std::vector<DetailRow>& rows, std::size_t index) {
  std::vector<std::string> out;
  // A short row yields <missing>, so the comparison fails with a readable value instead of
  // indexing past the end.
  for (const auto& row : rows) out.push_back(index < row.cells.size() ? row.cells[index] : "<missing>");
  return out;
}

TEST(ReportGenerator, RowsSortedByCheckAndPageWithOneAnchorPerCheck) {
  TempDir dir;
  CheckResult result;
  // Expected order: the check-1 row, then check 6 with its unlocated finding (page 0) first, then
  // page 2, then the two page-5 findings in the order given here.
  result.violations = {
      finding(6, 5, "", "第一个第5页"),
      finding(1, 3, "", "敏感词"),
      finding(6, 0, "", "未定位的"),
      finding(6, 2, "", "第2页"),
      finding(6, 5, "", "第二个第5页"),
  };
  const Report r = write(dir, result);

  const auto rows = r.summary_rows();
  ASSERT_EQ(rows.size(), 18u);
  EXPECT_EQ(rows[0], "<tr><td>1</td><td><a href=\"#check_1\" style=\"color:#1565C0;text-decoration:none;"
                     "font-weight:bold;\">敏感词检查 ↗</a></td><td>1</td><td><span class=\"fail\">1处报警</span></td></tr>");
  EXPECT_EQ(rows[5], "<tr><td>6</td><td><a href=\"#check_6\" style=\"color:#1565C0;text-decoration:none;"
                     "font-weight:bold;\">中文标题及正文字体检查 ↗</a></td><td>4</td><td><span class=\"fail\">4处报警</span>"
                     "</td></tr>");
  EXPECT_TRUE(r.has_line("<tr><td>触发报警总数</td><td style=\"color:#D32F2F;font-weight:bold;\">5 处</td></tr>"));

  const auto detail = detail_rows(r);
  ASSERT_EQ(detail.size(), 5u);
  std::vector<std::string> attributes;
  for (const auto& row : detail) attributes.push_back(row.attributes);
  // Only the first row of each check carries the check_N anchor that the summary's link targets.
  EXPECT_EQ(attributes, (std::vector<std::string>{" id=\"check_1\"", " id=\"check_6\"", "", "", ""}));
  EXPECT_EQ(column(detail, 0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(column(detail, 1), (std::vector<std::string>{"敏感词检查", "中文标题及正文字体检查", "中文标题及正文字体检查",
                                                         "中文标题及正文字体检查", "中文标题及正文字体检查"}));
  EXPECT_EQ(column(detail, 2), (std::vector<std::string>{"第3页", "未定位", "第2页", "第5页", "第5页"}));
  EXPECT_EQ(column(detail, 4), (std::vector<std::string>{"敏感词", "未定位的", "第2页", "第一个第5页", "第二个第5页"}));
  // Cells 0 and 2 carry the check-id and page-num classes. The locate cell has no class without a
  // marked copy.
  EXPECT_EQ(detail[0].classes,
            (std::vector<std::string>{"check-id", "", "page-num", "", "", ""}));

  // One header row with the six columns, above the rows.
  EXPECT_EQ(r.lines_starting("<table class=\"detail detail-head\">"),
            (std::vector<std::string>{"<table class=\"detail detail-head\"><colgroup><col style=\"width:45px;\">"
                                      "<col style=\"width:100px;\"><col style=\"width:60px;\"><col style=\"width:30%;\">"
                                      "<col style=\"width:30%;\"><col style=\"width:150px;\"></colgroup>"}));
  EXPECT_TRUE(r.has_line("<tr><th>序号</th><th>检查项</th><th>页码</th><th>触发报警内容</th><th>报警描述</th>"
                         "<th>定位操作</th></tr>"));
  EXPECT_FALSE(r.contains("no-violation\">"));
}

TEST(ReportGenerator, EqualKeysKeepTheEngineOrderInLongLists) {
  TempDir dir;
  CheckResult result;
  std::vector<std::string> expected_page1, expected_page2;
  for (int i = 0; i < 60; ++i) {
    // Every third finding (i = 0, 3, …, 57) is on page 2, giving 20 there and 40 on page 1. Within
    // a page, the rows must keep insertion order.
    const int page = i % 3 == 0 ? 2 : 1;
    const std::string description = "第" + std::to_string(i) + "条";
    result.violations.push_back(finding(8, page, "", description.c_str()));
    (page == 1 ? expected_page1 : expected_page2).push_back(description);
  }
  const Report r = write(dir, result);
  std::vector<std::string> expected = expected_page1;
  expected.insert(expected.end(), expected_page2.begin(), expected_page2.end());
  EXPECT_EQ(column(detail_rows(r), 4), expected);
}

// Thousands of rows stand in blocks of one check each, every finding on its own row even when
// the excerpts are the same, with the tools to filter them above.
TEST(ReportGenerator, LargeDetailInBlocksOfOneCheckWithEveryFindingListed) {
  TempDir dir;
  CheckResult result;
  // Check 6's pages run from 1 (i = 0..39) to 7 (i = 240..249), all with the same excerpt. The
  // three check-1 findings sort ahead of them.
  for (int i = 0; i < 250; ++i) result.violations.push_back(finding(6, 1 + i / 40, "同一段文字", "字体不符"));
  for (int i = 0; i < 3; ++i) result.violations.push_back(finding(1, 2, "甲公司", "含敏感词", "甲公司", true));
  const Report r = write(dir, result);

  const auto rows = detail_rows(r);
  ASSERT_EQ(rows.size(), 253u);
  std::map<std::string, int> per_check;
  for (const auto& row : rows) ++per_check[row.block_check];
  EXPECT_EQ(per_check, (std::map<std::string, int>{{"1", 3}, {"6", 250}}));
  // Numbering runs 1 to 253 across all blocks; it does not restart per block.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].cells[0], std::to_string(i + 1));
    EXPECT_EQ(rows[i].block_check, i < 3 ? "1" : "6");
  }
  const auto contents = column(rows, 3);
  EXPECT_EQ(std::count(contents.begin(), contents.end(), "同一段文字"), 250);
  // Blocks: one of check 1, then 100 + 100 + 50 rows of check 6, each telling its count.
  std::vector<std::string> blocks;
  // The check-1 rows form their own block. Check 6's 250 rows split into blocks of at most 100:
  // 100, 100, then 50.
  for (const auto& line : r.lines_starting("<div class=\"rows\" data-check=\""))
    blocks.push_back(line.substr(0, line.find(" style=")));
  EXPECT_EQ(blocks, (std::vector<std::string>{"<div class=\"rows\" data-check=\"1\" data-rows=\"3\"",
                                              "<div class=\"rows\" data-check=\"6\" data-rows=\"100\"",
                                              "<div class=\"rows\" data-check=\"6\" data-rows=\"100\"",
                                              "<div class=\"rows\" data-check=\"6\" data-rows=\"50\""}));

  // The filter offers the summary's names of the checks with findings; the tools stay hidden
  // until the page's script wires them.
  const auto tools = r.lines_starting("<div class=\"tools\"");
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_EQ(tools[0], "<div class=\"tools\" id=\"trv-tools\" hidden>");
  EXPECT_TRUE(r.has_line("<label>检查项 <select id=\"trv-check\" autocomplete=\"off\"><option value=\"\">全部检查项</option>"
                         "<option value=\"1\">敏感词检查（3处）</option><option value=\"6\">中文标题及正文字体检查（250处）"
                         "</option></select></label>"));
  EXPECT_TRUE(r.contains("id=\"trv-search\""));
  EXPECT_TRUE(r.contains("> 按页码查看</label>"));
  EXPECT_TRUE(r.contains("<span class=\"count\" id=\"trv-count\">共 253 处</span>"));
  // No row carries a script, and a page number is plain text that links nowhere.
  EXPECT_FALSE(r.contains("onclick"));
  // No cell of the page column contains markup.
  for (const auto& page : column(rows, 2)) EXPECT_EQ(page.find('<'), std::string::npos) << page;
}

TEST(ReportGenerator, SummaryTableShowsOnlyTheEnabledChecks) {
  struct Case {
    std::optional<std::set<int>> enabled;
    std::string summary;
    std::vector<int> rows;
    std::string enabled_row;
  };
  // An empty set and no set both give all 18 rows and the count 18, and an empty summary leaves
  // out the bracket.
  const Case cases[] = {
      {std::set<int>{5, 1, 2}, "启用3项", {1, 2, 5}, "<tr><td>启用检查项</td><td>3 项（启用3项）</td></tr>"},
      {std::set<int>{}, "", {}, "<tr><td>启用检查项</td><td>18 项</td></tr>"},
      {std::nullopt, "", {}, "<tr><td>启用检查项</td><td>18 项</td></tr>"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const Report r = write(dir, CheckResult{}, ReportArgs().with_enabled(c.enabled, c.summary));
    const auto rows = r.summary_rows();
    std::vector<int> numbers;
    // substr(8) skips the opening tr and td tags, so stoi reads the check id, for example 5.
    for (const auto& row : rows) numbers.push_back(std::stoi(row.substr(8)));
    if (c.rows.empty()) {
      EXPECT_EQ(numbers.size(), 18u);
    } else {
      EXPECT_EQ(numbers, c.rows);
    }
    EXPECT_TRUE(r.has_line(c.enabled_row)) << c.enabled_row;
  }
}

TEST(ReportGenerator, ContentCellRulesAndEscaping) {
  TempDir dir;
  CheckResult result;
  // Sorted by check, the rows come out as checks 1, 1, 4, 9, 12, 15, so the expected contents
  // below follow that order, not this list's.
  result.violations = {
      finding(1, 1, "甲公司、甲公司和甲公司", "含敏感词", "甲公司", true),
      finding(1, 2, "本文不含该词", "关键词不在内容中", "乙公司", true),
      finding(4, 3, "红色文字", "文字颜色为红色", "", true),
      finding(12, 4, "", "行距不符"),
      finding(15, 5, "段落<内容>", "段落格式"),
      finding(9, 6, "a<b> & \"c\" it's", "使用了\"<\" & '>'"),
  };
  const Report r = write(dir, result);
  const std::string span = "<span class=\"text-violation\">";
  const auto rows = detail_rows(r);
  // Rules seen here: each occurrence of the keyword is highlighted, and a keyword absent from the
  // content leaves it plain. A text finding without a keyword is highlighted whole. Empty content
  // gets the format-error placeholder. Ampersand, angle brackets and double quotes are escaped,
  // while the apostrophe is kept.
  EXPECT_EQ(column(rows, 3), (std::vector<std::string>{
                                 span + "甲公司</span>、" + span + "甲公司</span>和" + span + "甲公司</span>",
                                 "本文不含该词",
                                 span + "红色文字</span>",
                                 "a&lt;b&gt; &amp; &quot;c&quot; it's",
                                 "（格式类错误，无文本内容）",
                                 "段落&lt;内容&gt;",
                             }));
  // Row 3 belongs to check 9, whose description is escaped the same way.
  EXPECT_EQ(column(rows, 4)[3], "使用了&quot;&lt;&quot; &amp; '&gt;'");
  EXPECT_FALSE(r.contains("<b>"));
}

TEST(ReportGenerator, LocateCellAndBoxesFollowTheMarkedCopy) {
  CheckResult result;
  result.violations = {
      finding(1, 1, "甲公司", "含敏感词", "甲公司", true, "_TRV_001"),
      finding(2, 1, "", "纸张不是A4"),
  };

  {  // no marked copy
    TempDir dir;
    const Report r = write(dir, result);
    // With no marked copy, every locate cell is "-", even for the finding with a bookmark.
    EXPECT_EQ(column(detail_rows(r), 5), (std::vector<std::string>{"-", "-"}));
    EXPECT_FALSE(r.contains("tip-box\">"));
    EXPECT_FALSE(r.contains("locate-btn\" href"));
  }
  {  // marked copy in another folder; a path may hold characters that would end the attribute
    TempDir dir;
    const fs::path marked = dir / "检查报告/R&D \"终稿\"_标记版.docx";
    const Report r = write(dir, result, ReportArgs().with_marked(marked));
    std::string url = report::_make_file_url(marked);
    ASSERT_EQ(url.rfind("file:///", 0), 0u);
    ASSERT_NE(url[8], '/');
    const std::string href = report::_escape_html(url);
    EXPECT_NE(href.find("R&amp;D &quot;终稿&quot;_标记版.docx"), std::string::npos);

    const std::string link = "<a class=\"locate-btn\" href=\"" + href + "\">打开标记版</a>";
    const auto rows = detail_rows(r);
    EXPECT_EQ(column(rows, 5),
              (std::vector<std::string>{link + "<button class=\"copy-btn\" data-bookmark=\"_TRV_001\">复制书签</button>",
                                        link}));
    // The locate cell takes the class loc once a marked copy exists.
    EXPECT_EQ(rows[0].classes[5], "loc");

    // The tip box, then the marked-copy box linking the escaped file URL and showing the escaped
    // file name, line for line, ending at the detail heading.
    const std::vector<std::string> tip = {
        "<div class=\"tip-box\">",
        "<strong>定位使用说明：</strong><br><br>",
        "① 点击「打开标记版」按钮，用Word或WPS打开标记版文档；<br>",
        "② 点击「复制书签」复制对应书签名称；<br>",
        "③ 在Word中按 <strong>Ctrl+G</strong>，粘贴书签名称，回车即可跳转到对应错误位置。<br><br>",
        "标记版文档中错误位置已用<strong style=\"color:#D32F2F;\">黄底红字</strong>标出，用完可直接删除「检查报告」"
        "整个文件夹，原文件不受任何影响。",
        "</div>",
        "<div class=\"summary\" style=\"margin-top:0;\">",
        "<p><strong>标记版文档：</strong><a href=\"" + href +
            "\" target=\"_blank\">R&amp;D &quot;终稿&quot;_标记版.docx</a></p>",
        "<p style=\"color:#718096;font-size:12px;\">标记版文档与本报告在同一目录下，错误位置已用黄底红字标出，"
        "用完可直接删除整个检查报告文件夹。</p>",
        "</div>",
        "<h2>检查明细</h2>",
    };
    const auto at = std::find(r.lines.begin(), r.lines.end(), tip[0]);
    ASSERT_NE(at, r.lines.end());
    // The boxes stand between the summary table and the detail heading.
    EXPECT_EQ(*(at - 1), "</table>");
    EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(tip.size())), tip);
  }
  {  // marked copy beside the report, as a run writes it: the rows link to it relatively
    TempDir dir;
    const Report r = write(dir, result, ReportArgs().with_marked(dir / "标书 #2_标记版.docx"));
    // A copy in the report's own folder gets a relative row link with '#' written as %23, while
    // the box still links the absolute file URL.
    EXPECT_EQ(column(detail_rows(r), 5)[1], "<a class=\"locate-btn\" href=\"./标书 %232_标记版.docx\">打开标记版</a>");
    EXPECT_TRUE(r.contains("<a href=\"" + report::_make_file_url(dir / "标书 #2_标记版.docx") + "\" target=\"_blank\">"));
  }
}

TEST(ReportGenerator, BookmarkNameIsEscapedForTheAttribute) {
  TempDir dir;
  CheckResult result;
  result.violations = {finding(1, 1, "甲", "含敏感词", "甲", true, "a'b\"&")};
  const Report r = write(dir, result, ReportArgs().with_marked(dir / "a_标记版.docx"));
  // The double quote and ampersand become entities. The apostrophe stays, since the attribute is
  // double-quoted.
  EXPECT_TRUE(r.contains("data-bookmark=\"a'b&quot;&amp;\""));
}

TEST(ReportGenerator, TimeRows) {
  {
    TempDir dir;
    const Report r = write(dir, CheckResult{});
    // Without a start time, only the 筛查时间 row appears, formatted as YYYY-MM-DD HH:MM:SS.
    EXPECT_EQ(r.lines_starting("<tr><td>筛查时间</td><td>").size(), 1u);
    EXPECT_TRUE(r.lines_starting("<tr><td>开始时间</td>").empty());
    EXPECT_TRUE(r.lines_starting("<tr><td>总耗时</td>").empty());
    const std::regex time_row("<tr><td>筛查时间</td><td>\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}</td></tr>");
    EXPECT_TRUE(std::regex_match(r.lines_starting("<tr><td>筛查时间</td>")[0], time_row));
  }
  {
    TempDir dir;
    // 3725 s is 62 min 5 s. The duration is written as 62分5秒, in minutes and seconds with no hour
    // part.
    const auto start = LocalClock::now() - std::chrono::seconds(3725);
    const Report r = write(dir, CheckResult{}, ReportArgs().with_start(start));
    const auto first = std::find(r.lines.begin(), r.lines.end(),
                                 "<tr><td>开始时间</td><td>" + report::format_local_time(start) + "</td></tr>");
    ASSERT_NE(first, r.lines.end());
    // The rows come as start, end, duration, then the enabled-checks row, and the 筛查时间 row is
    // gone.
    EXPECT_EQ((first + 1)->rfind("<tr><td>结束时间</td><td>", 0), 0u);
    EXPECT_EQ(*(first + 2), "<tr><td>总耗时</td><td style=\"color:#1565C0;font-weight:bold;\">62分5秒</td></tr>");
    EXPECT_EQ((first + 3)->rfind("<tr><td>启用检查项</td>", 0), 0u);
    EXPECT_TRUE(r.lines_starting("<tr><td>筛查时间</td>").empty());
  }
}

TEST(ReportGenerator, FileNameAndFolder) {
  TempDir dir;
  const Report r = write(dir, CheckResult{}, ReportArgs().with_original("/标书/投标文件.终稿.docx"));
  EXPECT_EQ(r.path.parent_path(), dir.path());
  // Only the last extension is dropped: 投标文件.终稿.docx gives the stem 投标文件.终稿, followed by
  // _YYYYMMDD_HHMMSS_检查报告.html.
  EXPECT_TRUE(std::regex_match(r.path.filename().u8string(),
                               std::regex("投标文件\\.终稿_\\d{8}_\\d{6}_检查报告\\.html")));
  EXPECT_TRUE(r.has_line("<tr><td>原始文件名</td><td>投标文件.终稿.docx</td></tr>"));
  // Only the report itself: no temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Reports of one document written in the same second (or of two documents of one name) each
// keep their own file: an older report is never replaced.
TEST(ReportGenerator, ANameThatIsTakenGetsANumber) {
  TempDir dir;
  ReportExtras at_once;
  // A fixed name_time gives all three reports the same base name, so the second and third receive
  // numbers 2 and 3.
  at_once.name_time = LocalClock::now();
  const auto args = ReportArgs().with_original("/甲/投标文件.docx").with_extras(at_once);
  const Report first = write(dir, CheckResult{}, args);
  const Report second = write(dir, CheckResult{}, args);
  const Report third = write(dir, CheckResult{}, args);
  const std::string name = report::report_file_name("投标文件.docx", *at_once.name_time);
  EXPECT_EQ(first.path.filename().u8string(), name);
  EXPECT_EQ(second.path.filename().u8string(), numbered_file_name(name, 2));
  EXPECT_EQ(third.path.filename().u8string(), numbered_file_name(name, 3));
  // The first report's file still holds what was read right after writing it.
  EXPECT_EQ(testing::read_file(first.path), first.text);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

// A marked copy that failed is said where its links would be; the findings offer none.
TEST(ReportGenerator, AFailedMarkedCopyIsOneNoteLine) {
  TempDir dir;
  CheckResult result;
  result.violations.push_back(finding(1, 2, "某某公司", "含敏感词", "某某", true));
  ReportExtras failed;
  // The angle brackets in the error text must come out escaped in the note.
  failed.marked_copy_error = "无法保存标记版文档：<磁盘已满>";
  const Report r = write(dir, result, ReportArgs().with_extras(failed));
  EXPECT_TRUE(r.has_line("<div class=\"summary\" style=\"margin-top:0;\"><p><strong>标记版文档：</strong>"
                         "未能生成，无法保存标记版文档：&lt;磁盘已满&gt;</p></div>"));
  EXPECT_EQ(r.text.find("tip-box\">"), std::string::npos);
  EXPECT_EQ(r.text.find("打开标记版"), std::string::npos);
  EXPECT_NE(r.text.find("<td>-</td>"), std::string::npos) << "the row's locate cell is empty";
}

// A sensitive-word check that had no word to look for has not passed; the other checks'
// statuses are as before, and a finding of check 1 still counts as one.
TEST(ReportGenerator, SensitiveWordCheckWithoutWordsSaysSoInsteadOfPassed) {
  CheckResult result;
  result.violations.push_back(finding(2, 1, "", "纸张不是A4"));
  ReportExtras extras;
  // With no_sensitive_words set, check 1's row shows count 0 and the unset status instead of 通过.
  extras.no_sensitive_words = true;
  TempDir dir;
  const auto rows = write(dir, result, ReportArgs().with_extras(extras)).summary_rows();
  ASSERT_EQ(rows.size(), 18u);
  EXPECT_EQ(rows[0], std::string("<tr><td>1</td><td>") + CHECK_ITEMS[1] +
                         "</td><td>0</td><td><span class=\"unset\">未设置敏感词</span></td></tr>");
  EXPECT_NE(rows[1].find("1处报警"), std::string::npos);
  EXPECT_NE(rows[2].find("<span class=\"pass\">通过</span>"), std::string::npos);

  TempDir words_set;
  // Without the flag, the same result shows check 1 as passed.
  const auto set_rows = write(words_set, result).summary_rows();
  EXPECT_NE(set_rows[0].find("<span class=\"pass\">通过</span>"), std::string::npos);
  TempDir check_off;
  const auto off_rows = write(check_off, result, ReportArgs().with_enabled(std::set<int>{2, 3}, "").with_extras(extras))
                            .summary_rows();
  ASSERT_EQ(off_rows.size(), 2u);
  // With check 1 not enabled, its row is absent, so no row carries the note.
  EXPECT_EQ(off_rows[0].find("未设置敏感词"), std::string::npos);
}

TEST(ReportGenerator, SummaryNamesThePageSourceAndTheCopyOfALegacyFile) {
  CheckResult result;
  result.total_pages = 57;
  result.violations.push_back(finding(1, 2, "某某公司", "含敏感词", "某某", true, "_TRV_001"));
  ReportExtras extras;
  extras.page_source = "LibreOffice排版";
  extras.converted_from = "web 云存储.doc";
  TempDir dir;
  const Report r = write(dir, result,
                         ReportArgs().with_original("/标书/web 云存储.doc").with_marked(dir / "web 云存储_标记版.docx")
                             .with_extras(extras));
  // The 页码来源 row follows 页面总数 directly when a page source is given.
  const auto pages = std::find(r.lines.begin(), r.lines.end(), "<tr><td>页面总数</td><td>57 页</td></tr>");
  ASSERT_NE(pages, r.lines.end());
  EXPECT_EQ(*(pages + 1), "<tr><td>页码来源</td><td>LibreOffice排版</td></tr>");
  EXPECT_TRUE(r.has_line("<tr><td>原始文件名</td><td>web 云存储.doc</td></tr>"));
  // converted_from adds a note that the marked copy is a .docx converted from the original.
  EXPECT_TRUE(r.contains("原文件「web 云存储.doc」不是 .docx 格式：标记版是由它转换成的 .docx 文档"));

  TempDir plain;
  const Report none = write(plain, result, ReportArgs().with_marked(plain / "技术标_标记版.docx"));
  // Without these extras, neither the row nor the note appears.
  EXPECT_FALSE(none.contains("页码来源"));
  EXPECT_FALSE(none.contains("转换成的"));
}

TEST(ReportGenerator, UnwritableFolderThrowsAndWritesNothing) {
  TempDir dir;
  const fs::path missing = dir / "不存在";
  // The folder does not exist, so the write fails and generate_report must throw trv::Error.
  try {
    generate_report(CheckResult{}, missing, "a.docx", std::nullopt, std::nullopt);
    FAIL() << "expected trv::Error";
  } catch (const Error& e) {
    // The message begins with the prefix and the folder's path, and the reason must not be empty.
    EXPECT_EQ(e.message().rfind("无法写入检查报告：" + missing.u8string(), 0), 0u) << e.what();
    EXPECT_FALSE(e.reason().empty());
  }
  // The failure must neither create the folder nor leave any file in its parent.
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);
}

// 「修正记录」: the copy's link, what was fixed by kind and by check, the paragraphs as the
// user counts them, what its own check still finds, and a copy that could not be written.
TEST(ReportGenerator, FixSectionSaysWhatWasFixedAndWhatIsLeft) {
  TempDir dir;
  FixRecord record;
  // Each entry of by_kind and by_check becomes one table row. A by_check row is named by id, a dot
  // and the check's name.
  record.by_kind = {{"字号", 3}, {"颜色", 1}};
  record.by_check = {{4, 1}, {8, 3}};
  // Paragraph indexes start at 0 and are shown counting from 1: {0, 4} reads 1、5.
  record.paragraphs = {0, 4};
  record.styles = 1;
  FixSection fixes;
  fixes.copy = dir.path() / fs::u8path("技术标_修正版_20240102_030405.docx");
  fixes.record = &record;
  fixes.remaining = 2;
  // Remaining findings are listed by check id and name with their counts, joined by ；.
  fixes.remaining_by_check = {{1, 1}, {17, 1}};
  ReportExtras extras;
  extras.fixes = &fixes;
  const Report report = write(dir, CheckResult{}, ReportArgs{}.with_extras(extras));
  for (const char* expected : {"<h2>修正记录</h2>", "技术标_修正版_20240102_030405.docx", "修正后剩余报警2处",
                               "<tr><td>字号</td><td>3</td></tr>", "<tr><td>8. 字号检查</td><td>3</td></tr>",
                               "其中1个段落样式直接修改了样式本身", "第几段）：1、5", "1. 敏感词检查 1处；17. 编码检查 1处"})
    EXPECT_NE(report.text.find(expected), std::string::npos) << expected;

  FixSection failed;
  // A copy that failed shows the error where the link would be, and no remaining-count line
  // appears.
  failed.error = "无法写入修正版：磁盘已满";
  extras.fixes = &failed;
  const Report without = write(dir, CheckResult{}, ReportArgs{}.with_extras(extras));
  EXPECT_NE(without.text.find("<strong>修正版：</strong>未能生成，无法写入修正版：磁盘已满"), std::string::npos);
  EXPECT_EQ(without.text.find("修正后剩余报警"), std::string::npos);
}

}  // namespace
}  // namespace trv
