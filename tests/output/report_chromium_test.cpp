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
  assign_bookmark_names(result.violations);
  std::optional<fs::path> marked;
  if (auto copy = generate_marked_copy(source, folder, result.violations)) marked = copy->path;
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

Violation located(int check_id, int page, const char* content, const char* keyword = "") {
  Violation v = finding(check_id, keyword, 0, *keyword != '\0');
  v.page_number = page;
  v.content = T(content);
  return v;
}

// The tools above the detail as a reader uses them: the filter by check, the search over the
// excerpts (ignoring case), the page order, and a summary link that brings back the check
// order. Each step lists the numbers of the rows a reader can see.
TEST(ReportInChromium, FilterSearchAndPageOrderShowTheRightRows) {
  TempDir dir;
  auto chromium = find_program({"chromium", "chromium-browser", "google-chrome"});
  auto python = find_program({"/usr/bin/python3", "python3"});
  if (!chromium || !python) GTEST_SKIP() << "not installed: Chromium (Debian package chromium) or python3";

  // In the report's order: 1 又见甲公司 (check 1, p1), 2 甲公司在此 (check 1, p3),
  // 3 未定位段落 (check 6, not located), 4 正文字体 (check 6, p2), 5 Alpha段落 (check 15, p1).
  CheckResult result;
  result.violations = {located(6, 2, "正文字体"), located(1, 3, "甲公司在此", "甲公司"), located(15, 1, "Alpha段落"),
                       located(6, 0, "未定位段落"), located(1, 1, "又见甲公司", "甲公司")};
  const fs::path report = generate_report(result, dir.path(), dir / "标书.docx", std::nullopt, std::nullopt);

  const char* actions = R"([["search","见甲公"],["search",""],["check","6"],["search","段落"],["check",""],["by_page",true],["search",""],
      ["search","ALPHA"],["search","不存在的词"],["search",""],["link",6]])";
  const auto run = run_program({python->string(), "-I", (client_scripts_dir() / "report_tools_in_chromium.py").string(),
                                chromium->string(), report.string(), (dir / "chromium-profile").string(), actions},
                               dir / "chromium.log");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto facts = nlohmann::json::parse(run.output.substr(run.output.find('{')));
  EXPECT_EQ(facts["exceptions"], nlohmann::json::array());
  EXPECT_TRUE(facts["tools_shown"].get<bool>());

  using V = std::vector<int>;
  struct Step {
    V visible;
    const char* count;
    bool none_shown;
  };
  const Step expected[] = {
      {{1}, "显示 1 / 5 处", false},              // across the keyword's highlight
      {{1, 2, 3, 4, 5}, "共 5 处", false},
      {{3, 4}, "显示 2 / 5 处", false},           // check 6 only
      {{3}, "显示 1 / 5 处", false},              // and "段落" in the excerpt
      {{3, 5}, "显示 2 / 5 处", false},           // every check
      {{5, 3}, "显示 2 / 5 处", false},           // page order: unlocated findings last
      {{1, 5, 4, 2, 3}, "共 5 处", false},        // page order, everything
      {{5}, "显示 1 / 5 处", false},              // case does not matter
      {{}, "显示 0 / 5 处", true},                // nothing matches: the reader is told
      {{1, 5, 4, 2, 3}, "共 5 处", false},
      {{1, 2, 3, 4, 5}, "共 5 处", false},        // the summary link goes back to the check order
  };
  const auto& steps = facts["steps"];
  ASSERT_EQ(steps.size(), std::size(expected));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i]["action"].dump());
    EXPECT_EQ(steps[i]["visible"].get<V>(), expected[i].visible);
    EXPECT_EQ(steps[i]["count"], expected[i].count);
    EXPECT_EQ(steps[i]["none_shown"].get<bool>(), expected[i].none_shown);
  }
  EXPECT_TRUE(steps.back()["target_in_view"].get<bool>());
}

}  // namespace
}  // namespace trv
