// The marked copy in the per-document pipeline: written between the checks and the report
// when the document has findings and the switch is on, and handed to the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <regex>
#include <set>

#include "app/core/pipeline.h"
#include "docx/error.h"
#include "office/suite_session.h"
#include "tests/output/marked_copy_checks.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

using namespace trv::testing;
namespace fs = std::filesystem;

RunOptions options(bool marked_copy) {
  RunOptions o;
  o.config.enabled_checks = {1};
  o.config.sensitive_words = {T("某某公司")};
  o.marked_copy = marked_copy;
  o.force_estimate = true;
  return o;
}

// An office suite that "converts" a .doc by writing a prepared .docx, and lays nothing out.
class CopyingSuite : public office::SuiteSession {
 public:
  explicit CopyingSuite(fs::path docx) : docx_(std::move(docx)) {}
  std::string name() const override { return "LibreOffice"; }
  void convert(const fs::path&, const fs::path& target) override { fs::copy_file(docx_, target); }
  office::SuiteLayout layout(const fs::path&, int, const office::WalkProgress&) override {
    throw Error("不排版");
  }

 private:
  fs::path docx_;
};

// The report and the copies of a .doc are named after the user's file, not the temporary
// converted copy, and the report says that the marked copy is a .docx made from it.
TEST(PipelineMarkedCopy, TheCopiesOfALegacyFileAreNamedAfterIt) {
  TempDir dir;
  const auto payload = write_docx(dir / "payload.docx", p(r("某某公司")));
  const fs::path doc = dir / "web 云存储.doc";
  { std::ofstream(doc) << "legacy bytes"; }
  RunOptions o = options(true);
  o.force_estimate = false;
  o.office_suite = std::make_shared<CopyingSuite>(payload);
  o.suite_layout = true;
  o.config.anonymity_audit = true;
  o.clean_copy = true;
  std::vector<std::string> statuses;
  DocumentHooks hooks;
  hooks.status = [&](const std::string& text) { statuses.push_back(text); };
  const auto outcome = process_document(doc, o, hooks, 0, 1);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  ASSERT_TRUE(outcome.marked_copy);
  ASSERT_TRUE(outcome.clean_copy);
  // The long steps say what the run waits for.
  ASSERT_GE(statuses.size(), 3u);
  EXPECT_EQ(statuses[1], "正在转换为 .docx 格式（等待 LibreOffice，启动与排版可能需要数十秒）：web 云存储.doc（1/1）");
  EXPECT_EQ(statuses[2], "正在定位页码（等待 LibreOffice，启动与排版可能需要数十秒）：web 云存储.doc（1/1）");
  EXPECT_EQ(outcome.report->filename().u8string().rfind("web 云存储_", 0), 0u) << *outcome.report;
  EXPECT_EQ(outcome.marked_copy->filename().u8string().rfind("web 云存储_标记版_", 0), 0u) << *outcome.marked_copy;
  EXPECT_EQ(outcome.marked_copy->extension(), ".docx");
  EXPECT_EQ(outcome.clean_copy->filename().u8string(), "web 云存储_清理版.docx");
  for (const auto& e : fs::directory_iterator(outcome.report->parent_path()))
    EXPECT_EQ(e.path().filename().u8string().find("_converted_"), std::string::npos) << e.path();
  const std::string report = read_file(*outcome.report);
  EXPECT_NE(report.find("<tr><td>原始文件名</td><td>web 云存储.doc</td></tr>"), std::string::npos);
  EXPECT_NE(report.find("原文件「web 云存储.doc」不是 .docx 格式：标记版是由它转换成的 .docx 文档"), std::string::npos);
  EXPECT_EQ(read_file(doc), "legacy bytes");
}

