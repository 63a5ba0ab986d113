/*
 * Tests convert_to_docx and cleanup_temp_file against FakeOffice, a scripted office suite that
 * records every automation call. Each fixture test puts the user's .wps file in a folder of its
 * own with a "tmp" folder beside it. It then builds a platform from the fake whose temp_dir points
 * at that folder, converts, and checks the returned path, the recorded calls, the diagnostic log
 * and the fake's leftover problems. Most tests also check that the user's file keeps its bytes and
 * that a failure leaves the temporary folder empty.
 */
#include "office/doc_converter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/office/fake_office.h"
#include "tests/support/docx_builder.h"

namespace trv::office {
namespace {

using Strings = std::vector<std::string>;

namespace fs = std::filesystem;
using fake::FakeOffice;

const char* const kNeedsWindows =
    ".doc/.wps 格式转换需要在 Windows 系统上运行，且需安装 Word 或 WPS。\n请先将文件手动另存为 .docx 后再检查。";

// Returns the ConversionError message so case tables can compare messages directly; "(no error)"
// turns an unexpected success into a visible mismatch.
std::string conversion_error(const fs::path& input, const OfficePlatform& platform) {
  try {
    convert_to_docx(input, platform);
  } catch (const ConversionError& e) {
    return e.what();
  }
  return "(no error)";
}

// A user's file in a folder of its own, and a temporary folder beside it.
class ConvertToDocx : public ::testing::Test {
 protected:
  // The temporary folder is made up front because temp_folder_empty calls fs::is_empty on it,
  // which needs the directory to exist.
  ConvertToDocx() {
    fs::create_directories(temp_folder());
    input_ = dir_.path() / fs::u8path("技术标.wps");
    std::ofstream(input_, std::ios::binary) << "user bytes";
  }
  fs::path temp_folder() const { return dir_.path() / "tmp"; }
  OfficePlatform platform() {
    OfficePlatform p = office_.platform(&log_);
    p.temp_dir = temp_folder();
    return p;
  }
  // The stem of the input, "_converted_", then the platform's pid, which FakeOffice::platform sets
  // to 4242.
  fs::path expected_output() const { return temp_folder() / fs::u8path("技术标_converted_4242.docx"); }
  void expect_user_file_untouched() const { EXPECT_EQ(trv::testing::read_file(input_), "user bytes"); }
  bool temp_folder_empty() const { return fs::is_empty(temp_folder()); }

