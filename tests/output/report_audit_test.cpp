// The report's section "匿名性检查": where it stands, its rows and locate buttons in the
// report's own markup, and the clean copy box.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "output/html_text.h"
#include "output/report_generator.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Builds a finding for the audit table. Keyword and bookmark default to empty, so a finding made
// without them shows plain content and, with a marked copy, still gets "-" as its locate cell.
AuditFinding audit_finding(AuditCategory category, const char* place, int page, const char* content,
                           const char* description, const char* keyword = "", const char* bookmark = "") {
  AuditFinding f;
  f.category = category;
  f.place = T(place);
  f.page = page;
  f.content = T(content);
  f.description = T(description);
  f.keyword = T(keyword);
  f.bookmark_name = bookmark;
  return f;
}

// Wraps the section in a full report with one check-1 violation on page 1, so the detail has a
// row. The section is passed by pointer through extras.audit, so it must stay alive for the call.
// Returns the report file's text.
std::string write(const TempDir& dir, const AuditSection& section, const std::optional<fs::path>& marked = {}) {
  CheckResult result;
  Violation v;
  v.check_id = 1;
  v.check_name = check_name(1);
  v.page_number = 1;
  v.content = T("正文");
  result.violations = {v};
  ReportExtras extras;
  extras.audit = &section;
  return testing::read_file(generate_report(result, dir.path(), "标书.docx", marked, std::nullopt, "", std::nullopt, extras));
}

// The rows of the section's table, each as its cells.
std::vector<std::vector<std::string>> audit_rows(const std::string& html) {
  // With no audit table the result is empty. Otherwise only the text from that table's opening tag
  // to its first closing tag is searched, so rows of other tables never count.
  std::vector<std::vector<std::string>> rows;
  const auto table = html.find("<table class=\"detail audit\">");
  if (table == std::string::npos) return rows;
  const std::string inside = html.substr(table, html.find("</table>", table) - table);
  // A row must begin with a td cell, which leaves out the header row of th cells. The "<td"
  // consumed by the match is put back before the cells are matched, so kCell sees whole cells.
  static const std::regex kRow(R"re(<tr><td(.*?)</tr>)re");
  // A cell may carry one class attribute, which is dropped. The capture is the cell's inner markup
  // as written, escaping included.
  static const std::regex kCell(R"re(<td(?: class="[^"]*")?>(.*?)</td>)re");
  for (std::sregex_iterator it(inside.begin(), inside.end(), kRow), end; it != end; ++it) {
    const std::string row = "<td" + (*it)[1].str();
    std::vector<std::string> cells;
    for (std::sregex_iterator c(row.begin(), row.end(), kCell), none; c != none; ++c) cells.push_back((*c)[1]);
    rows.push_back(std::move(cells));
  }
  return rows;
}

TEST(ReportAudit, SectionAfterTheDetailWithALinkUnderTheSummary) {
  TempDir dir;
  AuditResult result;
  result.findings = {audit_finding(AuditCategory::author, "文档属性", 0, "张三", "作者")};
  AuditSection section;
  section.result = &result;
  section.words_searched = true;
  const std::string html = write(dir, section);

  // The link under the summary gives the count in the fail class (one finding here) and jumps to
  // the audit heading's anchor.
  const auto link = html.find("<p class=\"audit-link\"><strong>匿名性检查：</strong><span class=\"fail\">发现1处</span> "
                              "<a href=\"#anonymity\">查看 ↓</a></p>");
  const auto summary_end = html.find("</table>", html.find("<table class=\"summary-stat\">"));
  const auto detail = html.find("<h2>检查明细</h2>");
  const auto heading = html.find("<h2 id=\"anonymity\">匿名性检查</h2>");
  ASSERT_NE(link, std::string::npos);
  ASSERT_NE(heading, std::string::npos);
  EXPECT_LT(summary_end, link);
  EXPECT_LT(link, detail);
  EXPECT_LT(detail, heading);
  EXPECT_LT(heading, html.find("</body>"));
  EXPECT_NE(html.find("并在页眉页脚、脚注尾注、批注、文本框、图表等正文以外的位置查找敏感词。"), std::string::npos);
  // The section's look comes from the one style sheet in the head.
  EXPECT_LT(html.find("table.audit th {"), html.find("</head>"));

  // Without the sensitive-word check, the section says what it did not search.
  section.words_searched = false;
  // With words_searched false, the sentence about searching outside the body gives way to this
  // note.
  EXPECT_NE(write(dir, section).find("（敏感词检查未启用，未在正文以外查找敏感词）。"), std::string::npos);
}

