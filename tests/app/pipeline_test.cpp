/*
 * Drives process_document end to end on small .docx files written into a temporary folder, then
 * checks the outcome, the phase and status hooks, and the file system. Each test builds its
 * options through options_with_words, passes hooks that record phase fractions and status lines
 * (or no hooks at all), and reads back the report the run wrote. Together the tests pin down where
 * the report goes and what it is called, the page-number source and how it is named, and the exact
 * status lines. They also check that failures, conversions and stops leave no report and leave the
 * input file unchanged.
 */
#include "app/core/pipeline.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/docx_builder.h"

namespace trv {
namespace {

using namespace trv::testing;
namespace fs = std::filesystem;

// Turns on check 1 alone, the check the word list feeds, as the empty-list test below shows
// through its 未设置敏感词 note, and stores each word converted by T.
RunOptions options_with_words(std::initializer_list<const char*> words) {
  RunOptions options;
  options.config.enabled_checks = {1};
  for (const char* w : words) options.config.sensitive_words.push_back(T(w));
  // With the marked copy off, the report is the only output these tests look for.
  options.marked_copy = false;
  return options;
}

TEST(Pipeline, WritesTheReportIntoTheReportFolderBesideTheDocument) {
  TempDir dir;
  // The name holds two dots: the report's name starts with everything before the last one,
  // 投标文件.终稿, followed by an underscore.
  const auto doc = write_docx(dir / "投标文件.终稿.docx", p(r("某某公司承诺")));
  std::vector<double> phases;
  std::vector<std::string> statuses;
  DocumentHooks hooks;
  hooks.phase = [&](double f) { phases.push_back(f); };
  hooks.status = [&](const std::string& s) { statuses.push_back(s); };
  // Index 1 of a batch of 3 is shown as （2/3）, because the status counts from one.
  const auto outcome = process_document(doc, options_with_words({"某某公司"}), hooks, 1, 3);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  ASSERT_TRUE(outcome.report);
  EXPECT_EQ(outcome.report->parent_path(), dir.path() / fs::u8path("检查报告"));
  EXPECT_EQ(outcome.report->filename().u8string().rfind("投标文件.终稿_", 0), 0u);
  EXPECT_TRUE(fs::exists(*outcome.report));
  EXPECT_EQ(outcome.result.violations.size(), 1u);
  EXPECT_EQ(outcome.status_line, "✓ 投标文件.终稿.docx 完成，报警1处，页码来源：" + outcome.page_source +
                                     " → 检查报告/" + outcome.report->filename().u8string());
  // A finished run with one finding reports exactly these five fractions, in this order, and the
  // stop test below relies on the first three.
  EXPECT_EQ(phases, (std::vector<double>{0.1, 0.3, 0.5, 0.65, 0.8}));
  EXPECT_EQ(statuses.front(), "正在处理：投标文件.终稿.docx（2/3）");
  EXPECT_EQ(statuses.back(), "正在生成检查报告：投标文件.终稿.docx");
}

TEST(Pipeline, ReportFolderIsInsideAnExistingOutputFolderOnly) {
  TempDir dir;
  const fs::path file = dir / "a.docx";
  fs::create_directories(dir / "out");
  // An output folder is used only if it already exists; a missing folder or an empty string puts
  // 检查报告 beside the document.
  EXPECT_EQ(report_folder_for(file, (dir / "out").u8string()), dir / "out" / fs::u8path("检查报告"));
  EXPECT_EQ(report_folder_for(file, (dir / "nowhere").u8string()), dir.path() / fs::u8path("检查报告"));
  EXPECT_EQ(report_folder_for(file, ""), dir.path() / fs::u8path("检查报告"));
}

// Every kind of bad input ends that file with a clear message and no report, and leaves the
// user's file as it was.
TEST(Pipeline, BadInputsFailWithAMessageAndNoReport) {
  TempDir dir;
  fs::create_directories(dir / "文件夹.docx");
  { std::ofstream(dir / "empty.docx"); }
  { std::ofstream(dir / "plain.docx") << "not a zip"; }
  // One is a zip without word/document.xml, and the other is a document whose XML breaks off at an
  // open paragraph.
  write_zip(dir / "nodoc.docx", {{"word/x.xml", "<x/>"}});
  write_docx(dir / "malformed.docx", "<w:p>");
  write_zip(dir / "xxe.docx",
            {{"word/document.xml", "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                                   "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                   "<w:body><w:p><w:r><w:t>&e;root</w:t></w:r></w:p></w:body></w:document>"}});
  // missing.docx is never created, so it tests a path that does not exist.
  for (const char* name : {"missing.docx", "文件夹.docx", "empty.docx", "plain.docx", "nodoc.docx", "malformed.docx"}) {
    const fs::path file = dir / name;
    // A path that is not a regular file has no bytes to compare, so it counts as empty and the
    // comparison at the end is skipped.
    const std::string before = fs::is_regular_file(file) ? read_file(file) : "";
    const auto outcome = process_document(file, options_with_words({"root"}), {}, 0, 1);
    EXPECT_FALSE(outcome.ok) << name;
    EXPECT_FALSE(outcome.report) << name;
    // rfind with position 0 tests that the status line starts with the mark, the name and 检查出错：.
    EXPECT_EQ(outcome.status_line.rfind(std::string("✗ ") + name + " 检查出错：", 0), 0u) << outcome.status_line;
    EXPECT_GT(outcome.error.size(), 0u);
    if (fs::is_regular_file(file)) {
      EXPECT_EQ(read_file(file), before) << name;
    }
  }
  // The entity stays unexpanded: only the literal text is searched.
  const auto xxe = process_document(dir / "xxe.docx", options_with_words({"root:"}), {}, 0, 1);
  EXPECT_TRUE(xxe.ok) << xxe.error;
  EXPECT_TRUE(xxe.result.violations.empty());
  EXPECT_FALSE(fs::exists(dir / "检查报告" / "malformed.docx"));
}

// The forty-four short paragraphs stay on the estimate's first page, and the pageBreakBefore in
// the last paragraph's properties starts page 2, where the finding lands.
TEST(Pipeline, FindingsCarryThePagesOfTheLocator) {
  TempDir dir;
  std::string body;
  for (int i = 0; i < 44; ++i) body += p(r("第" + std::to_string(i) + "段"));
  body += p(r("某某公司"), "<w:pageBreakBefore/>");
  const auto doc = write_docx(dir / "a.docx", body);
  std::vector<std::string> statuses;
  DocumentHooks hooks;
  hooks.status = [&](const std::string& s) { statuses.push_back(s); };
  const auto outcome = process_document(doc, options_with_words({"某某公司"}), hooks, 0, 1);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.page_mode, "estimate");
  // The estimate mode is chosen on this non-Windows test host, as the expected status text says.
  EXPECT_EQ(outcome.page_status, "非Windows系统，使用估算页码模式");
  EXPECT_EQ(outcome.result.total_pages, 2);
  ASSERT_EQ(outcome.result.violations.size(), 1u);
  EXPECT_EQ(outcome.result.violations[0].page_number, 2);
  // The second status line follows the 正在处理 line seen in the first test and is prefixed with the
  // page status in brackets.
  EXPECT_EQ(statuses.at(1), "[非Windows系统，使用估算页码模式] 正在检查：a.docx（1/1）");
}

TEST(Pipeline, WordsSavedLayoutGivesThePagesWithoutAnOfficeSuite) {
  TempDir dir;
  // Word laid the finding's paragraph out on page 3 of 3; the estimate would put it on page 1.
  const std::string mark = "<w:r><w:lastRenderedPageBreak/><w:t>续</w:t></w:r>";
  const std::string app =
      R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
      "<Pages>3</Pages><Application>Microsoft Office Word</Application></Properties>";
  // The paragraphs read page 1, then page 2 after the first mark, then page 3 after the second
  // mark, where 某某公司 is found; app.xml's Pages value of 3 agrees with that count.
  const auto doc = write_docx(dir / "a.docx", p(r("甲")) + p(mark) + p(mark + r("某某公司")), {{"docProps/app.xml", app}});
  const auto outcome = process_document(doc, options_with_words({"某某公司"}), {}, 0, 1);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.page_mode, "saved");
  EXPECT_EQ(outcome.page_status, "使用Word保存的版面，页码与Word一致");
  EXPECT_EQ(outcome.result.total_pages, 3);
  ASSERT_EQ(outcome.result.violations.size(), 1u);
  EXPECT_EQ(outcome.result.violations[0].page_number, 3);
}

