// The check report of a document with a marked copy, in headless Chromium: the "打开标记版"
// links and the marked-copy box point at the copy's file, and a real click on a row's
// "复制书签" button copies that row's bookmark name and shows "已复制" for about 1.5 seconds.
// Skipped with a message when Chromium or python3 is not installed.
#include <gtest/gtest.h>

#include <iostream>
#include <nlohmann/json.hpp>

#include "output/mark_document.h"
#include "output/report_generator.h"
#include "tests/output/client_programs.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using namespace trv::testing;

Violation finding(int check_id, const char* keyword, int index, bool is_text) {
  Violation v;
  v.check_id = check_id;
  v.check_name = check_name(check_id);
  v.page_number = 1;
  v.keyword = T(keyword);
  v.content = T(keyword);
  v.description = T("说明");
  v.paragraph_index = index;
  v.is_text_violation = is_text;
  return v;
}

TEST(ReportInChromium, LinksOpenTheMarkedCopyAndEachButtonCopiesItsRowsBookmark) {
  TempDir dir;
  auto chromium = find_program({"chromium", "chromium-browser", "google-chrome"});
  auto python = find_program({"/usr/bin/python3", "python3"});
  if (!chromium || !python) GTEST_SKIP() << "not installed: Chromium (Debian package chromium) or python3";

  // The engine's order differs from the report's (sorted by check): the last button of the
  // report belongs to the first finding.
  const fs::path source = write_docx(dir / "投标 文件.docx", p(r("第一段")) + p(r("甲公司与乙公司")));
  CheckResult result;
  result.total_pages = 1;
  result.violations = {finding(15, "", 0, false), finding(1, "甲公司", 1, true), finding(1, "乙公司", 1, true)};
  const fs::path folder = dir / "检查报告";
  fs::create_directories(folder);
  const auto marked = generate_marked_copy(source, folder, result.violations);
  ASSERT_TRUE(marked);
  const fs::path report = generate_report(result, folder, source, marked, std::set<int>{1, 15});

  const auto run = run_program({python->string(), "-I", (client_scripts_dir() / "report_in_chromium.py").string(),
                                chromium->string(), report.string(), (dir / "chromium-profile").string(), "2"},
                               dir / "chromium.log");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto facts = nlohmann::json::parse(run.output.substr(run.output.find('{')));

  const std::string copy = marked->u8string();
  ASSERT_TRUE(fs::is_regular_file(*marked));
  EXPECT_EQ(facts["locate_links"], nlohmann::json::array({copy, copy, copy}));
  EXPECT_EQ(facts["box_link"], copy);
  EXPECT_EQ(facts["buttons"], nlohmann::json::array({"_TRV_002", "_TRV_003", "_TRV_001"}));
  EXPECT_EQ(facts["clicked"], "_TRV_001");
  EXPECT_EQ(facts["exceptions"], nlohmann::json::array()) << "copyBookmark must run without error";

  // "已复制" at once, the old text back after about 1.5 seconds.
  const auto& changes = facts["changes"];
  ASSERT_GE(changes.size(), 2u) << changes.dump();
  EXPECT_EQ(changes[0][1], "已复制");
  EXPECT_EQ(changes[1][1], "复制书签");
  const double shown_ms = changes[1][0].get<double>() - changes[0][0].get<double>();
  EXPECT_GE(shown_ms, 1400.0);
  EXPECT_LE(shown_ms, 2600.0);
  EXPECT_EQ(facts["final_text"], "复制书签");

  // Where the headless clipboard can be read, it holds the row's name; the copy event sees it too.
  if (!facts["clipboard"].is_null()) {
    EXPECT_EQ(facts["clipboard"], "_TRV_001");
  } else {
    std::cout << "headless clipboard not readable: " << facts.value("clipboard_error", "") << "\n";
  }
  if (!facts["copied"].is_null()) {
    EXPECT_EQ(facts["copied"], "_TRV_001");
  }
}

}  // namespace
}  // namespace trv