TEST(PipelineMarkedCopy, WrittenIntoTheReportFolderAndLinkedFromTheReport) {
  TempDir dir;
  const fs::path doc = write_docx(dir / "技术标.docx", p(r("某某公司承诺")) + p(r("由某某公司负责")));
  std::vector<std::string> statuses;
  DocumentHooks hooks;
  hooks.status = [&](const std::string& s) { statuses.push_back(s); };
  const auto outcome = process_document(doc, options(true), hooks, 0, 1);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  ASSERT_TRUE(outcome.marked_copy);
  // The copy carries the report's time stamp.
  const std::string report_name = outcome.report->filename().u8string();
  const std::string stamp = report_name.substr(std::string("技术标_").size(), 15);
  EXPECT_EQ(*outcome.marked_copy, dir / "检查报告" / fs::u8path("技术标_标记版_" + stamp + ".docx"));
  EXPECT_TRUE(fs::is_regular_file(*outcome.marked_copy));
  ASSERT_EQ(outcome.result.violations.size(), 2u);
  EXPECT_EQ(outcome.result.violations[0].bookmark_name, "_TRV_001");
  EXPECT_EQ(outcome.result.violations[1].bookmark_name, "_TRV_002");

  const auto marking = std::find(statuses.begin(), statuses.end(), "正在生成标记版文档：技术标.docx");
  ASSERT_NE(marking, statuses.end());
  EXPECT_EQ(*(marking + 1), "正在生成检查报告：技术标.docx");

  const std::string html = read_file(*outcome.report);
  EXPECT_NE(html.find("技术标_标记版_" + stamp + ".docx\">打开标记版</a>"), std::string::npos);
  EXPECT_NE(html.find("data-bookmark=\"_TRV_002\">复制书签</button>"), std::string::npos);
  // The report offers exactly the bookmarks the copy holds.
  std::set<std::string> offered;
  const std::regex button("data-bookmark=\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), button); it != std::sregex_iterator(); ++it)
    offered.insert((*it)[1]);
  const auto placed = bookmark_names(*outcome.marked_copy);
  EXPECT_EQ(offered, std::set<std::string>(placed.begin(), placed.end()));
}

TEST(PipelineMarkedCopy, NoCopyWhenSwitchedOffOrWithoutFindings) {
  TempDir dir;
  const auto off = process_document(write_docx(dir / "a.docx", p(r("某某公司"))), options(false), {}, 0, 1);
  ASSERT_TRUE(off.ok) << off.error;
  EXPECT_FALSE(off.marked_copy);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "检查报告"), fs::directory_iterator()), 1);
  EXPECT_NE(read_file(*off.report).find("<td>-</td>"), std::string::npos);

  const auto clean = process_document(write_docx(dir / "b.docx", p(r("无"))), options(true), {}, 0, 1);
  ASSERT_TRUE(clean.ok) << clean.error;
  EXPECT_FALSE(clean.marked_copy);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "检查报告"), fs::directory_iterator()), 2);
}

// A stop that comes while the copy is marked abandons the document: no copy reaches the
// folder, a report folder made for it is removed again, and no report is written.
TEST(PipelineMarkedCopy, AStopDuringMarkingLeavesNothingBehind) {
  TempDir dir;
  const fs::path doc = write_docx(dir / "a.docx", p(r("某某公司")));
  bool stop = false;
  DocumentHooks hooks;
  hooks.should_stop = [&] { return stop; };
  hooks.status = [&](const std::string& s) { stop = stop || s.rfind("正在生成标记版文档", 0) == 0; };
  const auto outcome = process_document(doc, options(true), hooks, 0, 1);
  EXPECT_TRUE(stop) << "the marked copy was reached";
  EXPECT_TRUE(outcome.stopped);
  EXPECT_FALSE(outcome.ok);
  EXPECT_FALSE(outcome.marked_copy);
  EXPECT_FALSE(outcome.report);
  EXPECT_FALSE(fs::exists(dir / "检查报告"));

  // An existing report folder stays, empty.
  fs::create_directories(dir / "检查报告");
  stop = false;
  EXPECT_TRUE(process_document(doc, options(true), hooks, 0, 1).stopped);
  EXPECT_TRUE(fs::is_empty(dir / "检查报告"));
}

std::vector<fs::path> files_in(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The target of the report's "打开标记版" links.
// The file that the report's first "打开标记版" button opens: its link is relative to the
// report's folder, percent-encoded.
std::string linked_copy(const fs::path& report) {
  const std::string html = read_file(report);
  const std::string open = "<a class=\"locate-btn\" href=\"./";
  const auto at = html.find(open);
  if (at == std::string::npos) return {};
  const auto from = at + open.size();
  const std::string encoded = html.substr(from, html.find('"', from) - from);
  std::string name;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%' && i + 2 < encoded.size()) {
      name += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      name += encoded[i];
    }
  }
  return (report.parent_path() / fs::u8path(name)).u8string();
}