// The user learns where the page numbers came from: in the outcome, its status line and the
// report's summary.
TEST(Pipeline, ThePageSourceIsNamedInTheStatusLineAndTheReport) {
  // Six pairs of page mode and office suite are checked against the text that names the source:
  // for exact, a named suite wins, and none gives an empty text.
  struct Case {
    const char* mode;
    const char* suite;
    const char* text;
  };
  const Case cases[] = {
      {"exact", "WPS", "WPS排版"},
      {"exact", "", "Word/WPS排版"},
      {"saved", "", "Word保存的版面"},
      {"layout", "LibreOffice", "LibreOffice排版"},
      {"estimate", "", "估算（未经办公软件排版，可能与Word有出入）"},
      {"none", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(page_source_text(c.mode, c.suite), c.text) << c.mode;

  TempDir dir;
  const auto doc = write_docx(dir / "a.docx", p(r("某某公司")));
  const auto outcome = process_document(doc, options_with_words({"某某公司"}), {}, 0, 1);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.page_source, page_source_text("estimate", ""));
  EXPECT_NE(outcome.status_line.find("，页码来源：估算（"), std::string::npos) << outcome.status_line;
  EXPECT_NE(read_file(*outcome.report).find("<tr><td>页码来源</td><td>估算（"), std::string::npos);
}

// A sensitive-word check without a word has looked for nothing: the report does not say 通过.
TEST(Pipeline, AnEmptyWordListIsReportedAsNotSetNotAsPassed) {
  TempDir dir;
  const auto doc = write_docx(dir / "a.docx", p(r("华信达科技有限公司 张建国")));
  const auto empty = process_document(doc, options_with_words({}), {}, 0, 1);
  ASSERT_TRUE(empty.ok) << empty.error;
  const std::string report = read_file(*empty.report);
  EXPECT_NE(report.find("<span class=\"unset\">未设置敏感词</span>"), std::string::npos);
  EXPECT_EQ(report.find("<span class=\"pass\">通过</span>"), std::string::npos);

  // With a word the text does not contain, the check runs and the not-set note is gone.
  const auto words = process_document(doc, options_with_words({"某某公司"}), {}, 0, 1);
  ASSERT_TRUE(words.ok) << words.error;
  EXPECT_EQ(read_file(*words.report).find("未设置敏感词"), std::string::npos);
}

TEST(Pipeline, ALegacyFileThatCannotBeConvertedFailsAsAConversion) {
  TempDir dir;
  const fs::path file = dir / "旧标书.doc";
  { std::ofstream(file) << "legacy bytes"; }
  // The .doc file cannot be converted on this host, so the run ends as a conversion failure with
  // page_mode none, no report, no report folder, and the file's bytes untouched.
  const auto outcome = process_document(file, options_with_words({"某某公司"}), {}, 0, 1);
  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.conversion_failed);
  EXPECT_EQ(outcome.status_line,
            "✗ 旧标书.doc 转换失败：.doc/.wps 格式转换需要在 Windows 系统上运行，且需安装 Word 或 WPS。\n"
            "请先将文件手动另存为 .docx 后再检查。");
  EXPECT_EQ(outcome.page_mode, "none");
  EXPECT_FALSE(outcome.report);
  EXPECT_EQ(read_file(file), "legacy bytes");
  EXPECT_FALSE(fs::exists(dir / fs::u8path("检查报告")));
}

