// What a run tests before its first document: a sensitive-word check without words, and a
// report folder that cannot take a file.
#include "app/core/preflight.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/pipeline.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

using namespace trv::testing;
namespace fs = std::filesystem;

TEST(Preflight, SensitiveWordsMissingOnlyWhenTheCheckIsOn) {
  struct Case {
    std::set<int> checks;
    std::vector<const char*> words;
    bool missing;
  };
  const Case cases[] = {
      {{1, 2}, {}, true},
      {{1}, {"", " 　"}, true},  // blank entries are no words
      {{1}, {"某某公司"}, false},
      {{2, 3}, {}, false},  // the check is off: nothing to warn of
  };
  for (const auto& c : cases) {
    CheckConfig config;
    config.enabled_checks = c.checks;
    for (const char* w : c.words) config.sensitive_words.push_back(T(w));
    EXPECT_EQ(sensitive_words_missing(config), c.missing) << c.words.size();
  }
}

TEST(Preflight, AReportFolderThatCannotTakeAFileIsFoundBeforeTheRun) {
  TempDir dir;
  const fs::path doc = dir / "标书.docx";
  fs::create_directories(dir / "输出");
  EXPECT_EQ(unwritable_report_folder({doc}, ""), std::nullopt);
  EXPECT_EQ(unwritable_report_folder({doc}, (dir / "输出").u8string()), std::nullopt);
  EXPECT_TRUE(fs::is_empty(dir / "输出")) << "the test leaves nothing behind";

  // A system folder where no one may make a file.
  const auto proc = unwritable_report_folder({doc}, "/proc");
  ASSERT_TRUE(proc);
  EXPECT_EQ(proc->rfind("无法在文件夹「/proc」中写入检查报告（", 0), 0u) << *proc;
  EXPECT_NE(proc->find("请选择其他输出目录"), std::string::npos) << *proc;

  // A file named 检查报告 where the folder would be made; the file stays as it was.
  fs::create_directories(dir / "占用");
  { std::ofstream(dir / "占用" / fs::u8path("检查报告")) << "用户的文件"; }
  const auto taken = unwritable_report_folder({doc}, (dir / "占用").u8string());
  ASSERT_TRUE(taken);
  EXPECT_NE(taken->find("已有同名文件「检查报告」"), std::string::npos) << *taken;
  EXPECT_EQ(read_file(dir / "占用" / fs::u8path("检查报告")), "用户的文件");

  // Without an output folder the reports go beside each file: each such folder is tested.
  const auto beside = unwritable_report_folder({doc, fs::path("/proc/标书.docx")}, "");
  ASSERT_TRUE(beside);
  EXPECT_NE(beside->find("「/proc」"), std::string::npos) << *beside;
  EXPECT_NE(beside->find("请选择一个可写入的输出目录"), std::string::npos) << *beside;
}

}  // namespace
}  // namespace trv