// A stop while the second check of a document is marking its copy removes nothing of the
// first check: its report and the copy that report links to stay.
TEST(PipelineMarkedCopy, AStopKeepsTheFilesOfEarlierRuns) {
  TempDir dir;
  const fs::path doc = write_docx(dir / "a.docx", p(r("某某公司")));
  const auto first = process_document(doc, options(true), {}, 0, 1);
  ASSERT_TRUE(first.ok && first.marked_copy) << first.error;
  const std::string first_copy = read_file(*first.marked_copy);

  bool stop = false;
  DocumentHooks hooks;
  hooks.should_stop = [&] { return stop; };
  hooks.status = [&](const std::string& s) { stop = stop || s.rfind("正在生成标记版文档", 0) == 0; };
  EXPECT_TRUE(process_document(doc, options(true), hooks, 0, 1).stopped);

  std::vector<fs::path> kept{*first.marked_copy, *first.report};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(files_in(dir / "检查报告"), kept);
  EXPECT_EQ(read_file(*first.marked_copy), first_copy);
  EXPECT_EQ(linked_copy(*first.report), first.marked_copy->u8string());
}

// Two documents of one name checked into one output folder, in the same second: each gets a
// report and a copy of its own, and each report links to its own copy.
TEST(PipelineMarkedCopy, DocumentsOfOneNameGetFilesOfTheirOwn) {
  TempDir dir;
  fs::create_directories(dir / "甲");
  fs::create_directories(dir / "乙");
  fs::create_directories(dir / "输出");
  RunOptions o = options(true);
  o.output_dir = (dir / "输出").u8string();
  std::vector<DocumentOutcome> outcomes;
  for (const char* folder : {"甲", "乙", "甲"}) {
    const fs::path doc = dir / folder / "投标文件.docx";
    if (!fs::exists(doc)) write_docx(doc, p(r(std::string(folder) + "：某某公司")));
    outcomes.push_back(process_document(doc, o, {}, 0, 1));
    ASSERT_TRUE(outcomes.back().ok && outcomes.back().marked_copy) << outcomes.back().error;
  }
  EXPECT_EQ(files_in(dir / "输出" / "检查报告").size(), 6u);
  std::set<std::string> status_lines;
  for (const auto& o : outcomes) {
    status_lines.insert(o.status_line);
    EXPECT_EQ(linked_copy(*o.report), o.marked_copy->u8string());
  }
  EXPECT_EQ(status_lines.size(), 3u) << "each status line names its own report";
  EXPECT_NE(read_zip_entry(*outcomes[0].marked_copy, "word/document.xml").find("甲："), std::string::npos);
  EXPECT_NE(read_zip_entry(*outcomes[1].marked_copy, "word/document.xml").find("乙："), std::string::npos);
}

// A marked copy that cannot be saved (here: the document changed on disk after it was
// checked) is no silent loss: the report is written and says why, its findings offer no
// bookmark, the status line says it, and the folder holds the report alone.
TEST(PipelineMarkedCopy, AFailedCopyIsReportedAndLeavesNothingHalfMade) {
  TempDir dir;
  // A part larger than any read buffer, so that the change on disk is seen when it is copied.
  std::string noise(256 * 1024, '\0');
  std::uint32_t x = 12345;
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  const fs::path doc = write_docx(dir / "a.docx", p(r("某某公司")), {{"word/media/noise.bin", noise}});
  DocumentHooks hooks;
  hooks.status = [&](const std::string& s) {
    if (s.rfind("正在生成标记版文档", 0) == 0) std::ofstream(doc, std::ios::trunc) << "changed";
  };
  const auto outcome = process_document(doc, options(true), hooks, 0, 1);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_FALSE(outcome.marked_copy);
  ASSERT_FALSE(outcome.marked_copy_error.empty());
  EXPECT_NE(outcome.status_line.find("（标记版文档未能生成：" + outcome.marked_copy_error + "）"), std::string::npos)
      << outcome.status_line;
  EXPECT_EQ(outcome.result.violations.at(0).bookmark_name, "");
  EXPECT_EQ(files_in(dir / "检查报告"), std::vector<fs::path>{*outcome.report});
  const std::string html = read_file(*outcome.report);
  EXPECT_NE(html.find("<strong>标记版文档：</strong>未能生成，"), std::string::npos);
  EXPECT_EQ(html.find("复制书签</button>"), std::string::npos);
}

}  // namespace
}  // namespace trv
