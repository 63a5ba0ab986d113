/*
 * Runs PageLocator against the fake COM office over a real .docx on disk. The fake holds the
 * suite's listing of paragraphs, tables and inline shapes with their pages, keyed by the
 * document's absolute path. The locator walks the suite's paragraphs, lines them up with the
 * document's body paragraphs and yields page maps, blank pages, status and log lines. When the
 * suite is missing, refuses, disagrees or is stopped, or off Windows, it falls back to
 * estimate_pages and says why.
 */
#include "office/page_locator.h"

#include <gtest/gtest.h>

#include <sstream>

#include "layout/page_estimate.h"
#include "tests/office/fake_office.h"
#include "tests/support/docx_builder.h"

namespace trv::office {
namespace {

using Strings = std::vector<std::string>;

namespace fs = std::filesystem;
using fake::FakeDocument;
using fake::FakeItem;
using fake::FakeOffice;
using trv::testing::p;
using trv::testing::r;
using trv::testing::tbl;
using trv::testing::tc;
using trv::testing::tr;

// A .docx on disk and the suite's view of the same document.
class PageLocatorTest : public ::testing::Test {
 protected:
  void write(const std::string& body) { path_ = trv::testing::write_docx(dir_ / "标书.docx", body); }
  // Keyed by the absolute UTF-8 path, the same string the locator passes to Documents.Open, so the
  // fake serves this entry.
  FakeDocument& suite_view() { return office_.documents[fs::absolute(path_).u8string()]; }
  // windows=false makes the platform report a non-Windows system, which sends locate() straight to
  // the estimate.
  PageLocator locator(bool windows = true) { return PageLocator(path_, office_.platform(&log_, windows)); }
  // n body paragraphs of text, no tables.
  void plain_document(int n, int per_page = 40) {
    std::string body;
    for (int i = 0; i < n; ++i) body += p(r("正文" + std::to_string(i)));
    write(body);
    // Paragraph i lands on page 1 + i/per_page, its text ending in "\r" as the suite lists it; 45
    // paragraphs put 0-39 on page 1, 40-44 on page 2, and pages = 1 + 44/40 = 2.
    for (int i = 0; i < n; ++i) suite_view().paragraphs.push_back({1 + i / per_page, "正文" + std::to_string(i) + "\r"});
    suite_view().pages = 1 + (n - 1) / per_page;
  }

