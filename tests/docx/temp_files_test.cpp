#include "docx/temp_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "docx/error.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// What the window does when it must end while a worker is still writing: every registered
// file goes, and no new one may be started after that.
TEST(TempFileRegistry, RemovingAllBeforeTheEndLeavesNothingAndRefusesNewFiles) {
  TempDir dir;
  TempFileRegistry registry;
  for (const char* name : {".a.tmp", ".a.tmp.XyZ123", "b_converted_42.docx"}) {
    if (std::string(name) != ".a.tmp.XyZ123") registry.add(dir / name);
    std::ofstream(dir / name) << "x";
  }
  registry.add(dir / "never made");
  { std::ofstream(dir / "用户的文件.docx") << "keep"; }
  registry.forget(dir / "b_converted_42.docx");
  { std::ofstream(dir / "b_converted_42.docx") << "given its own name: no longer temporary"; }

  registry.remove_all_and_close();
  EXPECT_FALSE(fs::exists(dir / ".a.tmp"));
  EXPECT_FALSE(fs::exists(dir / ".a.tmp.XyZ123")) << "what the archive library wrote beside it";
  EXPECT_TRUE(fs::exists(dir / "b_converted_42.docx"));
  EXPECT_TRUE(fs::exists(dir / "用户的文件.docx"));
  EXPECT_TRUE(registry.paths().empty());
  EXPECT_THROW(registry.add(dir / ".c.tmp"), Error);
}

TEST(TempPath, RemovesItsFileUnlessReleasedAndIsRegisteredMeanwhile) {
  TempDir dir;
  {
    TempPath temp(dir / ".x.tmp");
    std::ofstream(temp.path()) << "x";
    EXPECT_EQ(temp_files().paths().count(dir / ".x.tmp"), 1u);
  }
  EXPECT_FALSE(fs::exists(dir / ".x.tmp"));
  EXPECT_EQ(temp_files().paths().count(dir / ".x.tmp"), 0u);
  {
    TempPath temp(dir / ".y.tmp");
    std::ofstream(temp.path()) << "y";
    temp.release();
  }
  EXPECT_TRUE(fs::exists(dir / ".y.tmp"));
  EXPECT_EQ(temp_files().paths().count(dir / ".y.tmp"), 0u);
}

}  // namespace
}  // namespace trv