TEST(ReportAudit, RowsEscapedWithLocateButtonsOnlyWhereTheCopyHasTheBookmark) {
  TempDir dir;
  AuditResult result;
  result.findings = {
      audit_finding(AuditCategory::sensitive_word, "页眉（第1节，默认）<文本框>", 3, "本页由甲公司提供", "发现敏感词：「甲公司」",
                    "甲公司", "_TRV_A001"),
      audit_finding(AuditCategory::picture_metadata, "图片 word/media/image1.jpeg", 0, "张三", "图片作者"),
  };
  AuditSection section;
  section.result = &result;

  {  // no marked copy: no buttons at all
    // Without a marked copy, each row's locate cell is "-", even for the finding that has a
    // bookmark.
    const auto rows = audit_rows(write(dir, section));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][5], "-");
  }
  // The copy sits in the report's own folder, so its link is relative and the '#' in its name is
  // written as %23.
  const auto rows = audit_rows(write(dir, section, dir / "标书 #2_标记版.docx"));
  ASSERT_EQ(rows.size(), 2u);
  // The place is escaped, page 3 reads 第3页, the keyword in the content is wrapped in the highlight
  // span, and the locate cell holds the link followed by a copy button for the bookmark.
  EXPECT_EQ(rows[0], (std::vector<std::string>{
                         "1", "页眉（第1节，默认）&lt;文本框&gt;", "第3页",
                         "本页由<span class=\"text-violation\">甲公司</span>提供", "发现敏感词：「甲公司」",
                         "<a class=\"locate-btn\" href=\"./标书 %232_标记版.docx\">打开标记版</a>"
                         "<button class=\"copy-btn\" data-bookmark=\"_TRV_A001\">复制书签</button>"}));
  // Page 0 reads 未定位, and a finding without a bookmark gets "-" even though a marked copy exists.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "图片 word/media/image1.jpeg", "未定位", "张三", "图片作者", "-"}));
}

TEST(ReportAudit, CleanCopyBoxAndWhatCouldNotBeRead) {
  TempDir dir;
  AuditResult result;
  result.unreadable = {"word/footnotes.xml：文档已损坏 <x>"};
  AuditSection section;
  section.result = &result;

  std::string html = write(dir, section);
  // With no findings, the box says nothing was found and the summary link shows 未发现 in the pass
  // class. Each unreadable part is still listed, escaped.
  EXPECT_NE(html.find("<div class=\"audit-ok\">未发现可能暴露投标人身份的信息。</div>"), std::string::npos);
  EXPECT_NE(html.find("<span class=\"pass\">未发现</span>"), std::string::npos);
  EXPECT_NE(html.find("本报告不会修改或生成任何文件。"), std::string::npos);
  EXPECT_NE(html.find("<li>word/footnotes.xml：文档已损坏 &lt;x&gt;</li>"), std::string::npos);

  // A requested clean copy that was written gives a link to it, then each note after 注意：, escaped.
  section.clean_requested = true;
  section.clean_copy = dir / "标书_清理版.docx";
  section.clean_notes = {"word/media/a.png：图片中的元数据未能完全清除 & 其他"};
  html = write(dir, section);
  EXPECT_NE(html.find("<a class=\"clean-btn\" href=\"./标书_清理版.docx\" target=\"_blank\">打开清理版</a>标书_清理版.docx"),
            std::string::npos);
  EXPECT_NE(html.find("<br>注意：word/media/a.png：图片中的元数据未能完全清除 &amp; 其他"), std::string::npos);

  // With no copy but an error, the error is shown and no clean-btn link is written.
  section.clean_copy.reset();
  section.clean_error = "无法写入清理版：磁盘已满";
  html = write(dir, section);
  EXPECT_NE(html.find("清理版未能生成：无法写入清理版：磁盘已满"), std::string::npos);
  EXPECT_EQ(html.find("clean-btn\" href"), std::string::npos);
}

}  // namespace
}  // namespace trv