  trv::testing::TempDir dir_;
  fs::path path_;
  FakeOffice office_;
  std::ostringstream log_;
};

// Body paragraphs 0-4, a table of ten rows of three cells (30 cell paragraphs), body 5 and 6.
std::string body_with_table() {
  std::string body;
  for (int i = 0; i < 5; ++i) body += p(r("正文" + std::to_string(i)));
  std::string rows;
  for (int row = 0; row < 10; ++row) rows += tr(tc(p(r("格"))) + tc(p(r("格"))) + tc(p(r("格"))));
  body += tbl(rows) + p(r("正文5")) + p(r("正文6"));
  return body;
}

// The suite's paragraphs for body_with_table(): the table runs from page 2 to page 3, body
// paragraph 5 is on page 4 and 6 on page 5.
std::vector<FakeItem> listing_with_table(bool row_marks) {
  std::vector<FakeItem> items = {{1, "正文0\r"}, {1, "正文1\r"}, {1, "正文2\r"}, {2, "正文3\r"}, {2, "正文4\r"}};
  for (int row = 0; row < 10; ++row) {
    const int page = row < 5 ? 2 : 3;
    // Cell paragraphs end in "\r\a"; row marks add one more "\r\a" item per row, giving 5+30+10+2
    // = 47 items, or 37 without them.
    for (int cell = 0; cell < 3; ++cell) items.push_back({page, "格\r\a"});
    if (row_marks) items.push_back({page, "\r\a"});
  }
  items.push_back({4, "正文5\r"});
  // The form feed marks the page break before paragraph 6; the locator must still match it to body
  // paragraph 6.
  items.push_back({5, "\f正文6\r"});
  return items;
}

TEST_F(PageLocatorTest, BodyParagraphsAfterATableKeepTheirOwnPages) {
  write(body_with_table());
  for (bool row_marks : {true, false}) {
    SCOPED_TRACE(row_marks ? "row end marks listed" : "row end marks not listed");
    // A fresh office per round clears calls and problems, and suite_view() then adds the document
    // again; the log is emptied for the same reason.
    office_ = FakeOffice();
    log_.str("");
    office_.suites["Word.Application"];
    suite_view().paragraphs = listing_with_table(row_marks);
    // The table's page comes from the suite's table entry, page 3, where the table ends, not from
    // its cells.
    suite_view().tables = {{3, "格\r\a格\r\a"}};
    suite_view().pages = 5;

    PageLocator pages = locator();
    EXPECT_TRUE(pages.locate());
    EXPECT_EQ(pages.pages.paragraphs, (PageMap{{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {6, 5}}));
    EXPECT_EQ(pages.pages.tables, (PageMap{{0, 3}}));
    EXPECT_EQ(pages.pages.total, 5);
    EXPECT_EQ(pages.pages.blank, std::vector<int>{});
    EXPECT_EQ(pages.mode, PageMode::exact);
    EXPECT_TRUE(pages.com_available);
    EXPECT_EQ(pages.app_type, "Microsoft Word");
    EXPECT_EQ(pages.status_message, "已连接Microsoft Word，页码精确定位");
    // The log counts the suite items walked, which is why it differs with row marks.
    const std::string n = row_marks ? "47" : "37";
    EXPECT_EQ(log_.str(), "[页码定位] 已连接 Microsoft Word 16.0.17328.20162\n[页码定位] 文档总页数: 5\n[页码定位] 正在定位 " + n +
                              " 段...\n[页码定位] 完成，空白页: []\n");
    EXPECT_EQ(office_.problems(), Strings{});
  }
}

TEST_F(PageLocatorTest, OpensReadOnlyAndEndsWithCloseAndQuit) {
  plain_document(2);
  office_.suites["KWPS.Application"];
  locator().locate();
  const std::string path = fs::absolute(path_).u8string();
  std::vector<std::string> calls = office_.significant_calls();
  // Per-paragraph Range calls are dropped here and checked for one paragraph below, leaving the
  // fixed sequence of the run.
  calls.erase(std::remove_if(calls.begin(), calls.end(),
                             [](const std::string& c) { return c.find(").Range.") != std::string::npos; }),
              calls.end());
  // Word fails both attach and create; the document is opened read only, counted, closed without
  // saving, and KWPS quit since it was started.
  EXPECT_EQ(calls, (Strings{"attach Word.Application", "create Word.Application", "attach KWPS.Application",
                                 "create KWPS.Application", "KWPS.Application.Visible=false",
                                 "KWPS.Application.DisplayAlerts=0", "KWPS.Application.Build",
                                 "Documents.Open(\"" + path +
                                     "\", ReadOnly:=true, ConfirmConversions:=false, AddToRecentFiles:=false)",
                                 "Document.ComputeStatistics(2)", "Paragraphs.Count", "Tables.Count",
                                 "InlineShapes.Count", "Document.Close(false)", "KWPS.Application.Quit()"}));
  EXPECT_EQ(office_.calls_starting("Paragraphs(2).Range."), (Strings{"Paragraphs(2).Range.Information(1)", "Paragraphs(2).Range.Text"}));
}

TEST_F(PageLocatorTest, FindsPagesWithoutContent) {
  const std::string picture =
      R"(<w:r><w:drawing><wp:inline><wp:extent cx="10" cy="10"/></wp:inline></w:drawing></w:r>)";
  write(p(r("封面")) + p("") + p("") + p("") + p(picture) + tbl(tr(tc(p(r("表"))))));
  office_.suites["Word.Application"];
  FakeDocument& doc = suite_view();
  // Pages 2 and 3 hold only empty paragraphs, a line break or a page break; page 4 has an empty
  // paragraph but also the picture, so it is not blank; page 6 holds only the closing paragraph.
  doc.paragraphs = {{1, "封面\r"}, {2, "\r"}, {2, "\v\r"}, {3, "\f\r"}, {4, "\r"},
                    {5, "\r\a"},  // an empty cell of the table, which alone fills page 5
                    {5, "\r\a"},  // its row end mark
                    {6, "\r"}};   // the paragraph closing the document after the table
  doc.tables = {{5, "\r\a\r\a"}};
  doc.inline_shapes = {{4, ""}};
  doc.pages = 6;

  PageLocator pages = locator();
  ASSERT_TRUE(pages.locate());
  EXPECT_EQ(pages.pages.blank, (std::vector<int>{2, 3, 6}));
  EXPECT_EQ(pages.pages.shapes, (PageMap{{0, 4}}));
  EXPECT_NE(log_.str().find("[页码定位] 完成，空白页: [2, 3, 6]\n"), std::string::npos);
}

TEST_F(PageLocatorTest, ReportsProgressEveryHundredParagraphsAndAfterTheLast) {
  plain_document(250);
  office_.suites["Word.Application"];
  PageLocator pages = locator();
  std::vector<std::string> progress;
  int polls = 0;
  pages.progress_callback = [&](int done, int total, const std::string& message) {
    progress.push_back(std::to_string(done) + "/" + std::to_string(total) + " " + message);
  };
  pages.should_stop = [&] {
    ++polls;
    return false;
  };
  ASSERT_TRUE(pages.locate());
  EXPECT_EQ(progress, (Strings{"100/250 正在定位页码 100/250段", "200/250 正在定位页码 200/250段",
                                    "250/250 正在定位页码 250/250段"}));
  // should_stop is polled only at the three progress points, not once per paragraph.
  EXPECT_EQ(polls, 3);
  // Paragraph 249 is on page 1 + 249/40 = 7.
  EXPECT_EQ(pages.pages.paragraphs.at(249), 7);
}

TEST_F(PageLocatorTest, AStopRequestEndsTheExactModeAtTheNextProgressPoint) {
  plain_document(250);
  office_.suites["Word.Application"];
  PageLocator pages = locator();
  pages.should_stop = [] { return true; };
  EXPECT_FALSE(pages.locate());
  EXPECT_EQ(pages.status_message, "Word COM连接失败(用户中止)，使用估算页码模式");
  EXPECT_EQ(pages.mode, PageMode::estimate);
  EXPECT_FALSE(pages.com_available);
  // The first stop poll comes after paragraph 100, so its page and text are read and paragraph 101
  // is never touched.
  EXPECT_EQ(office_.calls_starting("Paragraphs(100).Range.").size(), 2u);
  EXPECT_EQ(office_.calls_starting("Paragraphs(101)"), Strings{});
  EXPECT_EQ(office_.problems(), Strings{});
  EXPECT_NE(log_.str().find("[页码定位] COM模式失败: 用户中止\n[页码定位] 回退到估算模式（页码可能有偏差）\n"), std::string::npos);
}

TEST_F(PageLocatorTest, AFailingItemGetsPageZeroAndTheWalkGoesOn) {
  const std::string picture =
      R"(<w:r><w:drawing><wp:inline><wp:extent cx="10" cy="10"/></wp:inline></w:drawing></w:r>)";
  write(p(r("甲")) + p(r("乙")) + p(r("丙") + picture) + tbl(tr(tc(p(r("表"))))) + p(r("丁")));
  office_.suites["Word.Application"];
  FakeDocument& doc = suite_view();
  // The failing paragraph 乙, table and shape each get page 0 while the rest keep theirs; 丙 and its
  // picture share paragraph index 2.
  doc.paragraphs = {{1, "甲\r"}, {2, "乙\r", /*fails=*/true}, {3, "丙\r"}, {3, "表\r\a"}, {3, "\r\a"}, {4, "丁\r"}};
  doc.tables = {{3, "表\r\a\r\a", /*fails=*/true}};
  doc.inline_shapes = {{3, "", /*fails=*/true}};
  doc.pages = 4;

  PageLocator pages = locator();
  ASSERT_TRUE(pages.locate());
  EXPECT_EQ(pages.pages.paragraphs, (PageMap{{0, 1}, {1, 0}, {2, 3}, {3, 4}}));
  EXPECT_EQ(pages.pages.tables, (PageMap{{0, 0}}));
  EXPECT_EQ(pages.pages.shapes, (PageMap{{0, 0}}));
  EXPECT_EQ(pages.pages.blank, (std::vector<int>{2}));  // its only paragraph could not be read
}

TEST_F(PageLocatorTest, WithoutASuiteFallsBackToTheEstimate) {
  plain_document(45);
  PageLocator pages = locator();
  EXPECT_FALSE(pages.locate());
  const std::string error =
      "无法启动 Word 或 WPS。请确认已安装 Microsoft Word 或 WPS Office。\n"
      "最后错误: 无法启动 WPS.Application：无效的类字符串 (0x800401F3)";
  EXPECT_EQ(pages.status_message, "Word COM连接失败(" + error + ")，使用估算页码模式");
  EXPECT_EQ(log_.str(), "[页码定位] COM模式失败: " + error + "\n[页码定位] 回退到估算模式（页码可能有偏差）\n");
  // The fallback must give exactly what estimate_pages gives for the same file.
  const PageMaps estimate = estimate_pages(docx::Document(path_));
  EXPECT_EQ(pages.pages.paragraphs, estimate.paragraphs);
  EXPECT_EQ(pages.pages.total, estimate.total);
  EXPECT_FALSE(pages.app_type.has_value());
  EXPECT_EQ(pages.mode, PageMode::estimate);
}

TEST_F(PageLocatorTest, EstimatesWithoutContactingASuiteOffWindowsOrWhenAsked) {
  plain_document(3);
  office_.suites["Word.Application"];
  struct Case {
    bool windows;
    bool force_estimate;
    const char* status;
  };
  for (const Case& c : {Case{false, false, "非Windows系统，使用估算页码模式"},
                        Case{true, true, "用户选择快速估算页码模式"}}) {
    SCOPED_TRACE(c.status);
    PageLocator pages = locator(c.windows);
    EXPECT_FALSE(pages.locate(c.force_estimate));
    EXPECT_EQ(pages.status_message, c.status);
    EXPECT_EQ(pages.pages.paragraphs, (PageMap{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(pages.mode, PageMode::estimate);
  }
  // Neither case may reach the fake or write to the log.
  EXPECT_EQ(office_.calls, Strings{});
  EXPECT_TRUE(log_.str().empty());
}

TEST_F(PageLocatorTest, ParagraphsThatDoNotLineUpWithTheDocumentEndInTheEstimate) {
  plain_document(3);
  office_.suites["Word.Application"];
  // One extra suite paragraph makes 4 against the document's 3, and the message names both counts.
  suite_view().paragraphs.push_back({1, "多出的段落\r"});
  PageLocator pages = locator();
  EXPECT_FALSE(pages.locate());
  EXPECT_EQ(pages.status_message, "Word COM连接失败(Microsoft Word中的4个段落与文档的3个段落对应不上)，使用估算页码模式");
  EXPECT_EQ(office_.problems(), Strings{});
}

TEST_F(PageLocatorTest, AFailureAtTheEndLeavesNothingOfTheExactMode) {
  write(p(r("甲")) + p(""));
  // Close fails after the walk; the exact result, in which page 2 holds only an empty paragraph,
  // is dropped for the estimate, where both paragraphs share page 1.
  office_.suites["Word.Application"].failing = {"Close"};
  suite_view().paragraphs = {{1, "甲\r"}, {2, "\r"}};
  suite_view().pages = 2;
  PageLocator pages = locator();
  EXPECT_FALSE(pages.locate());
  EXPECT_EQ(pages.pages.blank, std::vector<int>{});
  EXPECT_EQ(pages.pages.paragraphs, (PageMap{{0, 1}, {1, 1}}));
  EXPECT_EQ(pages.pages.total, 1);
  // app_type still names the suite that connected, though the mode fell back.
  EXPECT_EQ(pages.app_type, "Microsoft Word");
  EXPECT_EQ(office_.problems(), Strings{});
}

TEST_F(PageLocatorTest, AnUnreadableDocumentReachesTheCaller) {
  path_ = dir_ / "坏.docx";
  // Not a zip archive: this error is not turned into the estimate but thrown from locate().
  std::ofstream(path_) << "not a zip";
  office_.suites["Word.Application"];
  PageLocator pages = locator();
  EXPECT_THROW(pages.locate(), trv::Error);
}

}  // namespace
}  // namespace trv::office