// A stop request abandons the document at the next point where it is tested: no report, no
// report folder, and the steps after it are not reached.
TEST(Pipeline, AStopAbandonsTheDocumentWithoutWritingAnything) {
  TempDir dir;
  const auto doc = write_docx(dir / "a.docx", p(r("某某公司")));
  // For each of the first three phases, the phase hook raises the stop flag as that phase is
  // announced, and the next should_stop test must end the run before another phase is reported.
  for (double stop_at : {0.1, 0.3, 0.5}) {
    bool stop = false;
    std::vector<double> phases;
    DocumentHooks hooks;
    hooks.should_stop = [&] { return stop; };
    hooks.phase = [&](double f) {
      phases.push_back(f);
      // Compared exactly, since the fractions are the literals listed in the first test.
      if (f == stop_at) stop = true;
    };
    const auto outcome = process_document(doc, options_with_words({"某某公司"}), hooks, 0, 1);
    EXPECT_TRUE(outcome.stopped) << stop_at;
    EXPECT_FALSE(outcome.ok) << stop_at;
    EXPECT_FALSE(outcome.report) << stop_at;
    EXPECT_EQ(phases.back(), stop_at);
    EXPECT_EQ(outcome.status_line, "✗ a.docx 已中止，未生成检查报告");
    EXPECT_FALSE(fs::exists(dir / fs::u8path("检查报告"))) << stop_at;
  }
  // A should_stop that always answers false must not change the outcome of a full run.
  DocumentHooks never;
  never.should_stop = [] { return false; };
  const auto outcome = process_document(doc, options_with_words({"某某公司"}), never, 0, 1);
  EXPECT_TRUE(outcome.ok);
  EXPECT_FALSE(outcome.stopped);
}

}  // namespace
}  // namespace trv
