#include "output/atomic_file.h"

#include <gtest/gtest.h>

#include "docx/error.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

long entries(const fs::path& dir) { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }

TEST(WriteFileAtomically, CreatesAndReplacesWithoutLeavingTemporaryFiles) {
  TempDir dir;
  const fs::path target = dir / "报告.html";
  write_file_atomically(target, "第一版", "无法写入：");
  EXPECT_EQ(testing::read_file(target), "第一版");
  write_file_atomically(target, "第二版\n", "无法写入：", /*sync=*/true);
  EXPECT_EQ(testing::read_file(target), "第二版\n");
  write_file_atomically(target, "", "无法写入：");
  EXPECT_EQ(testing::read_file(target), "");
  EXPECT_EQ(entries(dir.path()), 1);
}

TEST(WriteFileAtomically, FailureLeavesTheTargetAndTheFolderAsTheyWere) {
  TempDir dir;
  // A folder in the target's place cannot be replaced by a file: the rename fails after the
  // temporary file was written.
  const fs::path target = dir / "占用";
  fs::create_directories(target / "内容");
  try {
    write_file_atomically(target, "新内容", "无法写入文件：");
    FAIL() << "expected trv::Error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "无法写入文件：" + target.u8string());
    EXPECT_FALSE(e.reason().empty());
  }
  EXPECT_TRUE(fs::is_directory(target / "内容"));
  EXPECT_EQ(entries(dir.path()), 1);

  const fs::path missing = dir / "缺少的文件夹" / "a.txt";
  EXPECT_THROW(write_file_atomically(missing, "x", "无法写入文件："), Error);
  EXPECT_FALSE(fs::exists(missing.parent_path()));
}

TEST(AtomicFileWriter, PiecesAppearTogetherOnlyAtTheCommit) {
  TempDir dir;
  const fs::path target = dir / "报告.html";
  write_file_atomically(target, "旧报告", "无法写入：");
  {
    AtomicFileWriter file(target, "无法写入：");
    file.write("第一行\n");
    file.write("");
    file.write("第二行");
    EXPECT_EQ(testing::read_file(target), "旧报告") << "nothing shows before the commit";
    file.commit();
  }
  EXPECT_EQ(testing::read_file(target), "第一行\n第二行");
  {
    AtomicFileWriter abandoned(target, "无法写入：");
    abandoned.write("半截");
  }
  EXPECT_EQ(testing::read_file(target), "第一行\n第二行") << "a writer dropped before its commit changes nothing";
  EXPECT_EQ(entries(dir.path()), 1);
}

}  // namespace
}  // namespace trv
