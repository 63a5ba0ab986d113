// The marked copy in the per-document pipeline: written between the checks and the report
// when the document has findings and the switch is on, and handed to the report.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/pipeline.h"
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

TEST(PipelineMarkedCopy, WrittenIntoTheReportFolderAndLinkedFromTheReport) {
  TempDir dir;
  const fs::path doc = write_docx(dir / "技术标.docx", p(r("某某公司承诺")) + p(r("由某某公司负责")));
  std::vector<std::string> statuses;
  DocumentHooks hooks;
  hooks.status = [&](const std::string& s) { statuses.push_back(s); };
  const auto outcome = process_document(doc, options(true), hooks, 0, 1);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  ASSERT_TRUE(outcome.marked_copy);
  EXPECT_EQ(*outcome.marked_copy, dir / "检查报告" / "技术标_标记版.docx");
  EXPECT_TRUE(fs::is_regular_file(*outcome.marked_copy));
  ASSERT_EQ(outcome.result.violations.size(), 2u);
  EXPECT_EQ(outcome.result.violations[0].bookmark_name, "_TRV_001");
  EXPECT_EQ(outcome.result.violations[1].bookmark_name, "_TRV_002");

  const auto marking = std::find(statuses.begin(), statuses.end(), "正在生成标记版文档：技术标.docx");
  ASSERT_NE(marking, statuses.end());
  EXPECT_EQ(*(marking + 1), "正在生成检查报告：技术标.docx");

  const std::string html = read_file(*outcome.report);
  EXPECT_NE(html.find("技术标_标记版.docx\">打开标记版</a>"), std::string::npos);
  EXPECT_NE(html.find("data-bookmark=\"_TRV_002\">复制书签</button>"), std::string::npos);
}

TEST(PipelineMarkedCopy, NoCopyWhenSwitchedOffOrWithoutFindings) {
  TempDir dir;
  const auto off = process_document(write_docx(dir / "a.docx", p(r("某某公司"))), options(false), {}, 0, 1);
  ASSERT_TRUE(off.ok) << off.error;
  EXPECT_FALSE(off.marked_copy);
  EXPECT_FALSE(fs::exists(dir / "检查报告" / "a_标记版.docx"));
  EXPECT_NE(read_file(*off.report).find("<td>-</td>"), std::string::npos);

  const auto clean = process_document(write_docx(dir / "b.docx", p(r("无"))), options(true), {}, 0, 1);
  ASSERT_TRUE(clean.ok) << clean.error;
  EXPECT_FALSE(clean.marked_copy);
  EXPECT_FALSE(fs::exists(dir / "检查报告" / "b_标记版.docx"));
}

// A stop that comes while the copy is marked abandons the document: the copy, left unmarked,
// is removed with the report folder made for it, and no report is written.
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

  // An existing report folder stays; only the unmarked copy goes.
  fs::create_directories(dir / "检查报告");
  stop = false;
  EXPECT_TRUE(process_document(doc, options(true), hooks, 0, 1).stopped);
  EXPECT_TRUE(fs::is_empty(dir / "检查报告"));
}

}  // namespace
}  // namespace trv