  trv::testing::TempDir dir_;
  fs::path input_;
  FakeOffice office_;
  std::ostringstream log_;
};

TEST_F(ConvertToDocx, ChecksTheExtensionWithoutCaseBeforeAnythingElse) {
  struct Case {
    const char* file;
    const char* outcome;  // empty: returned unchanged
  };
  const Case cases[] = {
      {"标书.DOCX", ""},
      {"标书.docx", ""},
      {"说明.txt", "不支持的文件格式：.txt"},
      {"说明.TXT", "不支持的文件格式：.txt"},
      {"没有扩展名", "不支持的文件格式："},
      {"旧稿.Doc", kNeedsWindows},
      {"旧稿.WPS", kNeedsWindows},
  };
  // Off Windows, .doc and .wps get the message asking for a manual save as .docx instead of
  // starting a suite; ".TXT" reported as ".txt" shows the extension is lowercased.
  const OfficePlatform off_windows = office_.platform(&log_, /*windows=*/false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = dir_.path() / fs::u8path(c.file);
    if (*c.outcome == '\0')
      EXPECT_EQ(convert_to_docx(file, off_windows), file);
    else
      EXPECT_EQ(conversion_error(file, off_windows), c.outcome);
  }
  // No recorded call and an empty log show the extension is decided before any suite is touched.
  EXPECT_EQ(office_.calls, Strings{});
  EXPECT_TRUE(log_.str().empty());
}

TEST_F(ConvertToDocx, SavesAReadOnlyCopyAsDocxInTheTemporaryFolder) {
  // operator[] registers Word.Application with a default FakeSuite that is not running, so attach
  // finds nothing and create starts a hidden instance.
  office_.suites["Word.Application"];
  const fs::path output = convert_to_docx(input_, platform());

  EXPECT_EQ(output, expected_output());
  EXPECT_TRUE(fs::exists(output));
  const std::string in = fs::absolute(input_).u8string();
  // significant_calls drops the calls that only reach an object, leaving the open, the save as
  // FileFormat 16, a close without saving and the quit.
  EXPECT_EQ(office_.significant_calls(), (Strings{"attach Word.Application", "create Word.Application", "Word.Application.Visible=false",
                          "Word.Application.DisplayAlerts=0", "Word.Application.Build",
                          "Documents.Open(\"" + in + "\", ReadOnly:=true, ConfirmConversions:=false, AddToRecentFiles:=false)",
                          "Document.SaveAs2(\"" + fs::absolute(output).u8string() + "\", FileFormat:=16)",
                          "Document.Close(false)", "Word.Application.Quit()"}));
  EXPECT_EQ(log_.str(), "[格式转换] 已连接 Microsoft Word 16.0.17328.20162\n[格式转换] 转换完成: " + output.u8string() + "\n");
  EXPECT_EQ(office_.problems(), Strings{});
  expect_user_file_untouched();

  cleanup_temp_file(output, input_);
  EXPECT_FALSE(fs::exists(output));
  expect_user_file_untouched();
}

TEST_F(ConvertToDocx, AFailingCallLeavesNoTemporaryFileAndEndsTheSuite) {
  struct Case {
    const char* member;
    const char* error;
  };
  const Case cases[] = {
      {"Documents", "文档转换失败：调用 Documents 失败：模拟的失败"},
      {"Open", "文档转换失败：调用 Open 失败：模拟的失败"},
      {"SaveAs2", "文档转换失败：调用 SaveAs2 失败：模拟的失败"},  // fails after writing part of the file
      {"Close", "文档转换失败：调用 Close 失败：模拟的失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    FakeOffice office;
    // A fresh FakeOffice per case keeps calls and instances from one case out of the next.
    office.suites["Word.Application"].failing = {c.member};
    OfficePlatform p = office.platform();
    p.temp_dir = temp_folder();
    EXPECT_EQ(conversion_error(input_, p), c.error);
    // For SaveAs2 the fake writes the file before failing, so an empty folder shows the partial
    // output is removed.
    EXPECT_TRUE(temp_folder_empty());
    // Exactly one Quit, even when the conversion failed.
    EXPECT_EQ(office.calls_starting("Word.Application.Quit").size(), 1u);
    EXPECT_EQ(office.problems(), Strings{});
    expect_user_file_untouched();
  }
}

TEST_F(ConvertToDocx, AFailingQuitDoesNotFailTheConversion) {
  office_.suites["Word.Application"].failing = {"Quit"};
  EXPECT_EQ(convert_to_docx(input_, platform()), expected_output());
}

// With no suite registered every create fails, and the message reports the last one tried,
// WPS.Application.
TEST_F(ConvertToDocx, PassesTheConnectionFailureOnUnchanged) {
  const std::string error = conversion_error(input_, platform());
  EXPECT_EQ(error,
            "无法启动 Word 或 WPS。请确认已安装 Microsoft Word 或 WPS Office。\n"
            "最后错误: 无法启动 WPS.Application：无效的类字符串 (0x800401F3)");
  EXPECT_TRUE(temp_folder_empty());
  EXPECT_TRUE(log_.str().empty());
}

TEST_F(ConvertToDocx, AMissingFileFailsBeforeAnySuiteIsStarted) {
  office_.suites["Word.Application"];
  const fs::path missing = dir_.path() / "不存在.doc";
  EXPECT_EQ(conversion_error(missing, platform()), "文档转换失败：找不到文件 " + missing.u8string());
  EXPECT_EQ(office_.calls, Strings{});
}

// The user's running Word already has the input open, and Open would hand back that very document,
// so the conversion must refuse; no "Document." call shows it was neither saved under another name
// nor closed.
TEST_F(ConvertToDocx, RefusesToTakeOverADocumentOpenInTheUsersWord) {
  auto& word = office_.suites["Word.Application"];
  word.running = true;
  word.user_documents = {fs::absolute(input_).u8string()};
  EXPECT_EQ(conversion_error(input_, platform()),
            "文档转换失败：文档已在Microsoft Word中打开：请先在Microsoft Word中关闭该文档后再试");
  EXPECT_EQ(office_.calls_starting("Document."), Strings{});  // neither saved under another name nor closed
  EXPECT_EQ(office_.problems(), Strings{});
  EXPECT_TRUE(temp_folder_empty());
}

// The user's file survives even when named by a different spelling, and a path that does not exist
// is passed over without an exception.
TEST(CleanupTempFile, RemovesOnlyATemporaryFileThatIsNotTheUsers) {
  trv::testing::TempDir dir;
  const fs::path user = dir.path() / "标书.docx";
  const fs::path temp = dir.path() / "标书_converted_1.docx";
  std::ofstream(user) << "user";
  std::ofstream(temp) << "temp";

  cleanup_temp_file(user, user);
  EXPECT_TRUE(fs::exists(user));
  cleanup_temp_file(dir.path() / "." / "标书.docx", user);  // the same file, spelled otherwise
  EXPECT_TRUE(fs::exists(user));
  cleanup_temp_file(dir.path() / "没有这个文件.docx", user);
  cleanup_temp_file(temp, user);
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_TRUE(fs::exists(user));
}

}  // namespace
}  // namespace trv::office
