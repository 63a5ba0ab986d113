/*
 * Tests the output module's file writing. write_file_atomically and AtomicFileWriter write to a
 * temporary file that replaces the target only when the whole content is in place, or at commit.
 * On failure they throw trv::Error, whose message is the given prefix plus the target path, and
 * leave the folder as it was. numbered_file_name puts "(n)" before the last extension when n is
 * above 1. write_new_file never replaces an existing file and gives each racing writer its own
 * numbered name. Counting folder entries shows that no temporary file is left.
 */
#include "output/atomic_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "docx/error.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Counts only the folder's direct entries; this is enough to spot a leftover temporary file beside
// the target.
long entries(const fs::path& dir) { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }

TEST(WriteFileAtomically, CreatesAndReplacesWithoutLeavingTemporaryFiles) {
  TempDir dir;
  const fs::path target = dir / "报告.html";
  write_file_atomically(target, "第一版", "无法写入：");
  EXPECT_EQ(testing::read_file(target), "第一版");
  write_file_atomically(target, "第二版\n", "无法写入：", /*sync=*/true);
  EXPECT_EQ(testing::read_file(target), "第二版\n");
  // Empty content still replaces the earlier file.
  write_file_atomically(target, "", "无法写入：");
  EXPECT_EQ(testing::read_file(target), "");
  // One entry after three writes: each temporary file was renamed away or removed.
  EXPECT_EQ(entries(dir.path()), 1);
}

TEST(WriteFileAtomically, FailureLeavesTheTargetAndTheFolderAsTheyWere) {
  TempDir dir;
  // A folder in the target's place cannot be replaced by a file: the rename fails after the
  // temporary file was written.
  const fs::path target = dir / "占用";
  // A folder with something in it cannot be replaced by a file, so the rename fails after the
  // temporary file has been written.
  fs::create_directories(target / "内容");
  try {
    write_file_atomically(target, "新内容", "无法写入文件：");
    FAIL() << "expected trv::Error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "无法写入文件：" + target.u8string());
    EXPECT_FALSE(e.reason().empty());
  }
  EXPECT_TRUE(fs::is_directory(target / "内容"));
  // Only the occupied folder remains; the temporary file is gone.
  EXPECT_EQ(entries(dir.path()), 1);

  const fs::path missing = dir / "缺少的文件夹" / "a.txt";
  EXPECT_THROW(write_file_atomically(missing, "x", "无法写入文件："), Error);
  // The missing parent folder is not created as a side effect.
  EXPECT_FALSE(fs::exists(missing.parent_path()));
}

TEST(AtomicFileWriter, PiecesAppearTogetherOnlyAtTheCommit) {
  TempDir dir;
  const fs::path target = dir / "报告.html";
  write_file_atomically(target, "旧报告", "无法写入：");
  {
    AtomicFileWriter file(target, "无法写入：");
    file.write("第一行\n");
    // An empty piece adds nothing.
    file.write("");
    file.write("第二行");
    EXPECT_EQ(testing::read_file(target), "旧报告") << "nothing shows before the commit";
    file.commit();
  }
  EXPECT_EQ(testing::read_file(target), "第一行\n第二行");
  {
    AtomicFileWriter abandoned(target, "无法写入：");
    // Destroyed without a commit: the pending content is discarded and the temporary file removed.
    abandoned.write("半截");
  }
  EXPECT_EQ(testing::read_file(target), "第一行\n第二行") << "a writer dropped before its commit changes nothing";
  EXPECT_EQ(entries(dir.path()), 1);
}

TEST(NumberedFileName, NumberGoesBeforeTheLastExtension) {
  // A number of 1 leaves the name as it is.
  EXPECT_EQ(numbered_file_name("a_检查报告.html", 1), "a_检查报告.html");
  EXPECT_EQ(numbered_file_name("a_检查报告.html", 2), "a_检查报告(2).html");
  // Only the last dot counts as the extension, so "(12)" goes before ".docx".
  EXPECT_EQ(numbered_file_name("投标文件.终稿_标记版.docx", 12), "投标文件.终稿_标记版(12).docx");
  EXPECT_EQ(numbered_file_name("无扩展名", 3), "无扩展名(3)");
}

// Writers racing for one name each get a file of their own, complete, and the file that was
// there first keeps its content.
TEST(WriteNewFile, NeverReplacesAndRacingWritersGetNamesOfTheirOwn) {
  TempDir dir;
  { std::ofstream(dir / "报告.html") << "旧报告"; }
  const auto name_for = [](int n) { return numbered_file_name("报告.html", n); };
  // Eight threads race for 报告.html, which already exists. Each must end with a distinct, complete
  // file, giving nine entries in all.
  constexpr int kWriters = 8;
  std::vector<fs::path> written(kWriters);
  std::vector<std::thread> threads;
  for (int i = 0; i < kWriters; ++i)
    threads.emplace_back([&, i] {
      written[static_cast<std::size_t>(i)] =
          write_new_file(dir.path(), name_for, "内容" + std::to_string(i), "无法写入：");
    });
  for (auto& t : threads) t.join();

  EXPECT_EQ(testing::read_file(dir / "报告.html"), "旧报告");
  std::set<fs::path> distinct(written.begin(), written.end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kWriters));
  for (int i = 0; i < kWriters; ++i)
    EXPECT_EQ(testing::read_file(written[static_cast<std::size_t>(i)]), "内容" + std::to_string(i));
  EXPECT_EQ(entries(dir.path()), kWriters + 1) << "no temporary file is left";
}

TEST(WriteNewFile, AFolderThatIsMissingThrowsAndCreatesNothing) {
  TempDir dir;
  const auto name_for = [](int n) { return numbered_file_name("a.txt", n); };
  // A missing folder throws and is not created, so the test folder stays empty.
  EXPECT_THROW(write_new_file(dir / "缺少的文件夹", name_for, "x", "无法写入："), Error);
  EXPECT_EQ(entries(dir.path()), 0);
}

}  // namespace
}  // namespace trv
